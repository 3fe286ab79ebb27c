// The engine settings dialog: the checks of the engine program and the
// book before anything is taken, the number fields, and what "More options..."
// asks of its caller.

#include "dialogs/enginedialog.h"
#include "dialogs/pathchecks.h"
#include "engine_fixture.h"
#include "formprobe.h"
#include "modaldriver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Makes one file of each kind in a temporary directory: a text file with only read and write
// rights, and a shell script with all owner rights, which include execute. The directory root
// stands for a path that exists but is no file. Each case gives a phrase the problem text must
// contain, or nullptr when CheckEngineProgram must return an empty string.
TEST(EngineDialog, EngineProgramCheck) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  std::ofstream(root + "/text") << "no program";
  fs::permissions(root + "/text", fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream(root + "/run") << "#!/bin/sh\n";
  fs::permissions(root + "/run", fs::perms::owner_all);
  struct TCase {
    std::string Path;
    const char *Message; // nullptr: accepted
  };
  const TCase cases[] = {
      {root + "/missing", "does not exist"},
      {root, "is not a program file"},
      {root + "/text", "is not a program that can be run"},
      {root + "/run", nullptr},
  };
  for (const TCase &c : cases) {
    const std::string problem = CheckEngineProgram(c.Path);
    // Only part of the wording is fixed, because find looks for the phrase anywhere in the problem
    // text.
    if (c.Message)
      EXPECT_NE(problem.find(c.Message), std::string::npos) << c.Path << ": " << problem;
    else
      EXPECT_EQ(problem, "") << c.Path;
  }
}

TEST(EngineDialog, PolyglotBookCheck) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  auto write = [&](const std::string &name, const std::string &bytes) {
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
    return root + "/" + name;
  };
  // A Polyglot book is a run of 16-byte entries sorted by their leading 8-byte big-endian key.
  // These 32 bytes make two entries whose keys end in 1 and 2, so the keys ascend. The swap below
  // makes them descend.
  std::string sorted(32, '\0');
  sorted[7] = 1;
  sorted[23] = 2;
  std::string unsorted = sorted;
  std::swap(unsorted[7], unsorted[23]);
  EXPECT_EQ(CheckPolyglotBook(write("good.bin", sorted)), "");
  // Each of these must be refused: no bytes at all, 17 bytes (not a whole number of entries), keys
  // out of order, text in a .pgn file, a path that does not exist, and a directory.
  for (const std::string &bad : {write("empty.bin", ""), write("odd.bin", std::string(17, 'x')),
                                 write("unsorted.bin", unsorted), write("book.pgn", "1. e4 e5 *"),
                                 root + "/missing.bin", root})
    EXPECT_FALSE(CheckPolyglotBook(bad).empty()) << bad;
}

// Each case resets the bot's settings so that all cases start from the same defaults. One message
// box is answered. ShowOptions counts its calls, which proves that OK never hands on a choice that
// failed its check.
TEST(EngineDialog, AFileThatWillNotDoIsExplainedAndNothingIsTaken) {
  TEngineFixture fixture;
  const std::string program = fixture.Program("engine");
  std::ofstream(fixture.File("plain")) << "text";
  std::ofstream(fixture.File("games.pgn")) << "1. e4 e5 *\n";
  struct TCase {
    std::string Path, Book;
    const char *Message;
  };
  const TCase cases[] = {
      {fixture.File("plain"), "", "is not a program that can be run"},
      {fixture.File("nothing"), "", "does not exist"},
      {program, fixture.File("games.pgn"), "is not a Polyglot opening book"},
      {program, fixture.File("none.bin"), "does not exist"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Path + " " + c.Book);
    fixture.Bot.SetSettings(TBotSettings());
    const TBotSettings before = fixture.Bot.Settings();
    int shown = 0;
    TModalDriver driver;
    driver.Answer("OK");
    TEngineDlg dialog(nullptr, fixture.Bot);
    dialog.ShowOptions = [&](QWidget *, const TBotSettings &) {
      ++shown;
      return std::string();
    };
    Region<QLineEdit>(dialog, "edPath")->setText(QString::fromStdString(c.Path));
    Region<QLineEdit>(dialog, "edBook")->setText(QString::fromStdString(c.Book));
    // A valid hash leaves the path or the book as the only fault in each case.
    Region<QLineEdit>(dialog, "edHash")->setText("64");
    Click(&dialog, "OK");
    ASSERT_EQ(driver.Texts.size(), 1);
    EXPECT_TRUE(driver.Texts[0].contains(c.Message)) << driver.Texts[0].toStdString();
    // A result of 0 means the dialog was neither accepted nor rejected: after the box it stays
    // open, so the user can correct the field.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(shown, 0);
    // The dialog's own choice and the bot's settings must both still equal the defaults taken
    // before it opened.
    EXPECT_EQ(dialog.Chosen(), before);
    EXPECT_EQ(fixture.Bot.Settings(), before);
  }
}

TEST(EngineDialog, NumbersAreClampedOrKeptAndQuotesRemoved) {
  struct TCase {
    const char *Hash, *Threads;
    int WantHash, WantThreads;
  };
  // Traced expectations: "abc" and "" fall back to 256 for the hash and 1 thread. "0" is raised to
  // the minimum of 1 for both. 999999 and 999 are lowered to 65536 and 256. "-5" and a number too
  // large for an int land on 1 and 256. Spaces around a number are trimmed.
  const TCase cases[] = {{"64", "2", 64, 2},
                         {"abc", "", 256, 1},
                         {"0", "0", 1, 1},
                         {"999999", "999", 65536, 256},
                         {"-5", "99999999999999", 1, 256},
                         {" 128 ", " 4 ", 128, 4}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Hash) + " / " + c.Threads);
    TEngineFixture fixture;
    // With no engine path there is no program to check, so More options starts disabled and OK
    // succeeds on the numbers alone.
    ChangeBotSettings(fixture.Bot, [&](TBotSettings &settings) { settings.EnginePath.clear(); });
    const TBotSettings before = fixture.Bot.Settings();
    TEngineDlg dialog(nullptr, fixture.Bot);
    EXPECT_FALSE(FindButton(&dialog, "M&ore options...")->isEnabled());
    Region<QLineEdit>(dialog, "edHash")->setText(c.Hash);
    Region<QLineEdit>(dialog, "edThreads")->setText(c.Threads);
    // A book field holding only blanks counts as no book, so BookPath comes out empty.
    Region<QLineEdit>(dialog, "edBook")->setText("  ");
    Click(&dialog, "OK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Chosen().Hash, c.WantHash);
    EXPECT_EQ(dialog.Chosen().Threads, c.WantThreads);
    EXPECT_EQ(dialog.Chosen().BookPath, "");
    EXPECT_EQ(fixture.Bot.Settings(), before) << "the caller applies the choice";
  }
}

TEST(EngineDialog, MoreOptionsHandsTheCheckedChoiceOnAndSaysWhyNot) {
  TEngineFixture fixture;
  const std::string engine = fixture.FakeEngine("normal");
  TModalDriver driver;
  // Two answers are queued, one for each box this test can raise.
  driver.Answer("OK").Answer("OK");
  TEngineDlg dialog(nullptr, fixture.Bot);
  std::vector<TBotSettings> handed;
  std::string why = "The engine did not start.";
  // The callback returns why More options failed, and an empty string means there is nothing to
  // report. It also checks that the dialog passes itself as parent.
  dialog.ShowOptions = [&](QWidget *parent, const TBotSettings &chosen) {
    EXPECT_EQ(parent, &dialog);
    handed.push_back(chosen);
    return why;
  };
  // The quotes around the path are stripped before the choice is handed on, as
  // handed[0].EnginePath shows.
  Region<QLineEdit>(dialog, "edPath")->setText("\"" + QString::fromStdString(engine) + "\"");
  Region<QLineEdit>(dialog, "edHash")->setText("32");
  Click(&dialog, "M&ore options...");
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].EnginePath, engine);
  EXPECT_EQ(handed[0].Hash, 32);
  ASSERT_EQ(driver.Texts.size(), 1);
  EXPECT_TRUE(driver.Texts[0].contains("The engine did not start."));
  // More options never closes the dialog, even when it fails.
  EXPECT_EQ(dialog.result(), 0);

  // With an empty reason no box appears, so Texts stays at one entry.
  why.clear();
  Click(&dialog, "M&ore options...");
  EXPECT_EQ(handed.size(), 2u);
  EXPECT_EQ(driver.Texts.size(), 1) << "shown: nothing to say";

  // The path check runs before the callback, so a missing program is reported and never reaches
  // ShowOptions.
  Region<QLineEdit>(dialog, "edPath")->setText("nosuchengine");
  Click(&dialog, "M&ore options...");
  EXPECT_EQ(handed.size(), 2u) << "a program that will not do is not handed on";
  ASSERT_EQ(driver.Texts.size(), 2);
  EXPECT_TRUE(driver.Texts[1].contains("nosuchengine does not exist"))
      << driver.Texts[1].toStdString();
}
