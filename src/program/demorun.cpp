/*
 * Runs a self-contained demonstration. It finds the demo server and a UCI engine, then makes a
 * temporary folder holding a settings file with a fresh password. The server is started as a child
 * whose first output line gives its port, and the program is run through the caller's run
 * callback, either as the window or headless. Headless, a watcher thread waits for the server's
 * "result" line and stops the run with SIGTERM. Afterwards the PGN is printed and the folder
 * removed.
 */
#include "program/demorun.h"

#include "program/stopsignal.h"
#include "base/clock.h"
#include "base/programsearch.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char *Account = "OstrelBot";
constexpr int64_t ServerStartMs = 10000;
// After the result the account gets a moment for its after-game commands.
constexpr int64_t AfterGameMs = 2000;

bool Executable(const fs::path &file) {
  std::error_code error;
  // The candidate must be a regular file the process may execute; an error while checking counts
  // as not executable.
  return fs::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0;
}

// Sixteen hex digits from std::random_device, so each demonstration uses its own password.
std::string FreshPassword() {
  std::random_device random;
  static constexpr char Digits[] = "0123456789abcdef";
  std::string password;
  for (int i = 0; i < 16; ++i)
    password += Digits[random() % 16];
  return password;
}

// The demonstration server as a child that ends with this program; its
// standard output comes through a pipe.
class TDemoServer {
public:
  ~TDemoServer() {
    Stop();
    if (Output >= 0)
      close(Output);
  }

  // Forks the server with its standard output redirected into a pipe that only this side keeps
  // reading.
  bool Start(const std::string &file, const std::string &password, std::string &error) {
    int out[2];
    // O_CLOEXEC keeps the pipe's ends out of the exec'd server. dup2 gives the copy on fd 1 no
    // close-on-exec flag, so the server still writes there.
    if (pipe2(out, O_CLOEXEC) != 0) {
      error = std::strerror(errno);
      return false;
    }
    const pid_t parent = getpid();
    Pid = fork();
    if (Pid < 0) {
      error = std::strerror(errno);
      close(out[0]);
      close(out[1]);
      return false;
    }
    if (Pid == 0) {
      // The child gets SIGTERM when this process dies. The getppid check covers the parent having
      // died before prctl ran, when no signal would come.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent)
        _exit(1);
      dup2(out[1], STDOUT_FILENO);
      execl(file.c_str(), file.c_str(), "--account", Account, "--password", password.c_str(),
            "--seconds", "60", "--limit", "3600", static_cast<char *>(nullptr));
      // This is reached only when execl failed; 127 is the shell's usual code for a command that
      // cannot run.
      _exit(127);
    }
    // The parent closes its write end, so the reader sees end of file once the server exits.
    close(out[1]);
    Output = out[0];
    return true;
  }

  // The next line of the server's output within the time limit; false at
  // its end or on time-out.
  bool ReadLine(std::string &line, int64_t limitMs) {
    // A negative limitMs waits with no limit, which the headless watcher uses.
    const int64_t deadline = TickMs() + limitMs;
    for (;;) {
      if (const size_t end = Pending.find('\n'); end != std::string::npos) {
        line = Pending.substr(0, end);
        Pending.erase(0, end + 1);
        return true;
      }
      const int64_t left = limitMs < 0 ? -1 : deadline - TickMs();
      if (limitMs >= 0 && left <= 0)
        return false;
      // When the wait ends without data, the loop returns to the deadline check.
      if (!WaitReadable({Output}, left))
        continue;
      char buffer[512];
      const ssize_t got = read(Output, buffer, sizeof buffer);
      // A read of 0 (the server closed its output) or an error ends the reading.
      if (got <= 0)
        return false;
      Pending.append(buffer, size_t(got));
    }
  }

  // Ends the server; a reader of its output then sees the end.
  void Stop() {
    // waitpid reaps the child. Pid becomes -1 so a second Stop, for example from the destructor,
    // does nothing.
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      waitpid(Pid, nullptr, 0);
      Pid = -1;
    }
  }

private:
  pid_t Pid = -1;
  int Output = -1;
  std::string Pending;
};

void PrintPgn(const fs::path &file) {
  std::puts("== The game as written to the PGN file:");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::puts("(no PGN file)");
    return;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

} // namespace

std::string FindDemoServer(const std::string &programFile) {
  const fs::path folder = fs::path(programFile).parent_path();
  // The candidates are tried in order, and the first executable one wins. lexically_normal removes
  // the ".." steps from the returned path.
  for (const fs::path &candidate : {folder / "ostrel_demo_server",
                                    folder / ".." / "libexec" / "ostrel-ics" / "ostrel_demo_server",
                                    folder / ".." / "demo" / "ostrel_demo_server"})
    if (Executable(candidate))
      return candidate.lexically_normal().string();
  return {};
}

std::string FindDemoEngine() {
  if (const char *named = std::getenv("OSTREL_DEMO_ENGINE"); named && *named) {
    // The settings would take a relative path from their own (temporary) folder.
    std::error_code error;
    const std::string here = fs::current_path(error).string();
    const std::string file = ResolveProgramPath(named, here);
    // A named engine that cannot be found yields empty with no fall-back to stockfish, and RunDemo
    // then reports the name.
    return !error && !file.empty() && Executable(file) ? file : "";
  }
  const char *path = std::getenv("PATH");
  return FindOnSearchPath("stockfish", path ? path : "", GamesFolders());
}

std::string DemoSettings(int port, const std::string &password, const std::string &engine) {
  return "[Server]\nName=Demo\nHost=127.0.0.1\nPort=" + std::to_string(port) +
         "\nTimeseal=2\nLogin=" + Account + "\nPassword=" + password +
         "\nEngineAccount=1\n[Engine]\nPath=" + engine +
         "\nHash=32\nThreads=1\nKibitz=2\nPonder=0\nPGN=demo.pgn\n";
}

int RunDemo(const std::string &programFile, bool window,
            const std::function<int(const TCommandLine &)> &run) {
  const std::string serverFile = FindDemoServer(programFile);
  if (serverFile.empty()) {
    std::fprintf(stderr, "ostrel_ics: the demonstration server ostrel_demo_server is not "
                         "installed with this program\n");
    return 1;
  }
  const std::string engine = FindDemoEngine();
  if (engine.empty()) {
    const char *named = std::getenv("OSTREL_DEMO_ENGINE");
    if (named && *named)
      std::fprintf(stderr, "ostrel_ics: OSTREL_DEMO_ENGINE names no program: %s\n", named);
    else
      std::fprintf(stderr, "ostrel_ics: the demonstration needs Stockfish (Debian package "
                           "stockfish) or OSTREL_DEMO_ENGINE naming a UCI engine\n");
    return 1;
  }
  const char *tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed.
  std::string folderName = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostrel-demo-XXXXXX";
  if (!mkdtemp(folderName.data())) {
    std::fprintf(stderr, "ostrel_ics: no temporary folder for the demonstration: %s\n",
                 std::strerror(errno));
    return 1;
  }
  const fs::path folder = folderName;
  int code = 1;
  {
    const std::string password = FreshPassword();
    TDemoServer server;
    std::string error, line;
    if (!server.Start(serverFile, password, error)) {
      std::fprintf(stderr, "ostrel_ics: %s does not start: %s\n", serverFile.c_str(),
                   error.c_str());
    } else if (!server.ReadLine(line, ServerStartMs) || line.rfind("port ", 0) != 0) {
      std::fprintf(stderr, "ostrel_ics: the demonstration server did not start\n");
    } else {
      // The port follows the 5-character prefix: "port 5000" gives 5000.
      const int port = std::atoi(line.c_str() + 5);
      TCommandLine commandLine;
      commandLine.IniPath = (folder / "demo.ini").string();
      std::ofstream(commandLine.IniPath) << DemoSettings(port, password, engine);
      // The stored password's key and anything else the program keeps per
      // user stay in the demonstration's folder.
      setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
      std::printf("== Ostrel ICS plays as the computer account %s on a local test server "
                  "(port %d), with %s\n",
                  Account, port, engine.c_str());
      if (window) {
        std::puts("== Watch the board; close the window to end the demonstration.");
        std::fflush(stdout);
        commandLine.Connect = true;
        code = run(commandLine);
      } else {
        std::fflush(stdout);
        commandLine.Headless = true;
        // The terminal run ends as a user would end it, once the game is over.
        InstallStopSignals();
        // finished is set as soon as run returns, so a watcher still in its sleep does not signal
        // a program that is already ending.
        std::atomic<bool> finished{false};
        std::thread watcher([&server, &finished] {
          std::string text;
          while (server.ReadLine(text, -1))
            if (text.rfind("result ", 0) == 0) {
              SleepMs(AfterGameMs);
              if (!finished)
                kill(getpid(), SIGTERM);
              return;
            }
        });
        // The order matters: finished first, then Stop closes the server's output. That lets the
        // watcher's unlimited ReadLine return, so join does not wait forever.
        code = run(commandLine);
        finished = true;
        server.Stop();
        watcher.join();
      }
    }
  }
  // The PGN is read even when the run failed; a missing file prints "(no PGN file)".
  PrintPgn(folder / "demo.pgn");
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return code;
}
