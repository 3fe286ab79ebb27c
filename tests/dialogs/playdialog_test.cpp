// The play settings dialog: the warning when challenges become declined and
// the check of the PGN file before anything is taken.

#include "dialogs/pathchecks.h"
#include "dialogs/playdialog.h"
#include "formprobe.h"
#include "modaldriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

// A warning names only acceptances that go from on to off. In the fourth case rated was already
// off and unrated stays on, so nothing is newly declined.
TEST(PlayDialog, DeclineWarningOnlyWhenAnAcceptanceIsSwitchedOff) {
  struct TCase {
    bool WasRated, WasUnrated, Rated, Unrated;
    const char *Declined; // nullptr: no warning
  };
  const TCase cases[] = {
      {true, true, false, false, "rated and unrated"},
      {true, true, true, false, "unrated"},
      {true, true, false, true, "rated"},
      {false, true, false, true, nullptr},
      {false, false, false, false, nullptr},
      {true, true, true, true, nullptr},
  };
  for (const TCase &c : cases) {
    TBotSettings before;
    before.AcceptRated = c.WasRated;
    before.AcceptUnrated = c.WasUnrated;
    const QString warning = DeclineWarning(before, c.Rated, c.Unrated);
    if (!c.Declined) {
      EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
      continue;
    }
    // The text uses CRLF line breaks and always adds the sentence about tournament opponents.
    EXPECT_EQ(warning, "The engine will decline the " + QString(c.Declined) +
                           " challenges.\r\n\r\nThe challenges of your opponents in a tournament "
                           "you have joined are accepted always, whatever these options say.");
  }
}

TEST(PlayDialog, ResultTakesTheControlsTrimmed) {
  TSettings settings;
  TPlayDialog dialog(nullptr, settings, "/opt/ostrel/ostrel_ics");
  auto *kibitz = Region<QComboBox>(dialog, "cbKibitz");
  auto *engineFails = Region<QComboBox>(dialog, "cbEngineFails");
  EXPECT_EQ(kibitz->currentText(), "kibitz");
  EXPECT_EQ(engineFails->currentText(), "resign (abort before the second move)");
  // Index 1 of the failure list maps to Wait and index 1 of the kibitz list to Whisper, as checked
  // below.
  engineFails->setCurrentIndex(1);
  Region<QCheckBox>(dialog, "cbPonder")->setChecked(true);
  kibitz->setCurrentIndex(1);
  // A blank after-game command becomes empty, and the PGN path loses its surrounding spaces.
  Region<QLineEdit>(dialog, "edAfterGame")->setText("   ");
  Region<QLineEdit>(dialog, "edPgn")->setText("  games.pgn ");
  const TSettings result = dialog.Result();
  EXPECT_TRUE(result.Bot.Ponder);
  EXPECT_EQ(result.Bot.Kibitz, TKibitz::Whisper);
  EXPECT_EQ(result.Bot.AfterGame, "");
  EXPECT_EQ(result.Bot.WhenEngineFails, TEngineFailure::Wait);
  EXPECT_EQ(result.PgnPath, "games.pgn");
  // Fields the dialog does not show, such as Server, pass through unchanged.
  EXPECT_EQ(result.Server, settings.Server);
}

TEST(PlayDialog, APgnFileThatCannotBeWrittenIsExplainedAndTheDialogStays) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  // plain is a file, so a path under it is reported as not existing, like a missing folder.
  std::ofstream(root + "/plain") << "x";
  std::filesystem::create_directory(root + "/folder");
  struct TCase {
    std::string Path;
    const char *Message;
  };
  const TCase cases[] = {
      {root + "/missing/games.pgn", "does not exist"},
      {root + "/plain/games.pgn", "does not exist"},
      {root + "/folder", "not a file"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Path);
    TModalDriver driver;
    // This OK answers the error message box that pressing the dialog's OK opens.
    driver.Answer("OK");
    TSettings settings;
    TPlayDialog dialog(nullptr, settings, root + "/ostrel_ics");
    Region<QLineEdit>(dialog, "edPgn")->setText(QString::fromStdString(c.Path));
    // The click runs the check and the message box here. The box's own event loop lets the driver
    // answer it before Click returns.
    Click(&dialog, "OK");
    ASSERT_EQ(driver.Texts.size(), 1);
    EXPECT_TRUE(driver.Texts[0].startsWith("Cannot write " + QString::fromStdString(c.Path)));
    EXPECT_TRUE(driver.Texts[0].contains(c.Message)) << driver.Texts[0].toStdString();
    // Result 0 means the dialog was neither accepted nor closed by the bad path.
    EXPECT_EQ(dialog.result(), 0);
  }
}

TEST(PlayDialog, PgnCheckAcceptsNewAndExistingFilesAndLeavesNoTrace) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  // The header written here is 12 bytes: 11 characters plus the line feed.
  std::ofstream(root + "/old.pgn") << "[Event \"x\"]\n";
  EXPECT_EQ(CheckPgnFile(root + "/old.pgn"), "");
  EXPECT_EQ(CheckPgnFile(root + "/new.pgn"), "");
  // Checking a new path must not create it: the folder still holds only old.pgn, and old.pgn keeps
  // its 12 bytes.
  EXPECT_FALSE(std::filesystem::exists(root + "/new.pgn"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(std::filesystem::file_size(root + "/old.pgn"), 12u);
}
