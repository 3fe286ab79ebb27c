/*
 * Starts and stops child programs, optionally under a private Xvfb server, and measures them from
 * outside through X events and /proc. OpenDisplay must come before WaitForMap: it selects
 * SubstructureNotifyMask on the root window, which is what makes top-level MapNotify events reach
 * the event loop in WaitForMap. A program found by Locate is started with Spawn, timed with
 * WaitForMap against a start time taken by the caller, sampled with RssMb and CpuSeconds while
 * still alive, and ended with Stop. CloseDisplay reaps the Xvfb that OpenDisplay may have started.
 */
#include "xprocess.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace xbench {

// The child's stdin, stdout and stderr all go to /dev/null, and execvp searches PATH for argv[0];
// a failed fork returns -1 to the caller.
pid_t Spawn(const std::vector<std::string> &command, const std::string &home) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char *> argv;
    for (const std::string &word : command)
      argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // _exit keeps the forked copy from running the parent's atexit handlers or flushing its stdio
    // buffers a second time; status 127 marks a failed exec.
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  // 100 polls of 20 ms give the process two seconds to end on SIGTERM; each successful waitpid
  // also reaps it, so no zombie is left behind.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::optional<double> WaitForMap(Display *display, Clock::time_point start, pid_t pid) {
  // The 20-second limit counts from start, not from this call, so time spent before the call is
  // included.
  const auto limit = start + std::chrono::seconds(20);
  while (Clock::now() < limit) {
    // Queued events are drained first, because select only reports new bytes on the socket and
    // would miss events Xlib has already read.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect)
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // A child that exited (including one whose exec failed with 127) ends the wait early instead
    // of running out the limit.
    if (waitpid(pid, nullptr, WNOHANG) == pid)
      return std::nullopt;
    fd_set readable;
    FD_ZERO(&readable);
    const int fd = ConnectionNumber(display);
    FD_SET(fd, &readable);
    // 2 ms at most; select overwrites both the set and the timeout, so both are rebuilt on every
    // pass.
    timeval wait{0, 2000};
    select(fd + 1, &readable, nullptr, nullptr, &wait);
  }
  return std::nullopt;
}

// VmRSS is reported in kB: "VmRSS:   51200 kB" gives strtod 51200 after the six-character label
// (it skips the spaces and stops at " kB"), and 51200 / 1024 = 50 MB. A missing file or line
// yields 0.
double RssMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtod(line.c_str() + 6, nullptr) / 1024;
  return 0;
}

double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The command name in parentheses may itself contain spaces or ')', so the last ')' marks its
  // end; close + 2 skips ") " and values[0] is field 3, making values[i] field i + 3.
  const size_t close = text.rfind(')');
  if (close == std::string::npos)
    return 0;
  std::istringstream fields(text.substr(close + 2));
  std::vector<std::string> values;
  std::string value;
  while (fields >> value)
    values.push_back(value);
  // Fields 14 to 17 of the file: utime, stime, cutime, cstime.
  if (values.size() < 15)
    return 0;
  double ticks = 0;
  for (int i = 11; i <= 14; ++i)
    ticks += std::strtod(values[size_t(i)].c_str(), nullptr);
  // For example, 250 ticks at 100 ticks per second give 2.5 seconds.
  return ticks / double(sysconf(_SC_CLK_TCK));
}

// Starts Xvfb on the first display without a lock file; its pid, or -1.
namespace {

pid_t StartXvfb() {
  int number = 100;
  // The scan checks :100 to :199 for an X lock file in /tmp.
  while (number < 200 && fs::exists(fs::path("/tmp") / (".X" + std::to_string(number) + "-lock")))
    ++number;
  std::string name = ":";
  name += std::to_string(number);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
           nullptr);
    _exit(127);
  }
  // DISPLAY is set in the parent only, so the XOpenDisplay(nullptr) calls in OpenDisplay connect
  // to the new server.
  setenv("DISPLAY", name.c_str(), 1);
  return pid;
}

} // namespace

Display *OpenDisplay(pid_t &xvfb) {
  xvfb = -1;
  if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
    xvfb = StartXvfb();
  Display *display = nullptr;
  // Up to 250 tries 20 ms apart, about five seconds, for a freshly started Xvfb to begin accepting
  // connections.
  for (int attempt = 0; attempt < 250 && !display; ++attempt) {
    display = XOpenDisplay(nullptr);
    if (!display)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Selecting SubstructureNotifyMask on the root delivers MapNotify for every top-level window,
  // which WaitForMap depends on.
  if (display)
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  else if (xvfb > 0)
    CloseDisplay(nullptr, xvfb);
  return display;
}

void CloseDisplay(Display *display, pid_t xvfb) {
  if (display)
    XCloseDisplay(display);
  // The blocking waitpid reaps Xvfb so that no zombie outlives the benchmark.
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
}

std::string Locate(const std::string &program) {
  // A name containing a slash is checked as given and never searched for.
  if (program.find('/') != std::string::npos)
    return access(program.c_str(), X_OK) == 0 ? program : std::string();
  const char *path = std::getenv("PATH");
  std::istringstream list(std::string(path ? path : "") + ":/usr/games");
  std::string folder;
  while (std::getline(list, folder, ':'))
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
      return folder + "/" + program;
  return {};
}

} // namespace xbench
