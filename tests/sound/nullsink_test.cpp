#include "sound/qtsounddevice.h"
#include "null_audio_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The sound output module of this build (the program finds it beside itself).
std::unique_ptr<TAudioPort> OpenBuiltModule(TAudioFailure &failure) {
  return OpenAudioModulePort({OSTREL_AUDIO_MODULE_FILE}, failure);
}

// Every sound through QAudioSink into a real (null) audio server: the stream
// opens, takes each tone whole and keeps running between sounds.
TEST(QtSoundSink, EverySoundReachesTheAudioServer) {
  TNullAudioServer server;
  std::string why;
  if (!server.Start(why))
    GTEST_SKIP() << why;
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  int argc = 1;
  char name[] = "qtsound_sink_tests";
  char *argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  std::vector<std::string> notes;
  TQtSoundDevice device([&](const std::string &text) { notes.push_back(text); }, OpenBuiltModule);
  TSoundService service(device);
  service.SoundOn = true;
  int64_t expected = 0;
  for (int sound = 0; sound < SoundCount; ++sound) {
    service.RequestSound(static_cast<TSound>(sound));
    service.Service();
    ASSERT_TRUE(device.StreamOpen()) << (notes.empty() ? "" : notes[0]);
    expected += static_cast<int64_t>(MakeWave(static_cast<TSound>(sound)).size()) - WaveToneOffset;
    // The server takes the bytes in real time; 10 s is far beyond any tone.
    QElapsedTimer waited;
    waited.start();
    while (device.ToneBytesWritten() < expected && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(device.ToneBytesWritten(), expected) << "sound " << sound;
  }
  EXPECT_TRUE(service.DeviceOpen());
  EXPECT_EQ(service.TestSound(sndCheck), "");
  EXPECT_TRUE(notes.empty()) << notes[0];

  service.SoundOn = false;
  service.Service();
  EXPECT_FALSE(device.StreamOpen());
}

} // namespace
