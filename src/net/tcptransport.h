#pragma once
// Plain TCP to the server, with lines sent as they are or framed by timeseal.
// The socket never blocks: a line goes out at once when the socket takes it,
// otherwise it waits in a queue that Pump writes as the server takes bytes
// again. A timeseal line is framed and stamped when its first byte is handed
// to the socket.

#include "base/serveraddress.h"
#include "net/nettransport.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class TIcsNet;
struct TNameLookup;
struct addrinfo;

class TTcpTransport : public TNetTransport {
public:
  TTcpTransport(TIcsNet &net, std::string host, uint16_t port, TTimeseal timeseal);
  ~TTcpTransport() override;
  TTcpTransport(const TTcpTransport &) = delete;
  TTcpTransport &operator=(const TTcpTransport &) = delete;

  bool Pump() override;
  void Send(std::string_view text) override;
  void AnswerPing() override;
  void Close() override;
  bool IsOpen() const override { return State == tsOpen; }
  void AddWakes(TWakeSet &wake) const override;

  // How long Disconnect waits at most for queued lines to go out.
  static constexpr int64_t LingerMs = 500;

private:
  enum TState { tsLookingUp, tsConnecting, tsOpen, tsEnded };

  bool Fail(const std::string &error);
  bool LookupDone();
  bool ConnectNext();
  bool ConnectDone();
  void Opened();
  bool Exchange();
  bool Pending() const { return !Unsent.empty() || !Queue.empty(); }
  void Enqueue(std::string_view text);
  bool Flush(); // true when nothing is left to write
  std::string Where() const;

  TIcsNet &Net;
  std::string Host;
  uint16_t Port;
  TTimeseal Timeseal;
  TState State = tsLookingUp;
  int64_t Deadline; // of the connect
  std::shared_ptr<TNameLookup> Lookup;
  std::shared_ptr<addrinfo> Addresses;
  addrinfo *NextAddress = nullptr;
  std::string LastError;

  int Socket = -1;
  std::deque<std::string> Queue; // clear lines not yet framed
  std::string Unsent;            // the rest of the line being written
  int64_t WaitingSince = -1;     // last progress while bytes wait; -1: none wait
};
