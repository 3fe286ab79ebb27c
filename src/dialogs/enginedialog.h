#pragma once
// The engine settings dialog: the engine program, hash, threads, the
// program's own opening book and the UCI log switch, acting on the engine
// player; "More options..." opens the engine's own options.

#include "dialogs/formdialog.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TIcsBot;

class TEngineDlg : public TFormDialog {
public:
  TEngineDlg(QWidget *parent, TIcsBot &bot, std::function<void(TIcsBot &)> onApply);

  // Opens the engine's options; replaced by tests.
  std::function<void(QWidget *parent, TIcsBot &bot)> ShowOptions;

private:
  // Checks the engine program and the book; on success hands the values to
  // the engine player (restarting its engine when they changed). False, with
  // a message shown under caption, when a file will not do.
  bool ApplySettings(const QString &caption);
  void btnOKClick();
  void btnBrowseClick();
  void btnBookClick();
  void edPathChange();
  void btnMoreClick();

  TIcsBot &Bot;
  std::function<void(TIcsBot &)> OnApply;
  QLineEdit *edPath = nullptr;
  QLineEdit *edHash = nullptr;
  QLineEdit *edThreads = nullptr;
  QLineEdit *edBook = nullptr;
  QCheckBox *cbLog = nullptr;
  QPushButton *btnMore = nullptr;
};

// Starts the engine while the cursor shows that the program is busy.
bool StartEngineBusy(TIcsBot &bot);
// A number edit's text as a number within low..high; old when it is not one.
int NumberOr(const QString &text, int old, int low, int high);

// Shows the dialog modally; onApply runs whenever settings were taken.
void EngineSettingsDialog(QWidget *parent, TIcsBot &bot, std::function<void(TIcsBot &)> onApply);
