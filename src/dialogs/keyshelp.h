#pragma once
// The keys help: a fixed text listing the mouse and keyboard use.

#include <QString>
#include <memory>

class QWidget;
class TFormDialog;

// The help text, lines joined by line feeds.
QString KeysHelpText();
// The box, not shown yet.
std::unique_ptr<TFormDialog> BuildKeysHelp(QWidget *parent);
void KeysHelp(QWidget *parent);
