#pragma once
// The keys help: a fixed text listing the mouse and keyboard use.

#include <QString>
#include <memory>

class QWidget;
class TOstrelDialog;

// The help text, lines joined by line feeds.
QString KeysHelpText();
// The box, not shown yet.
std::unique_ptr<TOstrelDialog> BuildKeysHelp(QWidget *parent);
void KeysHelp(QWidget *parent);
