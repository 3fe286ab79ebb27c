// The appearance dialog: the choices it returns, Cancel, and the test sound.

#include "dialogs/appearancedialog.h"
#include "dialogs/formdialog.h"
#include "dialogs/keyshelp.h"
#include "formprobe.h"
#include "modaldriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStatusTipEvent>
#include <gtest/gtest.h>

TEST(Appearance, OkTakesEveryChoiceAndPlaysTheCheckSoundOnce) {
  TModalDriver driver;
  // The callback acts on the dialog once it is shown, then closes it with OK.
  driver.Then([](QWidget *dialog) {
    const QList<QCheckBox *> checks = dialog->findChildren<QCheckBox *>();
    // All 13 boxes are inverted, so the expected settings below are the defaults with every flag
    // flipped.
    EXPECT_EQ(checks.size(), 13);
    for (QCheckBox *box : checks)
      box->setChecked(!box->isChecked());
    Region<QComboBox>(*dialog, "cbFont")->setCurrentIndex(1);
    Region<QComboBox>(*dialog, "cbColors")->setCurrentIndex(2);
    Region<QComboBox>(*dialog, "cbGameSounds")->setCurrentIndex(0);
    Click(dialog, "OK");
  });
  TBoardSettings board;
  std::vector<TSound> played;
  std::string error;
  // The sound callback's returned text becomes error, so "no device" appears there.
  ASSERT_TRUE(AppearanceDialog(
      nullptr, board,
      [&](TSound sound) {
        played.push_back(sound);
        return std::string("no device");
      },
      error));
  TBoardSettings expected;
  expected.ShowCoordinates = expected.ShowLegalMoves = expected.ShowLastMove = false;
  expected.ShowFigurines = expected.ShowFen = false;
  expected.ShowFrame = expected.ShowEngineNotes = expected.SoundOn = true;
  expected.ChatTimes = expected.NotifyTells = expected.NotifyChallenges = false;
  expected.NotifyGameStart = expected.NotifyGameEnd = false;
  expected.FontFamily = 1;
  // Index 2 of cbColors maps to GreenAndCream, and index 0 of cbGameSounds to OwnGame.
  expected.ColorScheme = TColorScheme::GreenAndCream;
  expected.GameSounds = TGameSounds::OwnGame;
  EXPECT_EQ(board, expected);
  // Exactly one sound is played over the whole run, and it is sndCheck.
  EXPECT_EQ(played, std::vector<TSound>{sndCheck});
  EXPECT_EQ(error, "no device");
}

TEST(Appearance, CancelChangesNothingEvenAfterClicks) {
  TModalDriver driver;
  driver.Then([](QWidget *dialog) {
    Region<QCheckBox>(*dialog, "cbCoords")->setChecked(false);
    Region<QCheckBox>(*dialog, "cbSound")->setChecked(true);
    Region<QComboBox>(*dialog, "cbColors")->setCurrentIndex(0);
    Click(dialog, "Cancel");
  });
  TBoardSettings board;
  const TBoardSettings before = board;
  bool played = false;
  std::string error = "old";
  // Cancel returns false, whatever was changed in the dialog.
  EXPECT_FALSE(AppearanceDialog(
      nullptr, board,
      [&](TSound) {
        played = true;
        return std::string();
      },
      error));
  EXPECT_EQ(board, before);
  EXPECT_FALSE(played);
  // Pending is 0, so the queued callback ran and closed the dialog.
  EXPECT_EQ(driver.Pending(), 0);
}

TEST(Appearance, OutOfRangeChoicesShowNoSelectionAndKeepTheValue) {
  TBoardSettings board;
  board.FontFamily = 7;
  // -1 lies outside the schemes, just as 7 lies outside the font choices.
  board.ColorScheme = static_cast<TColorScheme>(-1);
  TBoardDlg dialog(nullptr, board);
  EXPECT_EQ(Region<QComboBox>(dialog, "cbFont")->currentIndex(), -1);
  EXPECT_EQ(Region<QComboBox>(dialog, "cbColors")->currentIndex(), -1);
  // Result gives back the stored font value when no combo item is selected.
  EXPECT_EQ(dialog.Result().FontFamily, 7);
}

TEST(KeysHelp, ShowsTheWholeTextAndAnOkBelowIt) {
  const auto box = BuildKeysHelp(nullptr);
  const QStringList lines = KeysHelpText().split('\n');
  // The help text has 23 lines and no trailing newline, so split yields no empty last entry.
  EXPECT_EQ(lines.size(), 23);
  EXPECT_EQ(lines[6], "  F2        connect               Ctrl+F2   disconnect");
  EXPECT_FALSE(KeysHelpText().endsWith('\n'));
  // Polishing and activating the layout assign geometry before sizes and positions are checked.
  box->ensurePolished();
  box->layout()->activate();
  EXPECT_EQ(DialogText(box.get()), KeysHelpText());
  EXPECT_TRUE(CutOffTexts(box.get()).isEmpty());
  QPushButton *ok = FindButton(box.get(), "OK");
  ASSERT_NE(ok, nullptr);
  const QLabel *text = box->findChild<QLabel *>();
  // The OK button's top lies at or below the text label's bottom edge.
  EXPECT_GE(ok->mapTo(box.get(), QPoint()).y(), text->y() + text->height());
}

TEST(Appearance, TheHintOfTheControlUnderTheMouseShowsOnTheHintLine) {
  TBoardDlg dialog(nullptr, TBoardSettings());
  auto *hint = Region<QLabel>(dialog, "lblHint");
  auto *sound = Region<QCheckBox>(dialog, "cbSound");
  // The hint line is empty until a status tip arrives.
  EXPECT_TRUE(hint->text().isEmpty());
  QStatusTipEvent tip(sound->statusTip());
  // The status tip is sent straight to the check box, which stands in for hovering over it.
  QApplication::sendEvent(sound, &tip);
  EXPECT_EQ(hint->text(), "Sounds of the moves, captures, check and end of the game");
}
