/*
 * Drives the tick from the event loop: each wake runs the tick, then asks the wake set what to
 * wait for next. It keeps one socket notifier per descriptor and one single-shot timer for the
 * deadline. Every wake path ends in Rearm, which rebuilds the notifiers only when the descriptor
 * lists change and restarts the timer only when needed. Disabling stops the timer and drops all
 * notifiers.
 */
#include "app/tickdriver.h"

#include "base/clock.h"

#include <QSocketNotifier>
#include <algorithm>
#include <initializer_list>
#include <limits>

TTickDriver::TTickDriver(std::function<void()> tick, std::function<TWakeSet()> wakeSet,
                         QObject *parent)
    : QObject(parent), TickHandler(std::move(tick)), WakeSetSource(std::move(wakeSet)) {
  Timer.setSingleShot(true);
  Timer.setTimerType(Qt::PreciseTimer);
  connect(&Timer, &QTimer::timeout, this, &TTickDriver::Wake);
}

TTickDriver::~TTickDriver() = default;

void TTickDriver::SetEnabled(bool enabled) {
  if (enabled == IsEnabled)
    return;
  IsEnabled = enabled;
  if (enabled) {
    // A zero wait ticks at the next turn of the event loop.
    Timer.start(0);
    return;
  }
  Timer.stop();
  Deadline = -1;
  Watch({}, {});
}

void TTickDriver::Wake() {
  // A wake that arrives while the tick runs, for example from an event loop the tick enters, is
  // dropped; the Rearm after the tick asks the wake set again.
  if (!IsEnabled || InTick)
    return;
  InTick = true;
  struct TReset {
    TTickDriver *Driver;
    // Runs even if the tick throws, so InTick is cleared before Rearm, which would otherwise
    // return at once.
    ~TReset() {
      Driver->InTick = false;
      Driver->Rearm();
    }
  } reset{this};
  TickHandler();
}

void TTickDriver::Rearm() {
  if (!IsEnabled || InTick)
    return;
  TWakeSet wake = WakeSetSource();
  for (std::vector<int> *descriptors : {&wake.Descriptors, &wake.Writable}) {
    std::sort(descriptors->begin(), descriptors->end());
    // Sorted and without duplicates, the lists compare with Watched regardless of order, and no
    // descriptor gets two notifiers.
    descriptors->erase(std::unique(descriptors->begin(), descriptors->end()), descriptors->end());
  }
  if (wake.Descriptors != Watched || wake.Writable != WatchedWritable)
    Watch(wake.Descriptors, wake.Writable);
  const bool sameDeadline = wake.DeadlineMs == Deadline;
  Deadline = wake.DeadlineMs;
  if (Deadline < 0) {
    Timer.stop();
    return;
  }
  // A deadline already past waits 0; QTimer takes an int, hence the upper bound. For example, a
  // deadline of 1500 at TickMs() 1200 waits 300.
  const int64_t wait = std::clamp<int64_t>(Deadline - TickMs(), 0, std::numeric_limits<int>::max());
  // Most wakes leave the deadline as it was: the armed timer already holds
  // it, unless the program's clock moved faster than the timer's.
  if (sameDeadline && Timer.isActive() && Timer.remainingTime() <= wait + 1)
    return;
  Timer.start(int(wait));
}

void TTickDriver::Watch(const std::vector<int> &readable, const std::vector<int> &writable) {
  // A notifier may be the one whose signal is being handled right now.
  for (auto &notifier : Notifiers) {
    notifier->setEnabled(false);
    // deleteLater, since deleting the sender of the signal now being handled is not allowed;
    // setEnabled(false) stops it firing before then.
    notifier.release()->deleteLater();
  }
  Notifiers.clear();
  Watched = readable;
  WatchedWritable = writable;
  const auto add = [this](int descriptor, QSocketNotifier::Type type) {
    auto notifier = std::make_unique<QSocketNotifier>(descriptor, type, this);
    connect(notifier.get(), &QSocketNotifier::activated, this, &TTickDriver::Wake);
    Notifiers.push_back(std::move(notifier));
  };
  for (int descriptor : readable)
    add(descriptor, QSocketNotifier::Read);
  for (int descriptor : writable)
    add(descriptor, QSocketNotifier::Write);
}
