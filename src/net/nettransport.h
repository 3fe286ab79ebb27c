#pragma once
// The seam between TIcsNet and the ways of reaching a server: plain TCP, and
// the web bridge (an event stream down, a POST per line up) behind the same
// calls. Both are driven by the loop that runs the session.

#include "base/wakeset.h"

#include <string_view>

class TNetTransport {
public:
  virtual ~TNetTransport() = default;
  // Does what the connection is ready for: pushes nkConnected once open,
  // feeds received bytes to ProcessIncoming, writes what waits. False once
  // the connection has ended (a failure pushed as nkError first); the caller
  // pushes the unterminated rest and nkClosed.
  virtual bool Pump() = 0;
  // Sends one line, framed as the connection requires; never waits.
  virtual void Send(std::string_view text) = 0;
  // Answers one timeseal ping.
  virtual void AnswerPing() {}
  // Lets what waits go out (bounded in time), then closes. A connect broken
  // off is reported; what else is broken off is not.
  virtual void Close() = 0;
  // The connection is open for lines.
  virtual bool IsOpen() const = 0;
  // What the loop sleeps on before the next Pump.
  virtual void AddWakes(TWakeSet &wake) const = 0;
};
