#pragma once
// The seam between TIcsNet and the ways of reaching a server: plain TCP now,
// the web bridge (an event stream down, a POST per line up) as a second
// implementation behind the same calls.

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

class TIcsNet;

class TNetTransport {
public:
  virtual ~TNetTransport() = default;
  // The reader thread's body: open the connection, push nkConnected, feed
  // received bytes to ProcessIncoming until the stream ends or the terminate
  // request is seen. A failure becomes nkError (the web bridge keeps quiet
  // while the net is closing). The caller pushes the unterminated rest and
  // nkClosed afterwards.
  virtual void Run() = 0;
  // GUI thread: send one line, framed as the connection requires.
  virtual void Send(std::string_view text) = 0;
  // Reader thread: answer one timeseal ping.
  virtual void AnswerPing() {}
  // GUI thread, first step of Disconnect: let what is still queued go out
  // (bounded in time), then stop a sender thread if any.
  virtual void StopSender() {}
  // GUI thread, under the lock: make the blocking read of Run() return.
  virtual void Unblock() = 0;
  // GUI thread, after the reader thread ended: free what is still open.
  virtual void Release() = 0;
  // Under the lock: the connection is open for writing.
  virtual bool IsOpen() const = 0;

protected:
  // The connection's one lock, which also guards the transport's shared state.
  static std::mutex &NetLock(TIcsNet &net);
};

// A transport that can only report why it cannot connect.
class TRefusedTransport : public TNetTransport {
public:
  TRefusedTransport(TIcsNet &net, std::string reason) : Net(net), Reason(std::move(reason)) {}
  void Run() override;
  void Send(std::string_view) override {}
  void Unblock() override {}
  void Release() override {}
  bool IsOpen() const override { return false; }

private:
  TIcsNet &Net;
  std::string Reason;
};
