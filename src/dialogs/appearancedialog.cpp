/*
 * Builds the appearance settings dialog: a column of check boxes for display, sound and
 * notification options, then a form of three drop-down lists, each control filled from a
 * TBoardSettings value and given an object name. Result copies the controls back into a copy of
 * the settings the dialog was opened with, so fields without a control keep their values.
 * AppearanceDialog runs the dialog modally, applies the result only on OK, and then plays a test
 * sound when sound is on.
 */
#include "dialogs/appearancedialog.h"

#include "dialogs/formcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QCheckBox *AddCheck(QWidget *form, QVBoxLayout *layout, const char *name, const QString &caption,
                    bool checked, const QString &hint) {
  // Created through MakeCheck and named; the box is returned so the constructor can keep it for
  // Result.
  QCheckBox *box = Named(MakeCheck(form, caption, checked, hint), name);
  layout->addWidget(box);
  return box;
}

// A list showing item number selected (none when out of range), with its caption.
QComboBox *AddList(QWidget *form, QFormLayout *layout, const char *name, const QString &caption,
                   const QStringList &items, int selected, const QString &hint) {
  // QStringList::value gives an empty string for an index outside the list, and that empty string
  // is what is passed as the item to select.
  QComboBox *list = Named(MakeList(form, items, items.value(selected), hint), name);
  layout->addRow(MakeLabel(form, caption, list), list);
  return list;
}

} // namespace

TBoardDlg::TBoardDlg(QWidget *parent, const TBoardSettings &board)
    : TFormDialog(parent, "Appearance"), Board(board) {
  auto *body = new QVBoxLayout;
  body->addWidget(new QLabel("Show", this));
  cbCoords = AddCheck(this, body, "cbCoords", "&Coordinates", board.ShowCoordinates,
                      "Show the files and ranks on the edge squares");
  cbTargets = AddCheck(this, body, "cbTargets", "&Legal moves of the selected piece",
                       board.ShowLegalMoves, "Mark the squares the picked-up piece can go to");
  cbLastMove = AddCheck(this, body, "cbLastMove", "Last &move", board.ShowLastMove,
                        "Highlight the squares of the last move");
  cbFigurines = AddCheck(this, body, "cbFigurines", "&Figurines in the moves", board.ShowFigurines,
                         "Pieces drawn as small figures instead of the letters K Q R B N");
  cbFrame = AddCheck(this, body, "cbFrame", "Frame around the &board", board.ShowFrame,
                     "A raised frame around the squares, with the coordinates in it");
  cbNotes = AddCheck(this, body, "cbNotes", "Engine scores and &times in the moves",
                     board.ShowEngineNotes,
                     "After each move of the engine, its score, depth and time in the move list");
  cbFEN = AddCheck(this, body, "cbFEN", "F&EN under the board", board.ShowFen,
                   "The FEN of the position under the board; a click on it copies it to the "
                   "clipboard");
  cbSound = AddCheck(this, body, "cbSound", "&Sound", board.SoundOn,
                     "Sounds of the moves, captures, check and end of the game");
  cbChatTimes = AddCheck(this, body, "cbChatTimes", "T&imes in the chats", board.ChatTimes,
                         "The time each chat line arrived, before the line");
  // Half a line of space between groups, so the gap scales with the font.
  body->addSpacing(fontMetrics().height() / 2);
  body->addWidget(new QLabel("Notify while the window is in the background", this));
  cbNotifyTells = AddCheck(this, body, "cbNotifyTells", "Tells an&d channel lines",
                           board.NotifyTells, "A desktop notification for a line told to you");
  cbNotifyChallenges =
      AddCheck(this, body, "cbNotifyChallenges", "C&hallenges and offers", board.NotifyChallenges,
               "A desktop notification for a challenge or an offer waiting for your answer");
  cbNotifyGameStart =
      AddCheck(this, body, "cbNotifyGameStart", "Game st&arts", board.NotifyGameStart,
               "A desktop notification when your game starts");
  cbNotifyGameEnd = AddCheck(this, body, "cbNotifyGameEnd", "Game e&nds", board.NotifyGameEnd,
                             "A desktop notification when your game ends");
  auto *lists = new QFormLayout;
  cbFont = AddList(this, lists, "cbFont", "F&ont", {"IBM Plex Mono", "Space Mono"},
                   board.FontFamily, "The font of the whole program");
  // The list position and the enum value are cast into each other, so the item order must match
  // TColorScheme.
  cbColors = AddList(this, lists, "cbColors", "Colo&rs", {"Gray", "Wood", "Green and cream"},
                     static_cast<int>(board.ColorScheme), "Colors of the board squares");
  // As with the colours, the item order must match TGameSounds, since the index is cast to and
  // from it.
  cbGameSounds =
      AddList(this, lists, "cbGameSounds", "&Game sounds", {"Own game only", "Selected tab", "Off"},
              static_cast<int>(board.GameSounds),
              "Whose moves sound: your game only, also the game in view, or none");
  body->addSpacing(fontMetrics().height() / 2);
  body->addLayout(lists);
  // OK makes exec return mrOk, which AppearanceDialog checks.
  AddButton("OK", QDialogButtonBox::AcceptRole, mrOk, "Keep these settings", true);
  AddButton("Cancel", QDialogButtonBox::RejectRole, mrCancel, "Close without changes");
  LayOut(body);
}

TBoardSettings TBoardDlg::Result() const {
  // Starting from the stored settings lets anything the dialog does not show pass through
  // unchanged.
  TBoardSettings result = Board;
  result.ShowCoordinates = cbCoords->isChecked();
  result.ShowLegalMoves = cbTargets->isChecked();
  result.ShowLastMove = cbLastMove->isChecked();
  result.ShowFigurines = cbFigurines->isChecked();
  result.ShowFrame = cbFrame->isChecked();
  result.ShowEngineNotes = cbNotes->isChecked();
  result.ShowFen = cbFEN->isChecked();
  result.SoundOn = cbSound->isChecked();
  result.ChatTimes = cbChatTimes->isChecked();
  result.NotifyTells = cbNotifyTells->isChecked();
  result.NotifyChallenges = cbNotifyChallenges->isChecked();
  result.NotifyGameStart = cbNotifyGameStart->isChecked();
  result.NotifyGameEnd = cbNotifyGameEnd->isChecked();
  // currentIndex is -1 when nothing is selected, as when the stored value was out of range; the
  // old setting is then kept.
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
  // Cleared first, so soundError is empty on cancel and when no test runs.
  soundError.clear();
  TBoardDlg dialog(parent, board);
  // On cancel board is left untouched and false is returned.
  if (dialog.exec() != TBoardDlg::mrOk)
    return false;
  board = dialog.Result();
  // An empty testSound skips the test; otherwise sndCheck is played and whatever it returns ends
  // up in soundError.
  if (board.SoundOn && testSound)
    soundError = testSound(sndCheck);
  return true;
}
