// The appearance dialog: the choices it returns, Cancel, and the test sound.

#include "dialogs/appearancedialog.h"
#include "dialogs/keyshelp.h"
#include "dialogs/ostreldialog.h"
#include "modaldriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusTipEvent>
#include <gtest/gtest.h>

TEST(Appearance, OkTakesEveryChoiceAndPlaysTheCheckSoundOnce) {
  TModalDriver driver;
  driver.Then([](QWidget *dialog) {
    auto *board = static_cast<TBoardDlg *>(dialog);
    for (QCheckBox *box : {board->cbCoords, board->cbTargets, board->cbLastMove, board->cbFigurines,
                           board->cbFrame, board->cbNotes, board->cbFEN, board->cbSound})
      box->setChecked(!box->isChecked());
    board->cbFont->setCurrentIndex(1);
    board->cbColors->setCurrentIndex(2);
    board->cbGameSounds->setCurrentIndex(0);
    Click(dialog, "OK");
  });
  TBoardSettings board;
  std::vector<TSound> played;
  std::string error;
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
  expected.FontFamily = 1;
  expected.ColorScheme = TColorScheme::GreenAndCream;
  expected.GameSounds = TGameSounds::OwnGame;
  EXPECT_EQ(board, expected);
  EXPECT_EQ(played, std::vector<TSound>{sndCheck});
  EXPECT_EQ(error, "no device");
}

TEST(Appearance, CancelChangesNothingEvenAfterClicks) {
  TModalDriver driver;
  driver.Then([](QWidget *dialog) {
    auto *board = static_cast<TBoardDlg *>(dialog);
    board->cbCoords->setChecked(false);
    board->cbSound->setChecked(true);
    board->cbColors->setCurrentIndex(0);
    Click(dialog, "Cancel");
  });
  TBoardSettings board;
  const TBoardSettings before = board;
  bool played = false;
  std::string error = "old";
  EXPECT_FALSE(AppearanceDialog(
      nullptr, board,
      [&](TSound) {
        played = true;
        return std::string();
      },
      error));
  EXPECT_EQ(board, before);
  EXPECT_FALSE(played);
  EXPECT_EQ(driver.Pending(), 0);
}

TEST(Appearance, OutOfRangeChoicesShowNoSelectionAndKeepTheValue) {
  TBoardSettings board;
  board.FontFamily = 7;
  board.ColorScheme = static_cast<TColorScheme>(-1);
  TBoardDlg dialog(nullptr, board);
  EXPECT_EQ(dialog.cbFont->currentIndex(), -1);
  EXPECT_EQ(dialog.cbColors->currentIndex(), -1);
  EXPECT_EQ(dialog.Result().FontFamily, 7);
}

TEST(KeysHelp, ShowsTheWholeTextAndAnOkBelowIt) {
  const auto box = BuildKeysHelp(nullptr);
  const QStringList lines = KeysHelpText().split('\n');
  EXPECT_EQ(lines.size(), 21);
  EXPECT_EQ(lines[6], "  F2        connect               Ctrl+F2   disconnect");
  EXPECT_FALSE(KeysHelpText().endsWith('\n'));
  EXPECT_EQ(box->width(), 78 * box->ColWidth);
  QPushButton *ok = FindButton(box.get(), "OK");
  ASSERT_NE(ok, nullptr);
  EXPECT_GT(ok->y(), 21 * box->LineHeight);
  EXPECT_EQ(box->height(), box->HintLabel->y() + box->RowHeight);
}

TEST(Appearance, TheHintOfTheControlUnderTheMouseShowsOnTheHintLine) {
  TBoardDlg dialog(nullptr, TBoardSettings());
  EXPECT_TRUE(dialog.lblHint->text().isEmpty());
  QStatusTipEvent tip(dialog.cbSound->statusTip());
  QApplication::sendEvent(dialog.cbSound, &tip);
  EXPECT_EQ(dialog.lblHint->text(), "Sounds of the moves, captures, check and end of the game");
}
