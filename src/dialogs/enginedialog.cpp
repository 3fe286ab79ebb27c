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
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QVBoxLayout>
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

QLineEdit *MakeEdit(const QString &hint, bool number) {
  auto *edit = new QLineEdit;
  edit->setStatusTip(hint);
  if (number) {
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(9, '0')));
  }
  return edit;
}

QPushButton *MakeButton(const QString &caption, const QString &hint) {
  auto *button = new QPushButton(caption);
  button->setStatusTip(hint);
  return button;
}

QLabel *MakeLabel(const QString &caption, QWidget *buddy) {
  auto *label = new QLabel(caption);
  label->setBuddy(buddy);
  return label;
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
  edPath = MakeEdit("The engine program; a name without a folder is looked for next to Ostrel ICS",
                    false);
  edPath->setMinimumWidth(edPath->fontMetrics().horizontalAdvance(QString(40, '0')));
  lblEngine = MakeLabel("&Engine", edPath);
  btnBrowse = MakeButton("&Browse...", "Choose the engine program on the disk");
  edHash = MakeEdit("Memory for the engine's hash table, in MB", true);
  lblHash = MakeLabel("&Hash (MB)", edHash);
  edThreads = MakeEdit("Number of threads (CPU cores) the engine may use", true);
  lblThreads = MakeLabel("&Threads", edThreads);
  edBook = MakeEdit("Opening book (Polyglot .bin): its moves are played at once, then the engine "
                    "thinks. Empty: the engine's own book, if it has one",
                    false);
  lblBook = MakeLabel("Boo&k", edBook);
  btnBook = MakeButton("Bro&wse...", "Choose the book file (Polyglot .bin)");
  cbLog = new QCheckBox("&Log the UCI conversation (ostrel_ics_uci.log)");
  cbLog->setStatusTip("Write everything said to and by the engine in ostrel_ics_uci.log");
  btnOK = MakeButton("OK", "Keep these settings");
  btnOK->setDefault(true);
  btnMore = MakeButton("M&ore options...", "The engine's own options");
  btnCancel = MakeButton("Cancel", "Close without changes");
  lblHint = new QLabel;
  lblHint->setObjectName("lblHint");
  lblHint->setWordWrap(true);

  auto *grid = new QGridLayout;
  grid->addWidget(lblEngine, 0, 0, 1, 3);
  grid->addWidget(edPath, 1, 0, 1, 2);
  grid->addWidget(btnBrowse, 1, 2);
  grid->addWidget(lblHash, 2, 0);
  grid->addWidget(edHash, 2, 1, Qt::AlignLeft);
  grid->addWidget(lblThreads, 3, 0);
  grid->addWidget(edThreads, 3, 1, Qt::AlignLeft);
  grid->addWidget(lblBook, 4, 0);
  grid->addWidget(edBook, 4, 1);
  grid->addWidget(btnBook, 4, 2);
  grid->addWidget(cbLog, 5, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  auto *buttons = new QDialogButtonBox;
  buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
  buttons->addButton(btnMore, QDialogButtonBox::ActionRole);
  buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(8);
  layout->addWidget(buttons);
  layout->addWidget(lblHint);
  layout->setSizeConstraint(QLayout::SetFixedSize);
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
  FitHintLine(lblHint);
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
