/*
 * Runs a scripted opponent against a client account on the fake FICS server, on its own thread.
 * The constructor configures the server and scripts the login, then Loop repeatedly asks the
 * server for the next command line, records it and passes it to Handle under Mutex. Handle issues
 * the challenge, starts the game, applies the account's moves and answers each with PickReply's
 * move, sending board lines built from Record. Finish sends the closing line and either challenges
 * for the next game or sets Over, which WaitForGameEnd waits on through Changed; the getters copy
 * state out under the same lock.
 */
#include "demo/sparring.h"

#include "base/clock.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "demo/challengeline.h"
#include "demo/ficsscenes.h"

#include <chrono>
#include <cstdlib>

namespace sparring {
namespace {

// Capture scores indexed by the absolute value of the captured square's code.
constexpr int PieceValue[7] = {0, 1, 3, 3, 5, 9, 0};

} // namespace

// Tries each legal move: one that leaves the opponent in check with no legal move is returned at
// once. Otherwise the highest-scoring capture wins, ties going to the earliest; en passant scores
// 1 because its target square is empty. With no capture, moves.Moves[0] stays.
bool PickReply(const TPosition &pos, TMove &move) {
  TMoveList moves;
  GenerateMoves(pos, moves);
  if (moves.Count == 0)
    return false;
  move = moves.Moves[0];
  // Starts below every score, so even a capture scored 0 replaces the default first move.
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
      const int value = (candidate.Flags & mfEnPassant) ? 1 : PieceValue[victim];
      if (value > best) {
        best = value;
        move = candidate;
      }
    }
  }
  return true;
}

// The account takes the side given by AccountWhite and the partner the other; ViewerSide is the
// account's side, and SecondsClocks follows OriginalServer.
TBoardPlayers PlayersOf(const TSparringOptions &options) {
  TBoardPlayers players;
  players.GameNo = options.GameNo;
  players.White = options.AccountWhite ? options.Account : options.Name;
  players.Black = options.AccountWhite ? options.Name : options.Account;
  players.ViewerSide = options.AccountWhite ? TSide::White : TSide::Black;
  players.Minutes = options.Minutes;
  players.Increment = options.Increment;
  players.SecondsClocks = options.OriginalServer;
  return players;
}

std::string EndLine(const TGame &game, const TSparringOptions &options) {
  const std::string white = options.AccountWhite ? options.Account : options.Name;
  const std::string black = options.AccountWhite ? options.Name : options.Account;
  const std::string head =
      "{Game " + std::to_string(options.GameNo) + " (" + white + " vs. " + black + ") ";
  // A result from GameResultOf takes precedence; MaxPlies only counts while the game is otherwise
  // undecided.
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
  case grWhiteWins:
    return head + white + " wins} 1-0";
  case grBlackWins:
    return head + black + " wins} 0-1";
  case grNone:
    break;
  }
  // The partner (Name) resigns, so the score goes to the account's colour: 1-0 when the account is
  // white.
  if (game.PlyCount >= options.MaxPlies)
    return head + options.Name + " resigns} " + (options.AccountWhite ? "1-0" : "0-1");
  return {};
}

// The server set-up and login script come before the thread starts, and Thread is started last,
// once every member Loop reads is initialised.
TSparringPartner::TSparringPartner(fakefics::TFakeFicsServer &server, TSparringOptions options)
    : Server(server), Options(std::move(options)) {
  Server.SetOriginalServer(Options.OriginalServer, Options.HeartbeatMs);
  Server.ScriptLogin(Options.Account, Options.Password);
  NewGame(Record, StandardFen);
  Thread = std::thread([this] { Loop(); });
}

TSparringPartner::~TSparringPartner() {
  // Loop checks Stopping only between passes, so join waits for the current pass to end.
  Stopping = true;
  Thread.join();
}

bool TSparringPartner::WaitForGameEnd(int64_t timeoutMs) {
  std::unique_lock lock(Mutex);
  // True once Over is set after the last of Options.Games, false on timeout; Loop notifies Changed
  // after each pass.
  return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return Over; });
}

bool TSparringPartner::GameOver() const {
  std::lock_guard lock(Mutex);
  return Over;
}

std::string TSparringPartner::EndText() const {
  std::lock_guard lock(Mutex);
  return Closings.empty() ? std::string() : Closings.back();
}

std::vector<std::string> TSparringPartner::EndTexts() const {
  std::lock_guard lock(Mutex);
  return Closings;
}

std::vector<std::string> TSparringPartner::Sans() const {
  std::lock_guard lock(Mutex);
  // Copies only the first PlyCount entries of Record.Sans.
  return {Record.Sans.begin(), Record.Sans.begin() + Record.PlyCount};
}

void TSparringPartner::SetTrace(std::function<void(const std::string &line)> trace) {
  std::lock_guard lock(Mutex);
  OnTrace = std::move(trace);
}

std::vector<std::string> TSparringPartner::Commands() const {
  std::lock_guard lock(Mutex);
  return Seen;
}

void TSparringPartner::Loop() {
  while (!Stopping) {
    // The wait for a command happens outside the lock, so the getters are not blocked during it.
    auto line = Server.NextLine(50);
    {
      std::lock_guard lock(Mutex);
      if (line) {
        Seen.push_back(line->Text);
        // Handle runs with Mutex held, so the trace callback is also called under the lock.
        Handle(line->Text);
      }
      // The account's flag falls on the server's clock, as on a real one.
      if (Playing && !Over && AccountToMove()) {
        // Time left is the clock at turn start minus time since TurnStart; e.g. 60000 ms with
        // 61000 ms elapsed gives -1000 and a forfeit.
        const int64_t left = (Options.AccountWhite ? WhiteMs : BlackMs) - (TickMs() - TurnStart);
        if (left < 0)
          Finish("{Game " + std::to_string(Options.GameNo) + " (" +
                 (Options.AccountWhite ? Options.Account + " vs. " + Options.Name
                                       : Options.Name + " vs. " + Options.Account) +
                 ") " + Options.Account + " forfeits on time} " +
                 (Options.AccountWhite ? "0-1" : "1-0"));
      }
    }
    // Notified after every pass whether or not anything changed; waiters recheck Over.
    Changed.notify_all();
  }
}

bool TSparringPartner::AccountToMove() const {
  return Record.Pos.SideToMove == (Options.AccountWhite ? TSide::White : TSide::Black);
}

void TSparringPartner::Send(const std::string &line) {
  // The trace sees the line before the server does; the SendLine result is ignored.
  if (OnTrace)
    OnTrace(line);
  Server.SendLine(line);
}

// Playing goes false so later moves are ignored. While fewer closings exist than Options.Games,
// GameNo advances and a new challenge goes out; otherwise Over ends the session. E.g. with Games 2
// and GameNo 17, the first Finish challenges for game 18 and the second sets Over.
void TSparringPartner::Finish(const std::string &line) {
  Send(line);
  Server.SendPrompt();
  Closings.push_back(line);
  Playing = false;
  if (int(Closings.size()) < Options.Games) {
    ++Options.GameNo;
    SendChallenge();
  } else {
    Over = true;
  }
}

void TSparringPartner::SendChallenge() {
  // Stays true from the first challenge on, so "set interface" never triggers another.
  Challenged = true;
  fakefics::TChallengeLine challenge;
  challenge.Challenger = Options.Name;
  challenge.Challenged = Options.Account;
  challenge.Minutes = Options.Minutes;
  challenge.Increment = Options.Increment;
  for (const std::string &line : challenge.Lines(Options.OriginalServer))
    Send(line);
  Send("You can \"accept\" or \"decline\", or propose different parameters.");
  Server.SendPrompt();
}

void TSparringPartner::Handle(const std::string &text) {
  if (OnTrace)
    OnTrace("> " + text);
  // rfind at position 0 tests whether the command starts with "set interface".
  if (!Challenged && Options.Challenge && text.rfind("set interface", 0) == 0) {
    SendChallenge();
    return;
  }
  // Either form of accept starts a game, but only between games and before the session is over.
  if (Challenged && !Playing && !Over && (text == "accept " + Options.Name || text == "accept")) {
    StartGame();
    return;
  }
  if (Playing && !Over && (text == "resign" || text == "abort")) {
    const std::string white = Options.AccountWhite ? Options.Account : Options.Name;
    const std::string black = Options.AccountWhite ? Options.Name : Options.Account;
    const std::string head =
        "{Game " + std::to_string(Options.GameNo) + " (" + white + " vs. " + black + ") ";
    if (text == "abort")
      Finish(head + "Game aborted by " + Options.Account + "} *");
    else
      Finish(head + Options.Account + " resigns} " + (Options.AccountWhite ? "0-1" : "1-0"));
    return;
  }
  // Other text is taken as a move only during a game on the account's turn; anything else is
  // ignored.
  if (!Playing || Over || !AccountToMove())
    return;
  TMoveList moves;
  GenerateMoves(Record.Pos, moves);
  for (const TMove move : moves) {
    // The text may match the server's move form or UCI form; with no match there is no reply.
    if (MoveToServer(move) != text && MoveToUci(move) != text)
      continue;
    const int64_t now = TickMs();
    const int64_t taken = now - TurnStart;
    (Options.AccountWhite ? WhiteMs : BlackMs) -= taken - Options.Increment * 1000;
    PlayMove(Record, move);
    LastMove = move;
    Send(BoardLineOf(Record, &LastMove, PlayersOf(Options), WhiteMs, BlackMs, taken).ToLine());
    Server.SendPrompt();
    if (const std::string end = EndLine(Record, Options); !end.empty()) {
      Finish(end);
      return;
    }
    TMove reply;
    // The partner replies at once with a fixed 100 ms taken, charged to its own clock less the
    // increment.
    PickReply(Record.Pos, reply);
    PlayMove(Record, reply);
    LastMove = reply;
    (Options.AccountWhite ? BlackMs : WhiteMs) -= 100 - Options.Increment * 1000;
    Send(BoardLineOf(Record, &LastMove, PlayersOf(Options), WhiteMs, BlackMs, 100).ToLine());
    Server.SendPrompt();
    // The account's turn is timed from after the reply has been sent.
    TurnStart = TickMs();
    if (const std::string end = EndLine(Record, Options); !end.empty())
      Finish(end);
    return;
  }
}

void TSparringPartner::StartGame() {
  // Clocks and Record are reset for each game, so a later game starts fresh; the account is always
  // given rating 1700 and the partner 1500.
  Playing = true;
  WhiteMs = BlackMs = Options.StartMs;
  NewGame(Record, StandardFen);
  fakefics::TBoardLine board =
      BoardLineOf(Record, nullptr, PlayersOf(Options), WhiteMs, BlackMs, 0);
  for (const std::string &line : fakefics::MatchStart(board, Options.AccountWhite ? "1700" : "1500",
                                                      Options.AccountWhite ? "1500" : "1700"))
    Send(line);
  Server.SendPrompt();
  TurnStart = TickMs();
  // When the account plays black the partner makes the first move, with 100 ms taken off white's
  // clock.
  if (!Options.AccountWhite) {
    TMove reply;
    PickReply(Record.Pos, reply);
    PlayMove(Record, reply);
    LastMove = reply;
    WhiteMs -= 100;
    Send(BoardLineOf(Record, &LastMove, PlayersOf(Options), WhiteMs, BlackMs, 100).ToLine());
    Server.SendPrompt();
    TurnStart = TickMs();
  }
}

} // namespace sparring
