/*
 * Collects standard input in a buffer and hands it out line by line: Fill reads what poll reports
 * as ready, and TakeLine cuts at the first line feed and drops a trailing carriage return.
 * NextLine never blocks, while Ask blocks and runs only on a terminal. Open turns false at the end
 * of input or on a read error; after that, only the text left in the buffer is still returned.
 */
#include "program/terminal.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

TTerminalInput::TTerminalInput() {
  struct stat info {};
  if (fstat(STDIN_FILENO, &info) != 0)
    return;
  Terminal = isatty(STDIN_FILENO) != 0;
  // Regular files and other kinds leave Open false, so nothing is ever read from them.
  Open = Terminal || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

bool TTerminalInput::Fill(bool wait) {
  pollfd entry{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&entry, 1, wait ? -1 : 0);
  if (ready <= 0)
    return false;
  char chunk[4096];
  const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
  if (got > 0) {
    Buffer.append(chunk, size_t(got));
    return true;
  }
  // EINTR from a signal keeps the input open; a zero read (end of input) or any other error closes
  // it.
  if (got == 0 || errno != EINTR)
    Open = false;
  return false;
}

std::optional<std::string> TTerminalInput::TakeLine() {
  const size_t end = Buffer.find('\n');
  if (end == std::string::npos)
    return std::nullopt;
  std::string line = Buffer.substr(0, end);
  Buffer.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

std::optional<std::string> TTerminalInput::NextLine() {
  if (auto line = TakeLine())
    return line;
  // Reads 4096-byte chunks until a line is complete or poll has nothing more ready.
  while (Open && Fill(false))
    if (auto line = TakeLine())
      return line;
  // The last line of a pipe may lack its line feed.
  if (!Open && !Buffer.empty()) {
    std::string line;
    line.swap(Buffer);
    return line;
  }
  return std::nullopt;
}

std::optional<std::string> TTerminalInput::ReadSecret(const std::string &prompt) {
  return Ask(prompt, true);
}

std::optional<std::string> TTerminalInput::ReadAnswer(const std::string &prompt) {
  return Ask(prompt, false);
}

std::optional<std::string> TTerminalInput::Ask(const std::string &prompt, bool hidden) {
  if (!Terminal || !Open)
    return std::nullopt;
  // Echo goes off before the question is shown, so an answer typed at once
  // is neither echoed nor thrown away.
  termios saved{};
  const bool haveModes = hidden && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (haveModes) {
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // ECHONL still echoes the final line feed, so output after the hidden answer starts on a new
    // line.
    quiet.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  std::optional<std::string> answer;
  while (Open) {
    if ((answer = TakeLine()))
      break;
    if (!Fill(true))
      break; // a signal or the end of input
  }
  if (haveModes)
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return answer;
}
