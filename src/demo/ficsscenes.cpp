/*
 * Builds scripted FICS-style exchanges for a fake server: a fixed six-ply opening turned into a
 * sequence of board lines, and canned replies registered with TFakeFicsServer::Reply for logins,
 * observing, examining, move lists, matches and listings. OpeningBoards produces the TBoardLine
 * vector that ScriptObserve, ScriptExamine and MatchStart render through ToLine, so boards are
 * normally built first and then handed to the script functions. Scripted answers end their lines
 * with "\n\r" and finish with the "fics% " prompt, the same text SendBlock appends after its
 * lines.
 */
#include "demo/ficsscenes.h"

namespace fakefics {

namespace {

// Sent after each scripted answer with no line end after it, so the client sees the server waiting
// for the next command.
const char Prompt[] = "fics% ";

// One ply of the fixed opening: the eight ranks after it (index 0 is the top rank, rank 8, with
// '-' for an empty square), the file of a pawn that just moved two squares (4 for e, -1 for none),
// the move in verbose and short form, the printed time taken and that time in milliseconds.
struct TPly {
  std::string Ranks[8];
  int DoublePawn;
  const char *Verbose;
  const char *Pretty;
  const char *Taken;
  // Taken off the mover's clock and equal to the printed Taken, e.g. 65500 for "(1:05.500)".
  int64_t Spent;
};

// White moves first, so even indexes are white's plies; OpeningBoards relies on that parity.
const TPly Plies[] = {
    {{"rnbqkbnr", "pppppppp", "--------", "--------", "----P---", "--------", "PPPP-PPP",
      "RNBQKBNR"},
     4,
     "P/e2-e4",
     "e4",
     "(0:01.250)",
     1250},
    {{"rnbqkbnr", "pppp-ppp", "--------", "----p---", "----P---", "--------", "PPPP-PPP",
      "RNBQKBNR"},
     4,
     "P/e7-e5",
     "e5",
     "(0:02.153)",
     2153},
    {{"rnbqkbnr", "pppp-ppp", "--------", "----p---", "----P---", "-----N--", "PPPP-PPP",
      "RNBQKB-R"},
     -1,
     "N/g1-f3",
     "Nf3",
     "(0:03.000)",
     3000},
    {{"r-bqkbnr", "pppp-ppp", "--n-----", "----p---", "----P---", "-----N--", "PPPP-PPP",
      "RNBQKB-R"},
     -1,
     "N/b8-c6",
     "Nc6",
     "(0:01.500)",
     1500},
    {{"r-bqkbnr", "pppp-ppp", "--n-----", "-B--p---", "----P---", "-----N--", "PPPP-PPP",
      "RNBQK--R"},
     -1,
     "B/f1-b5",
     "Bb5",
     "(0:04.020)",
     4020},
    {{"r-bqkbnr", "-ppp-ppp", "p-n-----", "-B--p---", "----P---", "-----N--", "PPPP-PPP",
      "RNBQK--R"},
     -1,
     "P/a7-a6",
     "a6",
     "(1:05.500)",
     65500},
};

// For a player the relation is 1 when toMove is that player's side and -1 otherwise; e.g. a white
// player gets 1 with 'W' and -1 with 'B'.
int RelationFor(TViewer viewer, char toMove) {
  switch (viewer) {
  case vwObserver:
    return 0;
  case vwExaminer:
    return 2;
  case vwWhitePlayer:
    return toMove == 'W' ? 1 : -1;
  case vwBlackPlayer:
    return toMove == 'B' ? 1 : -1;
  }
  // Reached only with a value outside the enum, which is then treated like an observer.
  return 0;
}

} // namespace

std::vector<TBoardLine> OpeningBoards(int gameNo, TViewer viewer, const std::string &white,
                                      const std::string &black) {
  // The first entry sets only game, names, relation (white to move) and flip; its other fields
  // keep TBoardLine's defaults.
  std::vector<TBoardLine> boards;
  TBoardLine board;
  board.GameNo = gameNo;
  board.White = white;
  board.Black = black;
  board.Relation = RelationFor(viewer, 'W');
  // Set once here and carried into every later board, because the same board object is reused.
  board.Flip = viewer == vwBlackPlayer;
  boards.push_back(board);
  // Fields not reassigned in the loop carry over from the previous ply, which is how WhiteMs and
  // BlackMs run down cumulatively instead of losing only one move's time.
  for (size_t ply = 0; ply < std::size(Plies); ++ply) {
    const TPly &step = Plies[ply];
    for (int rank = 0; rank < 8; ++rank)
      board.Ranks[rank] = step.Ranks[rank];
    // After an even-indexed ply white has moved, so black is to move.
    const bool whiteMoved = ply % 2 == 0;
    board.ToMove = whiteMoved ? 'B' : 'W';
    board.DoublePawn = step.DoublePawn;
    // The number of the move about to be played: ply 0 gives 0+1 = 1 (black to move in move 1),
    // ply 1 gives 0+2 = 2, ply 4 gives 2+1 = 3.
    board.MoveNo = int(ply / 2) + (whiteMoved ? 1 : 2);
    board.VerboseMove = step.Verbose;
    board.PrettyMove = step.Pretty;
    board.TimeTaken = step.Taken;
    (whiteMoved ? board.WhiteMs : board.BlackMs) -= step.Spent;
    board.ClockTicking = true;
    // Recomputed each ply because the side to move alternates, which flips a player's relation.
    board.Relation = RelationFor(viewer, board.ToMove);
    boards.push_back(board);
  }
  return boards;
}

// Stops at the first failed SendLine and returns false without sending the prompt; otherwise
// returns whether the prompt went out.
bool SendBlock(TFakeFicsServer &server, const std::vector<std::string> &lines) {
  for (const std::string &line : lines)
    if (!server.SendLine(line))
      return false;
  return server.SendRaw(Prompt);
}

// The reply starts with raw bytes ahead of the notice and ends with "login: " and no line end, so
// the client can send a name again.
void ScriptRefusedPassword(TFakeFicsServer &server, const std::string &wrongPassword) {
  server.Reply(wrongPassword, "\xff\xfc\x01\n\r**** Invalid password! ****\n\r\n\rlogin: ");
}

// Two replies for this game number: observe answers with the game header and the given board,
// unobserve with the removal notice. The ratings and time control in the header are fixed text,
// not taken from board.
void ScriptObserve(TFakeFicsServer &server, const TBoardLine &board) {
  const std::string number = std::to_string(board.GameNo);
  server.Reply("observe " + number, "You are now observing game " + number + ".\n\rGame " + number +
                                        ": " + board.White + " (1500) " + board.Black +
                                        " (1612) rated blitz 3 0\n\r\n\r" + board.ToLine() +
                                        "\n\r" + Prompt);
  server.Reply("unobserve " + number,
               "Removing game " + number + " from observation list.\n\r" + Prompt);
}

void ScriptExamine(TFakeFicsServer &server, const std::vector<TBoardLine> &boards,
                   const std::vector<std::string> &moves) {
  server.Reply("examine", "Starting a game in examine (scratch) mode.\n\r" +
                              boards.front().ToLine() + "\n\r" + Prompt);
  // Pairs moves[i] with boards[i + 1] and stops when either runs out, so moves without a following
  // board get no reply. boards must not be empty, since front() is read unconditionally.
  for (size_t i = 0; i < moves.size() && i + 1 < boards.size(); ++i) {
    server.Reply(moves[i], boards[i + 1].ToLine() + "\n\r" + Prompt);
  }
  // Scripted only with at least one move and a board for every move; the answer is
  // boards[moves.size() - 1], one before the last scripted board, e.g. boards[2] with three moves.
  if (moves.size() + 1 <= boards.size() && !moves.empty())
    server.Reply("backward", "Game " + std::to_string(boards.front().GameNo) + ": " +
                                 boards.front().White + " backs up 1 move.\n\r" +
                                 boards[moves.size() - 1].ToLine() + "\n\r" + Prompt);
  server.Reply("unexamine", "You are no longer examining game " +
                                std::to_string(boards.front().GameNo) + ".\n\r" + Prompt);
}

// Each line gets "\n\r" after it and the prompt comes last; an empty list yields just the prompt.
void ScriptMoveList(TFakeFicsServer &server, int gameNo, const std::vector<std::string> &lines) {
  std::string answer;
  for (const std::string &line : lines)
    answer += line + "\n\r";
  server.Reply("moves " + std::to_string(gameNo), answer + Prompt);
}

// Returned for the caller to send, without a prompt: an empty line, the Creating line with the
// given ratings and the board's time control, the game notice, an empty line and the board.
std::vector<std::string> MatchStart(const TBoardLine &board, const std::string &whiteRating,
                                    const std::string &blackRating) {
  const std::string number = std::to_string(board.GameNo);
  return {"",
          "Creating: " + board.White + " (" + whiteRating + ") " + board.Black + " (" +
              blackRating + ") rated blitz " + std::to_string(board.InitialMinutes) + " " +
              std::to_string(board.IncrementSeconds),
          "{Game " + number + " (" + board.White + " vs. " + board.Black +
              ") Creating rated blitz match.}",
          "", board.ToLine()};
}

void ScriptMoveAndReply(TFakeFicsServer &server, const std::string &move,
                        const TBoardLine &afterMove, const TBoardLine &afterReply) {
  // Both boards go in one reply with a prompt after each, so the client sees its move echoed and
  // the opponent's answer together.
  server.Reply(move, afterMove.ToLine() + "\n\r" + Prompt + "\n\r" + afterReply.ToLine() + "\n\r" +
                         Prompt);
}

void ScriptListings(TFakeFicsServer &server, bool originalServer) {
  // With originalServer the rows differ: a name cut to its column, no letter after the rating, and
  // a closing line without the in-progress count.
  const std::vector<std::string> games =
      originalServer
          ? std::vector<std::string>{
                "",
                " 12 1795 Pachy       1650 PoCk       [ br  3   0]   2:52 -  2:51 (39-39) W:  3",
                " 31 ++++ GuestABCD   1402 Kasparek_J [ su 45  45]  44:38 - 44:12 (39-39) B:  9",
                "  2 (Exam.    0 LectureBot     0 LectureBot) [ uu  0   0] W:  1",
                "",
                "  3 games displayed."}
          : std::vector<std::string>{
                "",
                " 12 1795 Pachy       1650 PoCk       [ br  3   0]   2:52 -  2:51 (39-39) W:  3",
                " 31 ++++ GuestABCD   1402E Kasparek_Junior [psr 45  45]  44:38 - 44:12 (39-39) B:  9",
                "  2 (Exam.    0 LectureBot     0 LectureBot) [ uu  0   0] W:  1",
                "",
                "  3 games displayed (of 3 in progress)."};
  // With originalServer two players share each row over two rows; otherwise all four sit on one
  // row with rating and title marks.
  const std::vector<std::string> who =
      originalServer
          ? std::vector<std::string>{"2985.BigMomma(C)                 ++++ xcx(U)",
                                     "1123^littledul                    1500 Anna(*)", "",
                                     " 4 players displayed (of 4). (*) indicates system "
                                     "administrator."}
          : std::vector<std::string>{
                "2985.BigMomma(C)   ++++ xcx(U)       1123^littledul     1500E Anna(GM)(TD)", "",
                " 4 players displayed (of 4). (*) indicates system administrator."};
  // Same framing as ScriptMoveList: each line followed by "\n\r", then the prompt.
  auto block = [](const std::vector<std::string> &lines) {
    std::string bytes;
    for (const std::string &line : lines)
      bytes += line + "\n\r";
    return bytes + Prompt;
  };
  server.Reply("games", block(games));
  server.Reply("who", block(who));
}

std::vector<std::string> SeekLines(bool originalServer) {
  // Only this seek's rating depends on originalServer; the unmarked form is padded with a space so
  // the line keeps the double space the other unmarked ratings have.
  const std::string anna = originalServer ? "rt=1500 " : "rt=1500P";
  return {"<sc>",
          "<s> 3 w=GuestXYZ ti=01 rt=0P t=5 i=0 r=u tp=blitz c=? rr=0-9999 a=t f=f",
          "<s> 7 w=Anna ti=00 " + anna + " t=3 i=0 r=u tp=blitz c=? rr=0-9999 a=t f=f",
          "<s> 12 w=MiloBot ti=02 rt=2250  t=15 i=5 r=r tp=standard c=W rr=0-9999 a=t f=f",
          "<s> 40 w=Bob ti=00 rt=1850  t=1 i=0 r=r tp=lightning c=? rr=0-9999 a=f f=t"};
}

} // namespace fakefics
