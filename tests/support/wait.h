#pragma once
// Waiting on a condition in tests: bounded by real time, never a fixed sleep.

#include <chrono>
#include <cstdint>
#include <thread>

namespace testsupport {

constexpr int64_t WaitLimitMs = 5000;

// Checks done() and runs step() until done() holds or timeoutMs of real time
// have passed; pauses pauseMs between rounds. Returns whether done() held.
template <typename TDone, typename TStep>
bool WaitUntil(TDone done, TStep step, int64_t timeoutMs = WaitLimitMs, int64_t pauseMs = 1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
  return true;
}

template <typename TDone>
bool WaitUntil(TDone done, int64_t timeoutMs = WaitLimitMs, int64_t pauseMs = 1) {
  return WaitUntil(
      done, [] {}, timeoutMs, pauseMs);
}

} // namespace testsupport
