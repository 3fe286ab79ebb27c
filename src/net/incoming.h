#pragma once
// Turns the raw bytes of a server connection into lines and prompts: drops
// telnet commands, timeseal pings and NUL bytes, cuts lines at the line feed
// and recognises prompts that the server ends without a newline.

#include <cstddef>
#include <string>
#include <string_view>

// Text without a line feed that grows past this size is handed on as a line
// of exactly this size: a server that never ends its line must not make the
// client's memory grow without bound. Real lines are far below 1 KiB.
inline constexpr size_t MaxPendingBytes = 1 << 20;

// Receives what one call of TIncomingText::Feed finds, in stream order for
// each kind (pings are reported before the lines of the same chunk).
class TIncomingSink {
public:
  virtual ~TIncomingSink() = default;
  virtual void OnPing() = 0;
  virtual void OnLine(std::string_view text) = 0;
  virtual void OnPrompt(std::string_view text) = 0;
};

// The state of one connection's incoming text: the bytes not yet cut into
// lines and the telnet command bytes still to be dropped. Used by one thread.
class TIncomingText {
public:
  void Feed(std::string_view bytes, TIncomingSink &sink);
  // The unterminated rest (carriage returns removed) and a fresh start.
  std::string TakeRest();
  void Reset();
  const std::string &Pending() const { return PendingText; }

private:
  void FilterTelnet(std::string_view bytes);
  void RemovePings(size_t from, TIncomingSink &sink);
  void RemoveNuls(size_t from);
  size_t CutLines(size_t from, TIncomingSink &sink);
  bool EndsInPrompt() const;

  std::string PendingText;
  int IacState = 0;
  std::string Scratch;
};
