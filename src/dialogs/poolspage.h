#pragma once
// The Pools page of the play settings: the block and allow lists, the
// formula, and the pools in their order, each edited in a form of the
// settings file's keys and checked as the file is.

#include "services/settings.h"

#include <QString>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QListWidget;

class TPoolsPage : public QWidget {
public:
  // form: the dialog, whose font the controls measure in; settingsFolder:
  // where a relative engine path starts.
  TPoolsPage(QWidget *form, const TBotSettings &bot, std::string settingsFolder);

  // Empty when every pool reads as the file would read it; otherwise the
  // first problem ("Pool Blitz: Minutes: ..."), with that pool shown.
  QString Check();
  // The pools and lists as edited; a pool Check would refuse is left out.
  void Apply(TBotSettings &bot) const;

private:
  using TKeys = std::vector<std::pair<std::string, std::string>>;
  struct TEntry {
    std::string Name;
    TKeys Keys;
  };

  TEntry FormEntry() const;
  // The entries with the form's edits in the shown one.
  std::vector<TEntry> EditedEntries() const;
  void Show(int index);
  // Keeps the form's edits in the shown entry.
  void Keep();
  void AddPool();
  void RemovePool();
  void MovePool(int step);
  void RefreshList();
  // The entry's keys as the file holds them; false with the problem.
  bool EntryKeys(const TEntry &entry, TKeys &keys, std::string &problem) const;

  QLineEdit *edBlock = nullptr;
  QLineEdit *edAllow = nullptr;
  QLineEdit *edFormula = nullptr;
  QLineEdit *edName = nullptr;
  QListWidget *lbPools = nullptr;
  std::vector<std::pair<std::string, QLineEdit *>> Fields; // by key
  std::vector<TEntry> Entries;
  int Shown = -1;
  std::string SettingsFolder;
};
