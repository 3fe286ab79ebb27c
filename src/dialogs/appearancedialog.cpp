#include "dialogs/appearancedialog.h"

#include "dialogs/styleform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusTipEvent>
#include <algorithm>

namespace {

QCheckBox *MakeCheck(QWidget *parent, int top, const QString &caption, bool checked,
                     const QString &hint) {
  auto *box = new QCheckBox(caption, parent);
  box->setGeometry(24, top, 390, 24);
  box->setChecked(checked);
  box->setStatusTip(hint);
  return box;
}

QComboBox *MakeList(QWidget *parent, int top, const QStringList &items, int selected,
                    const QString &hint) {
  auto *list = new QComboBox(parent);
  list->setGeometry(130, top, 220, 28);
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
  setFixedSize(440, 448);
  lblShow = new QLabel("Show", this);
  lblShow->setGeometry(24, 16, 60, 18);
  cbCoords = MakeCheck(this, 40, "&Coordinates", board.ShowCoordinates,
                       "Show the files and ranks on the edge squares");
  cbTargets = MakeCheck(this, 68, "&Legal moves of the selected piece", board.ShowLegalMoves,
                        "Mark the squares the picked-up piece can go to");
  cbLastMove = MakeCheck(this, 96, "Last &move", board.ShowLastMove,
                         "Highlight the squares of the last move");
  cbFigurines = MakeCheck(this, 124, "&Figurines in the moves", board.ShowFigurines,
                          "Pieces drawn as small figures instead of the letters K Q R B N");
  cbFrame = MakeCheck(this, 152, "Frame around the &board", board.ShowFrame,
                      "A raised frame around the squares, with the coordinates in it");
  cbNotes = MakeCheck(this, 180, "Engine scores and &times in the moves", board.ShowEngineNotes,
                      "After each move of the engine, its score, depth and time in the move list");
  cbFEN = MakeCheck(this, 208, "F&EN under the board", board.ShowFen,
                    "The FEN of the position under the board; a click on it copies it to the "
                    "clipboard");
  cbSound = MakeCheck(this, 236, "&Sound", board.SoundOn,
                      "Sounds of the moves, captures, check and end of the game");
  cbFont = MakeList(this, 278, {"IBM Plex Mono", "Space Mono"}, board.FontFamily,
                    "The font of the whole program");
  lblFont = new QLabel("F&ont", this);
  lblFont->setGeometry(24, 284, 60, 18);
  lblFont->setBuddy(cbFont);
  cbColors = MakeList(this, 318, {"Gray", "Wood", "Green and cream"},
                      static_cast<int>(board.ColorScheme), "Colors of the board squares");
  lblColors = new QLabel("Colo&rs", this);
  lblColors->setGeometry(24, 324, 80, 18);
  lblColors->setBuddy(cbColors);
  btnOK = new QPushButton("OK", this);
  btnOK->setGeometry(96, 360, 110, 32);
  btnOK->setDefault(true);
  btnOK->setStatusTip("Keep these settings");
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setGeometry(226, 360, 110, 32);
  btnCancel->setStatusTip("Close without changes");
  lblHint = new QLabel(this);
  lblHint->setObjectName("lblHint");
  lblHint->setGeometry(24, 408, 392, 32);
  lblHint->setWordWrap(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate();
}

void TBoardDlg::FormCreate() {
  StyleForm(this);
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
