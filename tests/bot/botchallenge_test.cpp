// Challenges and tournament pairings as the server announces them, and the
// memory of the lines that may announce a pairing.

#include "bot_fixture.h"
#include "botsettings.h"

#include <gmock/gmock.h>

namespace bottest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using BotChallenge = BotFixture;

// The before lines are fed through ServerSays before the settings change. Answer is the one
// command the server must receive, and an empty status means no status is expected.
struct TChallengeCase {
  std::vector<std::string> before; // lines the server sent earlier
  std::string challenge;
  bool acceptRated, acceptUnrated;
  std::string answer, status;
  std::string note; // the console line after the answer
};

// Rows in order: a rated challenge is declined with rated games off, but an adjourned one is still
// accepted. A crazyhouse challenge is declined even with both kinds allowed. A remembered pairing
// that names the challenger gets the challenge accepted with both kinds off. A pairing with
// "Bobby" does not match "Bob", and a pairing line remains usable after a later one.
const TChallengeCase ChallengeCases[] = {
    {{},
     "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.",
     false,
     true,
     "decline Bob",
     "",
     "Challenge of Bob declined: rated games are off"},
    {{},
     "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0 (adjourned).",
     false,
     true,
     "accept Bob",
     "",
     ""},
    {{},
     "Challenge: Bob (1500) OstrelBot (1600) unrated lightning 1 0.",
     false,
     true,
     "accept Bob",
     "",
     ""},
    {{},
     "Challenge: Bob (1500) OstrelBot (1600) unrated crazyhouse 3 0.",
     true,
     true,
     "decline Bob",
     "",
     "Challenge of Bob declined: no pool plays crazyhouse"},
    {{"TD(49): Round 2: OstrelBot vs Bob"},
     "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.",
     false,
     false,
     "accept Bob",
     "Tournament game: challenge of Bob accepted",
     ""},
    {{"mamer(TD) tells you: Please play bob, you are paired with ostrelbot."},
     "Challenge: Bob (1500) OstrelBot (1600) unrated standard 15 0.",
     false,
     false,
     "accept Bob",
     "Tournament game: challenge of Bob accepted",
     ""},
    {{"TD(49): Round 3: OstrelBot vs Bobby"},
     "Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.",
     false,
     false,
     "decline Bob",
     "",
     "Challenge of Bob declined: rated games are off"},
    {{"TD(49): Round 4: OstrelBot vs Carl", "TD(49): Round 4: OstrelBot vs Bobby"},
     "Challenge: Carl (1500) OstrelBot (1600) rated blitz 5 0.",
     false,
     false,
     "accept Carl",
     "Tournament game: challenge of Carl accepted",
     ""},
};

// Each case on a bot of its own, so no pairing remembered for one answers another.
class BotChallengeRules : public BotFixture,
                          public ::testing::WithParamInterface<TChallengeCase> {};

// Each parameter runs on a fresh fixture, so pairings remembered for one row never answer another.
TEST_P(BotChallengeRules, AnswersByTheRulesAndAlwaysTakesTournamentGames) {
  const TChallengeCase &c = GetParam();
  ASSERT_TRUE(Activate());
  for (const std::string &line : c.before)
    ServerSays(line);
  Statuses.clear();
  ChangeBotSettings(Bot, [&](TBotSettings &settings) {
    settings.AcceptRated = c.acceptRated;
    settings.AcceptUnrated = c.acceptUnrated;
  });
  ServerSays(c.challenge);
  EXPECT_THAT(DrainCommands(), ElementsAre(c.answer)) << c.challenge;
  if (c.status.empty()) {
    EXPECT_THAT(Statuses, IsEmpty()) << c.challenge;
  } else {
    EXPECT_THAT(Statuses, ElementsAre(std::make_pair(c.status, false))) << c.challenge;
  }
  const auto &console = Session.Console().Lines;
  // The console ends with the sync line. The echo "> answer" comes just before it, or one line
  // earlier when a "-- note" follows the echo. With no note and 10 lines, the echo is at index 8.
  const size_t echo = console.size() - (c.note.empty() ? 2 : 3); // before the sync line
  EXPECT_EQ(console[echo].Text, "> " + c.answer);
  if (!c.note.empty()) {
    EXPECT_EQ(console[echo + 1].Text, "-- " + c.note);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BotChallengeRules, ::testing::ValuesIn(ChallengeCases));

// While inactive, the bot sends no answer but still stores the pairing line, in lower case. The
// lookup of a tourney opponent ignores case, so "BOB" matches.
TEST_F(BotChallenge, LeavesChallengesAloneWhileInactiveButRemembersPairings) {
  ServerSays("TD(49): Round 1: OstrelBot vs Bob");
  ServerSays("Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0.");
  EXPECT_THAT(DrainCommands(), IsEmpty());
  EXPECT_THAT(Bot.ChallengeDesk().TourneyLines(), ElementsAre("td(49): round 1: ostrelbot vs bob"));
  EXPECT_TRUE(Bot.ChallengeDesk().IsTourneyOpponent("BOB"));
  EXPECT_FALSE(Bot.ChallengeDesk().IsTourneyOpponent("Carl"));
}

TEST_F(BotChallenge, RemembersTheLastSixtyPairingLines) {
  for (int i = 1; i <= 61; ++i)
    ServerSays("Tourney line " + std::to_string(i));
  ServerSays("Bob(50): tourn is only on channel 49"); // lower case "tourn" counts anywhere
  ServerSays("Bob(50): nothing to remember");
  ASSERT_EQ(Bot.ChallengeDesk().TourneyLines().size(), 60u);
  EXPECT_EQ(Bot.ChallengeDesk().TourneyLines().front(), "tourney line 3");
  EXPECT_EQ(Bot.ChallengeDesk().TourneyLines().back(), "bob(50): tourn is only on channel 49");
}

} // namespace
} // namespace bottest
