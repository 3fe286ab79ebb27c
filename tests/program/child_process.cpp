#include "child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace childproc {

TChild::TChild(const std::string &program, const TChildOptions &options) {
  int input[2] = {-1, -1};
  int out[2];
  int err[2];
  int terminal = -1;
  if (options.Terminal) {
    InputFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (InputFd < 0 || grantpt(InputFd) != 0 || unlockpt(InputFd) != 0)
      return;
    terminal = open(ptsname(InputFd), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
      return;
  } else if (pipe2(input, O_CLOEXEC) != 0) {
    return;
  }
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    return;

  std::vector<std::string> args{program};
  args.insert(args.end(), options.Arguments.begin(), options.Arguments.end());
  std::vector<std::string> env;
  for (char **entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (!options.Environment.count(text.substr(0, text.find('='))))
      env.push_back(text);
  }
  for (const auto &[key, value] : options.Environment)
    env.push_back(key + "=" + value);
  std::vector<char *> argv;
  for (auto &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char *> envp;
  for (auto &entry : env)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  Pid = fork();
  if (Pid == 0) {
    setsid();
    dup2(options.Terminal ? terminal : input[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (options.Terminal) {
    close(terminal);
  } else {
    close(input[0]);
    InputFd = input[1];
  }
  close(out[1]);
  close(err[1]);
  OutFd = out[0];
  ErrFd = err[0];
  Reader = std::thread([this] { Read(); });
}

TChild::~TChild() {
  if (Pid > 0 && !Wait(0)) {
    kill(Pid, SIGKILL);
    Wait(5000);
  }
  if (Reader.joinable())
    Reader.join();
  for (int fd : {InputFd, OutFd, ErrFd})
    if (fd >= 0)
      close(fd);
}

void TChild::Read() {
  // The child's end is taken from waitpid, not from the pipes: a grandchild
  // (the engine) may still hold them open.
  bool outOpen = true;
  bool errOpen = true;
  std::optional<int> code;
  for (;;) {
    if (!code) {
      int status = 0;
      const pid_t done = waitpid(Pid, &status, WNOHANG);
      if (done == Pid)
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      else if (done < 0)
        code = -1000;
    }
    pollfd fds[2] = {{outOpen ? OutFd : -1, POLLIN, 0}, {errOpen ? ErrFd : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, code ? 0 : 20);
    if (ready < 0 && errno != EINTR)
      break;
    bool readSome = false;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      char chunk[4096];
      const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      std::lock_guard lock(Mutex);
      if (got <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
      } else {
        (i == 0 ? OutText : ErrText).append(chunk, size_t(got));
        readSome = true;
      }
      Changed.notify_all();
    }
    if (code && !readSome)
      break;
  }
  std::lock_guard lock(Mutex);
  ExitCode = code.value_or(-1000);
  Changed.notify_all();
}

std::string TChild::Out() const {
  std::lock_guard lock(Mutex);
  return OutText;
}

std::string TChild::Err() const {
  std::lock_guard lock(Mutex);
  return ErrText;
}

bool TChild::WaitForOut(const std::string &text, int64_t timeoutMs) {
  std::unique_lock lock(Mutex);
  return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return OutText.find(text) != std::string::npos || ExitCode.has_value();
  }) && OutText.find(text) != std::string::npos;
}

bool TChild::WaitForErr(const std::string &text, int64_t timeoutMs) {
  std::unique_lock lock(Mutex);
  return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return ErrText.find(text) != std::string::npos || ExitCode.has_value();
  }) && ErrText.find(text) != std::string::npos;
}

bool TChild::Write(const std::string &text) {
  return InputFd >= 0 && write(InputFd, text.data(), text.size()) == ssize_t(text.size());
}

void TChild::Signal(int signal) {
  if (Pid > 0)
    kill(Pid, signal);
}

std::optional<int> TChild::Wait(int64_t timeoutMs) {
  std::unique_lock lock(Mutex);
  Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                   [this] { return ExitCode.has_value(); });
  return ExitCode;
}

std::vector<int> TChild::Children() const {
  std::vector<int> pids;
  std::ifstream file("/proc/" + std::to_string(Pid) + "/task/" + std::to_string(Pid) + "/children");
  for (int pid; file >> pid;)
    pids.push_back(pid);
  return pids;
}

} // namespace childproc
