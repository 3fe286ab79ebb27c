/*
 * Keeps the keys help as a fixed list of lines and shows it in a one-button dialog. BuildKeysHelp
 * puts the joined text in a plain-text label on a TFormDialog without showing it. KeysHelp builds
 * the dialog and runs it modally, and the returned unique_ptr frees it when that statement ends.
 */
#include "dialogs/keyshelp.h"

#include "dialogs/formdialog.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

QString KeysHelpText() {
  // The list is built once, on the first call; the leading spaces of the indented lines survive
  // because the label shows plain text.
  static const QStringList lines{
      "Moving pieces (in your own game)",
      "  Mouse     click a piece and a square, or drag it; right click cancels",
      "  Keys      arrows move a cursor, Enter or Space pick up and put down,",
      "            Esc cancels",
      "",
      "Server",
      "  F2        connect               Ctrl+F2   disconnect",
      "  Console   what you type goes to the server; Up and Down bring back",
      "            the commands typed before",
      "            right click on a name: finger, observe, match, tell...",
      "  Chats     what you type is a tell to that person or channel",
      "            (a shout in Shouts); the x of a tab closes it",
      "",
      "Games",
      "  F3        flip the board        F5        save the PGN",
      "  F9        resign                Ctrl+W    close the tab",
      "  Ctrl+A    your engine on an observed game; again stops it",
      "  Premove   move in the opponent's turn; right click or Esc cancels",
      "  Tabs      the games you play or observe; the x of a tab closes it",
      "  Moves     click a move, or Left/Right/Home/End and the wheel over the",
      "            moves, to step through; on the board PgUp/PgDn/Home/End",
      "",
      "  Alt+X     exit",
  };
  return lines.join(QLatin1Char('\n'));
}

std::unique_ptr<TFormDialog> BuildKeysHelp(QWidget *parent) {
  auto box = std::make_unique<TFormDialog>(parent, "Keys");
  auto *text = new QLabel(KeysHelpText(), box.get());
  text->setTextFormat(Qt::PlainText);
  auto *body = new QVBoxLayout;
  body->addWidget(text);
  // With isDefault, Enter answers OK; there is no Cancel button, so Escape and the close button
  // end the box with mrCancel through TFormDialog::reject.
  box->AddButton("OK", QDialogButtonBox::AcceptRole, TFormDialog::mrOk, {}, true);
  box->LayOut(body);
  return box;
}

void KeysHelp(QWidget *parent) {
  BuildKeysHelp(parent)->exec();
}
