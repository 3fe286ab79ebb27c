#pragma once
// The "Appearance" dialog: what the board, the move list and the chats show,
// sound on or off, the desktop notifications, the font family and the board
// colours. It edits the board
// settings only; the caller applies and saves them.

#include "dialogs/formdialog.h"
#include "services/settings.h"
#include "services/sound.h"

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;

class TBoardDlg : public TFormDialog {
public:
  TBoardDlg(QWidget *parent, const TBoardSettings &board);
  // The settings given with the dialog's choices.
  TBoardSettings Result() const;

private:
  QCheckBox *cbCoords = nullptr;
  QCheckBox *cbTargets = nullptr;
  QCheckBox *cbLastMove = nullptr;
  QCheckBox *cbFigurines = nullptr;
  QCheckBox *cbFrame = nullptr;
  QCheckBox *cbNotes = nullptr;
  QCheckBox *cbFEN = nullptr;
  QCheckBox *cbSound = nullptr;
  QCheckBox *cbChatTimes = nullptr;
  QCheckBox *cbNotifyTells = nullptr;
  QCheckBox *cbNotifyChallenges = nullptr;
  QCheckBox *cbNotifyGameStart = nullptr;
  QCheckBox *cbNotifyGameEnd = nullptr;
  QComboBox *cbFont = nullptr;
  QComboBox *cbColors = nullptr;
  QComboBox *cbGameSounds = nullptr;
  TBoardSettings Board;
};

// Empty when the sound played, else the reason.
using TTestSound = std::function<std::string(TSound sound)>;

// True on OK: board holds the choices (the font family in FontFamily) and,
// with the sound on, the check sound has played through testSound, whose
// error text comes back in soundError. Cancel changes nothing.
bool AppearanceDialog(QWidget *parent, TBoardSettings &board, const TTestSound &testSound,
                      std::string &soundError);
