/*
 * Tests the fake server's busy games. ReplayBoards gives a game's board lines, MoveListText gives
 * its move list, and TBusyGames streams lines to a client of a TFakeFicsServer. TClient is a small
 * loopback client whose Read appends whatever arrives within 10 ms to Text. The streaming test
 * sends observe, $moves and unobserve in turn. Between commands, testsupport::WaitUntil keeps
 * calling Read until the condition holds.
 */
#include "busy_games.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "ics/style12.h"
#include "wait.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The board field only, so castling rights, en passant and counters take no part in the
// comparison.
std::string Placement(const TPosition &pos) {
  const std::string fen = PositionToFen(pos);
  return fen.substr(0, fen.find(' '));
}

// Every line of a replayed game reads back through the client's parser, as
// an observer's line, and follows from the one before by the move it names.
TEST(BusyGames, ReplayIsAGameOfLegalMoves) {
  for (const int gameNo : {1, 2}) {
    SCOPED_TRACE(gameNo);
    const auto boards = fakefics::ReplayBoards(gameNo, 60);
    // Asking for 60 moves gives 61 lines: the starting position, then one line per move.
    ASSERT_EQ(boards.size(), 61u);
    TPosition pos;
    ASSERT_TRUE(ParseFen(StandardFen, pos));
    for (size_t i = 0; i < boards.size(); ++i) {
      SCOPED_TRACE(i);
      TStyle12 record;
      ASSERT_TRUE(ParseStyle12(boards[i].ToLine(), record));
      EXPECT_EQ(record.Relation, 0);
      EXPECT_EQ(record.GameNo, gameNo);
      if (i > 0) {
        TMove move;
        ASSERT_TRUE(ParseMove(pos, record.PrettyMove, move)) << record.PrettyMove;
        MakeMove(pos, move);
      }
      TPosition shown;
      ASSERT_TRUE(ParseFen(Style12ToFen(record), shown));
      EXPECT_EQ(Placement(shown), Placement(pos));
    }
  }
}

TEST(BusyGames, MoveListNamesEveryMoveUpToTheLastLine) {
  const auto boards = fakefics::ReplayBoards(1, 10);
  // Lines up to index 3 cover White's and Black's first moves and White's second, so a third move
  // number must not appear.
  const std::string text = fakefics::MoveListText(boards, 3);
  EXPECT_NE(text.find("Movelist for game 1:"), std::string::npos);
  EXPECT_NE(text.find("  1.  " + boards[1].PrettyMove), std::string::npos) << text;
  EXPECT_NE(text.find(boards[2].PrettyMove + " "), std::string::npos) << text;
  EXPECT_NE(text.find("  2.  " + boards[3].PrettyMove), std::string::npos) << text;
  EXPECT_EQ(text.find("  3.  "), std::string::npos) << text;
  EXPECT_NE(text.find("{Still in progress} *"), std::string::npos);
}

class TClient {
public:
  explicit TClient(uint16_t port) {
    Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The result is stored rather than asserted, because gtest's ASSERT macros cannot be used in a
    // constructor.
    Connected = ::connect(Fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  }
  ~TClient() { ::close(Fd); }
  void Send(const std::string &line) {
    const std::string bytes = line + "\n";
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
    ASSERT_EQ(::send(Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // Appends what has arrived to Text, waiting up to 10 ms for it.
  void Read() {
    pollfd watched{Fd, POLLIN, 0};
    char buffer[65536];
    if (::poll(&watched, 1, 10) <= 0)
      return;
    // A single recv of at most 64 KiB, so Text may end in the middle of a line; a closed or
    // failing socket adds nothing.
    const ssize_t got = ::recv(Fd, buffer, sizeof buffer, 0);
    if (got > 0)
      Text.append(buffer, size_t(got));
  }
  bool Connected = false;
  std::string Text;

private:
  int Fd = -1;
};

// A game streams only once observed and stops when unobserved; the other
// game stays silent; "moves" is answered with the list.
TEST(BusyGames, StreamsWhatTheClientObserves) {
  fakefics::TFakeFicsServer server;
  // Games 1 and 2 run; the later check treats 100 ms as twenty lines, one line per 5 ms.
  fakefics::TBusyGames games(server, {1, 2}, 5);
  TClient client(server.Port());
  ASSERT_TRUE(client.Connected);
  // The server must have accepted the client before any command is sent.
  ASSERT_TRUE(server.WaitForClient());
  client.Read();
  EXPECT_EQ(games.LinesSent(1), 0);

  client.Send("observe 1");
  ASSERT_TRUE(
      testsupport::WaitUntil([&] { return games.LinesSent(1) >= 20; }, [&] { client.Read(); }));
  EXPECT_EQ(games.ObserveRequests(1), 1);
  EXPECT_EQ(games.LinesSent(2), 0);
  EXPECT_NE(client.Text.find("You are now observing game 1."), std::string::npos);
  EXPECT_NE(client.Text.find("<12> "), std::string::npos);
  // Game 2's line never reached the client, only game 1's.
  EXPECT_EQ(client.Text.find(" 2 Erik Fiona "), std::string::npos);

  client.Send("$moves 1");
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return client.Text.find("{Still in progress} *") != std::string::npos; },
      [&] { client.Read(); }));
  EXPECT_NE(client.Text.find("Movelist for game 1:"), std::string::npos);

  client.Send("unobserve 1");
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return client.Text.find("Removing game 1") != std::string::npos; },
      [&] { client.Read(); }));
  const int64_t stopped = games.LinesSent(1);
  for (int i = 0; i < 10; ++i)
    client.Read(); // 100 ms: twenty lines' worth
  // One line may still be in flight when the removal notice arrives, hence stopped + 1.
  EXPECT_LE(games.LinesSent(1), stopped + 1);
}

} // namespace
