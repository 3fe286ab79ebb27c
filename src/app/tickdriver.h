#pragma once
// Runs the main tick on the window's event loop with the same wake-up as the
// headless runner: each descriptor of the wake set is watched by a socket
// notifier (for reading, or for room to write) and one precise single-shot
// timer is armed for its deadline, so an idle window sleeps and server or
// engine output is handled at once.

#include "program/wakeup.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

class TTickDriver : public QObject {
public:
  // tick runs on every wake; wakeSet is asked afterwards what to wait for.
  TTickDriver(std::function<void()> tick, std::function<TWakeSet()> wakeSet,
              QObject *parent = nullptr);
  ~TTickDriver() override;

  // Enabled ticks at the next turn of the event loop and then on every wake;
  // disabled watches nothing.
  void SetEnabled(bool enabled);
  bool Enabled() const { return IsEnabled; }
  // Asks the wake set again (after a user action that may have changed it).
  void Rearm();

  // What is watched now (tests).
  const std::vector<int> &WatchedDescriptors() const { return Watched; }
  const std::vector<int> &WatchedForWriting() const { return WatchedWritable; }
  bool TimerArmed() const { return Timer.isActive(); }
  int64_t ArmedDeadline() const { return Deadline; }

private:
  void Wake();
  void Watch(const std::vector<int> &readable, const std::vector<int> &writable);

  std::function<void()> TickHandler;
  std::function<TWakeSet()> WakeSetSource;
  QTimer Timer;
  std::vector<int> Watched;
  std::vector<int> WatchedWritable;
  std::vector<std::unique_ptr<QSocketNotifier>> Notifiers;
  int64_t Deadline = -1;
  bool IsEnabled = false;
  bool InTick = false;
};
