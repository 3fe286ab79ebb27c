#pragma once
// The engine settings dialog: the engine program, hash, threads, the
// program's own opening book and the UCI log switch. It reads the engine
// player and hands back the chosen settings; its caller applies them.
// "More options..." asks the caller to take the settings so far and show the
// engine's own options.

#include "dialogs/formdialog.h"
#include "services/settings.h"

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TIcsBot;

class TEngineDlg : public TFormDialog {
public:
  TEngineDlg(QWidget *parent, const TIcsBot &bot);

  // The settings as checked by OK or "More options..."; the engine player's
  // own until then.
  const TBotSettings &Chosen() const { return Settings; }

  // Takes the settings and shows the engine's own options over the dialog:
  // empty when shown, else what stopped it.
  std::function<std::string(QWidget *parent, const TBotSettings &chosen)> ShowOptions;

private:
  // Checks the engine program and the book and takes the fields into the
  // chosen settings. False, with a message shown under caption, when a file
  // will not do.
  bool TakeSettings(const QString &caption);
  void btnOKClick();
  void btnBrowseClick();
  void btnBookClick();
  void edPathChange();
  void btnMoreClick();

  const TIcsBot &Bot;
  TBotSettings Settings;
  QLineEdit *edPath = nullptr;
  QLineEdit *edHash = nullptr;
  QLineEdit *edThreads = nullptr;
  QLineEdit *edBook = nullptr;
  QCheckBox *cbLog = nullptr;
  QPushButton *btnMore = nullptr;
};

// A number edit's text as a number within low..high; old when it is not one.
int NumberOr(const QString &text, int old, int low, int high);
