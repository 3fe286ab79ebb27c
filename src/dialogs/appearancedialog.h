#pragma once
// The "Appearance" dialog: what the board and the move list show, sound on
// or off, the font family and the board colours. It edits the board
// settings only; the caller applies and saves them.

#include "services/settings.h"
#include "services/sound.h"

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TBoardDlg : public QDialog {
public:
  TBoardDlg(QWidget *parent, const TBoardSettings &board);
  void FormCreate();
  // The settings given with the dialog's choices.
  TBoardSettings Result() const;

  QLabel *lblShow = nullptr;
  QCheckBox *cbCoords = nullptr;
  QCheckBox *cbTargets = nullptr;
  QCheckBox *cbLastMove = nullptr;
  QCheckBox *cbFigurines = nullptr;
  QCheckBox *cbFrame = nullptr;
  QCheckBox *cbNotes = nullptr;
  QCheckBox *cbFEN = nullptr;
  QCheckBox *cbSound = nullptr;
  QLabel *lblFont = nullptr;
  QComboBox *cbFont = nullptr;
  QLabel *lblColors = nullptr;
  QComboBox *cbColors = nullptr;
  QLabel *lblGameSounds = nullptr;
  QComboBox *cbGameSounds = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;
  QLabel *lblHint = nullptr;

protected:
  // The hint of the control under the mouse goes to the hint line.
  bool event(QEvent *event) override;

private:
  TBoardSettings Board;
};

// Empty when the sound played, else the reason.
using TTestSound = std::function<std::string(TSound sound)>;

// True on OK: board holds the choices (the font family in FontFamily) and,
// with the sound on, the check sound has played through testSound, whose
// error text comes back in soundError. Cancel changes nothing.
bool AppearanceDialog(QWidget *parent, TBoardSettings &board, const TTestSound &testSound,
                      std::string &soundError);
