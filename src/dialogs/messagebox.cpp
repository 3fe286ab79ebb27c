#include "dialogs/messagebox.h"

#include <QRegularExpression>
#include <algorithm>

std::unique_ptr<TOstrelDialog> BuildMessageBox(QWidget *parent, const QString &caption,
                                               const QString &text, bool yesNo) {
  int longest = 0;
  for (const QString &line : text.split(QLatin1Char('\n')))
    longest = std::max(longest, int(QString(line).remove(QLatin1Char('\r')).size()));
  const int columns = std::max(36, longest + 8);
  auto box = std::make_unique<TOstrelDialog>(parent, caption, columns, 4);
  QString shown = text;
  shown.remove(QLatin1Char('\r'));
  shown.remove(QRegularExpression(QStringLiteral("[ \\t\\n]+$")));
  const int rows = box->AddText(box.get(), 4, 1, shown);
  const int bottom = rows + 4;
  box->PlaceHint(bottom);
  if (yesNo) {
    box->AddButton(box.get(), columns / 2 - 13, bottom - 2, 12, "&Yes", TOstrelDialog::mrYes, {},
                   true);
    box->AddButton(box.get(), columns / 2 + 1, bottom - 2, 12, "&No", TOstrelDialog::mrCancel, {},
                   false);
  } else {
    box->AddButton(box.get(), (columns - 12) / 2, bottom - 2, 12, "OK", TOstrelDialog::mrOk, {},
                   true);
  }
  return box;
}

bool ShowMessageBox(QWidget *parent, const QString &caption, const QString &text, bool yesNo) {
  const auto box = BuildMessageBox(parent, caption, text, yesNo);
  const int result = box->exec();
  return result == TOstrelDialog::mrOk || result == TOstrelDialog::mrYes;
}

std::unique_ptr<TOstrelDialog> BuildSaveModeBox(QWidget *parent, const QString &fileName) {
  const QString &name = fileName;
  const int columns = std::max(52, int(name.size()) + 8);
  auto box = std::make_unique<TOstrelDialog>(parent, "Save game", columns, 6);
  box->AddLabel(box.get(), 4, 1, name);
  box->AddLabel(box.get(), 4, 2, "already exists. Replace it, or add this game");
  box->AddLabel(box.get(), 4, 3, "at the end of it?");
  const int middle = columns / 2;
  box->AddButton(box.get(), middle - 21, 4, 13, "&Replace", TOstrelDialog::mrYes,
                 "Overwrite the file with this game only", false);
  box->AddButton(box.get(), middle - 6, 4, 13, "&Append", TOstrelDialog::mrRetry,
                 "Add this game at the end of the file", true);
  box->AddButton(box.get(), middle + 9, 4, 13, "Cancel", TOstrelDialog::mrCancel, "Do not save",
                 false);
  return box;
}

std::optional<TSaveMode> SaveModeFromResult(int modalResult) {
  if (modalResult == TOstrelDialog::mrRetry)
    return TSaveMode::Append;
  if (modalResult == TOstrelDialog::mrYes)
    return TSaveMode::Replace;
  return std::nullopt;
}

std::optional<TSaveMode> AskSaveMode(QWidget *parent, const QString &fileName) {
  const auto box = BuildSaveModeBox(parent, fileName);
  return SaveModeFromResult(box->exec());
}
