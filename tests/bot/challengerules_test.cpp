// Whom the account plays: challenge lines in both servers' wording, read by
// the session's own line classifier, against pools, lists and past games.

#include "bot/challengerules.h"
#include "ics/classify.h"

#include <gtest/gtest.h>

namespace {

// Builds a pool from key/value pairs through ParsePool; a parse failure is reported with its
// problem text, and an empty TPool is returned.
TPool PoolOf(const std::string &name,
             const std::vector<std::pair<std::string, std::string>> &keys) {
  std::string problem;
  const std::optional<TPool> pool = ParsePool(name, keys, "", problem);
  EXPECT_TRUE(pool) << name << ": " << problem;
  return pool.value_or(TPool{});
}

// Runs the line through the session classifier, expects a challenge event and turns that event
// into a TChallenge.
TChallenge ChallengeIn(const std::string &line) {
  TIcsEvent event;
  ClassifyLine(line, event);
  EXPECT_EQ(event.Kind, ieChallenge) << line;
  return ChallengeOf(event);
}

// Blitz takes blitz and lightning at 3-5 minutes with a 0-2 increment, under rating and history
// limits and with a decline tell. Bots takes rated standard games of 15-30 minutes from computers
// rated up to 2500. One player is blocked.
TBotSettings PoolSettings() {
  TBotSettings settings;
  settings.Pools = {
      PoolOf("Blitz", {{"Types", "blitz,lightning"},
                       {"Minutes", "3-5"},
                       {"Increment", "0-2"},
                       {"RatingMin", "1200"},
                       {"RatingDiff", "300"},
                       {"MaxGamesPerDay", "3"},
                       {"MaxRematches", "2"},
                       {"MaxAbortsPerWeek", "1"},
                       {"DeclineTell", "I play blitz 3-5 min only"}}),
      PoolOf("Bots", {{"Types", "standard"},
                      {"Minutes", "15-30"},
                      {"Rated", "yes"},
                      {"Opponent", "computer"},
                      {"RatingMax", "2500"}}),
  };
  settings.Block = {"spammer"};
  return settings;
}

TEST(ChallengeRules, PoolsListsAndPastGamesDecide) {
  const TBotSettings pools = PoolSettings();
  // Three variants of the same pools: an allow list with one name, a custom no-pool tell filled
  // from {minutes} and {increment}, and an empty no-pool tell.
  TBotSettings allowOnly = PoolSettings();
  allowOnly.Allow = {"alice"};
  TBotSettings ownTell = PoolSettings();
  ownTell.NoPoolTell = "{minutes}+{increment}? Try {minutes} minutes elsewhere";
  TBotSettings noTell = PoolSettings();
  noTell.NoPoolTell = "";
  const std::string tell = "I play blitz 3-5 min only";
  // Ratings decide within a pool. "----" counts as no rating, and 1100 is below RatingMin 1200.
  // 1950 is 350 from our 1600, past RatingDiff 300, while 1900E at exactly 300 is accepted. For
  // computers, 2600 passes RatingMax 2500.
  struct Case {
    const TBotSettings *settings;
    std::string line;
    bool computer;
    // As the cases read it: games today, games in a row, aborts and disconnects. 3 today reaches
    // MaxGamesPerDay 3. 3 in a row passes MaxRematches 2. 1 abort plus 1 disconnect passes
    // MaxAbortsPerWeek 1.
    TOpponentHistory history;
    std::string reason; // empty: accepted
    std::string tell;
  } cases[] = {
      // FICS proper's wording, then the original code's with a colour and unrated players.
      {&pools, "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.", false, {}, "", ""},
      {&pools,
       "Challenge: Bob (1450) [black] OstrelBot (1600) unrated lightning 3 2.",
       false,
       {},
       "",
       ""},
      {&pools,
       "Challenge: Bob (----) [white] OstrelBot (1600) rated blitz 5 0.",
       false,
       {},
       "no rating",
       tell},
      {&pools,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 2 0.",
       false,
       {},
       "no pool for this game",
       "No pool plays 2 0 games."},
      {&pools,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 3.",
       false,
       {},
       "no pool for this game",
       "No pool plays 5 3 games."},
      {&pools,
       "Challenge: Bob (1500) OstrelBot (1600) rated standard 15 0.",
       false,
       {},
       "no pool for this game",
       "No pool plays 15 0 games."},
      {&pools, "Challenge: Deep (2400) OstrelBot (1600) rated standard 15 0.", true, {}, "", ""},
      {&pools,
       "Challenge: Deep (2400) OstrelBot (1600) unrated standard 15 0.",
       true,
       {},
       "no pool for this game",
       "No pool plays 15 0 games."},
      {&pools,
       "Challenge: Deep (2600) OstrelBot (1600) rated standard 15 0.",
       true,
       {},
       "rating 2600 out of range",
       ""},
      {&pools,
       "Challenge: Bob (1100) OstrelBot (1300) rated blitz 5 0.",
       false,
       {},
       "rating 1100 out of range",
       tell},
      {&pools,
       "Challenge: Bob (1950) OstrelBot (1600) rated blitz 5 0.",
       false,
       {},
       "rating 1950 too far from ours",
       tell},
      {&pools, "Challenge: Bob (1900E) OstrelBot (1600) rated blitz 5 0.", false, {}, "", ""},
      {&pools,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.",
       false,
       {2, 2, 0, 0},
       "",
       ""},
      {&pools,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.",
       false,
       {3, 1, 0, 0},
       "3 games today",
       tell},
      {&pools,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.",
       false,
       {2, 3, 0, 0},
       "3 games in a row",
       tell},
      {&pools,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.",
       false,
       {0, 0, 1, 0},
       "",
       ""},
      {&pools,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.",
       false,
       {0, 0, 1, 1},
       "2 aborts or disconnects this week",
       tell},
      {&pools,
       "Challenge: SpamMer (1500) OstrelBot (1600) rated blitz 5 0.",
       false,
       {},
       "blocked",
       ""},
      {&allowOnly,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.",
       false,
       {},
       "not on the allow list",
       ""},
      {&allowOnly, "Challenge: ALICE (1500) OstrelBot (1600) rated blitz 5 0.", false, {}, "", ""},
      {&ownTell,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 10 0.",
       false,
       {},
       "no pool for this game",
       "10+0? Try 10 minutes elsewhere"},
      {&noTell,
       "Challenge: Bob (1500) OstrelBot (1600) rated blitz 10 0.",
       false,
       {},
       "no pool for this game",
       ""},
      {&pools,
       "Challenge: Bob (1500) OstrelBot (1600) rated crazyhouse 5 0.",
       false,
       {},
       "no pool plays crazyhouse",
       ""},
      // Adjourned games come back whatever the pools say.
      {&pools,
       "Challenge: Bob (1100) OstrelBot (1600) rated blitz 2 0 (adjourned).",
       false,
       {9, 9, 9, 9},
       "",
       ""},
  };
  for (const Case &c : cases) {
    TChallenge challenge = ChallengeIn(c.line);
    // The computer flag comes from the case, not from the parsed line.
    challenge.Kind.OpponentIsComputer = c.computer;
    // Accept must agree with an empty reason; blocked and allowed names match regardless of case,
    // as SpamMer and ALICE show.
    const TChallengeVerdict verdict = JudgeChallenge(challenge, *c.settings, c.history);
    EXPECT_EQ(verdict.Accept, c.reason.empty()) << c.line;
    EXPECT_EQ(verdict.Reason, c.reason) << c.line;
    EXPECT_EQ(verdict.Tell, c.tell) << c.line;
  }
}

// Without pools the account decides as it always did: plain chess by the
// rated and unrated switches, tournament and adjourned games always.
TEST(ChallengeRules, WithoutPoolsTheSwitchesAloneDecide) {
  // Default settings have no pools, so only AcceptRated and AcceptUnrated matter. A history of 50
  // everywhere, ratings of 3100 against 1000 and a 59 9 game are all accepted, so no limits apply,
  // and no tell is sent.
  struct Case {
    std::string line;
    bool acceptRated, acceptUnrated, tourneyOpponent;
    bool accept, tournament;
  } cases[] = {
      {"Challenge: Bob (1500) me (1600) rated blitz 5 0.", true, true, false, true, false},
      {"Challenge: Bob (1500) me (1600) rated blitz 5 0.", false, true, false, false, false},
      {"Challenge: Bob (1500) me (1600) rated blitz 5 0 (adjourned).", false, false, false, true,
       false},
      {"Challenge: Bob (1500) me (1600) unrated lightning 1 0.", true, false, false, false, false},
      {"Challenge: Bob (1500) me (1600) unrated standard 15 0.", false, true, false, true, false},
      {"Challenge: Bob (1500) me (1600) unrated untimed 0 0.", true, true, false, true, false},
      {"Challenge: Bob (1500) me (1600) rated bullet 1 0.", true, true, false, true, false},
      {"Challenge: Bob (1500) me (1600) unrated crazyhouse 3 0.", true, true, true, false, false},
      {"Challenge: Bob (1500) me (1600) rated wild/fr 5 0 (adjourned).", true, true, false, false,
       false},
      {"Challenge: Bob (1500) me (1600) rated Blitz 5 0.", true, true, false, false, false},
      {"Challenge: Bob (1500) me (1600) rated blitz 5 0.", false, false, true, true, true},
      {"Challenge: Bob (1500) me (1600) unrated blitz 5 0 in the TOURNAMENT.", false, false, false,
       true, true},
      {"Challenge: Bob (3100) me (1000) rated blitz 59 9.", true, true, false, true, false},
  };
  for (const Case &c : cases) {
    TBotSettings settings;
    settings.AcceptRated = c.acceptRated;
    settings.AcceptUnrated = c.acceptUnrated;
    TChallenge challenge = ChallengeIn(c.line);
    // A tournament opponent is folded into the parsed Tournament flag, which the word TOURNAMENT
    // in the line can also set.
    challenge.Tournament = challenge.Tournament || c.tourneyOpponent;
    const TChallengeVerdict verdict = JudgeChallenge(challenge, settings, {50, 50, 50, 50});
    EXPECT_EQ(verdict.Accept, c.accept) << c.line;
    EXPECT_EQ(verdict.Tournament, c.tournament) << c.line;
    EXPECT_EQ(verdict.Tell, "") << c.line;
  }
}

// Colours must be white or black. Ratings may be digits with a letter, ----, ++++ or UNR. A
// "Loaded from" tail is known only after type wild and only when it names a wild board at the end,
// and nothing may follow "(adjourned)". A misspelt rated, a non-numeric or missing increment, a
// bad rating and an empty text are all unknown.
TEST(ChallengeRules, OnlyLinesWithKnownFieldsAreJudged) {
  struct Case {
    std::string fields; // after "Challenge: "
    bool known;
  } cases[] = {
      {"Bob (1500) OstrelBot (1600) rated blitz 5 0.", true},
      {"Bob (1500) [white] OstrelBot (1600) unrated lightning 1 0.", true},
      {"Bob (----) OstrelBot (++++) rated standard 15 5 (adjourned).", true},
      {"Bob (1500P) OstrelBot (UNR) rated blitz 5 0", true},
      {"Bob (1500) [red] OstrelBot (1600) rated blitz 5 0.", false},
      {"Bob (1500) OstrelBot (1600) rated blitz 5 0 Loaded from wild/fr.", false},
      // The original code's wild board, its continuation line joined on.
      {"bob (----) alice (----) unrated wild 2 0 Loaded from wild/1.", true},
      {"bob (----) alice (----) unrated wild 2 0 Loaded from lightning.", false},
      {"bob (----) alice (----) unrated wild 2 0 Loaded from wild/1 now.", false},
      {"bob (----) alice (----) unrated wild 2 0 Loaded from", false},
      {"Bob (1500) OstrelBot (1600) rated blitz 5 0 (adjourned) white.", false},
      {"Bob (1500) OstrelBot (1600) ratd blitz 5 0.", false},
      {"Bob (1500) OstrelBot (1600) rated blitz 5 x.", false},
      {"Bob (15x0) OstrelBot (1600) rated blitz 5 0.", false},
      {"Bob (1500) OstrelBot (1600) rated blitz 5", false},
      {"", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ChallengeFieldsKnown(c.fields), c.known) << c.fields;
}

} // namespace
