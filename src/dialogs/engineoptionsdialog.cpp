/*
 * Lists the running engine's options that IsManagedOption does not claim, at most MaxListed of
 * them, in one or two columns inside a scroll area. Each entry keeps the option's index and the
 * option as first announced. Every later use goes through LiveEngine, which returns the engine
 * only while it runs and still has the same name at that index. Buttons are sent when pressed. The
 * other controls are read only by ApplyChanges on OK: it sends each value that differs from the
 * announced one, keeps it in the INI file's options section for EngineName, and reports once
 * through the bot's listener. Whichever of the two sends first stops the bot's search, once for
 * the dialog.
 */
#include "dialogs/engineoptionsdialog.h"

#include "base/text.h"
#include "bot/bot.h"
#include "dialogs/formcontrols.h"
#include "dialogs/messagebox.h"
#include "services/inifile.h"
#include "services/settings.h"
#include "views/textconvert.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

// Starts the engine while the cursor shows that the program is busy.
bool StartEngineBusy(TIcsBot &bot) {
  // The cursor is restored whether or not the engine started.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool started = bot.EngineHost().Start();
  QApplication::restoreOverrideCursor();
  return started;
}

// A name as a caption: "&" is no accelerator here.
QString Caption(const std::string &name) {
  // Each "&" is doubled, so a name like "A&B" shows as written instead of underlining B.
  return Q(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

bool IsTrue(const std::string &value) {
  // Compared without regard to case; any other text, empty included, is false.
  return LowerAscii(value) == "true";
}

// A decimal integer; one beyond the 64-bit range saturates, since the
// option's own range limits it afterwards anyway.
bool ParseWhole(const std::string &text, int64_t &value) {
  // A leading "+" is skipped because from_chars takes only "-".
  const char *begin = text.data();
  const char *end = begin + text.size();
  if (begin != end && *begin == '+')
    ++begin;
  const auto [rest, problem] = std::from_chars(begin, end, value);
  // begin == end catches "" and a lone "+"; rest != end catches trailing or leading text such as
  // "12MB" or " 12".
  if (rest != end || begin == end)
    return false;
  if (problem == std::errc::result_out_of_range) {
    // The sign picks the end of the range: "-99999999999999999999" gives INT64_MIN.
    value = *begin == '-' ? INT64_MIN : INT64_MAX;
    return true;
  }
  return problem == std::errc();
}

// Longer option names wrap.
constexpr int MaxLabelChars = 30;
// The width of an option's edit or list, in digits.
constexpr int ControlChars = 16;

} // namespace

QString OptionDescription(const TUciOption &option) {
  const QString name = Q(option.Name);
  switch (option.Kind) {
  // A range shows only when Min < Max, e.g. "Skill: from 0 to 20, default 20"; otherwise only the
  // default.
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
    // A combo lists its choices but not its default.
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

// Counts the same way the constructor lists and stops at the same MaxListed, so zero means the
// dialog would be empty.
int ListableOptionCount(const TEngine &engine) {
  int count = 0;
  for (int i = 0; i < engine.OptionCount() && count < TEngineOptionsDialog::MaxListed; ++i)
    if (!IsManagedOption(engine.GetOption(i).Name))
      ++count;
  return count;
}

TEngineOptionsDialog::TEngineOptionsDialog(QWidget *parent, TIcsBot &bot)
    : TFormDialog(parent, Q(bot.EngineName() + " options")), Bot(bot),
      EngineName(bot.EngineName()) {
  const TEngine *engine = Bot.EngineHost().Engine();
  // With no engine, nothing is listed.
  for (int i = 0; engine && i < engine->OptionCount() && int(Listed.size()) < MaxListed; ++i) {
    TUciOption option = engine->GetOption(i);
    if (!IsManagedOption(option.Name))
      Listed.push_back({i, std::move(option), nullptr});
  }
  const int count = int(Listed.size());
  // Two columns from 9 options on: 9 options give Rows 5 and 60 give Rows 30. With none, Rows
  // stays 1 so the grid still has a row to measure.
  Columns = count >= 9 ? 2 : 1;
  Rows = std::max(1, (count + Columns - 1) / Columns);

  auto *body = new QVBoxLayout;
  body->addWidget(ScrolledOptions());
  QPushButton *ok = AddButton("OK", QDialogButtonBox::AcceptRole, mrNone,
                              "Send the changed options to the engine and keep them", true);
  QPushButton *defaults = AddButton("&Defaults", QDialogButtonBox::ActionRole, mrNone,
                                    "Put back the engine's default values");
  AddButton("Cancel", QDialogButtonBox::RejectRole, mrCancel,
            "Close without changes (buttons already pressed stay done)");
  // ApplyChanges reports its own problems, so the dialog closes even when a value was not kept.
  connect(ok, &QPushButton::clicked, this, [this] {
    ApplyChanges();
    done(mrOk);
  });
  connect(defaults, &QPushButton::clicked, this, &TEngineOptionsDialog::SetDefaults);
  LayOut(body);
}

QWidget *TEngineOptionsDialog::ScrolledOptions() {
  QWidget *box = OptionBox();
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area and the box take the dialog's window colour and the box paints it, so the
  // scrolled part matches the rest of the form.
  QPalette colours = scroll->palette();
  colours.setColor(QPalette::Window, palette().color(QPalette::Window));
  scroll->setPalette(colours);
  box->setPalette(colours);
  box->setAutoFillBackground(true);
  scroll->setWidget(box);
  // The box is polished and fixed at its full size before the grid is activated, so cellRect gives
  // the real positions of the rows.
  box->ensurePolished();
  const QSize whole = box->sizeHint();
  box->setFixedSize(whole);
  auto *grid = static_cast<QGridLayout *>(box->layout());
  grid->activate();
  const int visible = std::min(Rows, VisibleRows);
  // The scroll bar's width is added only when rows are hidden, so it does not cover the controls.
  const int scrollBar = Rows > visible ? scroll->verticalScrollBar()->sizeHint().width() : 0;
  // The height ends at the bottom of the last visible row: with Rows 30 and VisibleRows 16, rows 0
  // to 15 show.
  scroll->setFixedSize(whole.width() + scrollBar, grid->cellRect(visible - 1, 0).bottom() + 1);
  // One scroll step is one row plus the spacing.
  scroll->verticalScrollBar()->setSingleStep(grid->cellRect(0, 0).height() +
                                             grid->verticalSpacing());
  return scroll;
}

QWidget *TEngineOptionsDialog::OptionBox() {
  // A child of the dialog until the scroll area takes it, so that its
  // controls measure in the dialog's font.
  auto *box = new QWidget(this);
  auto *grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  // Each option column takes three grid columns: label, control and a gap. With two option
  // columns, grid column 2 is a gap three digits wide.
  const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  if (Columns > 1)
    grid->setColumnMinimumWidth(2, 3 * charWidth);
  for (int k = 0; k < int(Listed.size()); ++k) {
    const TUciOption &option = Listed[size_t(k)].Option;
    QWidget *control = MakeControl(box, k);
    // Options fill down first: with Rows 5, option 7 goes to grid column 3 (the second option
    // column), row 2.
    const int column = 3 * (k / Rows);
    const int row = k % Rows;
    // Check boxes and buttons carry their own caption and span the label and control columns.
    if (option.Kind == otCheck || option.Kind == otButton) {
      grid->addWidget(control, row, column, 1, 2, Qt::AlignLeft);
      continue;
    }
    QLabel *label = MakeLabel(box, Caption(option.Name), control);
    label->setStatusTip(control->statusTip());
    // Longer names wrap within MaxLabelChars digit widths.
    if (int(option.Name.size()) > MaxLabelChars) {
      label->setWordWrap(true);
      label->setFixedWidth(MaxLabelChars * charWidth);
    }
    grid->addWidget(label, row, column);
    grid->addWidget(control, row, column + 1);
  }
  return box;
}

QWidget *TEngineOptionsDialog::MakeControl(QWidget *box, int listed) {
  TListed &entry = Listed[size_t(listed)];
  const TUciOption &option = entry.Option;
  const QString hint = OptionDescription(option);
  switch (option.Kind) {
  case otCheck:
    // The control starts from the current Value, not the default.
    entry.Control = MakeCheck(box, Caption(option.Name), IsTrue(option.Value), hint);
    break;
  case otButton: {
    auto *button = new QPushButton(Caption(option.Name), box);
    button->setStatusTip(hint);
    button->setAutoDefault(false);
    // The index into Listed is captured; Listed does not change after the constructor.
    connect(button, &QPushButton::clicked, this, [this, listed] { ButtonClick(listed); });
    entry.Control = button;
    break;
  }
  case otCombo: {
    QStringList vars;
    for (const std::string &var : option.Vars)
      vars << Q(var);
    // A Value that is not among the choices leaves no item selected, which ApplyChanges reports as
    // an unknown value.
    entry.Control = MakeList(box, vars, Q(option.Value), hint);
    entry.Control->setMinimumWidth(
        entry.Control->fontMetrics().horizontalAdvance(QString(ControlChars, QLatin1Char('0'))));
    break;
  }
  case otSpin:
    // The text is not checked here; ApplyChanges parses and clamps it.
    entry.Control = MakeNumberEdit(box, Q(option.Value), hint, ControlChars);
    break;
  case otString:
  default:
    entry.Control = MakeEdit(box, Q(option.Value), hint, ControlChars);
    break;
  }
  return entry.Control;
}

void TEngineOptionsDialog::SetDefaults() {
  for (const TListed &entry : Listed) {
    const TUciOption &option = entry.Option;
    // Buttons are none of these three classes and are left alone. A default not among a combo's
    // items leaves no item selected.
    if (auto *check = qobject_cast<QCheckBox *>(entry.Control))
      check->setChecked(IsTrue(option.Default));
    else if (auto *combo = qobject_cast<QComboBox *>(entry.Control))
      SelectItem(combo, Q(option.Default));
    else if (auto *edit = qobject_cast<QLineEdit *>(entry.Control))
      edit->setText(Q(option.Default));
  }
}

TEngine *TEngineOptionsDialog::LiveEngine(const TListed &entry) const {
  TEngine *engine = Bot.EngineHost().Engine();
  // The name check means a value goes only to the option of that name at the listed index, even
  // when the list has changed since the dialog opened.
  if (!engine || !engine->Running() || engine->GetOption(entry.Index).Name != entry.Option.Name)
    return nullptr;
  return engine;
}

void TEngineOptionsDialog::Report(const std::string &text, bool alert) {
  Bot.Listener().OnStatus(text, alert);
}

void TEngineOptionsDialog::ButtonClick(int listed) {
  const TListed &entry = Listed[size_t(listed)];
  TEngine *engine = LiveEngine(entry);
  if (!engine) {
    Report("The engine has stopped: " + entry.Option.Name + " not sent", true);
    return;
  }
  // The search is stopped before the first option is sent. Stopped makes ApplyChanges skip a
  // second stop and report "Engine options set" even when no value changed.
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
  // With no settings file path, nothing is loaded and loaded counts as true. A failed load still
  // lets the values be sent, but nothing is written.
  const bool loaded =
      Bot.EngineHost().IniPath().empty() || LoadIniFile(Bot.EngineHost().IniPath(), doc, &error);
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
      // Text that is not a whole number falls back to the announced value, then to 0. With "abc"
      // typed and Value "64", the result equals the old value and nothing is sent.
      if (!ParseWhole(typed, number) && !ParseWhole(option.Value, number))
        number = 0;
      // Clamped only when the range is valid: "5000" with Min 1 and Max 1024 gives "1024".
      if (option.Min < option.Max)
        number = std::clamp<int64_t>(number, option.Min, option.Max);
      value = std::to_string(number);
      break;
    }
    case otCombo: {
      auto *combo = qobject_cast<QComboBox *>(entry.Control);
      // With no item selected, the announced value is kept, so the entry is skipped as unchanged
      // but reported as unknown.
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
      // Buttons were acted on when pressed.
      continue;
    }
    // Compared without regard to case, so "True" against "true" sends nothing.
    if (LowerAscii(value) == LowerAscii(option.Value))
      continue;
    // A changed value whose engine is gone is still recorded in option.Value and in the file, for
    // the engine's next start.
    if (TEngine *engine = LiveEngine(entry)) {
      if (!sent) {
        Bot.StopSearch();
        sent = true;
      }
      engine->SetOptionValue(entry.Index, value);
    } else
      engineGone = true;
    option.Value = value;
    if (!loaded || Bot.EngineHost().IniPath().empty())
      continue;
    const std::string section = OptionsSection(EngineName);
    // A value equal to the default is removed rather than written, so the file holds only the
    // differences.
    if (value == option.Default)
      doc.Delete(section, option.Name);
    else if (!doc.Set(section, option.Name, value)) {
      notKept += (notKept.empty() ? "" : ", ") + option.Name;
      continue;
    }
    docChanged = true;
  }
  // The file is saved once, after every option. A failed save reports and returns, so no other
  // message follows it.
  if (docChanged && !SaveIniFile(Bot.EngineHost().IniPath(), doc, &error)) {
    Report("Engine options not kept: " + error, true);
    return;
  }
  // Only the first message that applies is reported; none when nothing was sent and nothing went
  // wrong.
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
  // The engine must start and exist; otherwise nothing is shown.
  if (!StartEngineBusy(bot) || !bot.EngineHost().Engine())
    return;
  if (ListableOptionCount(*bot.EngineHost().Engine()) == 0) {
    ShowMessageBox(parent, "Engine options", Q(bot.EngineName() + " has no other options."), false);
    return;
  }
  TEngineOptionsDialog dialog(parent, bot);
  dialog.exec();
}
