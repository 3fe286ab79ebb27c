#include "net/connection.h"

#include "base/clock.h"
#include "base/text.h"
#include "net/nettransport.h"
#include "net/tcptransport.h"
#include "net/webbridge.h"

#include <algorithm>
#include <cstdio>

namespace {

// Hands what the incoming text finds to the connection.
class TNetSink : public TIncomingSink {
public:
  explicit TNetSink(TIcsNet &net, TNetTransport *transport) : Net(net), Transport(transport) {}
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

std::mutex &TNetTransport::NetLock(TIcsNet &net) {
  return net.LockMutex;
}

void TRefusedTransport::Run() {
  Net.PushItem(nkError, Reason);
}

TIcsNet::TIcsNet() = default;

TIcsNet::~TIcsNet() {
  Disconnect();
  std::lock_guard<std::mutex> guard(LockMutex);
  Log.Close();
}

bool TIcsNet::IsWebUrl(std::string_view text) {
  return StartsWithAscii(text, "http://") || StartsWithAscii(text, "https://");
}

void TIcsNet::Connect(const std::string &hostOrUrl, uint16_t port, TTimeseal timeseal) {
  Disconnect();
  HostText = hostOrUrl;
  PortNumber = port;
  TimesealVersion = timeseal;
  Incoming.Reset();
  ClosingFlag = false;
  Terminate = false;
  LatencyMattersNow = true;
  ThreadDone = false;
  Web = IsWebUrl(hostOrUrl);
  WakeDeferrable = !Web && PaceOfLine;

  if (Web) {
    // The web bridge is a transport of its own; it never uses timeseal.
    TimesealVersion = TTimeseal::None;
    LogLine("**", "connect " + hostOrUrl);
    auto bridge = std::make_unique<TWebBridgeTransport>(*this, hostOrUrl);
    PortNumber = bridge->Url().Port;
    Transport = std::move(bridge);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, ":%d timeseal=%d", int(port),
                  static_cast<int>(TimesealVersion));
    LogLine("**", "connect " + hostOrUrl + text);
    Transport = std::make_unique<TTcpTransport>(*this, hostOrUrl, port, TimesealVersion);
  }
  NetThread = std::thread(&TIcsNet::ReaderMain, this);
}

void TIcsNet::ReaderMain() {
  Transport->Run();
  const std::string rest = Incoming.TakeRest();
  if (!rest.empty())
    PushItem(nkPrompt, rest);
  // Finished before nkClosed is seen: whoever takes it finds Connected false.
  ThreadDone = true;
  PushItem(nkClosed);
}

void TIcsNet::Disconnect() {
  if (!NetThread.joinable())
    return;
  Transport->StopSender();
  ClosingFlag = true;
  Terminate = true;
  {
    std::lock_guard<std::mutex> guard(LockMutex);
    // Shut the connection down first: that is what makes the blocking read return.
    Transport->Unblock();
  }
  NetThread.join();
  Transport->Release();
  Transport.reset();
  LogLine("**", "disconnected");
}

bool TIcsNet::Connected() {
  std::lock_guard<std::mutex> guard(LockMutex);
  return Transport && Transport->IsOpen() && NetThread.joinable() && !ThreadDone.load();
}

void TIcsNet::SendLine(std::string_view text) {
  LogLine(">", text);
  SendUnlogged(text);
}

void TIcsNet::SendUnlogged(std::string_view text) {
  if (Transport)
    Transport->Send(text);
}

void TIcsNet::PushItem(TNetItemKind kind, std::string_view text) {
  if (kind == nkLine || kind == nkPrompt)
    LogLine("<", text);
  else if (kind == nkError)
    LogLine("**", "error " + std::string(text));
  TLinePace pace = TLinePace::AtOnce;
  if (WakeDeferrable && kind == nkLine)
    pace = PaceOfLine(text);
  else if (WakeDeferrable && kind == nkPrompt)
    pace = TLinePace::AsLineBefore;
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(LockMutex);
    // A prompt right after a line that waits (not after a mere blank one,
    // which may stand before a login prompt) only closes it.
    const bool unhurried =
        pace == TLinePace::CanWait ||
        (pace == TLinePace::AsLineBefore && FirstUnhurriedMs >= 0 && Tail > Head &&
         !TrimBlanks(Items[size_t(Tail - 1)].Text).empty());
    if (Head == Tail)
      Head = Tail = 0;
    if (Tail == static_cast<int>(Items.size()))
      Items.resize(static_cast<size_t>(Tail) * 2 + 64);
    Items[static_cast<size_t>(Tail)] = TNetItem{kind, std::string(text)};
    ++Tail;
    if (unhurried && !WakeSignalled) {
      if (FirstUnhurriedMs < 0)
        FirstUnhurriedMs = TickMs();
    } else {
      wake = !WakeSignalled;
      WakeSignalled = true;
      FirstUnhurriedMs = -1;
    }
  }
  // Outside the lock, so the woken loop does not wait for it. The item is
  // queued first: a loop that clears the descriptor has taken it.
  if (wake)
    Wake.Signal();
}

int64_t TIcsNet::UnhurriedWakeDueMs() {
  std::lock_guard<std::mutex> guard(LockMutex);
  return FirstUnhurriedMs < 0 ? -1 : FirstUnhurriedMs + UnhurriedWakeMs;
}

void TIcsNet::WakeIfDue() {
  {
    std::lock_guard<std::mutex> guard(LockMutex);
    if (FirstUnhurriedMs < 0 || TickMs() < FirstUnhurriedMs + UnhurriedWakeMs)
      return;
    FirstUnhurriedMs = -1;
    WakeSignalled = true;
  }
  Wake.Signal();
}

bool TIcsNet::MayRest() {
  if (LatencyMattersNow.load())
    return false;
  std::lock_guard<std::mutex> guard(LockMutex);
  return FirstUnhurriedMs >= 0 && !WakeSignalled;
}

bool TIcsNet::PopItem(TNetItem &item) {
  std::lock_guard<std::mutex> guard(LockMutex);
  if (Head >= Tail) {
    FirstUnhurriedMs = -1;
    // Cleared only with the queue empty, under the lock the items are queued
    // under: a signal still on its way makes one wake too many, never one
    // too few.
    WakeSignalled = false;
    Wake.Clear();
    return false;
  }
  TNetItem &stored = Items[static_cast<size_t>(Head)];
  item.Kind = stored.Kind;
  item.Text = std::move(stored.Text);
  stored.Text = std::string();
  ++Head;
  return true;
}

void TIcsNet::ProcessIncoming(std::string_view bytes) {
  TNetSink sink(*this, Transport.get());
  Incoming.Feed(bytes, sink);
}

bool TIcsNet::SetLogFile(const std::string &fileName, std::string *error) {
  std::lock_guard<std::mutex> guard(LockMutex);
  std::string message;
  const bool opened = Log.Open(fileName, message);
  if (!opened && error)
    *error = message;
  return opened;
}

void TIcsNet::LogLine(std::string_view mark, std::string_view text) {
  std::lock_guard<std::mutex> guard(LockMutex);
  Log.Write(mark, text);
}
