#pragma once
// The UCI log: one flushed line per event, "%8d %s %s" with the milliseconds
// since the engine started, a mark (">" sent, "<" received, "#" event) and the
// text. Each start of the engine appends to the same file, so a crashed
// engine's conversation is still there after the restart; a file grown past
// MaxBytes is moved aside to "<name>.old" (one generation) when opened. A
// failed write switches the log off for the rest of the run.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class TUciLog {
public:
  TUciLog() = default;
  ~TUciLog() { Close(); }
  TUciLog(const TUciLog &) = delete;
  TUciLog &operator=(const TUciLog &) = delete;

  static constexpr std::uintmax_t MaxBytes = 64u << 20;

  // Opens the file for appending, creating it when missing; false when it
  // cannot be opened.
  [[nodiscard]] bool Open(const std::string &fileName);
  bool IsOpen() const { return File != nullptr; }
  void Write(int64_t elapsedMs, std::string_view mark, std::string_view text);
  void Close();

private:
  std::FILE *File = nullptr;
};
