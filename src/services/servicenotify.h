#pragma once
// Telling a service manager (systemd) how the program is doing: ready,
// its state in words, alive, stopping. libsystemd is loaded at the first
// message, and only when the manager asked for messages (NOTIFY_SOCKET), so
// the program runs the same where it is missing.

#include <cstdint>
#include <string>

// Sends one message such as "READY=1" or "STATUS=waiting for challenges".
// False when no manager listens or libsystemd is missing.
bool NotifyService(const std::string &message);

// How often the manager wants "WATCHDOG=1": half its WATCHDOG_USEC, so a
// late tick still arrives in time; -1 when it watches nothing.
int64_t ServiceWatchdogIntervalMs();
