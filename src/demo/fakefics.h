#pragma once
// A fake server of the FICS family for tests: binds 127.0.0.1 on a free port,
// talks like the real servers (prompts without newline, "fics% ", LF CR line
// ends, telnet option bytes, "[G]" pings), decodes timeseal frames so the
// framing is checked end to end, and is scripted by each test. One client at
// a time: a new connection replaces the previous one.
//
// Like FICS proper it answers "iset ms 1" with "ms set." and every command
// it has no script for with its prompt, once the client is logged in. With
// SetOriginalServer it behaves like a server built on the original FICS code
// instead.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fakefics {

// One line the client sent, as the server understood it.
struct TReceivedLine {
  std::string Text;    // the clear text
  bool Framed = false; // arrived as a timeseal frame
  int64_t Stamp = -1;  // the frame's time stamp; -1 for a plain line
};

// Undoes the timeseal scrambling of one frame (everything before its line
// feed, the closing byte 128 included). Empty when the bytes are no frame.
std::optional<TReceivedLine> DecodeTimesealFrame(std::string_view frame);

// A port on 127.0.0.1 on which nothing listens (connecting is refused).
uint16_t UnusedLoopbackPort();

// A board line with sensible defaults; change the fields a test cares about.
struct TBoardLine {
  std::string Ranks[8] = {"rnbqkbnr", "pppppppp", "--------", "--------",
                          "--------", "--------", "PPPPPPPP", "RNBQKBNR"};
  char ToMove = 'W';
  int DoublePawn = -1;
  // Bits 1 White king side, 2 White queen side, 4 Black king side, 8 Black
  // queen side.
  int Castling = 15;
  int Irreversible = 0;
  int GameNo = 1;
  std::string White = "WhitePlayer";
  std::string Black = "BlackPlayer";
  int Relation = 0;
  int InitialMinutes = 3;
  int IncrementSeconds = 0;
  int64_t WhiteMs = 180000;
  int64_t BlackMs = 180000;
  int MoveNo = 1;
  std::string VerboseMove = "none";
  std::string TimeTaken = "(0:00.000)";
  std::string PrettyMove = "none";
  bool Flip = false;
  bool ClockTicking = false;
  int Lag = 0;
  bool OldServer = false; // 31 tokens: no clock-ticking and lag tokens

  std::string ToLine() const;
};

class TFakeFicsServer {
public:
  static constexpr int64_t DefaultWaitMs = 5000;

  TFakeFicsServer();
  ~TFakeFicsServer();
  TFakeFicsServer(const TFakeFicsServer &) = delete;
  TFakeFicsServer &operator=(const TFakeFicsServer &) = delete;

  uint16_t Port() const { return ListenPort; }

  // Connections.
  // Waits until `count` connections have been accepted since the start.
  bool WaitForConnections(int count, int64_t timeoutMs = DefaultWaitMs);
  bool WaitForClient(int64_t timeoutMs = DefaultWaitMs) { return WaitForConnections(1, timeoutMs); }
  // Waits until the current client has closed its side (or was dropped).
  bool WaitForClientGone(int64_t timeoutMs = DefaultWaitMs);
  int Connections() const;
  // Closes the connection to the client.
  void Drop();
  // Stops reading what the client sends (and replying to it), or resumes.
  void Stall(bool stalled = true);

  // Sending to the current client; false when there is none.
  bool SendRaw(std::string_view bytes);
  // The text and the line end (LF CR by default, as the FICS servers write).
  bool SendLine(std::string_view text);
  void SetLineEnd(std::string lineEnd);
  bool SendPrompt() { return SendRaw("fics% "); }
  bool SendLoginPrompt() { return SendRaw("login: "); }
  // Turns the client's echo off around the prompt, as the servers do.
  bool SendPasswordPrompt();
  bool SendSessionStart(std::string_view handle);
  // Each piece in a write of its own, paced so the client most likely reads
  // them apart. Results must never depend on how they arrive.
  bool SendInPieces(const std::vector<std::string> &pieces);
  // "[G]" and NUL. Pings in any bytes sent are counted and each must be
  // answered once (PingAnswers, Problems).
  bool SendPing();

  // What the client sent.
  // The next command line (hello and ping answers are counted apart).
  std::optional<TReceivedLine> NextLine(int64_t timeoutMs = DefaultWaitMs);
  // The next command line equals text.
  bool Expect(std::string_view text, int64_t timeoutMs = DefaultWaitMs);
  // The timeseal hello of the current connection, once it arrived.
  std::optional<TReceivedLine> WaitForHello(int64_t timeoutMs = DefaultWaitMs);
  bool WaitForPingAnswers(int count, int64_t timeoutMs = DefaultWaitMs);
  int PingAnswers() const;
  // Every line received on any connection, in order (commands only).
  std::vector<TReceivedLine> Received() const;
  // Protocol faults seen: undecodable frames, unasked ping answers, ...
  std::vector<std::string> Problems() const;

  // Scripting: whenever the command arrives, send these bytes back.
  void Reply(const std::string &command, std::string bytes);
  // Sent to every client as soon as it is accepted.
  void SetGreeting(std::string bytes);
  // A whole login: greeting with "login: ", then for a registered handle the
  // password prompt and, on the right password, the session start and a
  // prompt; with an empty password a guest login ("guest", then an empty
  // line) that names the guest `handle`.
  void ScriptLogin(const std::string &handle, const std::string &password);

  // The original code's behaviour: "iset ms" unknown (clocks are for the test
  // to write in seconds), its guest question without line end, no
  // session-start line, login names of letters only, and one command line
  // per pass of its loop, the next pass waiting heartbeatMs when no new bytes
  // came. Set before ScriptLogin.
  void SetOriginalServer(bool on, int64_t heartbeatMs = 1000);
  // Off: timeseal frames are not decoded but taken as the bytes they are.
  void SetTimesealDecoding(bool on);

private:
  void Serve();
  void Accept();
  void ReadClient();
  void HandleNextLine();
  void HandleLine(std::string raw);
  void AutoReply(const TReceivedLine &line);
  bool WriteLocked(std::string_view bytes);
  void Wake();

  uint16_t ListenPort = 0;
  int ListenFd = -1;
  int WakePipe[2] = {-1, -1};

  mutable std::mutex Mutex;
  std::condition_variable Changed;
  bool Stopping = false;
  bool Stalled = false;
  int ClientFd = -1;
  bool ClientOpen = false;
  int ConnectionCount = 0;
  std::string Inbox;
  std::string LineEnd = "\n\r";
  std::deque<TReceivedLine> Lines;
  std::vector<TReceivedLine> History;
  std::optional<TReceivedLine> Hello;
  int CommandsThisConnection = 0;
  int PingsOutstanding = 0;
  std::string SentTail; // the last bytes sent, for pings spread over two writes
  int PingAnswerCount = 0;
  std::vector<std::string> Faults;
  std::multimap<std::string, std::string> Replies;
  std::string Greeting;
  bool Original = false;
  int64_t HeartbeatMs = 1000;
  bool DecodeTimeseal = true;
  bool PromptSent = false;         // on this connection: the client is logged in
  std::deque<std::string> Backlog; // complete lines not read by the loop yet

  std::thread Thread;
};

} // namespace fakefics
