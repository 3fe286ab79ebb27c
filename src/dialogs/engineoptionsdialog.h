#pragma once
// The engine's own options, built from what the running engine announced:
// one control per option, reset to the defaults, buttons that act at once,
// and on OK the changed values sent to the engine and kept in the settings
// file under the engine's name. The engine may stop while the dialog is
// open: every use looks the engine up again and checks the option is still
// the one listed.

#include "dialogs/formdialog.h"
#include "engine/uciengine.h"

#include <vector>

class TIcsBot;

// The option's description, shown as the hint of its control.
QString OptionDescription(const TUciOption &option);

class TEngineOptionsDialog : public TFormDialog {
public:
  static constexpr int MaxListed = 60;
  // Rows in view at once; more scroll.
  static constexpr int VisibleRows = 16;

  // Lists the options of the bot's running engine that the user may set.
  TEngineOptionsDialog(QWidget *parent, TIcsBot &bot);

  int ListedCount() const { return int(Listed.size()); }
  // Columns of options and rows per column.
  int OptionColumns() const { return Columns; }
  int RowsPerColumn() const { return Rows; }
  // A listed option as the engine announced it when the dialog opened, and
  // its control (check box, edit, drop-down list or button).
  const TUciOption &ListedOption(int listed) const { return Listed[size_t(listed)].Option; }
  QWidget *Control(int listed) const { return Listed[size_t(listed)].Control; }

private:
  struct TListed {
    int Index = -1;    // in the engine's option list
    TUciOption Option; // as announced when the dialog opened
    QWidget *Control = nullptr;
  };

  // The options' labels and controls, VisibleRows of them in view.
  QWidget *ScrolledOptions();
  QWidget *OptionBox();
  QWidget *MakeControl(QWidget *box, int listed);
  // Every control shows its option's default; buttons stay as they are.
  void SetDefaults();
  // Sends the changed values, keeps them in the settings file, reports.
  void ApplyChanges();
  void ButtonClick(int listed);
  // The engine while it still runs and still has this option at that index.
  TEngine *LiveEngine(const TListed &entry) const;
  void Report(const std::string &text, bool alert);

  TIcsBot &Bot;
  // As the engine named itself when the dialog opened: its options section.
  std::string EngineName;
  std::vector<TListed> Listed;
  bool Stopped = false;
  int Columns = 1;
  int Rows = 0;
};

// Options the dialog would list, for the caption and the empty case.
int ListableOptionCount(const TEngine &engine);

// Starts the engine when needed and shows its options.
void EngineOptionsDialog(QWidget *parent, TIcsBot &bot);
