#pragma once
// Plain TCP to the server, with lines sent as they are or framed by timeseal.
// The socket never blocks the caller: a line goes out at once when the socket
// takes it, otherwise it waits in a queue that the reader thread writes as
// the server takes bytes again. A timeseal line is framed and stamped when
// its first byte is handed to the socket.

#include "base/serveraddress.h"
#include "base/wakeevent.h"
#include "net/nettransport.h"

#include <cstdint>
#include <deque>
#include <string>

class TTcpTransport : public TNetTransport {
public:
  TTcpTransport(TIcsNet &net, std::string host, uint16_t port, TTimeseal timeseal);
  ~TTcpTransport() override;
  void Run() override;
  void Send(std::string_view text) override;
  void AnswerPing() override;
  void StopSender() override;
  void Unblock() override;
  void Release() override;
  bool IsOpen() const override { return Socket >= 0; }

  // How long Disconnect waits at most for queued lines to go out.
  static constexpr int64_t LingerMs = 500;

private:
  int OpenSocket(std::string &error);
  void Exchange(int fd);
  void RestWhileUnhurried();
  // Under the lock.
  void QueueLocked(std::string_view text);
  bool FlushLocked(); // true when nothing is left to write
  bool PendingLocked() const { return !Unsent.empty() || !Queue.empty(); }

  TIcsNet &Net;
  std::string Host;
  uint16_t Port;
  TTimeseal Timeseal;
  TWakeEvent WriterWake; // tells the reader thread that bytes wait

  // Guarded by the net's lock.
  int Socket = -1;
  bool ReaderEnded = false;
  std::deque<std::string> Queue; // clear lines not yet framed
  std::string Unsent;            // the rest of the line being written
  int64_t WaitingSince = -1;     // last progress while bytes wait; -1: none wait
  bool Resting = false;          // the reader lets unhurried lines gather
};
