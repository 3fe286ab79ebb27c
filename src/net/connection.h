#pragma once
// The connection to a chess server of the FICS family.
//
// One thread: the loop that runs the session reads and writes the socket.
// It sleeps on what AddWakes names and then calls Pump, which does what the
// connection is ready for (finishing the connect, writing the bytes that
// wait, reading what the socket has) and leaves the whole lines it read for
// PopItem in the same wake-up. Nothing waits for the server: what the socket
// does not take waits until it has room. Only a name lookup runs beside the
// loop, once per connect.

#include "base/wakeset.h"
#include "net/incoming.h"
#include "net/netlog.h"
#include "net/timeseal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TNetItemKind : uint8_t {
  nkLine,      // a received line, without line feed and carriage returns
  nkPrompt,    // text ending in a prompt without newline, or the rest at the end
  nkConnected, // the connection is open
  nkClosed,    // the connection ended; always the last item of a connection
  nkError,     // connecting, reading or sending failed; Text says why
};

// One thing the connection tells the session.
struct TNetItem {
  TNetItemKind Kind = nkLine;
  std::string Text;
};

class TNetTransport;

// The connect time-out, name resolution included.
inline constexpr int64_t ConnectTimeoutMs = 15000;
// A server that takes none of our bytes for this long is taken for lost.
inline constexpr int64_t SendStallLimitMs = 30000;

// Owns one connection at a time: the transport, the items read and not yet
// taken, and the connection log.
class TIcsNet {
public:
  TIcsNet();
  ~TIcsNet();
  TIcsNet(const TIcsNet &) = delete;
  TIcsNet &operator=(const TIcsNet &) = delete;

  // Closes any previous connection, then starts connecting; returns at once.
  // The outcome arrives as items. timeseal: 0 plain lines, 1 or 2.
  void Connect(const std::string &hostOrUrl, uint16_t port, TTimeseal timeseal);
  // Lets what waits to be sent go out (for a moment at most), then closes;
  // the connection's last items stay for PopItem.
  void Disconnect();
  bool Connected() const;
  // Logs the clear text with ">", then sends it like SendUnlogged. Never
  // waits for the server.
  void SendLine(std::string_view text);
  // Sends one line without logging it (the password goes this way).
  void SendUnlogged(std::string_view text);
  // Does what the connection is ready for; what it read is then taken with
  // PopItem.
  void Pump();
  // The oldest item not yet taken; false when none is left.
  [[nodiscard]] bool PopItem(TNetItem &item);
  // The descriptors and the deadline the loop sleeps on before the next Pump.
  void AddWakes(TWakeSet &wake) const;
  // Closes the current log and opens the named file for appending; an empty
  // name leaves logging off. False with a message when the file cannot be used.
  [[nodiscard]] bool SetLogFile(const std::string &fileName, std::string *error = nullptr);
  static bool IsWebUrl(std::string_view text);

  const std::string &Host() const { return HostText; }
  uint16_t Port() const { return PortNumber; }
  bool IsWeb() const { return Web; }
  TTimeseal Timeseal() const { return TimesealVersion; }

  // Used by the transports.
  void PushItem(TNetItemKind kind, std::string_view text = {});
  // Filters and cuts received bytes into items.
  void ProcessIncoming(std::string_view bytes);
  void LogLine(std::string_view mark, std::string_view text);

private:
  void Ended();

  std::string HostText;
  uint16_t PortNumber = 0;
  bool Web = false;
  TTimeseal TimesealVersion = TTimeseal::None;
  bool Attempted = false; // since Connect, until Disconnect

  std::vector<TNetItem> Items;
  size_t Head = 0;
  std::unique_ptr<TNetTransport> Transport;
  TIncomingText Incoming;
  TConnectionLog Log;
};
