#include "dialogs/enginedialog.h"

#include "base/text.h"
#include "bot/bot.h"
#include "dialogs/engineoptionsdialog.h"
#include "dialogs/messagebox.h"
#include "dialogs/pathchecks.h"
#include "dialogs/styleform.h"
#include "views/textconvert.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusTipEvent>
#include <algorithm>
#include <filesystem>

namespace {

// The engine is looked for as the engine player will look for it.
std::string EngineProblem(const TIcsBot &bot, const std::string &path) {
  const std::string program = bot.FindEngineProgram(path);
  if (program.empty())
    return "The engine program " + path + " does not exist.";
  return CheckEngineProgram(program);
}

std::string PathText(const QLineEdit *edit) {
  return Unquote(edit->text().trimmed().toStdString());
}

QLabel *MakeLabel(QWidget *parent, const QString &caption, QRect place, QWidget *buddy) {
  auto *label = new QLabel(caption, parent);
  label->setGeometry(place);
  if (buddy)
    label->setBuddy(buddy);
  return label;
}

QLineEdit *MakeEdit(QWidget *parent, QRect place, const QString &hint, bool rightJustified) {
  auto *edit = new QLineEdit(parent);
  edit->setGeometry(place);
  edit->setStatusTip(hint);
  if (rightJustified)
    edit->setAlignment(Qt::AlignRight);
  return edit;
}

QPushButton *MakeButton(QWidget *parent, const QString &caption, QRect place, const QString &hint) {
  auto *button = new QPushButton(caption, parent);
  button->setGeometry(place);
  button->setStatusTip(hint);
  return button;
}

} // namespace

int NumberOr(const QString &text, int old, int low, int high) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok, 10);
  if (!ok)
    return std::clamp(old, low, high);
  return int(std::clamp<qlonglong>(value, low, high));
}

bool StartEngineBusy(TIcsBot &bot) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool started = bot.StartEngine();
  QApplication::restoreOverrideCursor();
  return started;
}

TEngineDlg::TEngineDlg(QWidget *parent, TIcsBot &bot, std::function<void(TIcsBot &)> onApply)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      Bot(bot), OnApply(std::move(onApply)), ShowOptions([](QWidget *owner, TIcsBot &engineBot) {
        EngineOptionsDialog(owner, engineBot);
      }) {
  setWindowTitle("Engine settings");
  setModal(true);
  setFixedSize(580, 326);

  edPath = MakeEdit(this, {24, 44, 400, 28},
                    "The engine program; a name without a folder is looked for next to Ostrel ICS",
                    false);
  lblEngine = MakeLabel(this, "&Engine", {24, 20, 80, 18}, edPath);
  btnBrowse =
      MakeButton(this, "&Browse...", {436, 42, 120, 32}, "Choose the engine program on the disk");
  edHash = MakeEdit(this, {200, 88, 90, 28}, "Memory for the engine's hash table, in MB", true);
  lblHash = MakeLabel(this, "&Hash (MB)", {24, 94, 150, 18}, edHash);
  edThreads =
      MakeEdit(this, {200, 122, 90, 28}, "Number of threads (CPU cores) the engine may use", true);
  lblThreads = MakeLabel(this, "&Threads", {24, 128, 150, 18}, edThreads);
  edBook = MakeEdit(this, {200, 162, 224, 28},
                    "Opening book of Ostrel ICS (Polyglot .bin): its moves are played at once, "
                    "then the engine thinks. Empty: none (the engine uses its own book, if it has "
                    "one)",
                    false);
  lblBook = MakeLabel(this, "Boo&k", {24, 168, 150, 18}, edBook);
  btnBook =
      MakeButton(this, "Bro&wse...", {436, 160, 120, 32}, "Choose the book file (Polyglot .bin)");
  cbLog = new QCheckBox("&Log the UCI conversation (ostrel_ics_uci.log)", this);
  cbLog->setGeometry(24, 204, 520, 24);
  cbLog->setStatusTip("Write everything said to and by the engine in ostrel_ics_uci.log");
  btnOK = MakeButton(this, "OK", {70, 244, 110, 32}, "Keep these settings");
  btnOK->setDefault(true);
  btnMore = MakeButton(this, "M&ore options...", {200, 244, 180, 32}, "The engine's own options");
  btnCancel = MakeButton(this, "Cancel", {400, 244, 110, 32}, "Close without changes");
  lblHint = new QLabel(this);
  lblHint->setObjectName("lblHint");
  lblHint->setGeometry(24, 288, 532, 32);
  lblHint->setWordWrap(true);
  FormCreate();

  const TBotSettings &settings = Bot.Settings;
  edPath->setText(Q(settings.EnginePath));
  edHash->setText(QString::number(settings.Hash));
  edThreads->setText(QString::number(settings.Threads));
  edBook->setText(Q(settings.BookPath));
  cbLog->setChecked(settings.LogUci);

  connect(edPath, &QLineEdit::textChanged, this, &TEngineDlg::edPathChange);
  connect(btnBrowse, &QPushButton::clicked, this, &TEngineDlg::btnBrowseClick);
  connect(btnBook, &QPushButton::clicked, this, &TEngineDlg::btnBookClick);
  connect(btnMore, &QPushButton::clicked, this, &TEngineDlg::btnMoreClick);
  connect(btnOK, &QPushButton::clicked, this, &TEngineDlg::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  edPathChange();
  edPath->setFocus();
}

void TEngineDlg::FormCreate() {
  StyleForm(this);
}

bool TEngineDlg::ApplySettings(const QString &caption) {
  const std::string path = PathText(edPath);
  const std::string book = PathText(edBook);
  QLineEdit *wrong = edPath;
  std::string problem = path.empty() ? std::string() : EngineProblem(Bot, path);
  if (problem.empty() && !book.empty()) {
    problem = CheckPolyglotBook(Bot.ResolvePath(book));
    wrong = edBook;
  }
  if (!problem.empty()) {
    ShowMessageBox(this, caption, Q(problem), false);
    wrong->setFocus();
    return false;
  }
  TBotSettings &settings = Bot.Settings;
  const int hash = NumberOr(edHash->text(), settings.Hash, 1, 65536);
  const int threads = NumberOr(edThreads->text(), settings.Threads, 1, 256);
  const bool log = cbLog->isChecked();
  const bool changed = path != settings.EnginePath || hash != settings.Hash ||
                       threads != settings.Threads || log != settings.LogUci;
  settings.EnginePath = path;
  settings.Hash = hash;
  settings.Threads = threads;
  settings.LogUci = log;
  settings.BookPath = book;
  edHash->setText(QString::number(hash));
  edThreads->setText(QString::number(threads));
  if (OnApply)
    OnApply(Bot);
  if (changed && Bot.Engine()) {
    Bot.StopEngine();
    if (Bot.Active && !StartEngineBusy(Bot))
      Bot.Deactivate();
  }
  return true;
}

void TEngineDlg::btnOKClick() {
  if (!ApplySettings("Engine settings"))
    return;
  if (!Bot.Settings.EnginePath.empty() && !(Bot.Engine() && Bot.Engine()->Running()))
    StartEngineBusy(Bot);
  if (Bot.OnStatus)
    Bot.OnStatus("Engine settings saved", false);
  accept();
}

void TEngineDlg::edPathChange() {
  btnMore->setEnabled(!edPath->text().trimmed().isEmpty());
}

void TEngineDlg::btnBrowseClick() {
  const QString start = Q(Bot.FindEngineProgram(PathText(edPath)));
  const QString picked = QFileDialog::getOpenFileName(
      this, "Choose the engine", start, "All files (*)", nullptr, QFileDialog::DontUseNativeDialog);
  if (!picked.isEmpty())
    edPath->setText(QFileInfo(picked).absoluteFilePath());
  edPath->setFocus();
}

void TEngineDlg::btnBookClick() {
  const std::string book = PathText(edBook);
  const QString start = book.empty() ? QString() : Q(Bot.ResolvePath(book));
  const QString picked = QFileDialog::getOpenFileName(this, "Choose the opening book", start,
                                                      "Polyglot books (*.bin);;All files (*)",
                                                      nullptr, QFileDialog::DontUseNativeDialog);
  if (!picked.isEmpty())
    edBook->setText(QFileInfo(picked).absoluteFilePath());
  edBook->setFocus();
}

void TEngineDlg::btnMoreClick() {
  if (!ApplySettings("More options"))
    return;
  QString message;
  std::error_code error;
  const std::string program = Bot.EngineProgram();
  if (program.empty() || !std::filesystem::is_regular_file(program, error))
    message = "Engine not found.";
  else if (StartEngineBusy(Bot)) {
    if (Bot.UserOptionCount() > 0) {
      ShowOptions(this, Bot);
      return;
    }
    message = "This engine has no more options.";
  } else
    message = "The engine did not start.";
  ShowMessageBox(this, "More options", message, false);
}

void EngineSettingsDialog(QWidget *parent, TIcsBot &bot, std::function<void(TIcsBot &)> onApply) {
  std::error_code error;
  const std::string resolved = bot.EngineProgram();
  if (!(bot.Engine() && bot.Engine()->Running()) && !resolved.empty() &&
      std::filesystem::is_regular_file(resolved, error))
    StartEngineBusy(bot);
  TEngineDlg dialog(parent, bot, std::move(onApply));
  dialog.exec();
}

bool TEngineDlg::event(QEvent *event) {
  if (event->type() == QEvent::StatusTip) {
    lblHint->setText(static_cast<QStatusTipEvent *>(event)->tip());
    return true;
  }
  return QDialog::event(event);
}
