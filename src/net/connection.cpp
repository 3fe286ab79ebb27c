/*
 * TIcsNet owns one transport: TCP with an optional timeseal mode for host names, or a web bridge
 * for http and https URLs. Incoming bytes go through Incoming, which calls back a TNetSink that
 * queues lines and prompts as TNetItem entries for the session to pop on its tick. Pump drives the
 * transport. When the transport reports an end, Ended drops it, queues any unfinished text as a
 * prompt and then queues nkClosed. Traffic is logged with "<" for lines received, ">" for lines
 * sent and "**" for events.
 */
#include "net/connection.h"

#include "base/clock.h"
#include "base/text.h"
#include "net/nettransport.h"
#include "net/tcptransport.h"
#include "net/webbridge.h"

#include <cstdio>

namespace {

// Hands what the incoming text finds to the connection.
class TNetSink : public TIncomingSink {
public:
  explicit TNetSink(TIcsNet &net, TNetTransport *transport) : Net(net), Transport(transport) {}
  // A ping is answered only with timeseal on and a transport present, but it is logged in every
  // case.
  void OnPing() override {
    if (Net.Timeseal() != TTimeseal::None && Transport)
      Transport->AnswerPing();
    Net.LogLine("**", "timeseal ping answered");
  }
  void OnLine(std::string_view text) override { Net.PushItem(nkLine, text); }
  void OnPrompt(std::string_view text) override { Net.PushItem(nkPrompt, text); }

private:
  TIcsNet &Net;
  TNetTransport *Transport;
};

} // namespace

TIcsNet::TIcsNet() = default;

TIcsNet::~TIcsNet() {
  Disconnect();
  Log.Close();
}

bool TIcsNet::IsWebUrl(std::string_view text) {
  return StartsWithAscii(text, "http://") || StartsWithAscii(text, "https://");
}

void TIcsNet::Connect(const std::string &hostOrUrl, uint16_t port, TTimeseal timeseal) {
  // Disconnecting first puts the old connection's closing items in the queue ahead of anything the
  // new one produces. Resetting Incoming drops partial text left from before.
  Disconnect();
  HostText = hostOrUrl;
  PortNumber = port;
  TimesealVersion = timeseal;
  Incoming.Reset();
  Web = IsWebUrl(hostOrUrl);
  Attempted = true;

  if (Web) {
    // The web bridge is a transport of its own; it never uses timeseal.
    TimesealVersion = TTimeseal::None;
    LogLine("**", "connect " + hostOrUrl);
    auto bridge = std::make_unique<TWebBridgeTransport>(*this, hostOrUrl);
    // For a web URL the port argument is replaced by the URL's own port.
    PortNumber = bridge->Url().Port;
    Transport = std::move(bridge);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, ":%d timeseal=%d", int(port),
                  static_cast<int>(TimesealVersion));
    LogLine("**", "connect " + hostOrUrl + text);
    Transport = std::make_unique<TTcpTransport>(*this, hostOrUrl, port, TimesealVersion);
  }
}

void TIcsNet::Pump() {
  // A false result from the transport's Pump ends the connection at once.
  if (Transport && !Transport->Pump())
    Ended();
}

// The transport is gone before nkClosed is seen: whoever takes it finds
// Connected false.
void TIcsNet::Ended() {
  Transport.reset();
  // Text that arrived without a line end is handed on as a prompt before the closing item.
  const std::string rest = Incoming.TakeRest();
  if (!rest.empty())
    PushItem(nkPrompt, rest);
  PushItem(nkClosed);
}

void TIcsNet::Disconnect() {
  if (Transport) {
    Transport->Close();
    Ended();
  }
  // Attempted limits the "disconnected" note to once per Connect, so repeated calls write nothing
  // more.
  if (Attempted)
    LogLine("**", "disconnected");
  Attempted = false;
}

bool TIcsNet::Connected() const {
  return Transport && Transport->IsOpen();
}

void TIcsNet::SendLine(std::string_view text) {
  LogLine(">", text);
  SendUnlogged(text);
}

void TIcsNet::SendUnlogged(std::string_view text) {
  if (Transport)
    Transport->Send(text);
}

void TIcsNet::AddWakes(TWakeSet &wake) const {
  // Items left by Connect or Disconnect are for the next tick.
  if (Head < Items.size())
    wake.Until(TickMs());
  if (Transport)
    Transport->AddWakes(wake);
}

void TIcsNet::PushItem(TNetItemKind kind, std::string_view text) {
  if (kind == nkLine || kind == nkPrompt)
    LogLine("<", text);
  else if (kind == nkError)
    LogLine("**", "error " + std::string(text));
  // The queue is compacted only once every item has been popped. Until then, popped slots stay in
  // Items behind Head.
  if (Head == Items.size()) {
    Items.clear();
    Head = 0;
  }
  Items.push_back(TNetItem{kind, std::string(text)});
}

bool TIcsNet::PopItem(TNetItem &item) {
  if (Head >= Items.size())
    return false;
  // The item is moved out, and its emptied slot stays until the next compaction.
  item = std::move(Items[Head]);
  ++Head;
  return true;
}

void TIcsNet::ProcessIncoming(std::string_view bytes) {
  // A new sink is made on each call so that it holds the current transport, which Connect and
  // Ended replace.
  TNetSink sink(*this, Transport.get());
  Incoming.Feed(bytes, sink);
}

bool TIcsNet::SetLogFile(const std::string &fileName, std::string *error) {
  std::string message;
  const bool opened = Log.Open(fileName, message);
  // The message is stored only on failure, and only when the caller passed a place for it.
  if (!opened && error)
    *error = message;
  return opened;
}

void TIcsNet::LogLine(std::string_view mark, std::string_view text) {
  Log.Write(mark, text);
}
