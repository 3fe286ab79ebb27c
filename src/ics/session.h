#pragma once
// The program's side of one login on a chess server: the connection, the
// games and the chats. Driven by Poll on the main loop's tick, it reports
// through notifications that its owner sets once. Nothing here blocks and
// nothing here runs on another thread than the caller's.

#include "base/serveraddress.h"
#include "ics/chats.h"
#include "ics/events.h"
#include "ics/icsgame.h"
#include "net/connection.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TSessionState : uint8_t { ssOffline, ssConnecting, ssLoggingIn, ssOnline };

// The server ends this connection because the account logged in elsewhere.
bool LoggedInElsewhere(std::string_view line);

class TIcsSession {
public:
  TIcsSession();
  ~TIcsSession();
  TIcsSession(const TIcsSession &) = delete;
  TIcsSession &operator=(const TIcsSession &) = delete;

  // The main loop's tick: scheduled reconnects, then what the connection read.
  void Poll();
  std::string StatusText() const;
  // The user's Connect: resets the reconnect series first.
  void ConnectNow();
  void Connect();
  // The user's Disconnect; also cancels a scheduled reconnect.
  void Disconnect();
  bool IsReconnectPending() const;
  // What the connection waits on before Poll has work from it.
  void AddWakes(TWakeSet &wake) const;
  // A busy lobby sends twenty seek lines a second, and every wake of the
  // main loop costs more than the line. While no game is open, the engine
  // does not play and no command waits for its answer, input that brought
  // nothing but seek news is read again only after this long, in one go;
  // any other line, a game or a sent command reads at once again.
  static constexpr int64_t LobbyGatherMs = 250;
  std::string LoginName() const;
  // "-- <login> is not registered on this server: logged in unregistered".
  std::string UnregisteredNote() const;
  TIcsChat &Console();
  // Once online, command lines are paced: at most one is unanswered at a
  // time, the next goes at the server's prompt or after PaceTimeoutMs. While
  // logging in they are held until the login is done.
  void SendCommand(const std::string &text, bool echo);
  // A move goes ahead of every queued line that is no move.
  void SendMove(const std::string &text);
  // "games" or "who" for the lobby: the listing is kept out of the console,
  // where one line tells how many rows it held.
  void AskListing(const std::string &command, TListingKind kind);
  // The tick at which Poll has work without new input (a paced line or a
  // reconnect); -1 when there is none.
  int64_t NextDeadlineMs() const;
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
  // Some game the user plays is running.
  bool PlayingNow() const;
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
  bool KickedOut = false; // the account logged in elsewhere
  // The server took the login name as an unregistered one (this connection).
  bool Unregistered = false;
  // While set, adjourned games of arriving opponents are not resumed.
  bool HoldResumes = false;
  // Opponents with an adjourned game who arrived during one of the user's
  // games, resumed once no game of the user runs.
  std::vector<std::string> ResumeWhenFree;
  TSessionState State = ssOffline;
  TServerAddress Address;
  // The server's name for the records of its games ("FICS"); empty: its host.
  std::string ServerName;
  bool Guest = false;
  bool PasswordToSave = false;
  std::string ServerHandle;
  std::vector<std::unique_ptr<TIcsGame>> Games;
  std::vector<std::unique_ptr<TIcsChat>> Chats;
  bool EnginePlays = false;
  int64_t LastSendTick = 0;
  // Board-line times are milliseconds once this connection's server answered
  // "ms set."; before that they are seconds. A session that never connected
  // takes them as milliseconds.
  bool MsClocks = true;

  std::function<void()> OnStateChange;
  std::function<void(TIcsChat &chat, const std::string &text)> OnChatLine;
  std::function<void(TIcsChat &chat)> OnChatAdded;
  std::function<void(TIcsGame &game)> OnGameUpdate;
  std::function<void(TIcsGame &game)> OnGameEnded;
  std::function<void(TIcsGame &game)> OnGameGone;
  // The moves before the first board line were put in front of the game's
  // record: every ply index kept for it moves up by plies.
  std::function<void(TIcsGame &game, int plies)> OnHistoryAdded;
  // Asks the user for a password; false when the user cancelled.
  std::function<bool(const std::string &prompt, std::string &password)> OnPasswordPrompt;
  // Asks the user for another login name after the server refused one;
  // false when nobody can answer or the user cancelled.
  std::function<bool(const std::string &prompt, std::string &name)> OnLoginPrompt;
  std::function<void(const TIcsEvent &event)> OnEvent;
  // An error the user must see (a connection that failed, a login the server
  // refused), besides its line in the console.
  std::function<void(const std::string &text)> OnAlert;
  // A player of a game whispered or kibitzed; text is the analysis line (or
  // the bare message when it is no analysis), score may be empty.
  std::function<void(TIcsGame &game, TSide side, const std::string &text, const std::string &score)>
      OnEngineReport;

  static constexpr const char *SetupCommands[8] = {
      "iset nowrap 1", "iset ms 1",  "iset seekremove 1", "iset seekinfo 1",
      "set style 12",  "set bell 0", "set width 240",     "set interface Ostrel ICS"};
  static constexpr int ReconnectDelays[5] = {5, 10, 20, 30, 60};
  // Servers on the original code read one line per pass of their main loop
  // and wait up to a second for the next pass; a prompt that has not come by
  // then will not speed anything up.
  static constexpr int64_t PaceTimeoutMs = 1000;
  // A chat holding MaxChatLines lines loses its oldest ChatLinesDropped.
  static constexpr size_t MaxChatLines = 5500;
  static constexpr size_t ChatLinesDropped = 500;
  // A move list longer than any game can be is cut off there.
  static constexpr size_t MaxMoveListLines = MaxPlies / 2 + 32;

private:
  void Notice(const std::string &text);
  void Alert(const std::string &text);
  void HandleItem(const TNetItem &item);
  void HandleClosed();
  void ShowLeftovers();
  void DefaultRule(const TIcsEvent &event);
  void PasswordRule();
  void LoggedIn(const std::string &handle);
  void LoginPrompt(const TIcsEvent &event);
  bool NameRefused();
  void SendLoginName(const std::string &name);
  void Queue(const std::string &text, bool move, bool quiet = false);
  bool IsQuietAnswer(const TIcsEvent &event) const;
  void SendQueued();
  void PromptArrived();
  void DropUnsent();
  void MarkReplyLine();
  void GameEvent(const TIcsEvent &event);
  void HoldingsEvent(const TIcsEvent &event);
  void GameNotices(const std::string &text);
  void AdjournedOpponentArrived(const std::string &who);
  void ResumeIfFree();
  void ChatEvent(const TIcsEvent &event);
  bool PlayersAnalysis(const TIcsEvent &event);
  void NoteOwnRemark(const std::string &command);
  bool OwnRemarkConfirmed(const TIcsEvent &event);
  TIcsGame *RemarkGame();
  void FreeRetired();
  void AskMoves(TIcsGame &game);
  void FetchWritten();
  bool TakeFetchedLine(const std::string &text);
  void FinishFetch();
  bool TakeListedLine(const TIcsEvent &event);
  bool TakeWrappedLine(const std::string &text);
  void JoinWrappedLine(const std::string &continuation);
  void ReleaseWrappedLine();

  bool PasswordSent = false;      // on this connection
  bool SentTypedPassword = false; // the last one sent was typed by the user
  bool PasswordAsked = false;     // since the last login name was sent
  bool GuestAnswered = false;
  int32_t NamesSent = 0; // on this connection
  std::string GuestHandle;
  bool IgnoreNextPrompt = false; // the prompt that follows the session-start line

  struct TOutgoing {
    std::string Text;
    bool Move = false;
    bool Reply = false;   // its answer goes to ReplyChat
    bool Quiet = false;   // sent by the program on its own: its answer is not shown
    bool Fetch = false;   // the session's own "moves N"
    bool Listing = false; // asked by the lobby: its rows are not shown
    TListingKind ListingKind = lkGames;
  };
  // The lobby's listing whose answer is on its way: its rows are counted
  // instead of shown, until its closing line or a prompt after its answer.
  struct TQuietListing {
    bool Active = false;
    bool Answered = false;
    TListingKind Kind = lkGames;
    int32_t Rows = 0;
  };
  TQuietListing QuietListing;
  // A game's earlier moves, asked for when its first board line shows it
  // under way. The answer is taken out of the console.
  struct TMoveFetch {
    int32_t GameNo = 0;
    int32_t Serial = 0;
    bool Written = false;
    bool Collecting = false;
    bool Closed = false;   // its closing line came
    bool Answered = false; // a line came since "moves" was written
    std::vector<std::string> Lines;
  };
  std::deque<TMoveFetch> Fetches; // in the order of their lines
  // The user's kibitzes and whispers: the server does not repeat them, it
  // only confirms each one ("kibitzed to 3."), in the order they were sent.
  struct TOwnRemark {
    bool Whisper = false;
    std::string Text;
  };
  std::deque<TOwnRemark> OwnRemarks;
  TIcsGame *FetchedGame(const TMoveFetch &fetch);
  void TakeMoveList(const TMoveFetch &fetch);

  bool ReplyLineQueued = false;   // prompts until it is written answer other lines
  std::deque<TOutgoing> Outgoing; // waiting for the unanswered line
  std::vector<std::string> Held;  // typed before the login was done
  int64_t UnansweredAt = -1;      // when the unanswered line was written
  int64_t GatherUntil = -1;       // input waits till then (-1: read at once)
  bool LobbyNewsOnly = false;     // what this Poll read so far was seek news
  int64_t QuietUntil = -1;        // the unanswered line is quiet: its answer is due before then
  int32_t NextSerial = 1;
  TIcsEvent Scratch;     // reused by Poll so each line does not allocate a record
  std::string WrapStart; // a challenge line waiting for its continuation
  std::vector<std::unique_ptr<TIcsGame>> RetiredGames;
  std::vector<std::unique_ptr<TIcsChat>> RetiredChats;
  friend class TIcsGame;
};
