/*
 * Builds the program's simple question boxes on TFormDialog and maps their modal results to
 * answers. Each Build function makes a box without showing it, and each Show/Ask function builds
 * it, runs exec and lets the unique_ptr free it. mrYes and mrRetry mean different answers in
 * different boxes, so SaveModeFromResult and AfterGameAnswer only fit the box they belong to.
 */
#include "dialogs/messagebox.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The lines of text, as plain text, at least minChars digits wide.
QLayout *TextBody(TFormDialog &box, const QStringList &lines, int minChars) {
  auto *body = new QVBoxLayout;
  for (const QString &line : lines) {
    auto *label = new QLabel(line, &box);
    label->setTextFormat(Qt::PlainText);
    body->addWidget(label);
  }
  // The strut sets a minimum width of minChars zeros in the box's font, so 28 keeps the box at
  // least 28 digit widths wide however short the text is.
  body->addStrut(box.fontMetrics().horizontalAdvance(QString(minChars, QLatin1Char('0'))));
  return body;
}

// The text without carriage returns and without blanks at its end.
QString Tidied(const QString &text) {
  QString shown = text;
  shown.remove(QLatin1Char('\r'));
  // The trailing anchor strips only the spaces, tabs and line feeds at the end; blanks inside the
  // text stay.
  shown.remove(QRegularExpression(QStringLiteral("[ \\t\\n]+$")));
  return shown;
}

} // namespace

std::unique_ptr<TFormDialog> BuildMessageBox(QWidget *parent, const QString &caption,
                                             const QString &text, bool yesNo) {
  auto box = std::make_unique<TFormDialog>(parent, caption);
  QLayout *body = TextBody(*box, {Tidied(text)}, 28);
  if (yesNo) {
    box->AddButton("&Yes", QDialogButtonBox::YesRole, TFormDialog::mrYes, {}, true);
    box->AddButton("&No", QDialogButtonBox::NoRole, TFormDialog::mrCancel);
  } else {
    box->AddButton("OK", QDialogButtonBox::AcceptRole, TFormDialog::mrOk, {}, true);
  }
  box->LayOut(body);
  return box;
}

bool ShowMessageBox(QWidget *parent, const QString &caption, const QString &text, bool yesNo) {
  const auto box = BuildMessageBox(parent, caption, text, yesNo);
  const int result = box->exec();
  // Any other result gives false, including the mrCancel that No, Escape or the close button
  // produce.
  return result == TFormDialog::mrOk || result == TFormDialog::mrYes;
}

std::unique_ptr<TFormDialog> BuildSaveModeBox(QWidget *parent, const QString &fileName) {
  auto box = std::make_unique<TFormDialog>(parent, "Save game");
  QLayout *body = TextBody(
      *box, {fileName, "already exists. Replace it, or add this game", "at the end of it?"}, 44);
  box->AddButton("&Replace", QDialogButtonBox::AcceptRole, TFormDialog::mrYes,
                 "Overwrite the file with this game only");
  box->AddButton("&Append", QDialogButtonBox::AcceptRole, TFormDialog::mrRetry,
                 "Add this game at the end of the file", true);
  box->AddButton("Cancel", QDialogButtonBox::RejectRole, TFormDialog::mrCancel, "Do not save");
  box->LayOut(body);
  return box;
}

std::optional<TSaveMode> SaveModeFromResult(int modalResult) {
  if (modalResult == TFormDialog::mrRetry)
    return TSaveMode::Append;
  if (modalResult == TFormDialog::mrYes)
    return TSaveMode::Replace;
  return std::nullopt;
}

std::optional<TSaveMode> AskSaveMode(QWidget *parent, const QString &fileName) {
  const auto box = BuildSaveModeBox(parent, fileName);
  return SaveModeFromResult(box->exec());
}

std::unique_ptr<TFormDialog> BuildAfterGameBox(QWidget *parent, const QString &caption,
                                               const QString &text) {
  auto box = std::make_unique<TFormDialog>(parent, caption);
  QLayout *body = TextBody(*box, {Tidied(text)}, 48);
  box->AddButton("&Yes", QDialogButtonBox::YesRole, TFormDialog::mrYes, {}, true);
  // A yes that waits: its role keeps it between Yes and No.
  box->AddButton("&After the game", QDialogButtonBox::YesRole, TFormDialog::mrRetry,
                 "Finish the game, accept no new one, then close");
  box->AddButton("&No", QDialogButtonBox::NoRole, TFormDialog::mrCancel);
  box->LayOut(body);
  return box;
}

// Trace: mrYes gives 1 and mrRetry ("After the game") gives 2; every other result, closing the box
// included, gives 0.
int AfterGameAnswer(int modalResult) {
  if (modalResult == TFormDialog::mrRetry)
    return 2;
  return modalResult == TFormDialog::mrYes ? 1 : 0;
}
