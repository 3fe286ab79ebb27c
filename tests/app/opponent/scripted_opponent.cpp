/*
 * Plays the other side of a game against a test client through a fake server. A background thread
 * polls the server for lines every 50 ms and handles each one under Mutex. It answers the client's
 * "set interface" with a challenge, starts the game on accept, and answers each legal move from
 * the account with a simple reply. Each move is sent as a "<12>" board line, and the thread
 * watches the account's clock for a loss on time. The public accessors lock the same mutex, and
 * Changed is notified after every poll so that WaitForGameEnd can wake.
 */
#include "scripted_opponent.h"

#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "fics_scenes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace sparring {
namespace {

// This table is indexed by the absolute board value of the captured piece.
constexpr int PieceValue[7] = {0, 1, 3, 3, 5, 9, 0};

// For example, 65432 ms gives "(1:05)" with seconds set and "(1:05.432)" without.
std::string TimeText(int64_t ms, bool seconds) {
  char text[32];
  if (seconds) {
    std::snprintf(text, sizeof text, "(%lld:%02lld)", (long long)(ms / 60000),
                  (long long)(ms / 1000 % 60));
    return text;
  }
  std::snprintf(text, sizeof text, "(%lld:%02lld.%03lld)", (long long)(ms / 60000),
                (long long)(ms / 1000 % 60), (long long)(ms % 1000));
  return text;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// A move that gives mate is taken at once. Otherwise the capture with the highest value wins; ties
// keep the earlier move because the comparison is strict. With no capture, the first generated
// move is used. The function returns false only when there is no legal move.
bool PickReply(const TPosition &pos, TMove &move) {
  TMoveList moves;
  GenerateMoves(pos, moves);
  if (moves.Count == 0)
    return false;
  move = moves.Moves[0];
  int best = -1;
  for (const TMove candidate : moves) {
    TPosition after = pos;
    MakeMove(after, candidate);
    if (InCheck(after) && !HasLegalMoves(after)) {
      move = candidate;
      return true;
    }
    if (candidate.Flags & mfCapture) {
      const int victim = std::abs(int(pos.Board[candidate.To]));
      // En passant lands on an empty square, so the victim's value is fixed at 1.
      const int value = (candidate.Flags & mfEnPassant) ? 1 : PieceValue[victim];
      if (value > best) {
        best = value;
        move = candidate;
      }
    }
  }
  return true;
}

fakefics::TBoardLine BoardFor(const TGame &game, TMove lastMove, const TSparringOptions &options,
                              int64_t whiteMs, int64_t blackMs, int64_t takenMs) {
  fakefics::TBoardLine line;
  const TPosition &pos = game.Pos;
  // Ranks run from 8 down to 1, so Ranks[0] is the top rank. Black pieces are lowercased by
  // shifting their letters.
  for (int rank = 7; rank >= 0; --rank) {
    std::string text;
    for (int file = 0; file < 8; ++file) {
      const int piece = pos.Board[MakeSquare(file, rank)];
      char c = piece == 0 ? '-' : PieceLetters[size_t(std::abs(piece))];
      if (piece < 0)
        c = char(c - 'A' + 'a');
      text += c;
    }
    line.Ranks[7 - rank] = text;
  }
  const int accountSide = options.AccountWhite ? 0 : 1;
  line.ToMove = pos.SideToMove == 0 ? 'W' : 'B';
  line.DoublePawn = (lastMove.Flags & mfDoublePush) ? FileOf(lastMove.To) : -1;
  line.GameNo = options.GameNo;
  line.White = options.AccountWhite ? options.Account : options.Name;
  line.Black = options.AccountWhite ? options.Name : options.Account;
  // Relation is 1 when the account is to move and -1 otherwise.
  line.Relation = pos.SideToMove == accountSide ? 1 : -1;
  line.InitialMinutes = options.Minutes;
  line.IncrementSeconds = options.Increment;
  // In the original server's form the clocks are sent in whole seconds.
  line.WhiteMs = options.OriginalServer ? whiteMs / 1000 : whiteMs;
  line.BlackMs = options.OriginalServer ? blackMs / 1000 : blackMs;
  line.OldServer = options.OriginalServer;
  line.MoveNo = pos.FullmoveNumber;
  line.Flip = !options.AccountWhite;
  if (game.PlyCount > 0) {
    line.PrettyMove = game.Sans[size_t(game.PlyCount - 1)];
    const std::string uci = MoveToUci(lastMove);
    // This reads the piece now on the destination square, after the move, as in "P/e2-e4";
    // castling uses the server's own notation instead.
    line.VerboseMove =
        (lastMove.Flags & mfCastle)
            ? MoveToServer(lastMove)
            : std::string(1, PieceLetters[size_t(std::abs(int(pos.Board[lastMove.To])))]) + "/" +
                  uci.substr(0, 2) + "-" + uci.substr(2, 2);
    line.TimeTaken = TimeText(takenMs, options.OriginalServer);
    line.ClockTicking = true;
  }
  return line;
}

std::string BoardText(const TGame &game, TMove lastMove, const TSparringOptions &options,
                      int64_t whiteMs, int64_t blackMs, int64_t takenMs) {
  const std::string line = BoardFor(game, lastMove, options, whiteMs, blackMs, takenMs).ToLine();
  std::vector<std::string> tokens;
  // The line is split on single spaces, keeping empty tokens, so rejoining it restores every other
  // field exactly.
  for (size_t at = 0; at <= line.size();) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos)
      end = line.size();
    tokens.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  // "<12>", eight ranks, the side, the double push file, then the four
  // castling rights and the reversible plies.
  const int rights = game.Pos.Castling;
  const int bits[4] = {crWhiteKingside, crWhiteQueenside, crBlackKingside, crBlackQueenside};
  for (int i = 0; i < 4; ++i)
    tokens[size_t(11 + i)].assign(1, (rights & bits[i]) ? '1' : '0');
  tokens[15] = std::to_string(game.Pos.HalfmoveClock);
  std::string text;
  for (const std::string &token : tokens) {
    if (!text.empty())
      text += ' ';
    text += token;
  }
  return text;
}

std::string EndLine(const TGame &game, const TSparringOptions &options) {
  const std::string white = options.AccountWhite ? options.Account : options.Name;
  const std::string black = options.AccountWhite ? options.Name : options.Account;
  const std::string head =
      "{Game " + std::to_string(options.GameNo) + " (" + white + " vs. " + black + ") ";
  switch (GameResultOf(game)) {
  case grWhiteMates:
    return head + black + " checkmated} 1-0";
  case grBlackMates:
    return head + white + " checkmated} 0-1";
  case grStalemate:
    return head + "Game drawn by stalemate} 1/2-1/2";
  case grFiftyMoves:
    return head + "Game drawn by the 50 move rule} 1/2-1/2";
  case grRepetition:
    return head + "Game drawn by repetition} 1/2-1/2";
  case grInsufficient:
    return head + "Neither player has mating material} 1/2-1/2";
  case grNone:
    break;
  }
  // Once the game reaches MaxPlies without a result, the scripted side resigns and the account
  // wins.
  if (game.PlyCount >= options.MaxPlies)
    return head + options.Name + " resigns} " + (options.AccountWhite ? "1-0" : "0-1");
  // An empty text means play goes on.
  return {};
}

TSparringPartner::TSparringPartner(fakefics::TFakeFicsServer &server, TSparringOptions options)
    : Server(server), Options(std::move(options)) {
  Server.SetOriginalServer(Options.OriginalServer, Options.HeartbeatMs);
  Server.ScriptLogin(Options.Account, Options.Password);
  NewGame(Record, StandardFen);
  // The thread starts last, so every member it reads is already set.
  Thread = std::thread([this] { Loop(); });
}

TSparringPartner::~TSparringPartner() {
  // The loop checks Stopping after each poll of at most 50 ms, so join waits no longer than that
  // plus the handling of one line.
  Stopping = true;
  Thread.join();
}

bool TSparringPartner::WaitForGameEnd(int64_t timeoutMs) {
  std::unique_lock lock(Mutex);
  // This returns true once Over is set, or false if the timeout passes first; the predicate is
  // checked under the lock.
  return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return Over; });
}

bool TSparringPartner::GameOver() const {
  std::lock_guard lock(Mutex);
  return Over;
}

std::string TSparringPartner::EndText() const {
  std::lock_guard lock(Mutex);
  return Closing;
}

std::vector<std::string> TSparringPartner::Sans() const {
  std::lock_guard lock(Mutex);
  // Only the first PlyCount entries of Sans are copied.
  return {Record.Sans.begin(), Record.Sans.begin() + Record.PlyCount};
}

std::vector<std::string> TSparringPartner::Commands() const {
  std::lock_guard lock(Mutex);
  return Seen;
}

void TSparringPartner::Loop() {
  while (!Stopping) {
    auto line = Server.NextLine(50);
    {
      std::lock_guard lock(Mutex);
      if (line) {
        Seen.push_back(line->Text);
        Handle(line->Text);
      }
      // The account's flag falls on the server's clock, as on a real one.
      if (Playing && !Over && AccountToMove()) {
        // The stored clock changes only when a move is made, so the time left is that clock minus
        // the time since TurnStart.
        const int64_t left = (Options.AccountWhite ? WhiteMs : BlackMs) - (NowMs() - TurnStart);
        if (left < 0)
          Finish("{Game " + std::to_string(Options.GameNo) + " (" +
                 (Options.AccountWhite ? Options.Account + " vs. " + Options.Name
                                       : Options.Name + " vs. " + Options.Account) +
                 ") " + Options.Account + " forfeits on time} " +
                 (Options.AccountWhite ? "0-1" : "1-0"));
      }
    }
    // The notify happens outside the lock, after every poll, whether or not a line arrived.
    Changed.notify_all();
  }
}

bool TSparringPartner::AccountToMove() const {
  return Record.Pos.SideToMove == (Options.AccountWhite ? 0 : 1);
}

void TSparringPartner::Send(const std::string &line) {
  if (OnTrace)
    OnTrace(line);
  Server.SendLine(line);
}

// Over is set, so Handle ignores all later moves, and the closing line stays readable through
// EndText.
void TSparringPartner::Finish(const std::string &line) {
  Send(line);
  Server.SendPrompt();
  Closing = line;
  Over = true;
  Playing = false;
}

void TSparringPartner::Handle(const std::string &text) {
  if (OnTrace)
    OnTrace("> " + text);
  // The challenge is sent only once, in answer to the first line that starts with "set interface".
  if (!Challenged && Options.Challenge && text.rfind("set interface", 0) == 0) {
    Challenged = true;
    const std::string control =
        std::to_string(Options.Minutes) + " " + std::to_string(Options.Increment);
    Send("Challenge: " + Options.Name + " (1500) " + Options.Account + " (1700) unrated blitz " +
         control + ".");
    Send("You can \"accept\" or \"decline\", or propose different parameters.");
    Server.SendPrompt();
    return;
  }
  if (Challenged && !Playing && !Over && (text == "accept " + Options.Name || text == "accept")) {
    StartGame();
    return;
  }
  // Only a line matching a legal move, in server or UCI notation, does anything here; every other
  // line is ignored.
  if (!Playing || Over || !AccountToMove())
    return;
  TMoveList moves;
  GenerateMoves(Record.Pos, moves);
  for (const TMove move : moves) {
    if (MoveToServer(move) != text && MoveToUci(move) != text)
      continue;
    const int64_t now = NowMs();
    const int64_t taken = now - TurnStart;
    (Options.AccountWhite ? WhiteMs : BlackMs) -= taken - Options.Increment * 1000;
    PlayMove(Record, move);
    LastMove = move;
    Send(BoardText(Record, LastMove, Options, WhiteMs, BlackMs, taken));
    Server.SendPrompt();
    if (const std::string end = EndLine(Record, Options); !end.empty()) {
      Finish(end);
      return;
    }
    TMove reply;
    // The reply is always charged a fixed 100 ms, less the increment.
    PickReply(Record.Pos, reply);
    PlayMove(Record, reply);
    LastMove = reply;
    (Options.AccountWhite ? BlackMs : WhiteMs) -= 100 - Options.Increment * 1000;
    Send(BoardText(Record, LastMove, Options, WhiteMs, BlackMs, 100));
    Server.SendPrompt();
    // The account's thinking time is counted from here, after the reply has been sent.
    TurnStart = NowMs();
    if (const std::string end = EndLine(Record, Options); !end.empty())
      Finish(end);
    return;
  }
}

void TSparringPartner::StartGame() {
  Playing = true;
  WhiteMs = BlackMs = Options.StartMs;
  NewGame(Record, StandardFen);
  fakefics::TBoardLine board = BoardFor(Record, {}, Options, WhiteMs, BlackMs, 0);
  // The first rating passed belongs to White: the account plays at 1700 and the scripted side at
  // 1500.
  for (const std::string &line : fakefics::MatchStart(board, Options.AccountWhite ? "1700" : "1500",
                                                      Options.AccountWhite ? "1500" : "1700"))
    Send(line);
  Server.SendPrompt();
  TurnStart = NowMs();
  // When the account plays Black, the scripted side moves first and is charged 100 ms, with no
  // increment added.
  if (!Options.AccountWhite) {
    TMove reply;
    PickReply(Record.Pos, reply);
    PlayMove(Record, reply);
    LastMove = reply;
    WhiteMs -= 100;
    Send(BoardText(Record, LastMove, Options, WhiteMs, BlackMs, 100));
    Server.SendPrompt();
    TurnStart = NowMs();
  }
}

} // namespace sparring
