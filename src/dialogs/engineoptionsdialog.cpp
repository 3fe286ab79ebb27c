#include "dialogs/engineoptionsdialog.h"

#include "base/text.h"
#include "bot/bot.h"
#include "dialogs/enginedialog.h"
#include "dialogs/messagebox.h"
#include "services/inifile.h"
#include "services/settings.h"
#include "views/textconvert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

// A name as a caption: "&" is no accelerator here.
QString Caption(const std::string &name) {
  return Q(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

bool IsTrue(const std::string &value) {
  return LowerAscii(value) == "true";
}

// A decimal integer; one beyond the 64-bit range saturates, since the
// option's own range limits it afterwards anyway.
bool ParseWhole(const std::string &text, int64_t &value) {
  const char *begin = text.data();
  const char *end = begin + text.size();
  if (begin != end && *begin == '+')
    ++begin;
  const auto [rest, problem] = std::from_chars(begin, end, value);
  if (rest != end || begin == end)
    return false;
  if (problem == std::errc::result_out_of_range) {
    value = *begin == '-' ? INT64_MIN : INT64_MAX;
    return true;
  }
  return problem == std::errc();
}

constexpr int ColumnWidth = 46;

} // namespace

QString OptionDescription(const TUciOption &option) {
  const QString name = Q(option.Name);
  switch (option.Kind) {
  case otSpin:
    if (option.Min < option.Max)
      return QString("%1: from %2 to %3, default %4")
          .arg(name)
          .arg(option.Min)
          .arg(option.Max)
          .arg(Q(option.Default));
    return name + ": default " + Q(option.Default);
  case otCombo: {
    QStringList vars;
    for (const std::string &var : option.Vars)
      vars << Q(var);
    return name + ": " + vars.join(", ");
  }
  case otButton:
    return name + ": sent to the engine at once";
  case otString:
    return option.Default.empty() ? name : name + ": default " + Q(option.Default);
  case otCheck:
  default:
    return name + ": default " + Q(option.Default);
  }
}

int ListableOptionCount(const TEngine &engine) {
  int count = 0;
  for (int i = 0; i < engine.OptionCount() && count < TEngineOptionsDialog::MaxListed; ++i)
    if (!IsManagedOption(engine.GetOption(i).Name))
      ++count;
  return count;
}

TEngineOptionsDialog::TEngineOptionsDialog(QWidget *parent, TIcsBot &bot)
    : TOstrelDialog(parent, Q(bot.EngineName() + " options"), ColumnWidth + 6, 5), Bot(bot),
      EngineName(bot.EngineName()) {
  const TEngine *engine = Bot.Engine();
  for (int i = 0; engine && i < engine->OptionCount() && int(Listed.size()) < MaxListed; ++i) {
    TUciOption option = engine->GetOption(i);
    if (!IsManagedOption(option.Name))
      Listed.push_back({i, std::move(option), nullptr});
  }
  const int count = int(Listed.size());
  Columns = count >= 9 ? 2 : 1;
  Rows = std::max(1, (count + Columns - 1) / Columns);
  const int visible = std::min(Rows, 16);
  const int width = Columns * ColumnWidth + 6;
  setFixedWidth(width * ColWidth);
  PlaceHint(visible + 4);

  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setGeometry(ColX(2), RowY(1), ColX(Columns * ColumnWidth + 2) + 24, RowY(visible));
  scroll->verticalScrollBar()->setSingleStep(RowHeight);
  QPalette colours = scroll->palette();
  colours.setColor(QPalette::Window, palette().color(QPalette::Window));
  scroll->setPalette(colours);
  auto *box = new QWidget;
  // The box joins the dialog only at setWidget: until then its labels would
  // measure their captions in another font.
  box->setFont(font());
  box->setFixedSize(ColX(Columns * ColumnWidth + 2), RowY(Rows));
  box->setAutoFillBackground(true);
  box->setPalette(colours);
  ScrollBox = box;

  for (int k = 0; k < count; ++k) {
    TListed &entry = Listed[size_t(k)];
    const TUciOption &option = entry.Option;
    const int x = (k / Rows) * ColumnWidth + 1;
    const int row = k % Rows;
    const QString hint = OptionDescription(option);
    const QString caption = Caption(option.Name);
    switch (option.Kind) {
    case otCheck:
      entry.Control = AddCheckBox(box, x, row, 43, caption, IsTrue(option.Value), hint);
      break;
    case otButton: {
      const int wide = option.Name.size() < 38 ? int(option.Name.size()) + 6 : 43;
      QPushButton *button = AddButton(box, x, row, wide, caption, mrNone, hint, false);
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, this, [this, k] { ButtonClick(k); });
      entry.Control = button;
      break;
    }
    case otCombo: {
      QStringList vars;
      for (const std::string &var : option.Vars)
        vars << Q(var);
      entry.Control = AddComboBox(box, x + 26, row, 16, vars, Q(option.Value), hint);
      break;
    }
    case otSpin:
      entry.Control = AddNumberEdit(box, x + 26, row, 16, Q(option.Value), hint);
      break;
    case otString:
    default:
      entry.Control = AddEdit(box, x + 26, row, 16, Q(option.Value), hint);
      break;
    }
    if (option.Kind == otCombo || option.Kind == otSpin || option.Kind == otString) {
      QLabel *label = AddLabelFor(box, x, row, caption, entry.Control);
      label->setStatusTip(hint);
      label->setMaximumWidth(ColX(25));
      label->resize(std::min(label->width(), ColX(25)), label->height());
    }
  }
  scroll->setWidget(box);

  const int u = (width - 42) / 2;
  AddButton(this, u, visible + 2, 12, "OK", mrOk,
            "Send the changed options to the engine and keep them", true);
  AddButton(this, u + 14, visible + 2, 14, "&Defaults", mrRetry,
            "Put back the engine's default values", false);
  AddButton(this, u + 30, visible + 2, 12, "Cancel", mrCancel,
            "Close without changes (buttons already pressed stay done)", false);
}

void TEngineOptionsDialog::SetDefaults() {
  for (const TListed &entry : Listed) {
    const TUciOption &option = entry.Option;
    if (auto *check = qobject_cast<QCheckBox *>(entry.Control))
      check->setChecked(IsTrue(option.Default));
    else if (auto *combo = qobject_cast<QComboBox *>(entry.Control)) {
      int chosen = -1;
      for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(Q(option.Default), Qt::CaseInsensitive) == 0)
          chosen = i;
      combo->setCurrentIndex(chosen);
    } else if (auto *edit = qobject_cast<QLineEdit *>(entry.Control))
      edit->setText(Q(option.Default));
  }
}

TEngine *TEngineOptionsDialog::LiveEngine(const TListed &entry) const {
  TEngine *engine = Bot.Engine();
  if (!engine || !engine->Running() || engine->GetOption(entry.Index).Name != entry.Option.Name)
    return nullptr;
  return engine;
}

void TEngineOptionsDialog::Report(const std::string &text, bool alert) {
  if (Bot.OnStatus)
    Bot.OnStatus(text, alert);
}

void TEngineOptionsDialog::ButtonClick(int listed) {
  const TListed &entry = Listed[size_t(listed)];
  TEngine *engine = LiveEngine(entry);
  if (!engine) {
    Report("The engine has stopped: " + entry.Option.Name + " not sent", true);
    return;
  }
  if (!Stopped) {
    Bot.StopSearch();
    Stopped = true;
  }
  engine->PressButton(entry.Index);
  Report(entry.Option.Name + " sent", false);
}

void TEngineOptionsDialog::ApplyChanges() {
  bool sent = Stopped;
  bool unknown = false;
  bool engineGone = false;
  std::string notKept;
  TIniDoc doc;
  std::string error;
  const bool loaded = Bot.IniPath.empty() || LoadIniFile(Bot.IniPath, doc, &error);
  bool docChanged = false;
  for (TListed &entry : Listed) {
    TUciOption &option = entry.Option;
    std::string value;
    switch (option.Kind) {
    case otCheck:
      value = qobject_cast<QCheckBox *>(entry.Control)->isChecked() ? "true" : "false";
      break;
    case otSpin: {
      int64_t number = 0;
      const std::string typed =
          qobject_cast<QLineEdit *>(entry.Control)->text().trimmed().toStdString();
      if (!ParseWhole(typed, number) && !ParseWhole(option.Value, number))
        number = 0;
      if (option.Min < option.Max)
        number = std::clamp<int64_t>(number, option.Min, option.Max);
      value = std::to_string(number);
      break;
    }
    case otCombo: {
      auto *combo = qobject_cast<QComboBox *>(entry.Control);
      if (combo->currentIndex() < 0) {
        unknown = true;
        value = option.Value;
      } else
        value = combo->currentText().toStdString();
      break;
    }
    case otString:
      value = qobject_cast<QLineEdit *>(entry.Control)->text().toStdString();
      break;
    case otButton:
    default:
      continue;
    }
    if (LowerAscii(value) == LowerAscii(option.Value))
      continue;
    if (TEngine *engine = LiveEngine(entry)) {
      if (!sent) {
        Bot.StopSearch();
        sent = true;
      }
      engine->SetOptionValue(entry.Index, value);
    } else
      engineGone = true;
    option.Value = value;
    if (!loaded || Bot.IniPath.empty())
      continue;
    const std::string section = OptionsSection(EngineName);
    if (value == option.Default)
      doc.Delete(section, option.Name);
    else if (!doc.Set(section, option.Name, value)) {
      notKept += (notKept.empty() ? "" : ", ") + option.Name;
      continue;
    }
    docChanged = true;
  }
  if (docChanged && !SaveIniFile(Bot.IniPath, doc, &error)) {
    Report("Engine options not kept: " + error, true);
    return;
  }
  if (!loaded)
    Report("Engine options not kept: " + error, true);
  else if (engineGone)
    Report("The engine has stopped: the options are kept for its next start", true);
  else if (unknown)
    Report("Unknown value kept", true);
  else if (!notKept.empty())
    Report("Cannot keep the option " + notKept + " in the settings file", true);
  else if (sent)
    Report("Engine options set", false);
}

void EngineOptionsDialog(QWidget *parent, TIcsBot &bot) {
  if (!StartEngineBusy(bot) || !bot.Engine())
    return;
  if (ListableOptionCount(*bot.Engine()) == 0) {
    ShowMessageBox(parent, "Engine options", Q(bot.EngineName() + " has no other options."), false);
    return;
  }
  TEngineOptionsDialog dialog(parent, bot);
  int result = dialog.exec();
  while (result == TOstrelDialog::mrRetry) {
    dialog.SetDefaults();
    result = dialog.exec();
  }
  if (result == TOstrelDialog::mrOk)
    dialog.ApplyChanges();
}
