#pragma once
// The connection log: one line per received line or prompt ("<"), per line
// sent with SendLine (">") and per change of the connection ("**"), each
// behind the local time of day.

#include <string>
#include <string_view>

// "hh:nn:ss.zzz", a blank, the mark, a blank, the text, CR and LF.
std::string FormatLogLine(int hours, int minutes, int seconds, int millis, std::string_view mark,
                          std::string_view text);

// The open log file. Not locked itself: the connection writes it under its lock.
class TConnectionLog {
public:
  TConnectionLog() = default;
  ~TConnectionLog();
  TConnectionLog(const TConnectionLog &) = delete;
  TConnectionLog &operator=(const TConnectionLog &) = delete;

  // Closes the current file; opens the named one for appending, refusing a
  // file that another writer holds. An empty name leaves logging off.
  [[nodiscard]] bool Open(const std::string &fileName, std::string &error);
  void Close();
  bool IsOpen() const { return Fd >= 0; }
  // One line stamped with the local time now, written in one piece.
  void Write(std::string_view mark, std::string_view text);

private:
  int Fd = -1;
};
