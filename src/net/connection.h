#pragma once
// The connection to a chess server of the FICS family.
//
// Threads: one reader thread per connection (and, for the web bridge, one
// sender thread) only pushes TNetItem records into the queue under the
// connection's lock and wakes the main loop through WakeDescriptor; the GUI
// thread (or the headless loop) drains the queue with PopItem on its tick and
// does all other work. Nothing else crosses threads. The lock is never held
// while a thread blocks: lines are handed to the socket without waiting, and
// what it does not take at once is written by the reader thread when the
// socket can take it.

#include "base/wakeevent.h"
#include "net/incoming.h"
#include "net/linepace.h"
#include "net/netlog.h"
#include "net/timeseal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

enum TNetItemKind : uint8_t {
  nkLine,      // a received line, without line feed and carriage returns
  nkPrompt,    // text ending in a prompt without newline, or the rest at the end
  nkConnected, // the connection is open
  nkClosed,    // the reader thread ended; always the last item of a connection
  nkError,     // connecting or reading failed; Text says why
};

// One queued item: all that passes from the network threads to the GUI thread.
struct TNetItem {
  TNetItemKind Kind = nkLine;
  std::string Text;
};

class TNetTransport;

// The connect time-out, name resolution included.
inline constexpr int64_t ConnectTimeoutMs = 15000;
// A server that takes none of our bytes for this long is taken for lost.
inline constexpr int64_t SendStallLimitMs = 30000;
// Lines nothing waits on wake the main loop at most this late: as often as
// the lobby shows them, so one wake takes them and repaints.
inline constexpr int64_t UnhurriedWakeMs = 1000;
// While only such lines wait and no line is urgent to the session, the reader
// rests this long between reads, so a busy lobby costs it a few wakes a second.
inline constexpr int64_t UnhurriedReadRestMs = 200;

// Owns one connection at a time: the transport, its reader thread, the item
// queue and the connection log.
class TIcsNet {
public:
  TIcsNet();
  ~TIcsNet();
  TIcsNet(const TIcsNet &) = delete;
  TIcsNet &operator=(const TIcsNet &) = delete;

  // Closes any previous connection, then starts the reader thread; returns at
  // once. The outcome arrives as items. timeseal: 0 plain lines, 1 or 2.
  void Connect(const std::string &hostOrUrl, uint16_t port, TTimeseal timeseal);
  // Stops the threads and closes everything; the final items stay queued.
  void Disconnect();
  bool Connected();
  // Logs the clear text with ">", then sends it like SendUnlogged. Never
  // waits for the server.
  void SendLine(std::string_view text);
  // Sends one line without logging it (the password goes this way).
  void SendUnlogged(std::string_view text);
  // The oldest queued item; false when the queue is empty.
  [[nodiscard]] bool PopItem(TNetItem &item);
  // Readable while items wait in the queue: the main loop sleeps on it.
  int WakeDescriptor() const { return Wake.Descriptor(); }
  // Closes the current log and opens the named file for appending; an empty
  // name leaves logging off. False with a message when the file cannot be used.
  [[nodiscard]] bool SetLogFile(const std::string &fileName, std::string *error = nullptr);
  static bool IsWebUrl(std::string_view text);

  const std::string &Host() const { return HostText; }
  uint16_t Port() const { return PortNumber; }
  bool IsWeb() const { return Web; }
  TTimeseal Timeseal() const { return TimesealVersion; }

  // Lines nothing waits on (news for a list, twenty a second on a busy
  // server): queued at once, but the main loop is woken for them only after
  // UnhurriedWakeMs or with the next line that is not such, so a busy lobby
  // costs a few wakes a second instead of one a line. Set once before the
  // first Connect; called on the reader thread. Unset: every line at once.
  std::function<TLinePace(std::string_view line)> PaceOfLine;
  // False while the session needs no line at once (logged in, no game on the
  // board): then the reader may rest between reads while only lines that can
  // wait come in. Each connection starts with it true.
  void SetLatencyMatters(bool matters) { LatencyMattersNow = matters; }
  bool LatencyMatters() const { return LatencyMattersNow.load(); }

  // Used by the transports, from their threads.
  void PushItem(TNetItemKind kind, std::string_view text = {});
  // When the main loop is due to be woken for waiting lines; -1: none waits.
  int64_t UnhurriedWakeDueMs();
  // Wakes the main loop for the waiting lines once they are due.
  void WakeIfDue();
  // The reader may rest before its next read: latency does not matter and
  // every line queued since the main loop last emptied the queue can wait.
  bool MayRest();
  // Runs on the reader thread: filters, cuts and queues received bytes.
  void ProcessIncoming(std::string_view bytes);
  void LogLine(std::string_view mark, std::string_view text);
  bool Closing() const { return ClosingFlag.load(); }
  bool TerminateRequested() const { return Terminate.load(); }

private:
  // The transports guard their own shared fields with the connection's lock.
  friend class TNetTransport;

  void ReaderMain();

  std::string HostText;
  uint16_t PortNumber = 0;
  bool Web = false;
  TTimeseal TimesealVersion = TTimeseal::None;

  std::mutex LockMutex;
  std::vector<TNetItem> Items;
  int Head = 0;
  int Tail = 0;
  TWakeEvent Wake;
  bool WakeSignalled = false;    // a signal since the queue was last found empty
  bool WakeDeferrable = false;   // this transport calls WakeIfDue
  int64_t FirstUnhurriedMs = -1; // the oldest line queued without a signal

  std::unique_ptr<TNetTransport> Transport;
  std::thread NetThread;
  std::atomic<bool> Terminate{false};
  std::atomic<bool> ThreadDone{false};
  std::atomic<bool> ClosingFlag{false};
  std::atomic<bool> LatencyMattersNow{true};

  TIncomingText Incoming;
  TConnectionLog Log;
};
