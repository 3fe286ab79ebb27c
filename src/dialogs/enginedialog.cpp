/*
 * Builds the engine settings form from the engine player's settings and turns its fields back into
 * settings. OK and "More options..." both go through TakeSettings, which checks the engine program
 * and the book before copying any field, so Settings changes only after those checks pass. The
 * number fields are clamped and written back, so the form shows what was kept. Both browse buttons
 * open the file dialog where the engine host resolves the current path.
 */
#include "dialogs/enginedialog.h"

#include "base/text.h"
#include "bot/bot.h"
#include "dialogs/formcontrols.h"
#include "dialogs/messagebox.h"
#include "dialogs/pathchecks.h"
#include "views/textconvert.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// The width of the number edits, in digits.
constexpr int NumberChars = 9;

// The engine is looked for as the engine player will look for it.
std::string EngineProblem(const TIcsBot &bot, const std::string &path) {
  // An empty result means nothing was found, so the existence message comes first and
  // CheckEngineProgram only sees a program that was found.
  const std::string program = bot.EngineHost().FindProgram(path);
  if (program.empty())
    return "The engine program " + path + " does not exist.";
  return CheckEngineProgram(program);
}

std::string PathText(const QLineEdit *edit) {
  // Trimmed before Unquote, so spaces outside any quotes do not count.
  return Unquote(edit->text().trimmed().toStdString());
}

QPushButton *MakeButton(QWidget *form, const QString &caption, const QString &hint) {
  auto *button = new QPushButton(caption, form);
  button->setStatusTip(hint);
  return button;
}

} // namespace

// Text that is not a whole decimal number, empty text included, falls back to old, which is
// clamped as well. The text is read as a 64-bit number before clamping, so "99999999999" with high
// 65536 gives 65536 instead of failing, and "-5" with low 1 gives 1.
int NumberOr(const QString &text, int old, int low, int high) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok, 10);
  if (!ok)
    return std::clamp(old, low, high);
  return int(std::clamp<qlonglong>(value, low, high));
}

TEngineDlg::TEngineDlg(QWidget *parent, const TIcsBot &bot)
    : TFormDialog(parent, "Engine settings"), Bot(bot), Settings(bot.Settings()) {
  const TBotSettings &settings = Settings;
  edPath = Named(MakeEdit(this, Q(settings.EnginePath),
                          "The engine program; a name without a folder is looked for next to "
                          "Ostrel ICS",
                          40),
                 "edPath");
  auto *browse = MakeButton(this, "&Browse...", "Choose the engine program on the disk");
  edHash = Named(MakeNumberEdit(this, QString::number(settings.Hash),
                                "Memory for the engine's hash table, in MB", NumberChars),
                 "edHash");
  edThreads = Named(MakeNumberEdit(this, QString::number(settings.Threads),
                                   "Number of threads (CPU cores) the engine may use", NumberChars),
                    "edThreads");
  edBook = Named(MakeEdit(this, Q(settings.BookPath),
                          "Opening book (Polyglot .bin): its moves are played at once, then the "
                          "engine thinks. Empty: the engine's own book, if it has one"),
                 "edBook");
  auto *browseBook = MakeButton(this, "Bro&wse...", "Choose the book file (Polyglot .bin)");
  cbLog = Named(MakeCheck(this, "&Log the UCI conversation (ostrel_ics_uci.log)", settings.LogUci,
                          "Write everything said to and by the engine in ostrel_ics_uci.log"),
                "cbLog");

  auto *grid = new QGridLayout;
  grid->addWidget(MakeLabel(this, "&Engine", edPath), 0, 0, 1, 3);
  grid->addWidget(edPath, 1, 0, 1, 2);
  grid->addWidget(browse, 1, 2);
  grid->addWidget(MakeLabel(this, "&Hash (MB)", edHash), 2, 0);
  grid->addWidget(edHash, 2, 1, Qt::AlignLeft);
  grid->addWidget(MakeLabel(this, "&Threads", edThreads), 3, 0);
  grid->addWidget(edThreads, 3, 1, Qt::AlignLeft);
  grid->addWidget(MakeLabel(this, "Boo&k", edBook), 4, 0);
  grid->addWidget(edBook, 4, 1);
  grid->addWidget(browseBook, 4, 2);
  grid->addWidget(cbLog, 5, 0, 1, 3);
  // Only the edits' column stretches, so the browse buttons stay at the right edge.
  grid->setColumnStretch(1, 1);
  // OK gets mrNone so that it does not close the dialog by itself; btnOKClick closes it only after
  // TakeSettings succeeds.
  QPushButton *ok =
      AddButton("OK", QDialogButtonBox::AcceptRole, mrNone, "Keep these settings", true);
  btnMore = AddButton("M&ore options...", QDialogButtonBox::ActionRole, mrNone,
                      "The engine's own options");
  // Cancel closes at once through AddButton's own connection.
  AddButton("Cancel", QDialogButtonBox::RejectRole, mrCancel, "Close without changes");
  LayOut(grid);

  connect(edPath, &QLineEdit::textChanged, this, &TEngineDlg::edPathChange);
  connect(browse, &QPushButton::clicked, this, &TEngineDlg::btnBrowseClick);
  connect(browseBook, &QPushButton::clicked, this, &TEngineDlg::btnBookClick);
  connect(btnMore, &QPushButton::clicked, this, &TEngineDlg::btnMoreClick);
  connect(ok, &QPushButton::clicked, this, &TEngineDlg::btnOKClick);
  // Run once so that the More button matches the starting path before any typing.
  edPathChange();
  edPath->setFocus();
}

bool TEngineDlg::TakeSettings(const QString &caption) {
  const std::string path = PathText(edPath);
  const std::string book = PathText(edBook);
  // The focus goes to the path edit unless the book is the field that was checked, so it lands on
  // the field the message is about.
  QLineEdit *wrong = edPath;
  // An empty engine path is taken without a check, and the book is checked only when the engine
  // passed.
  std::string problem = path.empty() ? std::string() : EngineProblem(Bot, path);
  if (problem.empty() && !book.empty()) {
    problem = CheckPolyglotBook(Bot.EngineHost().ResolvePath(book));
    wrong = edBook;
  }
  if (!problem.empty()) {
    ShowMessageBox(this, caption, Q(problem), false);
    wrong->setFocus();
    return false;
  }
  // Reached only when both checks passed, so a refused OK leaves Settings as it was.
  Settings.EnginePath = path;
  // Hash stays within 1..65536 and Threads within 1..256; text such as "abc" keeps the previous
  // value.
  Settings.Hash = NumberOr(edHash->text(), Settings.Hash, 1, 65536);
  Settings.Threads = NumberOr(edThreads->text(), Settings.Threads, 1, 256);
  Settings.LogUci = cbLog->isChecked();
  Settings.BookPath = book;
  // Written back so the form shows the stored number, e.g. a typed "0" for hash becomes "1".
  edHash->setText(QString::number(Settings.Hash));
  edThreads->setText(QString::number(Settings.Threads));
  return true;
}

void TEngineDlg::btnOKClick() {
  if (TakeSettings("Engine settings"))
    done(mrOk);
}

void TEngineDlg::edPathChange() {
  // The engine's own options need a program; a path of spaces alone counts as empty.
  btnMore->setEnabled(!edPath->text().trimmed().isEmpty());
}

void TEngineDlg::btnBrowseClick() {
  // Starts at the file the current path resolves to, the same lookup EngineProblem uses.
  const QString start = Q(Bot.EngineHost().FindProgram(PathText(edPath)));
  const QString picked = QFileDialog::getOpenFileName(
      this, "Choose the engine", start, "All files (*)", nullptr, QFileDialog::DontUseNativeDialog);
  if (!picked.isEmpty())
    edPath->setText(QFileInfo(picked).absoluteFilePath());
  edPath->setFocus();
}

void TEngineDlg::btnBookClick() {
  const std::string book = PathText(edBook);
  // An empty book field is not resolved, and the file dialog opens at its own default.
  const QString start = book.empty() ? QString() : Q(Bot.EngineHost().ResolvePath(book));
  const QString picked = QFileDialog::getOpenFileName(this, "Choose the opening book", start,
                                                      "Polyglot books (*.bin);;All files (*)",
                                                      nullptr, QFileDialog::DontUseNativeDialog);
  if (!picked.isEmpty())
    edBook->setText(QFileInfo(picked).absoluteFilePath());
  edBook->setFocus();
}

void TEngineDlg::btnMoreClick() {
  // TakeSettings runs first so that the options shown belong to the engine just chosen. A failed
  // check, or no ShowOptions, stops here, and the dialog stays open either way.
  if (!TakeSettings("More options") || !ShowOptions)
    return;
  if (const std::string why = ShowOptions(this, Settings); !why.empty())
    ShowMessageBox(this, "More options", Q(why), false);
}
