#pragma once
// Starting programs on an X display and measuring them from outside, for the
// benchmarks that compare the window with other chess boards.

#include <X11/Xlib.h>
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace xbench {

using Clock = std::chrono::steady_clock;

// Starts the command with HOME set to home and its output thrown away.
pid_t Spawn(const std::vector<std::string> &command, const std::string &home);
// SIGTERM, then SIGKILL after two seconds; waits for the process either way.
void Stop(pid_t pid);

// Waits for the first top-level window (not an override-redirect popup) to be
// mapped on the display (whose root must select SubstructureNotifyMask); the
// milliseconds since start, or none when the process ended or 20 s passed.
std::optional<double> WaitForMap(Display *display, Clock::time_point start, pid_t pid);

double RssMb(pid_t pid);
// User and system time of the process and its waited-for children, in seconds.
double CpuSeconds(pid_t pid);

// Opens the display, first starting Xvfb on a free display when DISPLAY is
// unset (its pid in xvfb, else -1); null when there is none to be had.
Display *OpenDisplay(pid_t &xvfb);
void CloseDisplay(Display *display, pid_t xvfb);

// The program's full path (Debian puts the chess boards in /usr/games), or empty.
std::string Locate(const std::string &program);

} // namespace xbench
