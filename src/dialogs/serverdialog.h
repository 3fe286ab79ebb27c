#pragma once
// The "Server" dialog: the list of known servers, the fields of the one
// shown, adding one by typing a new name, deleting one. Nothing leaves the
// dialog but its result: the list and the chosen server, taken by the caller
// on OK or "Connect Now!".

#include "dialogs/formdialog.h"
#include "services/settings.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

struct TServerChoice {
  int Result = TFormDialog::mrCancel; // mrOk, mrYes (connect now) or mrCancel
  std::vector<TServerEntry> Items;
  std::string Name; // empty: no server named
  TServerEntry Chosen;
};

class TServerDialog : public TFormDialog {
public:
  TServerDialog(QWidget *parent, std::vector<TServerEntry> items, const std::string &current);

  // What the dialog was left with; meaningful after OK or "Connect Now!".
  const TServerChoice &Choice() const { return Chosen; }

private:
  int IndexOf(const QString &name) const;
  void ShowEntry(int index);
  void StoreEntry(int index);
  void PickServer(int item);
  void DeleteServer();
  // Checks the fields; on success closes the dialog with result.
  void Confirm(int result);

  std::vector<TServerEntry> Items;
  int Current = -1;
  QComboBox *cbName = nullptr;
  QPushButton *btnDelete = nullptr;
  QLineEdit *edHost = nullptr;
  QLineEdit *edPort = nullptr;
  QComboBox *cbTimeseal = nullptr;
  QLineEdit *edLogin = nullptr;
  QLineEdit *edPassword = nullptr;
  QCheckBox *cbAccount = nullptr;
  TServerChoice Chosen;
};

// A port text as a port: digits only, 1..65535; -1 otherwise.
int ParsePort(const QString &text);

// Shows the dialog modally and returns what it was left with.
TServerChoice ServerDialog(QWidget *parent, const std::vector<TServerEntry> &items,
                           const std::string &current);
