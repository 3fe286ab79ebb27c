/*
 * Checks how a session sorts incoming chat lines into per-conversation chats, keyed by kind and
 * lowercased name. Kibitzes and whispers from a game's own players go to the engine-report
 * callback instead of a chat. TRoutingSession first feeds three board lines and one end notice, so
 * the session knows an observed game, a game the user plays and an ended game before any chat
 * arrives. The routing rows run in order on that one session, so chats made by earlier rows
 * receive later lines. Further tests cover blank-line collapsing, closing chats, and a handler
 * that closes the chat it is told about.
 */
#include "demo/ficsscenes.h"
#include "ics/classify.h"
#include "ics/session.h"
#include "session_feed.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using fakefics::TBoardLine;

// One captured OnEngineReport call, identified by the game's Serial rather than its server game
// number.
struct TReport {
  int Serial;
  TSide Side;
  std::string Text, Score;
};

// A user "Me" who observes game 117 (Anna-Bob), plays game 42 as White
// against Carl and has finished game 43.
struct TRoutingSession {
  // Both callbacks capture this, so the struct must stay where it was built for as long as the
  // session can call them.
  TRoutingSession() {
    Session.ServerHandle = "Me";
    Session.OnChatAdded = [this](TIcsChat &chat) { Added.push_back(chat.Key); };
    Session.OnEngineReport = [this](TIcsGame &game, TSide side, const std::string &text,
                                    const std::string &score) {
      Reports.push_back({game.Serial, side, text, score});
    };
    TBoardLine observed, played, finished;
    observed.GameNo = 117;
    observed.White = "Anna";
    observed.Black = "Bob";
    played.GameNo = 42;
    played.White = "Me";
    played.Black = "Carl";
    // Relation 1 makes game 42 one the user plays. The other two boards keep TBoardLine's default
    // relation.
    played.Relation = 1;
    finished.GameNo = 43;
    Feed(Session, observed.ToLine());
    Feed(Session, played.ToLine());
    Feed(Session, finished.ToLine());
    // The end notice matches game 43 by number, so later "[43]" lines find no live game and fall
    // to the console.
    Feed(Session, "{Game 43 (WhitePlayer vs. BlackPlayer) BlackPlayer resigns} 1-0");
  }
  TIcsSession Session;
  std::vector<std::string> Added;
  std::vector<TReport> Reports;
};

TEST(ChatRouting, IncomingLinesFindTheirChat) {
  struct TCase {
    const char *Line;
    const char *Key; // "-" for no chat at all, "" for the console
    const char *Title;
    const char *Text;
    int Info;
  };
  // Tell keys are lowercased, and the first sighting's spelling becomes the title, so "ANNA" joins
  // "tell:anna". A bracket number too large to parse turns the line into a tell from the player.
  // Lines naming an unknown game (77) or an ended one (43) go to the console unchanged, with Info
  // 0.
  const TCase cases[] = {
      {"Anna tells you: hi", "tell:anna", "Anna", "Anna: hi", 4 * 256},
      {"ANNA tells you: again", "tell:anna", "Anna", "ANNA: again", 4 * 256},
      {"Zed(*)(TD) tells you: hello", "tell:zed", "Zed", "Zed: hello", 3 * 256 + 2},
      {"Me tells you: note to self", "tell:me", "Me", "Me: note to self", 2 * 256 + 1},
      {"Jo says: hello", "tell:jo", "Jo", "Jo: hello", 2 * 256},
      {"Dora(49): tourney starts", "ch:49", "ch 49", "Dora: tourney starts", 4 * 256},
      {"--> Eve waves", "shout", "Shouts", "Eve waves", 3 * 256},
      {"--> MAd> (ics-auto-salutes 'Mekk)", "shout", "Shouts", "MAd> (ics-auto-salutes 'Mekk)",
       3 * 256},
      {":mamer(TD) t-shouts: round 2 starts", "shout", "Shouts", "mamer: round 2 starts", 5 * 256},
      {"Fay(C) shouts: anyone?", "shout", "Shouts", "Fay: anyone?", 3 * 256},
      {"Gus c-shouts: hi all", "shout", "Shouts", "Gus: hi all", 3 * 256},
      {"Hal(1700)[117] kibitzes: nice", "game:117", "game 117", "Hal: nice", 3 * 256},
      {"Ivy(1600)[117] whispers: look", "game:117", "game 117", "Ivy whispers: look", 3 * 256},
      {"Carl[42] says: good luck", "game:42", "game 42", "Carl: good luck", 4 * 256},
      {"GuestYYPT(U)[42] says: hello", "game:42", "game 42", "GuestYYPT: hello", 9 * 256},
      {"MiloBot(C)( 958)[117] whispers: Hello from Crafty v22.7 !", "game:117", "game 117",
       "MiloBot whispers: Hello from Crafty v22.7 !", 7 * 256},
      {"Carl[43] says: gg", "", "Console", "Carl[43] says: gg", 0},
      {"Dan[77] says: who?", "", "Console", "Dan[77] says: who?", 0},
      {"Bob(1500)[99999999999999] kibitzes: hi", "tell:bob", "Bob", "Bob: hi", 3 * 256},
      // Players' kibitzes and whispers go to the analysis reader only.
      {"Bob(1500)[117] kibitzes: depth 20 score +0.35 pv e4", "-", "", "", 0},
      {"anna(1500)[117] whispers: gg", "-", "", "", 0},
      {"Me(1500)[42] whispers: my own echo", "-", "", "", 0},
      {"Carl(1400)[42] kibitzes: +0.1 hmm", "-", "", "", 0},
  };
  // One session serves all rows, so the Added and Reports checks after the loop see the effect of
  // the whole table.
  TRoutingSession routing;
  TIcsSession &session = routing.Session;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Line);
    // Records every chat's line count before the feed, so exactly the chats that grew can be found
    // afterwards.
    std::map<TIcsChat *, size_t> before;
    for (const auto &chat : session.Chats)
      before[chat.get()] = chat->Lines.size();
    Feed(session, c.Line);
    std::vector<TIcsChat *> grown;
    for (const auto &chat : session.Chats)
      if (chat->Lines.size() > before[chat.get()])
        grown.push_back(chat.get());
    // A "-" row must add a line to no chat at all, the console included.
    if (std::string(c.Key) == "-") {
      EXPECT_TRUE(grown.empty());
      continue;
    }
    // ASSERT leaves the whole test, so a line routed to two chats also stops the remaining rows.
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0]->Key, c.Key);
    EXPECT_EQ(grown[0]->Title, c.Title);
    EXPECT_EQ(grown[0]->Lines.back().Text, c.Text);
    EXPECT_EQ(grown[0]->Lines.back().Info, c.Info);
  }
  // Each key appears once, in creation order, even though tell:anna received two lines.
  EXPECT_EQ(routing.Added,
            (std::vector<std::string>{"tell:anna", "tell:zed", "tell:me", "tell:jo", "ch:49",
                                      "shout", "game:117", "game:42", "tell:bob"}));
  // FindChat matches keys regardless of case, and both lines to tell:anna are still unread.
  EXPECT_EQ(session.FindChat("TELL:ANNA")->Unread, 2);

  // Serial is the session's own id for a game record, distinct from the server's game number used
  // as the bracket number.
  const int observed = session.FindGame(117)->Serial, played = session.FindGame(42)->Serial;
  // The four player rows give three reports, with the side being the speaker's colour in that
  // game. The observed game's Black player sends analysis, parsed into a line and score. Its White
  // player, matched despite the lowercase handle, sends "gg", which passes through raw with no
  // score. In game 42 the opponent's "+0.1 hmm" is also passed raw.
  ASSERT_EQ(routing.Reports.size(), 3u) << "the user's own whisper is no report";
  EXPECT_EQ(routing.Reports[0].Serial, observed);
  EXPECT_EQ(routing.Reports[0].Side, TSide::Black);
  EXPECT_EQ(routing.Reports[0].Text, "T: -  D: 20  S: +0.35  nps: -  e4");
  EXPECT_EQ(routing.Reports[0].Score, "+0.35");
  EXPECT_EQ(routing.Reports[1].Side, TSide::White);
  EXPECT_EQ(routing.Reports[1].Text, "gg");
  EXPECT_EQ(routing.Reports[1].Score, "");
  EXPECT_EQ(routing.Reports[2].Serial, played);
  EXPECT_EQ(routing.Reports[2].Side, TSide::Black);
  EXPECT_EQ(routing.Reports[2].Text, "+0.1 hmm") << "a score alone is no analysis";
}

// A leading blank line is dropped and a run of blanks is kept as one, while a trailing blank
// stays. Unread counts the four stored lines, not the six calls.
TEST(ChatRouting, ServerLinesCollapseBlanks) {
  TIcsSession session;
  TIcsChat &chat = session.GetChat("tell:anna", "Anna");
  for (const char *text : {"", "one", "", "", "two", ""})
    session.AddLine(chat, text);
  std::vector<std::string> lines;
  for (const TChatLine &line : chat.Lines)
    lines.push_back(line.Text);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two", ""}));
  EXPECT_EQ(chat.Unread, 4);
}

// Closing the console or nullptr does nothing. Closing the chat that ReplyChat points to also
// clears ReplyChat, and the console stays first in Chats.
TEST(ChatRouting, ClosingChatsAndTheConsole) {
  TIcsSession session;
  TIcsChat &mamer = session.GetChat("tell:mamer", "mamer");
  TIcsChat &other = session.GetChat("ch:49", "ch 49");
  session.ReplyChat = &mamer;
  session.CloseChat(&session.Console());
  session.CloseChat(nullptr);
  session.CloseChat(&mamer);
  EXPECT_EQ(session.ReplyChat, nullptr);
  EXPECT_EQ(session.FindChat("tell:mamer"), nullptr);
  EXPECT_EQ(session.FindChat("CH:49"), &other);
  EXPECT_EQ(session.Chats.size(), 2u);
  EXPECT_EQ(session.Chats[0]->Title, "Console");
  // Lines after the close go to the console only.
  Feed(session, "Tourney #12 is open");
  EXPECT_EQ(session.Console().Lines.back().Text, "Tourney #12 is open");
}

// OnChatLine may close the very chat it was handed. By the time Poll returns, both tells are
// closed and only the console is left.
TEST(ChatRouting, HandlerMayCloseTheChatItIsToldAbout) {
  TIcsSession session;
  session.OnChatLine = [&session](TIcsChat &chat, const std::string &) {
    if (!chat.Key.empty())
      session.CloseChat(&chat);
  };
  Feed(session, "Anna tells you: hi");
  Feed(session, "Anna tells you: again");
  session.Poll();
  EXPECT_EQ(session.Chats.size(), 1u);
}

} // namespace
