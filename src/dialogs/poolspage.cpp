/*
 * Lets the user edit the bot's block and allow lists, its formula and its ordered pools, and turns
 * them back into TBotSettings. Each pool is held as a TEntry of key/value strings as the settings
 * file holds them, except that all "Option." keys are folded into one Options field. Entries holds
 * every pool; the form shows the one at Shown, and its edits reach Entries only through Keep,
 * which must run before anything that changes Shown or reorders Entries. Check and Apply both turn
 * entries back into keys with EntryKeys and read them with ParsePool, so the page accepts what the
 * file would.
 */
#include "dialogs/poolspage.h"

#include "base/text.h"
#include "dialogs/formcontrols.h"
#include "views/textconvert.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Width passed to every MakeEdit on this page.
constexpr int EditChars = 28;
// The pool form's scroll area is this many edit heights tall.
constexpr int VisibleRows = 9;
// The one form field that is not a file key: it stands for every "Option." key of a pool.
constexpr const char *OptionsField = "Options";
constexpr std::string_view OptionPrefix = "Option.";

// A form row: the file key, also used as the row's label, and its status tip.
struct TField {
  const char *Key;
  const char *Hint;
};

// The settings file's keys, in the order the form shows them.
const TField PoolFields[] = {
    {"Types", "lightning, blitz, standard, bullet, untimed; empty: any of them"},
    {"Minutes", "Base time range in minutes, e.g. 3-5; empty: any"},
    {"Increment", "Increment range in seconds, e.g. 0-2; empty: any"},
    {"Rated", "yes, no or any"},
    {"Opponent", "computer, human or any"},
    {"RatingMin", "The lowest rating of an opponent; empty: none"},
    {"RatingMax", "The highest rating of an opponent; empty: none"},
    {"RatingDiff", "The most an opponent's rating may lie from ours; empty: any"},
    {"Engine", "The engine program of this pool; empty: the one of the engine settings"},
    {"Book", "The Polyglot book of this pool; empty: the one of the engine settings"},
    {"Hash", "Hash in MB; empty: as in the engine settings"},
    {"Threads", "Threads; empty: as in the engine settings"},
    {"Ponder", "yes or no; empty: as in the play settings"},
    {"MoveOverhead", "The engine's Move Overhead in ms; empty: the engine's own"},
    {"Kibitz", "no, whisper or kibitz; empty: as in the play settings"},
    {OptionsField, "Engine options, e.g. Skill Level=12; Contempt=10"},
    {"Seek", "Seeks posted while idle, e.g. seek 3 0 r m; seek 5 0 r m"},
    {"MaxGamesPerDay", "Games against one opponent in 24 hours; empty: no limit"},
    {"MaxRematches", "Games in a row against one opponent; empty: no limit"},
    {"MaxAbortsPerWeek", "Aborts and disconnects of an opponent in a week; empty: no limit"},
    {"AcceptDraw", "yes or no; empty: yes"},
    {"DrawAfterMove", "Draws are taken after this move; empty: 30"},
    {"DrawScore", "... when the engine's score lies within this many centipawns; empty: 15"},
    {"AcceptAbort", "Aborts are taken before our second move: yes or no; empty: yes"},
    {"AcceptAdjourn", "yes or no; empty: no"},
    {"DeclineTell", "Told to a challenger this pool declines, e.g. I play blitz 3-5 min only"},
};

// The edit's text without leading or trailing blanks, which is how every value on the page is
// read.
std::string Text(const QLineEdit *edit) {
  return edit->text().trimmed().toStdString();
}

} // namespace

TPoolsPage::TPoolsPage(QWidget *form, const TBotSettings &bot, std::string settingsFolder)
    : SettingsFolder(std::move(settingsFolder)) {
  edBlock = Named(MakeEdit(form, Q(JoinHandles(bot.Block)),
                           "Handles whose challenges are declined, by commas", EditChars),
                  "edBlock");
  edAllow =
      Named(MakeEdit(form, Q(JoinHandles(bot.Allow)),
                     "Only these handles may challenge, by commas; empty: everyone", EditChars),
            "edAllow");
  edFormula = Named(MakeEdit(form, Q(bot.Formula),
                             "Sent as \"set formula\" at login, so the server filters "
                             "challenges; empty: none",
                             EditChars),
                    "edFormula");
  // Options are folded in the order PoolKeys gives them, e.g. Option.Skill Level=12 and
  // Option.Contempt=10 become "Skill Level=12; Contempt=10".
  for (const TPool &pool : bot.Pools) {
    TEntry entry{pool.Name, {}};
    std::string options;
    for (const auto &[key, value] : PoolKeys(pool)) {
      if (key.compare(0, OptionPrefix.size(), OptionPrefix) == 0)
        options += (options.empty() ? "" : "; ") + key.substr(OptionPrefix.size()) + "=" + value;
      else
        entry.Keys.emplace_back(key, value);
    }
    // Added even when empty, so every loaded entry has an Options key.
    entry.Keys.emplace_back(OptionsField, options);
    Entries.push_back(std::move(entry));
  }

  lbPools = Named(new QListWidget(form), "lbPools");
  lbPools->setStatusTip("Pools are tried in this order; the first that matches is the game's");
  auto *add = Named(new QPushButton("&Add", form), "btAddPool");
  auto *remove = Named(new QPushButton("Remo&ve", form), "btRemovePool");
  auto *up = Named(new QPushButton("&Up", form), "btPoolUp");
  auto *down = Named(new QPushButton("Do&wn", form), "btPoolDown");
  auto *buttons = new QHBoxLayout;
  for (QPushButton *button : {add, remove, up, down})
    buttons->addWidget(button);
  connect(add, &QPushButton::clicked, this, &TPoolsPage::AddPool);
  connect(remove, &QPushButton::clicked, this, &TPoolsPage::RemovePool);
  connect(up, &QPushButton::clicked, this, [this] { MovePool(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MovePool(1); });

  auto *poolForm = new QFormLayout;
  edName = Named(MakeEdit(form, {}, "The pool's name, unique", EditChars), "edPoolName");
  poolForm->addRow(MakeLabel(form, "&Name", edName), edName);
  // Fields follow PoolFields, so FormEntry writes keys in the form's order; each edit is named
  // "ed" plus its key.
  for (const TField &field : PoolFields) {
    QLineEdit *edit = MakeEdit(form, {}, field.Hint, EditChars);
    edit->setObjectName(QString("ed") + field.Key);
    poolForm->addRow(MakeLabel(form, field.Key, edit), edit);
    Fields.emplace_back(field.Key, edit);
  }
  auto *formHolder = new QWidget;
  formHolder->setLayout(poolForm);
  auto *scroll = new QScrollArea;
  scroll->setWidget(formHolder);
  scroll->setWidgetResizable(true);
  // The form scrolls up and down only, and keeps the dialog within a small screen.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Wide enough for the form beside a vertical scroll bar, so with horizontal scrolling off no
  // field is cut.
  scroll->setMinimumWidth(formHolder->sizeHint().width() +
                          scroll->verticalScrollBar()->sizeHint().width() +
                          2 * scroll->frameWidth());
  // About VisibleRows rows high, whatever the number of fields.
  scroll->setFixedHeight(VisibleRows * edName->sizeHint().height());

  auto *lists = new QFormLayout;
  lists->addRow(MakeLabel(form, "&Block", edBlock), edBlock);
  lists->addRow(MakeLabel(form, "A&llow", edAllow), edAllow);
  lists->addRow(MakeLabel(form, "&Formula", edFormula), edFormula);
  auto *left = new QVBoxLayout;
  left->addWidget(lbPools);
  left->addLayout(buttons);
  auto *pools = new QHBoxLayout;
  pools->addLayout(left, 1);
  pools->addWidget(scroll, 2);
  auto *page = new QVBoxLayout(this);
  page->addLayout(lists);
  page->addLayout(pools, 1);

  RefreshList();
  // Keep runs while Shown still names the previous row, so the edits land in the entry they were
  // made in before Show loads the new one.
  connect(lbPools, &QListWidget::currentRowChanged, this, [this](int row) {
    Keep();
    Show(row);
  });
  // With pools this fires the handler above; with none the row stays -1 and no signal comes, so
  // the Show below is what empties and disables the form.
  lbPools->setCurrentRow(Entries.empty() ? -1 : 0);
  Show(lbPools->currentRow());
}

void TPoolsPage::RefreshList() {
  // Clearing and refilling would change the current row; without the blocker the handler would
  // Keep the form into Entries at a Shown that may already point at another entry.
  const QSignalBlocker quiet(lbPools);
  lbPools->clear();
  for (const TEntry &entry : Entries)
    lbPools->addItem(Q(entry.Name));
  lbPools->setCurrentRow(Shown);
}

// Reads the name and every field as trimmed text, empty ones included; EntryKeys drops the empty
// ones later.
TPoolsPage::TEntry TPoolsPage::FormEntry() const {
  TEntry entry{Text(edName), {}};
  for (const auto &[key, edit] : Fields)
    entry.Keys.emplace_back(key, Text(edit));
  return entry;
}

// Leaves Entries alone so const callers such as Apply see the edits without storing them; with no
// entry shown it is a plain copy.
std::vector<TPoolsPage::TEntry> TPoolsPage::EditedEntries() const {
  std::vector<TEntry> entries = Entries;
  if (Shown >= 0 && Shown < static_cast<int>(entries.size()))
    entries[size_t(Shown)] = FormEntry();
  return entries;
}

void TPoolsPage::Keep() {
  Entries = EditedEntries();
  // Renames the list item at once; item returns null for Shown -1, so nothing is renamed then.
  if (QListWidgetItem *item = lbPools->item(Shown))
    item->setText(Q(Entries[size_t(Shown)].Name));
}

// Loads entry index into the form, or empties and disables it when index is out of range. Fields
// missing from the entry show empty; when a key repeats, the last value wins.
void TPoolsPage::Show(int index) {
  Shown = index;
  const bool any = index >= 0 && index < static_cast<int>(Entries.size());
  edName->setEnabled(any);
  edName->setText(any ? Q(Entries[size_t(index)].Name) : QString());
  for (const auto &[key, edit] : Fields) {
    edit->setEnabled(any);
    std::string value;
    if (any)
      for (const auto &[entryKey, entryValue] : Entries[size_t(index)].Keys)
        if (entryKey == key)
          value = entryValue;
    edit->setText(Q(value));
  }
}

void TPoolsPage::AddPool() {
  Keep();
  // The number is one more than the count, e.g. a third pool is named "Pool 3" even if that name
  // is taken; Check reports two pools of one name.
  std::string name = "Pool " + std::to_string(Entries.size() + 1);
  Entries.push_back({name, {}});
  Shown = static_cast<int>(Entries.size()) - 1;
  RefreshList();
  Show(Shown);
  edName->setFocus();
}

// The removed entry's edits are dropped with it, so no Keep is needed.
void TPoolsPage::RemovePool() {
  if (Shown < 0 || Shown >= static_cast<int>(Entries.size()))
    return;
  Entries.erase(Entries.begin() + Shown);
  // Shows the entry that took its place, or the new last one: removing index 2 of three shows
  // index 1, removing the only pool leaves -1.
  Shown = std::min(Shown, static_cast<int>(Entries.size()) - 1);
  RefreshList();
  Show(Shown);
}

void TPoolsPage::MovePool(int step) {
  // Keeps first so the edits travel with the entry that moves.
  Keep();
  // Nothing moves at the ends: Up on row 0 gives target -1 and returns.
  const int target = Shown + step;
  if (Shown < 0 || target < 0 || target >= static_cast<int>(Entries.size()))
    return;
  std::swap(Entries[size_t(Shown)], Entries[size_t(target)]);
  Shown = target;
  RefreshList();
  Show(Shown);
}

// Empty values are left out, as if the key were absent, and Options becomes one "Option.<name>"
// key per NAME=VALUE part: "Skill Level=12; Contempt=10" gives ("Option.Skill Level", "12") and
// ("Option.Contempt", "10"). A part without '=' or with a blank name fails; keys is cleared first
// and on failure holds what was read so far.
bool TPoolsPage::EntryKeys(const TEntry &entry, TKeys &keys, std::string &problem) const {
  keys.clear();
  for (const auto &[key, value] : entry.Keys) {
    if (value.empty())
      continue;
    if (key != OptionsField) {
      keys.emplace_back(key, value);
      continue;
    }
    // Names and values are trimmed; the value after '=' may be empty.
    for (const std::string &option : SplitWords(value, ";")) {
      const size_t equals = option.find('=');
      const std::string name(Trim(option.substr(0, equals)));
      if (equals == std::string::npos || name.empty()) {
        problem = std::string(OptionsField) + ": not NAME=VALUE pairs by \";\"";
        return false;
      }
      keys.emplace_back(std::string(OptionPrefix) + name,
                        std::string(Trim(option.substr(equals + 1))));
    }
  }
  return true;
}

// Keeps first, so the check sees what is in the form.
QString TPoolsPage::Check() {
  Keep();
  for (size_t n = 0; n < Entries.size(); ++n) {
    const TEntry &entry = Entries[n];
    std::string problem;
    TKeys keys;
    if (entry.Name.empty())
      problem = "the pool has no name";
    // Only earlier pools are compared, ignoring ASCII case, so the later of two "Blitz" pools is
    // the one reported.
    for (size_t other = 0; other < n && problem.empty(); ++other)
      if (LowerAscii(Entries[other].Name) == LowerAscii(entry.Name))
        problem = "a second pool of this name";
    // Only the problem text of ParsePool is used; the pool it builds is thrown away.
    if (problem.empty() && EntryKeys(entry, keys, problem))
      (void)ParsePool(entry.Name, keys, SettingsFolder, problem);
    if (!problem.empty()) {
      // Showing the pool keeps the form's edits, which renews Entries.
      const QString why = Q("Pool " + entry.Name + ": " + problem);
      lbPools->setCurrentRow(static_cast<int>(n));
      return why;
    }
  }
  return {};
}

// Lists are read straight from the edits; pools come from EditedEntries, so the form's edits count
// without Keep.
void TPoolsPage::Apply(TBotSettings &bot) const {
  bot.Block = ReadHandles(Text(edBlock));
  bot.Allow = ReadHandles(Text(edAllow));
  bot.Formula = Text(edFormula);
  bot.Pools.clear();
  // An entry that EntryKeys or ParsePool refuses is skipped, so bot.Pools may hold fewer pools
  // than the list.
  for (const TEntry &entry : EditedEntries()) {
    TKeys keys;
    std::string problem;
    if (!EntryKeys(entry, keys, problem))
      continue;
    if (std::optional<TPool> pool = ParsePool(entry.Name, keys, SettingsFolder, problem))
      bot.Pools.push_back(std::move(*pool));
  }
}
