// The engine options dialog: which options it lists and how, exactly which
// values it sends and keeps per engine, with a scripted engine, Stockfish,
// and a fake engine with awkward options, too many of them, or a crash.

#include "dialogs/engineoptionsdialog.h"
#include "engine_fixture.h"
#include "modaldriver.h"
#include "services/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

// Seven options. Hash and UCI_Chess960 are not listed, which leaves five controls in this order:
// Style, Depth Limit, Mood, Path, Clear. The index-based checks below depend on that order.
const std::vector<std::string> ScriptedOptions = {
    "option name Hash type spin default 16 min 1 max 1024",
    "option name Style type check default false",
    "option name Depth Limit type spin default 10 min 0 max 100",
    "option name Mood type combo default B var A var B var C",
    "option name Path type string default x",
    "option name Clear type button",
    "option name UCI_Chess960 type check default false",
};

// Controls are reached by their listed position. qobject_cast yields nullptr for anything but a
// line edit, and callers use the result directly, so they must pass the index of a spin or string
// option.
QLineEdit *Edit(TEngineOptionsDialog &dialog, int listed) {
  return qobject_cast<QLineEdit *>(dialog.Control(listed));
}

// A linear search by name over the listed options. A result of -1 means the option is not listed,
// which the tests use to prove that managed options are hidden.
int ListedIndex(const TEngineOptionsDialog &dialog, const std::string &name) {
  for (int k = 0; k < dialog.ListedCount(); ++k)
    if (dialog.ListedOption(k).Name == name)
      return k;
  return -1;
}

// Builds count spin options named O0, O1, and so on, each ranging from 0 to 9 with default 0, so
// the layout can be driven by the count alone.
std::vector<std::string> SpinOptions(int count) {
  std::vector<std::string> options;
  for (int i = 0; i < count; ++i)
    options.push_back("option name O" + std::to_string(i) + " type spin default 0 min 0 max 9");
  return options;
}

} // namespace

// Each option type gets its own control. A check option gets a checkbox. Spin and string options
// get line edits, with spin edits right-aligned. A combo gets a box with its default selected, and
// a button gets a push button with the option's name. Status tips give the range and default, or
// the choices.
TEST(EngineOptions, ListsTheUsersOptionsWithTheirControlsAndHints) {
  TEngineFixture fixture;
  fixture.ScriptEngine(ScriptedOptions);
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  TEngineOptionsDialog dialog(nullptr, fixture.Bot);
  EXPECT_EQ(dialog.windowTitle(), "Scripted options");
  ASSERT_EQ(dialog.ListedCount(), 5);
  EXPECT_NE(qobject_cast<QCheckBox *>(dialog.Control(0)), nullptr);
  EXPECT_EQ(Edit(dialog, 1)->text(), "10");
  EXPECT_EQ(Edit(dialog, 1)->alignment() & Qt::AlignRight, Qt::AlignRight);
  EXPECT_EQ(qobject_cast<QComboBox *>(dialog.Control(2))->currentText(), "B");
  EXPECT_EQ(Edit(dialog, 3)->text(), "x");
  EXPECT_EQ(qobject_cast<QPushButton *>(dialog.Control(4))->text(), "Clear");
  EXPECT_EQ(dialog.Control(0)->statusTip(), "Style: default false");
  EXPECT_EQ(dialog.Control(1)->statusTip(), "Depth Limit: from 0 to 100, default 10");
  EXPECT_EQ(dialog.Control(2)->statusTip(), "Mood: A, B, C");
  EXPECT_EQ(dialog.Control(3)->statusTip(), "Path: default x");
  EXPECT_EQ(dialog.Control(4)->statusTip(), "Clear: sent to the engine at once");
}

TEST(EngineOptions, ShowsItsLabelsWholeAndClosesOnEscape) {
  TEngineFixture fixture;
  fixture.ScriptEngine({"option name Skill Level type spin default 20 min 0 max 20",
                        "option name Move Overhead type spin default 10 min 0 max 5000",
                        "option name Style type check default false"});
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  TModalDriver driver;
  QStringList stayed, cut;
  // This handler runs while the modal dialog is open. It collects texts that do not fit and then
  // presses Escape. stayed is filled only if Escape failed to close the dialog.
  driver.Then([&stayed, &cut](QWidget *dialog) {
    cut = CutOffTexts(dialog);
    PressEscape(dialog, stayed);
  });
  EngineOptionsDialog(nullptr, fixture.Bot);
  EXPECT_EQ(driver.Captions, QStringList{"Scripted options"});
  EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
  EXPECT_TRUE(stayed.isEmpty());
}

// Style is checked. Depth Limit is set to " 250 ", which is trimmed and clamped to its maximum of
// 100. Path becomes "X". Only the first two are sent, so string values are compared with their
// current value ignoring letter case.
TEST(EngineOptions, SendsAndKeepsExactlyTheChangedValues) {
  TEngineFixture fixture;
  auto script = fixture.ScriptEngine(ScriptedOptions);
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  {
    TEngineOptionsDialog dialog(nullptr, fixture.Bot);
    qobject_cast<QCheckBox *>(dialog.Control(0))->setChecked(true);
    Edit(dialog, 1)->setText(" 250 ");
    Edit(dialog, 3)->setText("X"); // only the letter case differs
    // Lines from the engine's start are cleared so that only what OK sends is compared.
    script->Received.clear();
    Click(&dialog, "OK");
  }
  EXPECT_EQ(TEngineFixture::SetOptions(script->Received),
            (std::vector<std::string>{"setoption name Style value true",
                                      "setoption name Depth Limit value 100"}));
  // Changed values are stored under the engine's name in the host's settings file, in the order
  // they were sent.
  EXPECT_EQ(LoadEngineOptions(fixture.Bot.EngineHost().IniPath(), "Scripted"),
            (std::vector<std::pair<std::string, std::string>>{{"Style", "true"},
                                                              {"Depth Limit", "100"}}));
  EXPECT_EQ(fixture.LastStatus(), "Engine options set");

  // Reopened, it shows the values; Defaults twice and OK puts them back and
  // deletes their keys; an unchanged dialog sends nothing.
  TModalDriver driver;
  driver.Then([](QWidget *dialog) {
    auto *options = static_cast<TEngineOptionsDialog *>(dialog);
    EXPECT_TRUE(qobject_cast<QCheckBox *>(options->Control(0))->isChecked());
    EXPECT_EQ(Edit(*options, 1)->text(), "100");
    Click(dialog, "&Defaults");
    // Defaults leaves the dialog open. After the second click the controls hold the engine's
    // defaults again.
    EXPECT_TRUE(dialog->isVisible());
    Click(dialog, "&Defaults");
    EXPECT_FALSE(qobject_cast<QCheckBox *>(options->Control(0))->isChecked());
    EXPECT_EQ(Edit(*options, 1)->text(), "10");
    Click(dialog, "OK");
  });
  script->Received.clear();
  EngineOptionsDialog(nullptr, fixture.Bot);
  // Pending being zero proves that the handler ran, and so that the dialog was shown.
  EXPECT_EQ(driver.Pending(), 0);
  EXPECT_EQ(TEngineFixture::SetOptions(script->Received),
            (std::vector<std::string>{"setoption name Style value false",
                                      "setoption name Depth Limit value 10"}));
  // Restoring defaults deletes the stored keys instead of writing the default values.
  EXPECT_TRUE(LoadEngineOptions(fixture.Bot.EngineHost().IniPath(), "Scripted").empty());
}

TEST(EngineOptions, SpinTextThatIsNoNumberKeepsTheCurrentValue) {
  TEngineFixture fixture;
  auto script = fixture.ScriptEngine(ScriptedOptions);
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  // None of these is a whole integer: "12x" has a trailing letter, "1e3" an exponent, "--4" two
  // signs, and "" is empty. The control keeps its current value, so nothing differs, nothing is
  // sent and no status is set.
  for (const char *typed : {"abc", "", "12x", "1e3", "--4"}) {
    TEngineOptionsDialog dialog(nullptr, fixture.Bot);
    Edit(dialog, 1)->setText(typed);
    script->Received.clear();
    fixture.Statuses.clear();
    Click(&dialog, "OK");
    EXPECT_TRUE(TEngineFixture::SetOptions(script->Received).empty()) << typed;
    EXPECT_TRUE(fixture.Statuses.empty()) << typed;
  }
}

TEST(EngineOptions, ButtonsActAtOnceAndCancelSendsNothingElse) {
  TEngineFixture fixture;
  auto script = fixture.ScriptEngine(ScriptedOptions);
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  TModalDriver driver;
  // The checkbox change is made first and then dropped by Cancel. The Clear button sends its line
  // at once, without a value. Only that line reaches the engine, and nothing is stored.
  driver.Then([&](QWidget *dialog) {
    auto *options = static_cast<TEngineOptionsDialog *>(dialog);
    qobject_cast<QCheckBox *>(options->Control(0))->setChecked(true);
    qobject_cast<QPushButton *>(options->Control(4))->click();
    EXPECT_EQ(fixture.LastStatus(), "Clear sent");
    Click(dialog, "Cancel");
  });
  script->Received.clear();
  EngineOptionsDialog(nullptr, fixture.Bot);
  EXPECT_EQ(TEngineFixture::SetOptions(script->Received),
            std::vector<std::string>{"setoption name Clear"});
  EXPECT_TRUE(LoadEngineOptions(fixture.Bot.EngineHost().IniPath(), "Scripted").empty());
}

TEST(EngineOptions, LayoutByTheNumberOfOptions) {
  struct TCase {
    int Options, Listed, Columns, Rows, Visible;
  };
  // Traced: up to eight options fill one column. Nine give two columns of five (9/2 rounded up).
  // Forty give two columns of twenty, with sixteen rows in view. Seventy are cut to sixty listed,
  // in two columns of thirty.
  const TCase cases[] = {
      {1, 1, 1, 1, 1}, {8, 8, 1, 8, 8}, {9, 9, 2, 5, 5}, {40, 40, 2, 20, 16}, {70, 60, 2, 30, 16}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Options);
    TEngineFixture fixture;
    fixture.ScriptEngine(SpinOptions(c.Options));
    ASSERT_TRUE(fixture.Bot.EngineHost().Start());
    TEngineOptionsDialog dialog(nullptr, fixture.Bot);
    EXPECT_EQ(dialog.ListedCount(), c.Listed);
    EXPECT_EQ(dialog.OptionColumns(), c.Columns);
    EXPECT_EQ(dialog.RowsPerColumn(), c.Rows);
    // The first Visible rows are in view, the next one is scrolled to.
    dialog.show();
    auto *scroll = dialog.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    const int view = scroll->viewport()->height();
    // The first column holds indices 0 to Rows-1, so Control(Visible-1) is the last row in view
    // and Control(Visible) the first row below it.
    QWidget *lastInView = dialog.Control(c.Visible - 1);
    EXPECT_LE(lastInView->y() + lastInView->height(), view);
    if (c.Rows > c.Visible) {
      QWidget *firstOutOfView = dialog.Control(c.Visible);
      EXPECT_GT(firstOutOfView->y() + firstOutOfView->height(), view);
    }
    EXPECT_TRUE(CutOffTexts(&dialog).isEmpty()) << CutOffTexts(&dialog).join(", ").toStdString();
  }
}

TEST(EngineOptions, NoOptionsOfItsOwnIsSaidInABox) {
  TEngineFixture fixture;
  // Only Hash is offered, and Hash is not listed. The dialog therefore reports in a message box
  // instead of showing an empty list. The second argument is the engine's name.
  fixture.ScriptEngine({"option name Hash type spin default 16 min 1 max 1024"}, "Bare");
  TModalDriver driver;
  driver.Answer("OK");
  EngineOptionsDialog(nullptr, fixture.Bot);
  ASSERT_EQ(driver.Texts.size(), 1);
  EXPECT_TRUE(driver.Texts[0].contains("Bare has no other options."));
}

TEST(EngineOptions, StockfishOptionsAreListedAndOnlyChangesSent) {
  const std::string stockfish = "/usr/games/stockfish";
  if (!std::filesystem::exists(stockfish))
    GTEST_SKIP() << "Stockfish is not installed";
  TEngineFixture fixture;
  // The real program runs with its traffic recorded in fixture.Sent.
  fixture.RecordRealEngine(stockfish);
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  const std::string engineName = fixture.Bot.EngineName();
  TEngineOptionsDialog dialog(nullptr, fixture.Bot);
  // Options that other settings manage must not be listed at all.
  for (const char *managed : {"Hash", "Threads", "MultiPV", "Ponder", "UCI_Chess960"})
    EXPECT_EQ(ListedIndex(dialog, managed), -1) << managed;
  const int skill = ListedIndex(dialog, "Skill Level");
  const int overhead = ListedIndex(dialog, "Move Overhead");
  const int nnue = ListedIndex(dialog, "Use NNUE");
  ASSERT_GE(skill, 0);
  ASSERT_GE(overhead, 0);
  Edit(dialog, skill)->setText("5");
  Edit(dialog, overhead)->setText("-3"); // below the range: clamped to its minimum
  // Use NNUE may be missing. When it is present, checking it only matches its default, so no line
  // may be sent for it.
  if (nnue >= 0)
    qobject_cast<QCheckBox *>(dialog.Control(nnue))->setChecked(true); // the default already
  fixture.Sent->clear();
  Click(&dialog, "OK");
  EXPECT_EQ(TEngineFixture::SetOptions(*fixture.Sent),
            (std::vector<std::string>{"setoption name Skill Level value 5",
                                      "setoption name Move Overhead value 0"}));
  // The values are stored under the name the engine reports, not under a fixed name.
  const auto kept = LoadEngineOptions(fixture.Bot.EngineHost().IniPath(), engineName);
  EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::string>>{{"Skill Level", "5"},
                                                                    {"Move Overhead", "0"}}));
  // The next start of the engine gets them from the settings file.
  fixture.Bot.EngineHost().Stop();
  fixture.Sent->clear();
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  // The start sends other lines as well, so the stored value is searched for rather than compared
  // with the whole list.
  const auto sent = TEngineFixture::SetOptions(*fixture.Sent);
  EXPECT_NE(std::find(sent.begin(), sent.end(), "setoption name Skill Level value 5"), sent.end());
}

TEST(EngineOptions, AwkwardOptionsAreShownSentAndKeptWherePossible) {
  TEngineFixture fixture;
  fixture.RecordRealEngine(fixture.FakeEngine("odd-options"));
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  // The name contains ']', and the load under this name below shows it still works as a settings
  // section.
  ASSERT_EQ(fixture.Bot.EngineName(), "Odd]Engine");
  TEngineOptionsDialog dialog(nullptr, fixture.Bot);
  ASSERT_EQ(dialog.ListedCount(), 8); // Threads left out; both twins listed
  // Spin limits take the full 32-bit int range.
  EXPECT_EQ(dialog.Control(0)->statusTip(), "Huge: from -2147483648 to 2147483647, default 0");
  EXPECT_EQ(dialog.Control(1)->statusTip(), "Huger: from -2147483648 to 2147483647, default 5");
  // A combo with no choices is empty and has no current index, so it has nothing to send.
  auto *empty = qobject_cast<QComboBox *>(dialog.Control(2));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->count(), 0);
  EXPECT_EQ(empty->currentIndex(), -1);

  // Texts beyond the int range are clamped to its ends rather than refused, as the sent lines
  // show.
  Edit(dialog, 0)->setText("99999999999999999999");
  Edit(dialog, 1)->setText("-99999999999");
  Edit(dialog, 5)->setText("a value");
  Edit(dialog, 6)->setText("w]=");
  fixture.Sent->clear();
  Click(&dialog, "OK");
  EXPECT_EQ(TEngineFixture::SetOptions(*fixture.Sent),
            (std::vector<std::string>{
                "setoption name Huge value 2147483647", "setoption name Huger value -2147483648",
                "setoption name a=b value a value", "setoption name Weird]Name value w]="}));
  // "a=b" cannot be a key; the empty combo has no value to send.
  EXPECT_EQ(fixture.LastStatus(), "Unknown value kept");
  const auto kept = LoadEngineOptions(fixture.Bot.EngineHost().IniPath(), "Odd]Engine");
  EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::string>>{
                      {"Huge", "2147483647"}, {"Huger", "-2147483648"}, {"Weird]Name", "w]="}}));
}

// The engine reports ten thousand options, but only MaxListed are listed. OK with nothing changed
// sends nothing.
TEST(EngineOptions, TenThousandOptionsListOnlySixty) {
  TEngineFixture fixture;
  fixture.RecordRealEngine(fixture.FakeEngine("many-options"));
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  ASSERT_EQ(fixture.Bot.EngineHost().Engine()->OptionCount(), 10000);
  TEngineOptionsDialog dialog(nullptr, fixture.Bot);
  EXPECT_EQ(dialog.ListedCount(), TEngineOptionsDialog::MaxListed);
  fixture.Sent->clear();
  Click(&dialog, "OK");
  EXPECT_TRUE(TEngineFixture::SetOptions(*fixture.Sent).empty());
}

TEST(EngineOptions, AnEngineThatCrashesWhileTheDialogIsOpenLosesNothing) {
  TEngineFixture fixture;
  fixture.RecordRealEngine(fixture.FakeEngine("odd-options"));
  ASSERT_TRUE(fixture.Bot.EngineHost().Start());
  TEngineOptionsDialog dialog(nullptr, fixture.Bot);
  const int crash = ListedIndex(dialog, "Crash Now");
  ASSERT_GE(crash, 0);
  qobject_cast<QPushButton *>(dialog.Control(crash))->click();
  // Crash Now makes the engine exit. Events are pumped in 10 ms slices for up to five seconds so
  // that the host can notice the exit.
  QElapsedTimer waited;
  waited.start();
  while (fixture.Bot.EngineHost().Engine()->Running() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_FALSE(fixture.Bot.EngineHost().Engine()->Running());
  // A change made after the crash must still be kept.
  Edit(dialog, ListedIndex(dialog, "Weird]Name"))->setText("after");
  // A second click finds no engine, so nothing is sent and the status says so.
  qobject_cast<QPushButton *>(dialog.Control(crash))->click();
  EXPECT_EQ(fixture.LastStatus(), "The engine has stopped: Crash Now not sent");
  fixture.Bot.EngineHost().Stop(); // what the bot's tick does when it sees the engine gone
  Click(&dialog, "OK");
  EXPECT_EQ(fixture.LastStatus(),
            "The engine has stopped: the options are kept for its next start");
  // Only the change made after the crash is stored.
  EXPECT_EQ(LoadEngineOptions(fixture.Bot.EngineHost().IniPath(), "Odd]Engine"),
            (std::vector<std::pair<std::string, std::string>>{{"Weird]Name", "after"}}));
}
