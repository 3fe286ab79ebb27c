// The Pools page of the play settings: pools edited in their order, the
// block and allow lists, and the file's checks before anything is taken.

#include "dialogs/playdialog.h"
#include "formprobe.h"
#include "modaldriver.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Two pools: Blitz with types, minutes 3 to 5 and one option, and Slow with only a name, plus a
// block list holding "bob". The dialog opens showing the first pool, so the edit fields start with
// Blitz's values.
TSettings TwoPools() {
  TSettings settings;
  TPool blitz;
  blitz.Name = "Blitz";
  blitz.Types = {"blitz"};
  blitz.Minutes = {3, 5};
  blitz.Options = {{"Skill Level", "12"}};
  TPool slow;
  slow.Name = "Slow";
  settings.Bot.Pools = {blitz, slow};
  settings.Bot.Block = {"bob"};
  return settings;
}

void Edit(TPlayDialog &dialog, const char *name, const QString &text) {
  Region<QLineEdit>(dialog, name)->setText(text);
}

// Minute and option edits change Blitz, which is shown first. Selecting row 1 moves the field
// edits to Slow, and Up then puts Slow ahead of Blitz. The added pool becomes the third one, named
// Bots. The block list comes back split at the comma, trimmed and in lower case, and names and
// values in the options are trimmed around "=".
TEST(PoolsPage, PoolsAreEditedInTheirOrderWithTheLists) {
  TPlayDialog dialog(nullptr, TwoPools(), "/opt/ostrel/ostrel_ics");
  auto *list = Region<QListWidget>(dialog, "lbPools");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "Slow");
  EXPECT_EQ(Region<QLineEdit>(dialog, "edMinutes")->text(), "3-5");
  EXPECT_EQ(Region<QLineEdit>(dialog, "edOptions")->text(), "Skill Level=12");
  EXPECT_EQ(Region<QLineEdit>(dialog, "edBlock")->text(), "bob");

  Edit(dialog, "edMinutes", "1-2");
  Edit(dialog, "edOptions", "Skill Level=3; Contempt = 10");
  // Switching rows must keep the Blitz edits already typed, as the Result below shows.
  list->setCurrentRow(1);
  Edit(dialog, "edTypes", "standard");
  Region<QPushButton>(dialog, "btPoolUp")->click();
  Region<QPushButton>(dialog, "btAddPool")->click();
  Edit(dialog, "edPoolName", "Bots");
  Edit(dialog, "edOpponent", "computer");
  Edit(dialog, "edBlock", "Bob, CARL");
  Edit(dialog, "edAllow", "");

  const TBotSettings bot = dialog.Result().Bot;
  ASSERT_EQ(bot.Pools.size(), 3u);
  EXPECT_EQ(bot.Pools[0].Name, "Slow");
  EXPECT_EQ(bot.Pools[0].Types, std::vector<std::string>{"standard"});
  EXPECT_EQ(bot.Pools[1].Name, "Blitz");
  EXPECT_EQ(bot.Pools[1].Minutes, (TRange{1, 2}));
  EXPECT_EQ(bot.Pools[1].Options, (std::vector<std::pair<std::string, std::string>>{
                                      {"Skill Level", "3"}, {"Contempt", "10"}}));
  EXPECT_EQ(bot.Pools[2].Name, "Bots");
  EXPECT_EQ(bot.Pools[2].Opponent, TOpponentKind::Computer);
  EXPECT_EQ(bot.Block, (std::vector<std::string>{"bob", "carl"}));
  EXPECT_TRUE(bot.Allow.empty());

  // Only the count is checked, so this does not pin down which pool is removed.
  Region<QPushButton>(dialog, "btRemovePool")->click();
  EXPECT_EQ(dialog.Result().Bot.Pools.size(), 2u);
}

TEST(PoolsPage, AnEditTheFileWouldRefuseIsExplainedAndTheDialogStays) {
  struct TCase {
    const char *field;
    QString text;
    QString message;
  } cases[] = {
      {"edMinutes", "5-3", "Pool Blitz: Minutes: the lowest is above the highest"},
      {"edRated", "maybe", "Pool Blitz: Rated: not yes, no or any"},
      {"edOptions", "Skill Level", "Pool Blitz: Options: not NAME=VALUE pairs by \";\""},
      {"edEngine", "/no/such/engine", "Pool Blitz: Engine: no such engine program"},
      {"edPoolName", "", "Pool : the pool has no name"},
      {"edPoolName", "slow", "Pool Slow: a second pool of this name"},
  };
  // Each case uses a new dialog holding one bad field, with the message box answered by OK. The
  // message names the pool that is shown, so an empty name gives "Pool : ". "slow" clashes with
  // "Slow", so the name check ignores case.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.field);
    TModalDriver driver;
    driver.Answer("OK");
    TPlayDialog dialog(nullptr, TwoPools(), "/opt/ostrel/ostrel_ics");
    Edit(dialog, c.field, c.text);
    Click(&dialog, "OK");
    ASSERT_EQ(driver.Texts.size(), 1);
    EXPECT_EQ(driver.Texts[0], c.message);
    // A result of 0 means the dialog was not accepted after the refusal.
    EXPECT_EQ(dialog.result(), 0);
  }
}

} // namespace
