// The engine settings dialog: the checks of the engine program and the
// book before anything is taken, the number fields, and what OK starts.

#include "botsettings.h"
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
  std::string sorted(32, '\0');
  sorted[7] = 1;
  sorted[23] = 2;
  std::string unsorted = sorted;
  std::swap(unsorted[7], unsorted[23]);
  EXPECT_EQ(CheckPolyglotBook(write("good.bin", sorted)), "");
  for (const std::string &bad : {write("empty.bin", ""), write("odd.bin", std::string(17, 'x')),
                                 write("unsorted.bin", unsorted), write("book.pgn", "1. e4 e5 *"),
                                 root + "/missing.bin", root})
    EXPECT_FALSE(CheckPolyglotBook(bad).empty()) << bad;
}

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
    int applied = 0;
    TModalDriver driver;
    driver.Answer("OK");
    TEngineDlg dialog(nullptr, fixture.Bot, [&](TIcsBot &) { ++applied; });
    Region<QLineEdit>(dialog, "edPath")->setText(QString::fromStdString(c.Path));
    Region<QLineEdit>(dialog, "edBook")->setText(QString::fromStdString(c.Book));
    Region<QLineEdit>(dialog, "edHash")->setText("64");
    Click(&dialog, "OK");
    ASSERT_EQ(driver.Texts.size(), 1);
    EXPECT_TRUE(driver.Texts[0].contains(c.Message)) << driver.Texts[0].toStdString();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(fixture.Bot.Settings(), before);
  }
}

TEST(EngineDialog, NumbersAreClampedOrKeptAndQuotesRemoved) {
  struct TCase {
    const char *Hash, *Threads;
    int WantHash, WantThreads;
  };
  const TCase cases[] = {{"64", "2", 64, 2},
                         {"abc", "", 256, 1},
                         {"0", "0", 1, 1},
                         {"999999", "999", 65536, 256},
                         {"-5", "99999999999999", 1, 256},
                         {" 128 ", " 4 ", 128, 4}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Hash) + " / " + c.Threads);
    TEngineFixture fixture;
    ChangeBotSettings(fixture.Bot, [&](TBotSettings &settings) { settings.EnginePath.clear(); });
    TEngineDlg dialog(nullptr, fixture.Bot, {});
    EXPECT_FALSE(FindButton(&dialog, "M&ore options...")->isEnabled());
    Region<QLineEdit>(dialog, "edHash")->setText(c.Hash);
    Region<QLineEdit>(dialog, "edThreads")->setText(c.Threads);
    Region<QLineEdit>(dialog, "edBook")->setText("  ");
    Click(&dialog, "OK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fixture.Bot.Settings().Hash, c.WantHash);
    EXPECT_EQ(fixture.Bot.Settings().Threads, c.WantThreads);
    EXPECT_EQ(fixture.LastStatus(), "Engine settings saved");
  }
}

TEST(EngineDialog, OkStartsTheEngineAndOnlyEngineChangesRestartIt) {
  TEngineFixture fixture;
  const std::string engine = fixture.FakeEngine("normal");
  fixture.RecordRealEngine("");
  int applied = 0;
  {
    TEngineDlg dialog(nullptr, fixture.Bot, [&](TIcsBot &) { ++applied; });
    Region<QLineEdit>(dialog, "edPath")->setText("\"" + QString::fromStdString(engine) + "\"");
    EXPECT_TRUE(FindButton(&dialog, "M&ore options...")->isEnabled());
    Click(&dialog, "OK");
  }
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(fixture.Bot.Settings().EnginePath, engine);
  ASSERT_NE(fixture.Bot.EngineHost().Engine(), nullptr);
  EXPECT_TRUE(fixture.Bot.EngineHost().Engine()->Running());
  const TEngine *running = fixture.Bot.EngineHost().Engine();

  std::string sorted(16, '\0');
  std::ofstream(fixture.File("book.bin"), std::ios::binary) << sorted;
  {
    TEngineDlg dialog(nullptr, fixture.Bot, [&](TIcsBot &) { ++applied; });
    Region<QLineEdit>(dialog, "edBook")->setText(QString::fromStdString(fixture.File("book.bin")));
    Click(&dialog, "OK");
  }
  EXPECT_EQ(fixture.Bot.Settings().BookPath, fixture.File("book.bin"));
  EXPECT_EQ(fixture.Bot.EngineHost().Engine(), running); // a book change does not restart

  {
    TEngineDlg dialog(nullptr, fixture.Bot, {});
    Region<QLineEdit>(dialog, "edHash")->setText("32");
    Click(&dialog, "OK");
  }
  EXPECT_TRUE(fixture.Bot.EngineHost().Engine() && fixture.Bot.EngineHost().Engine()->Running());
  EXPECT_NE(fixture.Sent->find("setoption name Hash value 32"), std::string::npos);
}

TEST(EngineDialog, MoreOptionsExplainsWhatIsMissing) {
  TEngineFixture fixture;
  fixture.RecordRealEngine(fixture.FakeEngine("exit-on-uci"));
  TModalDriver driver;
  driver.Answer("OK");
  TEngineDlg dialog(nullptr, fixture.Bot, {});
  int shown = 0;
  dialog.ShowOptions = [&](QWidget *, TIcsBot &) { ++shown; };
  Click(&dialog, "M&ore options...");
  ASSERT_EQ(driver.Texts.size(), 1);
  EXPECT_TRUE(driver.Texts[0].contains("The engine did not start."));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(dialog.result(), 0);

  ChangeBotSettings(fixture.Bot, [&](TBotSettings &settings) {
    settings.EnginePath = fixture.FakeEngine("normal");
  });
  Region<QLineEdit>(dialog, "edPath")
      ->setText(QString::fromStdString(fixture.Bot.Settings().EnginePath));
  Click(&dialog, "M&ore options...");
  EXPECT_EQ(shown, 1);
}

// A bare name such as the default "stockfish" is looked up on PATH, as the
// engine player looks it up, not beside the program.
TEST(EngineDialog, MoreOptionsFindsABareNameOnThePath) {
  TEngineFixture fixture;
  fs::create_directory(fixture.File("bin"));
  fs::copy_file(fixture.FakeEngine("normal"), fixture.File("bin/myengine"));
  const char *previous = std::getenv("PATH");
  const std::string savedPath = previous ? previous : "";
  setenv("PATH", (fixture.File("bin") + ":" + savedPath).c_str(), 1);
  fixture.RecordRealEngine("myengine");
  TModalDriver driver;
  driver.Answer("OK");
  TEngineDlg dialog(nullptr, fixture.Bot, {});
  int shown = 0;
  dialog.ShowOptions = [&](QWidget *, TIcsBot &) { ++shown; };
  Click(&dialog, "M&ore options...");
  EXPECT_EQ(shown, 1) << (driver.Texts.empty() ? "" : driver.Texts[0].toStdString());

  Region<QLineEdit>(dialog, "edPath")->setText("nosuchengine");
  Click(&dialog, "M&ore options...");
  ASSERT_EQ(driver.Texts.size(), 1);
  EXPECT_TRUE(driver.Texts[0].contains("nosuchengine does not exist"))
      << driver.Texts[0].toStdString();
  setenv("PATH", savedPath.c_str(), 1);
}
