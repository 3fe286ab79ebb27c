/*
 * Formats stamped log lines and appends them to a file held under an exclusive flock, so a second
 * opener that uses flock is refused. Write stamps each line with the local time of day and its
 * milliseconds.
 */
#include "net/netlog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::string FormatLogLine(int hours, int minutes, int seconds, int millis, std::string_view mark,
                          std::string_view text) {
  char stamp[16];
  // For example, 9, 5, 3, 7, mark "<" and text "hi" give "09:05:03.007 < hi" followed by CR LF;
  // the stamp takes 12 of the 16 bytes.
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", hours, minutes, seconds, millis);
  std::string line;
  line.reserve(text.size() + 24);
  line += stamp;
  line += ' ';
  line += mark;
  line += ' ';
  line += text;
  line += "\r\n";
  return line;
}

TConnectionLog::~TConnectionLog() {
  Close();
}

bool TConnectionLog::Open(const std::string &fileName, std::string &error) {
  // Because Close runs first, a failed Open or an empty name leaves logging off.
  Close();
  if (fileName.empty())
    return true;
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open the log " + fileName + ": " + std::strerror(errno);
    return false;
  }
  // LOCK_NB refuses at once instead of waiting for the other holder.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = "the log " + fileName + " is in use by another program";
    ::close(fd);
    return false;
  }
  Fd = fd;
  return true;
}

void TConnectionLog::Close() {
  if (Fd >= 0)
    ::close(Fd);
  // Fd is reset, so a second Close, or the destructor after one, does nothing.
  Fd = -1;
}

void TConnectionLog::Write(std::string_view mark, std::string_view text) {
  if (Fd < 0)
    return;
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int millis =
      static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  const std::string line =
      FormatLogLine(local.tm_hour, local.tm_min, local.tm_sec, millis, mark, text);
  const char *data = line.data();
  size_t left = line.size();
  // A partial write continues where it stopped; an error other than EINTR, or a write of nothing,
  // drops the rest of the line.
  while (left > 0) {
    const ssize_t written = ::write(Fd, data, left);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    data += written;
    left -= static_cast<size_t>(written);
  }
}
