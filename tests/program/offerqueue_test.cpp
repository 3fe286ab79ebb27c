// The queue of challenges and offers: what real server lines put in it, what
// takes entries out again, the commands that answer them, and the note of
// the engine's answer that leaves on the program's clock.

#include "base/clock.h"
#include "ics/classify.h"
#include "program/offerqueue.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// ClassifyLine's result is not checked, so a line it does not recognise comes back as whatever
// event it left, which Take then refuses.
TIcsEvent Classified(const std::string &line) {
  TIcsEvent event;
  ClassifyLine(line, event);
  return event;
}

// Feeds lines to the queue as the core does: a challenge or an offer is
// taken, anything else may settle entries.
void Feed(TOfferQueue &queue, const std::vector<std::string> &lines) {
  for (const std::string &line : lines) {
    const TIcsEvent event = Classified(line);
    // Settle sees only the lines that Take refused.
    if (!queue.Take(event))
      queue.Settle(event);
  }
}

// Entries come out of Waiting in queue order, oldest first, as the ordering test below relies on.
std::vector<std::string> Texts(const TOfferQueue &queue) {
  std::vector<std::string> texts;
  for (const TPendingOffer &offer : queue.Waiting())
    texts.push_back(OfferText(offer));
  return texts;
}

// A padded rating such as ( 958) is shown as (958), while (----) stays as it is. A colour request
// is added after the text, for example GuestXYZW as white. Draws, aborts, adjourns and takebacks
// are answered by keyword rather than by player, and the number of half moves in a takeback is
// dropped from the text.
TEST(OfferQueue, RealLinesBecomeEntriesWithTheirTextAndAnswers) {
  const struct {
    std::string Line, Text, Accept, Decline;
  } cases[] = {
      {"Challenge: Bob (1720) Anna (1500) rated blitz 5 0.",
       "Bob (1720) challenges you: 5 0 rated blitz", "accept Bob", "decline Bob"},
      {"Challenge: GuestXYZW (----) [white] Anna (----) unrated crazyhouse 3 12.",
       "GuestXYZW (----) challenges you: 3 12 unrated crazyhouse, GuestXYZW as white",
       "accept GuestXYZW", "decline GuestXYZW"},
      {"Challenge: Carl ( 958) Anna (1500) unrated wild/fr 2 1.",
       "Carl (958) challenges you: 2 1 unrated wild/fr", "accept Carl", "decline Carl"},
      {"Bob offers you a draw.", "Bob offers a draw", "accept draw", "decline draw"},
      {"Bob would like to abort the game; type \"abort\" to accept.",
       "Bob would like to abort the game", "accept abort", "decline abort"},
      {"Bob would like to adjourn the game; type \"adjourn\" to accept.",
       "Bob would like to adjourn the game", "accept adjourn", "decline adjourn"},
      {"Bob would like to take back 2 half move(s).", "Bob would like to take back",
       "accept takeback", "decline takeback"},
  };
  for (const auto &c : cases) {
    TOfferQueue queue;
    // Each case starts from an empty queue, so the line must produce exactly one entry.
    ASSERT_TRUE(queue.Take(Classified(c.Line))) << c.Line;
    ASSERT_EQ(queue.Waiting().size(), 1u) << c.Line;
    EXPECT_EQ(OfferText(queue.Waiting().front()), c.Text);
    EXPECT_EQ(AnswerCommand(queue.Waiting().front(), true), c.Accept);
    EXPECT_EQ(AnswerCommand(queue.Waiting().front(), false), c.Decline);
  }
  TOfferQueue queue;
  // A tell that mentions a draw, a seek and a bare prompt are all refused.
  for (const char *line : {"Bob tells you: a draw?", "Bob(1720) seeks a game", "fics% "})
    EXPECT_FALSE(queue.Take(Classified(line))) << line;
}

TEST(OfferQueue, EntriesWaitInOrderAndAnsweringTakesTheOldest) {
  int changes = 0;
  // The callback counts each time the queue's contents change.
  TOfferQueue queue([&changes] { ++changes; });
  Feed(queue,
       {"Challenge: Bob (1720) Anna (1500) rated blitz 5 0.",
        "Challenge: Carl (1600) Anna (1500) unrated lightning 1 0.", "Dora offers you a draw.",
        // A renewed challenge replaces the waiting one in place of the newest.
        "Challenge: Bob (1720) Anna (1500) rated blitz 3 0."});
  EXPECT_EQ(Texts(queue), (std::vector<std::string>{
                              "Carl (1600) challenges you: 1 0 unrated lightning",
                              "Dora offers a draw", "Bob (1720) challenges you: 3 0 rated blitz"}));
  // The count is 4: three new entries plus the renewed challenge, which replaces the first one and
  // moves it to the back.
  EXPECT_EQ(changes, 4);
  // Answer answers and removes the oldest entry, returning the server command.
  EXPECT_EQ(queue.Answer(false), "decline Carl");
  EXPECT_EQ(queue.Answer(true), "accept draw");
  EXPECT_EQ(queue.Answer(true), "accept Bob");
  // With nothing waiting, Answer returns an empty command.
  EXPECT_EQ(queue.Answer(true), "");
  // Only the three real answers notified, which brings the count from 4 to 7; the answer on the
  // empty queue did not.
  EXPECT_EQ(changes, 7);

  // A flood keeps the newest challenges only.
  for (size_t n = 0; n <= TOfferQueue::MaxWaiting; ++n)
    Feed(queue, {"Challenge: P" + std::to_string(n) + "x (1500) Anna (1500) rated blitz 5 0."});
  // MaxWaiting + 1 distinct challengers are fed into the empty queue, P0x first. The oldest, P0x,
  // is dropped, so P1x is left at the front.
  ASSERT_EQ(queue.Waiting().size(), TOfferQueue::MaxWaiting);
  EXPECT_EQ(queue.Waiting().front().Player, "P1x");
}

TEST(OfferQueue, LinesThatEndAnEntryTakeOnlyThatPlayersEntries) {
  const std::vector<std::string> waiting = {
      "Challenge: Bob (1720) Anna (1500) rated blitz 5 0.",
      "Challenge: Carl (1600) Anna (1500) unrated lightning 1 0.", "Bob offers you a draw."};
  // Starting from a challenge, a second challenge and a draw offer, a withdrawal removes only the
  // entry of its kind. The lowercase withdrawal still matches the capitalised player. Accepting a
  // match, or a game being created with that player, removes all of that player's entries. The end
  // of a game removes only the draw offer. A game between others, a truncated line or a tell that
  // quotes the wording changes nothing.
  const struct {
    std::string Line;
    std::vector<std::string> Left; // the players still waiting, in order
  } cases[] = {
      {"Bob withdraws the match offer.", {"Carl", "Bob"}},
      {"Challenge from Carl removed.", {"Bob", "Bob"}},
      {"bob withdraws the draw offer.", {"Bob", "Carl"}},
      {"You decline the match offer from Carl.", {"Bob", "Bob"}},
      {"You accept the match offer from Bob.", {"Carl"}},
      {"{Game 12 (Anna vs. Bob) Creating rated blitz match.}", {"Carl"}},
      {"{Game 12 (Anna vs. Bob) Bob resigns} 1-0", {"Bob", "Carl"}},
      {"{Game 12 (Dora vs. Eve) Creating rated blitz match.}", {"Bob", "Carl", "Bob"}},
      {"Carl withdraws", {"Bob", "Carl", "Bob"}},
      {"Bob tells you: withdraws the match offer.", {"Bob", "Carl", "Bob"}},
  };
  // Each case starts with a fresh queue holding the same three entries.
  for (const auto &c : cases) {
    TOfferQueue queue;
    Feed(queue, waiting);
    Feed(queue, {c.Line});
    std::vector<std::string> left;
    for (const TPendingOffer &offer : queue.Waiting())
      left.push_back(offer.Player);
    EXPECT_EQ(left, c.Left) << c.Line;
  }
}

TEST(OfferQueue, TheEnginesAnswerShowsUntilItsDeadlineOnTheProgramsClock) {
  TManualClock clock;
  // While the scope lasts, the manual clock is the program's clock, so the note's deadline can be
  // stepped exactly.
  TScopedClock scoped(clock);
  int changes = 0;
  TOfferQueue queue([&changes] { ++changes; });
  // -1 means no deadline is pending.
  EXPECT_EQ(queue.NextDeadlineMs(), -1);
  queue.ShowNote("Declined the challenge of Bob: unrated games are off");
  EXPECT_EQ(queue.Note(), "Declined the challenge of Bob: unrated games are off");
  EXPECT_EQ(queue.NextDeadlineMs(), clock.NowMs() + TOfferQueue::NoteMs);
  // One millisecond before NoteMs the note stays; at exactly NoteMs the next Poll clears it.
  clock.Advance(TOfferQueue::NoteMs - 1);
  queue.Poll();
  EXPECT_FALSE(queue.Note().empty());
  clock.Advance(1);
  queue.Poll();
  EXPECT_TRUE(queue.Note().empty());
  EXPECT_EQ(queue.NextDeadlineMs(), -1);
  // The note notified twice: once when shown and once when it expired.
  EXPECT_EQ(changes, 2);

  // Going offline forgets the note and every entry.
  queue.ShowNote("Accepted the challenge of Carl");
  Feed(queue, {"Dora offers you a draw."});
  // Clear drops the note, every entry and the deadline together.
  queue.Clear();
  EXPECT_TRUE(queue.Waiting().empty());
  EXPECT_TRUE(queue.Note().empty());
  EXPECT_EQ(queue.NextDeadlineMs(), -1);
}

} // namespace
