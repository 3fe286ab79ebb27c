#include "services/inifile.h"
#include "services/settings.h"
#include "test_helpers.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TSettings Variant(char fill) {
  TSettings settings;
  settings.Server.ServerName = std::string("name-") + fill;
  settings.Server.Address.Host = std::string("host-") + fill;
  settings.Server.Address.Password = std::string("pass-") + fill;
  // A large value keeps each write busy long enough to be cut in the middle.
  settings.Bot.AfterGame = std::string(200'000, fill);
  settings.PgnPath = std::string("games-") + fill + ".pgn";
  return settings;
}

// The writer saves two versions in turn until it is killed at a random point;
// after every kill the file must read back as exactly one of them.
TEST(SettingsSave, KillingTheWriterAtAnyPointLeavesAWholeFile) {
  TTempDir dir;
  TScopedSecretPlace secrets(dir.Path());
  const std::string path = dir.File("ostrel_ics.ini");
  const TSettings first = Variant('a');
  const TSettings second = Variant('b');
  const auto saveBegan = std::chrono::steady_clock::now();
  ASSERT_TRUE(SaveSettings(path, first));
  // Kill points spread over a few whole saves however fast this machine
  // writes, so some rounds end after a save has completed.
  const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - saveBegan)
                          .count();
  const uint32_t killWindowUs = uint32_t(std::clamp<int64_t>(4 * saveUs, 60'000, 2'000'000));

  std::mt19937 random(std::random_device{}());
  int seenSecond = 0;
  for (int round = 0; round < 40; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      close(ready[0]);
      [[maybe_unused]] const ssize_t sent = write(ready[1], "r", 1);
      for (int i = 0;; ++i)
        (void)SaveSettings(path, i % 2 ? first : second); // until it is killed
    }
    close(ready[1]);
    pollfd started{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&started, 1, 10'000), 1) << "the writer did not start";
    close(ready[0]);
    // The pause picks the kill point; nothing is being waited for.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % killWindowUs));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);

    ASSERT_TRUE(TIniDoc::Parse(ReadText(path)).HasSection("Server")) << "round " << round;
    TSettings loaded;
    ASSERT_TRUE(LoadSettings(path, loaded));
    ASSERT_TRUE(loaded == first || loaded == second) << "round " << round;
    seenSecond += loaded == second;
  }
  RecordProperty("RoundsEndingOnTheSecondVersion", seenSecond);
  EXPECT_GT(seenSecond, 0) << "no kill came after a completed save: the writer never ran";
}

} // namespace
