#include "dialogs/appearancedialog.h"

#include "dialogs/styleform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QCheckBox *MakeCheck(QVBoxLayout *layout, const QString &caption, bool checked,
                     const QString &hint) {
  auto *box = new QCheckBox(caption);
  box->setChecked(checked);
  box->setStatusTip(hint);
  layout->addWidget(box);
  return box;
}

QComboBox *MakeList(const QStringList &items, int selected, const QString &hint) {
  auto *list = new QComboBox;
  list->addItems(items);
  list->setCurrentIndex(selected >= 0 && selected < items.size() ? selected : -1);
  list->setStatusTip(hint);
  return list;
}

} // namespace

TBoardDlg::TBoardDlg(QWidget *parent, const TBoardSettings &board)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      Board(board) {
  setWindowTitle("Appearance");
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  lblShow = new QLabel("Show");
  layout->addWidget(lblShow);
  cbCoords = MakeCheck(layout, "&Coordinates", board.ShowCoordinates,
                       "Show the files and ranks on the edge squares");
  cbTargets = MakeCheck(layout, "&Legal moves of the selected piece", board.ShowLegalMoves,
                        "Mark the squares the picked-up piece can go to");
  cbLastMove =
      MakeCheck(layout, "Last &move", board.ShowLastMove, "Highlight the squares of the last move");
  cbFigurines = MakeCheck(layout, "&Figurines in the moves", board.ShowFigurines,
                          "Pieces drawn as small figures instead of the letters K Q R B N");
  cbFrame = MakeCheck(layout, "Frame around the &board", board.ShowFrame,
                      "A raised frame around the squares, with the coordinates in it");
  cbNotes = MakeCheck(layout, "Engine scores and &times in the moves", board.ShowEngineNotes,
                      "After each move of the engine, its score, depth and time in the move list");
  cbFEN = MakeCheck(layout, "F&EN under the board", board.ShowFen,
                    "The FEN of the position under the board; a click on it copies it to the "
                    "clipboard");
  cbSound = MakeCheck(layout, "&Sound", board.SoundOn,
                      "Sounds of the moves, captures, check and end of the game");
  auto *lists = new QFormLayout;
  cbFont =
      MakeList({"IBM Plex Mono", "Space Mono"}, board.FontFamily, "The font of the whole program");
  lblFont = new QLabel("F&ont");
  lblFont->setBuddy(cbFont);
  lists->addRow(lblFont, cbFont);
  cbColors = MakeList({"Gray", "Wood", "Green and cream"}, static_cast<int>(board.ColorScheme),
                      "Colors of the board squares");
  lblColors = new QLabel("Colo&rs");
  lblColors->setBuddy(cbColors);
  lists->addRow(lblColors, cbColors);
  cbGameSounds =
      MakeList({"Own game only", "Selected tab", "Off"}, static_cast<int>(board.GameSounds),
               "Whose moves sound: your game only, also the game in view, or none");
  lblGameSounds = new QLabel("&Game sounds");
  lblGameSounds->setBuddy(cbGameSounds);
  lists->addRow(lblGameSounds, cbGameSounds);
  layout->addSpacing(8);
  layout->addLayout(lists);
  btnOK = new QPushButton("OK");
  btnOK->setDefault(true);
  btnOK->setStatusTip("Keep these settings");
  btnCancel = new QPushButton("Cancel");
  btnCancel->setStatusTip("Close without changes");
  auto *buttons = new QDialogButtonBox;
  buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
  buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addSpacing(8);
  layout->addWidget(buttons);
  lblHint = new QLabel;
  lblHint->setObjectName("lblHint");
  lblHint->setWordWrap(true);
  layout->addWidget(lblHint);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  FormCreate();
}

void TBoardDlg::FormCreate() {
  StyleForm(this);
  FitHintLine(lblHint);
}

TBoardSettings TBoardDlg::Result() const {
  TBoardSettings result = Board;
  result.ShowCoordinates = cbCoords->isChecked();
  result.ShowLegalMoves = cbTargets->isChecked();
  result.ShowLastMove = cbLastMove->isChecked();
  result.ShowFigurines = cbFigurines->isChecked();
  result.ShowFrame = cbFrame->isChecked();
  result.ShowEngineNotes = cbNotes->isChecked();
  result.ShowFen = cbFEN->isChecked();
  result.SoundOn = cbSound->isChecked();
  if (cbFont->currentIndex() >= 0)
    result.FontFamily = cbFont->currentIndex();
  if (cbColors->currentIndex() >= 0)
    result.ColorScheme = static_cast<TColorScheme>(cbColors->currentIndex());
  if (cbGameSounds->currentIndex() >= 0)
    result.GameSounds = static_cast<TGameSounds>(cbGameSounds->currentIndex());
  return result;
}

bool AppearanceDialog(QWidget *parent, TBoardSettings &board, const TTestSound &testSound,
                      std::string &soundError) {
  soundError.clear();
  TBoardDlg dialog(parent, board);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  board = dialog.Result();
  if (board.SoundOn && testSound)
    soundError = testSound(sndCheck);
  return true;
}

bool TBoardDlg::event(QEvent *event) {
  if (event->type() == QEvent::StatusTip) {
    lblHint->setText(static_cast<QStatusTipEvent *>(event)->tip());
    return true;
  }
  return QDialog::event(event);
}
