// A premove on a real connection: sent in the same pass that reads the
// opponent's board line, or dropped with a note.

#include "base/clock.h"
#include "chess/fen.h"
#include "chess/notation.h"
#include "demo/boardline.h"
#include "demo/fakefics.h"
#include "ics/session.h"
#include "wait.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Bob, logged in on a fake server, plays Black in game 12 against Anna.
struct TPremoveRig {
  TPremoveRig() {
    Players.GameNo = 12;
    Players.White = "Anna";
    Players.Black = "Bob";
    Players.ViewerSide = TSide::Black;
    Server.ScriptLogin("Bob", "secret");
    Session.Address.Host = "127.0.0.1";
    Session.Address.Port = Server.Port();
    Session.Address.Login = "Bob";
    Session.Address.Password = "secret";
    Session.ConnectNow();
    EXPECT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
    EXPECT_TRUE(PollUntil([&] { return LastReceived() == "resume"; }));
    LoggedInLines = Server.Received().size();
  }

  bool PollUntil(const std::function<bool()> &done) {
    return testsupport::WaitUntil(done, [this] { Session.Poll(); });
  }
  std::string LastReceived() const {
    const auto lines = Server.Received();
    return lines.empty() ? std::string() : lines.back().Text;
  }
  // The board line of the record's position as the server sends it to Bob.
  void SendBoard(const TGame &game, const TMove *last) {
    Server.SendRaw(sparring::BoardLineOf(game, last, Players, 60000, 60000, 900).ToLine() +
                   "\n\rfics% ");
  }
  // Sets the record to the position and shows it to Bob: his game.
  TIcsGame &Start(TGame &game, const std::string &fen) {
    NewGame(game, fen);
    SendBoard(game, nullptr);
    EXPECT_TRUE(PollUntil([&] { return !Session.Games.empty(); }));
    return *Session.Games.at(0);
  }
  // What reached the server after the login but the fetch of earlier moves,
  // up to a marker that shows nothing else is on its way.
  std::vector<std::string> SentAfterLogin() {
    Session.SendCommand("marker", false);
    EXPECT_TRUE(PollUntil([&] { return LastReceived() == "marker"; }));
    std::vector<std::string> texts;
    const auto all = Server.Received();
    for (size_t i = LoggedInLines; i + 1 < all.size(); ++i)
      if (all[i].Text.rfind("moves ", 0) != 0)
        texts.push_back(all[i].Text);
    return texts;
  }

  fakefics::TFakeFicsServer Server;
  TIcsSession Session;
  sparring::TBoardPlayers Players;
  size_t LoggedInLines = 0;
};

std::optional<TMove> Chosen(const std::string &uci) {
  if (uci.empty())
    return std::nullopt;
  TMove move{uint8_t(ParseSquare(uci)), uint8_t(ParseSquare(uci.substr(2))), 0, 0};
  if (uci.size() > 4)
    move.Promotion = uint8_t(PieceLetters.find(char(std::toupper(uci[4]))));
  return move;
}

TEST(Premove, SentWithTheOpponentsMoveOrDroppedWithANote) {
  struct TCase {
    const char *Name;
    std::string Fen;
    const char *Reply;   // the opponent's move
    const char *Premove; // squares and promotion; "" for none
    bool EnginePlays;
    std::vector<std::string> Sent;
    const char *Note;
  };
  const char *promoting = "4k3/8/8/8/8/8/1p6/4K3 w - - 0 1";
  const TCase cases[] = {
      {"legal", StandardFen, "e2e4", "e7e5", false, {"e7e5"}, ""},
      {"illegal now",
       StandardFen,
       "e2e4",
       "c8g4",
       false,
       {},
       "Premove c8g4 dropped: not legal now"},
      {"none waiting", StandardFen, "e2e4", "", false, {}, ""},
      {"engine plays the account",
       StandardFen,
       "e2e4",
       "e7e5",
       true,
       {},
       "Premove e7e5 dropped: the engine plays this game"},
      {"underpromotion", promoting, "e1d2", "b2b1n", false, {"b2b1=n"}, ""},
  };
  TManualClock clock;
  TScopedClock scoped(clock);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPremoveRig rig;
    TGame game;
    TIcsGame &played = rig.Start(game, c.Fen);
    ASSERT_TRUE(played.CanPremove());
    played.Premove = Chosen(c.Premove);
    rig.Session.EnginePlays = c.EnginePlays;
    std::string note;
    played.OnMessage = [&](const std::string &text, bool) { note = text; };
    // Whoever hears of the opponent's move hears of it after the premove went.
    bool takenBeforeUpdate = false;
    rig.Session.OnGameUpdate = [&](TIcsGame &updated) {
      takenBeforeUpdate = updated.Game.PlyCount == 1 && !updated.Premove;
    };

    TMove reply;
    ASSERT_TRUE(ParseMove(game.Pos, c.Reply, reply));
    PlayMove(game, reply);
    rig.SendBoard(game, &reply);
    ASSERT_TRUE(rig.PollUntil([&] { return played.Game.PlyCount == 1; }));
    EXPECT_TRUE(takenBeforeUpdate);
    EXPECT_FALSE(played.Premove);
    EXPECT_EQ(note, c.Note);
    EXPECT_EQ(rig.SentAfterLogin(), c.Sent);
  }
}

// The premove belongs to the game, not to the position the board shows.
TEST(Premove, SentWhileTheBoardShowsAnEarlierPosition) {
  TManualClock clock;
  TScopedClock scoped(clock);
  TPremoveRig rig;
  TGame game;
  TIcsGame &played = rig.Start(game, StandardFen);
  const auto play = [&](const char *uci) {
    TMove move;
    ASSERT_TRUE(ParseMove(game.Pos, uci, move));
    PlayMove(game, move);
    rig.SendBoard(game, &move);
    ASSERT_TRUE(rig.PollUntil([&] { return played.Game.PlyCount == game.PlyCount; }));
  };
  play("e2e4");
  play("e7e5");
  played.Premove = Chosen("g8f6");
  played.StepTo(0);
  play("g1f3");
  EXPECT_EQ(rig.SentAfterLogin(), std::vector<std::string>{"g8f6"});
  EXPECT_FALSE(played.Premove);
  EXPECT_EQ(played.ShownPlies(), 0) << "the board stays where the user stepped";
}

TEST(Premove, GoneWhenTheGameEnds) {
  TManualClock clock;
  TScopedClock scoped(clock);
  TPremoveRig rig;
  TGame game;
  TIcsGame &played = rig.Start(game, StandardFen);
  played.Premove = Chosen("e7e5");
  rig.Server.SendRaw("{Game 12 (Anna vs. Bob) Anna resigns} 0-1\n\rfics% ");
  ASSERT_TRUE(rig.PollUntil([&] { return played.Ended; }));
  EXPECT_FALSE(played.Premove);
  EXPECT_FALSE(played.CanPremove());
}

} // namespace
