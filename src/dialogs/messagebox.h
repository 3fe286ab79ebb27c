#pragma once
// The message box, the yes/no question and the save-game question, built on
// the dialog frame. Each Show/Ask call creates, shows modally and frees its box.

#include "dialogs/formdialog.h"
#include "program/gamepgn.h"

#include <memory>
#include <optional>

// The box of ShowMessageBox, not shown yet.
std::unique_ptr<TFormDialog> BuildMessageBox(QWidget *parent, const QString &caption,
                                             const QString &text, bool yesNo);
// True when the user answered OK or Yes; closing the box answers false.
bool ShowMessageBox(QWidget *parent, const QString &caption, const QString &text, bool yesNo);

// The box of AskSaveMode, not shown yet.
std::unique_ptr<TFormDialog> BuildSaveModeBox(QWidget *parent, const QString &fileName);
// How to save, from a box's result; none: do not save.
std::optional<TSaveMode> SaveModeFromResult(int modalResult);
// Asks what to do with a PGN file that exists already.
std::optional<TSaveMode> AskSaveMode(QWidget *parent, const QString &fileName);

// The yes/no question with a third answer, "After the game", between them.
std::unique_ptr<TFormDialog> BuildAfterGameBox(QWidget *parent, const QString &caption,
                                               const QString &text);
// 0 no, 1 yes, 2 after the game; from a box's result.
int AfterGameAnswer(int modalResult);
