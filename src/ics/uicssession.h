#pragma once
// The program's side of one login on a chess server: the connection, the
// games and the chats. Driven by Poll on the main loop's tick, it reports
// through notifications that its owner sets once. Nothing here blocks and
// nothing here runs on another thread than the caller's.

#include "chess/uboardmodel.h"
#include "ics/uficsproto.h"
#include "net/uicsnet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TSessionState : uint8_t { ssOffline, ssConnecting, ssLoggingIn, ssOnline };

class TIcsSession;

// One line of a chat. Info = (characters of the speaker's name at the start
// of the line) * 256 + flags: 1 the user's own line, 2 the speaker is marked
// "(*)". Server lines and console notices carry 0.
struct TChatLine {
  std::string Text;
  int32_t Info = 0;
};

// One conversation: a player, a channel, a game's talk, the shouts, or the
// console (empty key). Keys compare without regard to letter case.
struct TIcsChat {
  std::string Key;
  std::string Title;
  std::vector<TChatLine> Lines;
  int32_t Unread = 0;
};

// What the PGN writer is given for a server game.
struct TPgnFields {
  std::string White;
  std::string Black;
  std::string Event;
  std::string Result;
  std::vector<std::string> Notes; // one per ply
};

// A game on the server (played, observed or examined), fed by board lines.
// Relation: 1 the user's move in the user's game, -1 the opponent's move, 0
// observing, 2 examining, -2 observing an examined game, others none of these.
class TIcsGame : public TBoardModel {
public:
  TIcsGame(TIcsSession &session, int gameNo);

  bool CanUserMove() override;
  void SubmitMove(TMove m, bool byEngine) override;
  std::string PlayerName(int side) override;
  std::string Title() override;
  bool HasClocks() override;
  int64_t ClockMs(int side) override;
  bool LowTime(int side) override;
  bool IsOver() override;
  std::string ResultText() override;
  std::string ResultCode() override;
  std::string MoveNote(int ply) override;

  // Follows the board line's move, or restarts the record from its position.
  void UpdateFromStyle12(const TStyle12 &record);
  bool IsPlaying() const;
  // 0 White, 1 Black, -1 when the user does not play this game.
  int MyColor() const;
  std::string TabCaption() const;
  TPgnFields PgnFields() const;

  TIcsSession &Session;
  int32_t GameNo = 0;
  int32_t Serial = 0; // 1, 2, 3, ... over the run: tells namesakes apart
  int32_t Relation = 0;
  std::string White = "White";
  std::string Black = "Black";
  std::string WhiteRating;
  std::string BlackRating;
  bool Rated = false;
  std::string GameType;
  int32_t InitialTime = 0; // minutes
  int32_t Increment = 0;   // seconds
  int64_t WhiteTime = 0;   // ms when the last board line arrived
  int64_t BlackTime = 0;
  int64_t ClockStamp = 0;
  bool ClockRunning = false;
  bool Ended = false;
  std::string Result;
  std::string EndReason;
  std::array<std::string, MaxPlies> MoveTimes;
  std::array<std::string, MaxPlies> MoveNotes;
  bool Activated = false;

private:
  void FollowMove(TMove move, const std::string &timeTaken);
};

// "0:02.153" → "2.15s"; empty when the text is no clock text.
std::string FormatMoveTime(std::string_view text);

class TIcsSession {
public:
  TIcsSession();
  ~TIcsSession();
  TIcsSession(const TIcsSession &) = delete;
  TIcsSession &operator=(const TIcsSession &) = delete;

  // The main loop's tick: scheduled reconnects, then every queued item.
  void Poll();
  std::string StatusText() const;
  // The user's Connect: resets the reconnect series first.
  void ConnectNow();
  void Connect();
  // The user's Disconnect; also cancels a scheduled reconnect.
  void Disconnect();
  bool IsReconnectPending() const;
  std::string LoginName() const;
  TIcsChat &Console();
  void SendCommand(const std::string &text, bool echo);
  bool SetLogFile(const std::string &fileName, std::string *error = nullptr);
  // A server line: blank lines are collapsed and never start a chat.
  void AddLine(TIcsChat &chat, const std::string &text);
  void AddChatLine(TIcsChat &chat, const std::string &text, int32_t info);
  void SetState(TSessionState state);
  // One classified line: to the games, the chats or the console, then OnEvent.
  void HandleEvent(const TIcsEvent &event);

  // Games. Closed games are taken out of the list at once and freed at the
  // next Poll, so a handler may close the game it is being told about.
  TIcsGame *FindGame(int gameNo);
  TIcsGame &GetGame(int gameNo);
  void CloseGame(TIcsGame *game);

  // Chats; closing works like closing a game.
  static void ChatKeyFor(const TIcsEvent &event, std::string &key, std::string &title);
  TIcsChat *FindChat(std::string_view key);
  TIcsChat &GetChat(const std::string &key, const std::string &title);
  void CloseChat(TIcsChat *chat);
  // A line typed in a chat tab, or in the console (chat null or the console).
  void SendFromChat(TIcsChat *chat, const std::string &text);
  // Copies a chat command typed in the console into its chat.
  void EchoOutgoing(const std::string &command);

  TIcsNet Net;
  TIcsEvent PendingCreate; // the last "Creating:" line not yet given to a game
  bool LoginSent = false;
  TIcsChat *ReplyChat = nullptr;
  bool ReplyAlsoConsole = false;
  int64_t ReconnectAt = 0;
  int32_t ReconnectCount = 0;
  std::string PromptPassword;    // typed at a request in this run; memory only
  std::string PromptPasswordKey; // host, TAB, login name
  bool NoReconnect = false;
  TSessionState State = ssOffline;
  std::string Host;
  int32_t Port = 5000;
  int32_t Timeseal = 0;
  std::string Login;
  bool Guest = false;
  std::string Password;
  bool PasswordToSave = false;
  std::string ServerHandle;
  std::vector<std::unique_ptr<TIcsGame>> Games;
  std::vector<std::unique_ptr<TIcsChat>> Chats;
  bool EnginePlays = false;
  int64_t LastSendTick = 0;

  std::function<void()> OnStateChange;
  std::function<void(TIcsChat &chat, const std::string &text)> OnChatLine;
  std::function<void(TIcsChat &chat)> OnChatAdded;
  std::function<void(TIcsGame &game)> OnGameUpdate;
  std::function<void(TIcsGame &game)> OnGameEnded;
  std::function<void(TIcsGame &game)> OnGameGone;
  // Asks the user for a password; false when the user cancelled.
  std::function<bool(const std::string &prompt, std::string &password)> OnPasswordPrompt;
  std::function<void(const TIcsEvent &event)> OnEvent;
  // A player of a game whispered or kibitzed; text is the analysis line (or
  // the bare message when it is no analysis), score may be empty.
  std::function<void(TIcsGame &game, int side, const std::string &text, const std::string &score)>
      OnEngineReport;

  static constexpr const char *SetupCommands[8] = {
      "iset nowrap 1", "iset ms 1",  "iset seekremove 1", "iset seekinfo 1",
      "set style 12",  "set bell 0", "set width 240",     "set interface Ostrel ICS"};
  static constexpr int ReconnectDelays[5] = {5, 10, 20, 30, 60};

private:
  void Notice(const std::string &text);
  void HandleItem(const TNetItem &item);
  void HandleClosed();
  void ShowLeftovers();
  void DefaultRule(const TIcsEvent &event);
  void PasswordRule();
  void LoggedIn(const std::string &handle);
  void GameEvent(const TIcsEvent &event);
  void GameNotices(const std::string &text);
  void ChatEvent(const TIcsEvent &event);
  bool PlayersAnalysis(const TIcsEvent &event);
  void FreeRetired();

  bool PasswordSent = false;      // on this connection
  bool SentTypedPassword = false; // the last one sent was typed by the user
  int32_t NextSerial = 1;
  TIcsEvent Scratch; // reused by Poll so each line does not allocate a record
  std::vector<std::unique_ptr<TIcsGame>> RetiredGames;
  std::vector<std::unique_ptr<TIcsChat>> RetiredChats;
  friend class TIcsGame;
};

// ---------------------------------------------------------------------------
// Reading the analysis that players whisper or kibitz

struct TAnalysis {
  std::string Line;  // FormatAnalysis form; empty when the message is no analysis
  std::string Score; // "+0.35", "-M2", ...; may be empty
};

// "T: %s  D: %s  S: %s  nps: %s  %s", an empty part written "-".
std::string FormatAnalysis(const std::string &time, const std::string &depth,
                           const std::string &score, const std::string &nps, const std::string &pv);
TAnalysis ParseAnalysis(const TGame &game, std::string_view message);
// The variation in SAN from the position before the last move or from the
// current one, whichever reads more moves; cut at the first unreadable word.
std::string PvToSan(const TGame &game, std::string_view text);
// Centipawn words become pawns ("35" → "+0.35"); others pass with a sign.
std::string FormatScore(std::string_view word);
// Drops a move number, leading dots and trailing annotation marks.
std::string CleanMove(std::string_view word);

namespace analysiswords {
bool IsDigits(std::string_view word);
bool IsDecimal(std::string_view word);
bool IsCount(std::string_view word);
bool IsScoreToken(std::string_view word);
bool LooksLikeMove(std::string_view word);
} // namespace analysiswords
