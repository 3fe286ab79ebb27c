/*
 * Checks that a game store which cannot be used safely is refused with a reason and left byte for
 * byte as it was. ExpectRefused takes the file's bytes, opens the store, checks the state and the
 * message, confirms that each write call fails, then compares the bytes after Close. Each case
 * builds its bad file first: text instead of a database, overwritten pages, another schema, a
 * newer user_version, an exclusive lock held by a second connection, or a read-only file.
 */
#include "storefixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A store made by this program with one game in it.
void MakeStore(const std::string &path) {
  TGameStore store;
  ASSERT_EQ(store.Open(path, Noon), TStoreState::Open);
  StoreGame(store, BlitzGame("Bob", Noon), "1-0", "Bob resigns", 40);
}

void SetVersion(const std::string &path, int version) {
  TSqlDatabase db;
  ASSERT_EQ(db.Open(path), 0);
  // user_version is the SQLite header field that marks the schema version; 99 makes the file look
  // as if a newer program wrote it.
  ASSERT_EQ(db.Exec("PRAGMA user_version = " + std::to_string(version)), 0);
}

// Overwrites the head of the second page, where the games table starts.
void Damage(const std::string &path) {
  std::string bytes = FileBytes(path);
  // More than 6000 bytes means the second 4096-byte page exists, so bytes 4096 to 4195 lie inside
  // the file.
  ASSERT_GT(bytes.size(), 6000u);
  for (size_t at = 4096; at < 4196; ++at)
    bytes[at] = char(0xA5);
  WriteBytes(path, bytes);
}

// The store is not used, says why, and is left as it was.
void ExpectRefused(const std::string &path, TStoreState expected, const std::string &why) {
  const std::string before = FileBytes(path);
  TGameStore store;
  EXPECT_EQ(store.Open(path, Noon + 1000), expected);
  EXPECT_FALSE(store.IsOpen());
  EXPECT_NE(store.Problem().find("The game store " + path + " " + why), std::string::npos)
      << store.Problem();
  EXPECT_NE(store.Problem().find("the PGN file still is"), std::string::npos);
  // BeginGame returns 0 instead of an id when the store is not open.
  EXPECT_EQ(store.BeginGame(BlitzGame("Anna", Noon)), 0);
  EXPECT_FALSE(store.AddMoves(1, EngineMoves(2)));
  EXPECT_FALSE(store.EndGame(1, {"1-0", "resigns", Noon, ""}));
  store.Close();
  EXPECT_TRUE(FileBytes(path) == before) << "a store that is not used is not touched";
}

TEST(BadStore, IsReportedOnceAndLeftUntouched) {
  const struct {
    const char *Name;
    std::function<void(const std::string &)> Prepare;
    TStoreState State;
    const char *Why;
  } cases[] = {
      {"not a database", [](const std::string &path) { WriteBytes(path, std::string(3000, 'x')); },
       TStoreState::Corrupt, "is damaged"},
      {"damaged pages",
       [](const std::string &path) {
         MakeStore(path);
         Damage(path);
       },
       TStoreState::Corrupt, "is damaged"},
      {"another program's database",
       [](const std::string &path) {
         TSqlDatabase other;
         ASSERT_EQ(other.Open(path), 0);
         ASSERT_EQ(other.Exec("CREATE TABLE notes (text TEXT)"), 0);
       },
       TStoreState::Corrupt, "is damaged"},
      {"from a newer program",
       [](const std::string &path) {
         MakeStore(path);
         SetVersion(path, 99);
       },
       TStoreState::Newer, "was written by a newer version"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TStoreFolder folder;
    const std::string path = folder.File("games.sqlite");
    c.Prepare(path);
    ExpectRefused(path, c.State, c.Why);
  }
}

TEST(BadStore, LockedByAnotherWriterIsNotWaitedFor) {
  TStoreFolder folder;
  const std::string path = folder.File("games.sqlite");
  MakeStore(path);
  TSqlDatabase other;
  ASSERT_EQ(other.Open(path), 0);
  // BEGIN EXCLUSIVE holds the lock on this connection until the rollback below, so the open has to
  // give up at once instead of waiting.
  ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), 0);
  ExpectRefused(path, TStoreState::Locked, "is locked by another program");
  other.Exec("ROLLBACK");
  TGameStore store;
  EXPECT_EQ(store.Open(path, Noon), TStoreState::Open) << "usable again once it is free";
}

// Root writes to any file, so the check runs as an ordinary account in a
// child process when the tests run as root.
TEST(BadStore, ReadOnlyFileIsNotWritten) {
  TStoreFolder folder;
  const std::string path = folder.File("games.sqlite");
  MakeStore(path);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The folder is opened to every account so that the child running as uid 65534 can reach the
  // file; only the file itself is read-only.
  ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
  if (geteuid() != 0) {
    ExpectRefused(path, TStoreState::ReadOnly, "cannot be written");
    return;
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit code 3 tells a failed switch of account apart from a wrong result, which exits with 1.
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(3);
    TGameStore store;
    const TStoreState state = store.Open(path, Noon);
    const bool said = store.Problem().find("cannot be written") != std::string::npos;
    // _exit skips the test framework's cleanup in the child; the parent learns the outcome from
    // the exit status alone.
    _exit(state == TStoreState::ReadOnly && said ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
