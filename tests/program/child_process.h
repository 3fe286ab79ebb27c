#pragma once
// The built program as a child process: its standard output and error
// collected by a reader thread, its standard input a pipe or a terminal, and
// waits on its output and its end with time-outs.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace childproc {

struct TChildOptions {
  std::vector<std::string> Arguments;             // after the program's path
  std::map<std::string, std::string> Environment; // added to the parent's
  bool Terminal = false; // standard input is a pseudo-terminal, else a pipe
};

class TChild {
public:
  TChild(const std::string &program, const TChildOptions &options);
  ~TChild(); // kills a child that is still running
  TChild(const TChild &) = delete;
  TChild &operator=(const TChild &) = delete;

  bool Started() const { return Pid > 0; }
  int ProcessId() const { return Pid; }
  std::string Out() const;
  std::string Err() const;
  // Waits until the standard output (or error) holds the text.
  bool WaitForOut(const std::string &text, int64_t timeoutMs);
  bool WaitForErr(const std::string &text, int64_t timeoutMs);
  // Writes to the child's standard input.
  bool Write(const std::string &text);
  void Signal(int signal);
  // The exit code once the child ended (-signal when a signal ended it).
  std::optional<int> Wait(int64_t timeoutMs);
  // The process ids of the child's own children.
  std::vector<int> Children() const;

private:
  void Read();

  int Pid = -1;
  int InputFd = -1;
  int OutFd = -1;
  int ErrFd = -1;
  mutable std::mutex Mutex;
  std::condition_variable Changed;
  std::string OutText;
  std::string ErrText;
  std::optional<int> ExitCode;
  std::thread Reader;
};

} // namespace childproc
