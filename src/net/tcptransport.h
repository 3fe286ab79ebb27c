#pragma once
// Plain TCP to the server, with lines sent as they are or framed by timeseal.

#include "net/nettransport.h"

#include <cstdint>
#include <netdb.h>
#include <string>

class TTcpTransport : public TNetTransport {
public:
  TTcpTransport(TIcsNet &net, std::string host, uint16_t port, int timeseal);
  ~TTcpTransport() override;
  void Run() override;
  void Send(std::string_view text) override;
  void AnswerPing() override;
  void Unblock() override;
  void Release() override;
  bool IsOpen() const override { return Socket >= 0; }

private:
  addrinfo *Resolve(int64_t deadline, std::string &error);
  int OpenSocket(std::string &error);
  void WriteSocket(std::string_view bytes);
  void WriteSocketLocked(std::string_view bytes);

  TIcsNet &Net;
  std::string Host;
  uint16_t Port;
  int Timeseal;
  int Socket = -1; // guarded by the net's lock
};
