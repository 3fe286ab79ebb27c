#include "engine/uciprocess.h"

#include "base/programsearch.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t ReadChunk = 16384;

// What the child reports through the status pipe when it cannot exec.
enum TChildStage : int { csPipes = 1, csFolder = 2, csExec = 3 };

struct TChildFailure {
  int Stage = 0;
  int Error = 0;
};

void CloseFd(int &fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

std::string SystemMessage(int error) {
  return std::strerror(error);
}

// The absolute program path and the folder to run it in (empty: keep ours).
bool ResolveProgram(const std::string &path, std::string &program, std::string &folder,
                    std::string &error) {
  if (path.empty()) {
    error = SystemMessage(ENOENT);
    return false;
  }
  if (path.find('/') == std::string::npos) {
    const char *searchPath = std::getenv("PATH");
    program = FindOnSearchPath(path, searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin",
                               GamesFolders());
    folder.clear();
    if (program.empty())
      error = SystemMessage(ENOENT);
    return !program.empty();
  }
  if (::access(path.c_str(), F_OK) != 0) {
    error = SystemMessage(errno);
    return false;
  }
  program = path;
  if (path[0] != '/') {
    // The child changes into the program's folder before exec, so a relative
    // path must not be read relative to that folder.
    std::vector<char> cwd(PATH_MAX);
    if (!::getcwd(cwd.data(), cwd.size())) {
      error = SystemMessage(errno);
      return false;
    }
    program = std::string(cwd.data()) + "/" + path;
  }
  const size_t slash = program.rfind('/');
  folder = program.substr(0, slash == 0 ? 1 : slash);
  return true;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void RunChild(pid_t parent, int input, int output, int status, const char *program,
                           const char *folder) {
  TChildFailure failure;
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before the request above took effect.
  if (::getppid() != parent)
    ::_exit(127);

  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &standard, nullptr);

  // Copies above 2 first, so that dup2 never meets a pipe end that already
  // sits on 0, 1 or 2 (possible when the program runs with those closed).
  const int in = ::fcntl(input, F_DUPFD_CLOEXEC, 3);
  const int out = ::fcntl(output, F_DUPFD_CLOEXEC, 3);
  if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) {
    failure = {csPipes, errno};
  } else if (folder && ::chdir(folder) != 0) {
    failure = {csFolder, errno};
  } else {
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
      struct rlimit limit {};
      long last =
          ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<long>(limit.rlim_cur) : 1024;
      if (last > 65536 || last < 0)
        last = 65536;
      for (int fd = 3; fd < last; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    char *const argv[] = {const_cast<char *>(program), nullptr};
    ::execv(program, argv);
    failure = {csExec, errno};
  }
  ssize_t ignored = ::write(status, &failure, sizeof failure);
  (void)ignored;
  ::_exit(127);
}

class TChildProcess : public TEngineStream {
public:
  TChildProcess(pid_t pid, int input, int output) : Pid(pid), Input(input), Output(output) {}
  ~TChildProcess() override {
    Kill();
    CloseFd(Input);
    CloseFd(Output);
  }

  bool Write(std::string_view bytes) override {
    if (Input < 0)
      return false;
    Pending.append(bytes);
    return Flush();
  }

  void ReadAvailable(std::string &out, size_t maxBytes) override {
    Flush();
    size_t total = 0;
    // Read into a fixed buffer: growing the string by a whole chunk per read
    // would clear that much memory for a line of a few bytes.
    char chunk[ReadChunk];
    while (Output >= 0 && total < maxBytes) {
      const size_t want = std::min(ReadChunk, maxBytes - total);
      const ssize_t got = ::read(Output, chunk, want);
      if (got > 0) {
        out.append(chunk, static_cast<size_t>(got));
        total += static_cast<size_t>(got);
        continue;
      }
      if (got < 0 && errno == EINTR)
        continue;
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        CloseFd(Output); // end of output: the engine and all it started closed it
      break;
    }
  }

  bool Running() override {
    if (Reaped)
      return false;
    const pid_t result = ::waitpid(Pid, nullptr, WNOHANG);
    if (result == 0)
      return true;
    if (result < 0 && errno == EINTR)
      return true;
    Reaped = true; // exited and collected, or collected elsewhere (ECHILD)
    return false;
  }

  void Kill() override {
    if (Reaped)
      return;
    // The whole group, so helpers a wrapper script started go too.
    ::kill(-Pid, SIGKILL);
    ::kill(Pid, SIGKILL);
    while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    Reaped = true;
  }

  int OutputDescriptor() const override { return Output; }
  bool InputWaiting() const override { return !Pending.empty(); }
  bool OutputEnded() const override { return Output < 0; }

private:
  bool Flush() {
    if (Input < 0)
      return false;
    if (Pending.empty())
      return true;
    // A write to an engine that is gone raises SIGPIPE, which would end the
    // program: keep it blocked on this thread and take it back if it came.
    sigset_t pipeSignal;
    sigset_t old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    bool broken = false;
    size_t done = 0;
    while (done < Pending.size()) {
      const ssize_t wrote = ::write(Input, Pending.data() + done, Pending.size() - done);
      if (wrote > 0) {
        done += static_cast<size_t>(wrote);
        continue;
      }
      if (wrote < 0 && errno == EINTR)
        continue;
      broken = !(wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
      break;
    }
    Pending.erase(0, done);
    if (broken) {
      if (!sigismember(&pendingBefore, SIGPIPE)) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
        }
      }
      Pending.clear();
      CloseFd(Input);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return !broken;
  }

  pid_t Pid;
  int Input;
  int Output;
  bool Reaped = false;
  std::string Pending;
};

std::string FailureMessage(const TChildFailure &failure, const std::string &folder) {
  const std::string reason = SystemMessage(failure.Error);
  if (failure.Stage == csFolder)
    return "cannot enter " + folder + ": " + reason;
  return reason;
}

} // namespace

std::unique_ptr<TEngineStream> StartChildProcess(const std::string &path, std::string &error) {
  std::string program;
  std::string folder;
  if (!ResolveProgram(path, program, folder, error))
    return nullptr;

  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int status[2] = {-1, -1};
  auto closeAll = [&] {
    for (int *fds : {input, output, status}) {
      CloseFd(fds[0]);
      CloseFd(fds[1]);
    }
  };
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
      ::pipe2(status, O_CLOEXEC) != 0) {
    error = SystemMessage(errno);
    closeAll();
    return nullptr;
  }

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = SystemMessage(errno);
    closeAll();
    return nullptr;
  }
  if (pid == 0)
    RunChild(parent, input[0], output[1], status[1], program.c_str(),
             folder.empty() ? nullptr : folder.c_str());

  CloseFd(input[0]);
  CloseFd(output[1]);
  CloseFd(status[1]);
  // The status pipe closes on a successful exec; otherwise it carries why not.
  TChildFailure failure;
  ssize_t got;
  while ((got = ::read(status[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  CloseFd(status[0]);
  if (got > 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    error = got == static_cast<ssize_t>(sizeof failure) ? FailureMessage(failure, folder)
                                                        : SystemMessage(ECHILD);
    closeAll();
    return nullptr;
  }

  ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
  ::fcntl(input[1], F_SETFL, ::fcntl(input[1], F_GETFL) | O_NONBLOCK);
  return std::make_unique<TChildProcess>(pid, input[1], output[0]);
}
