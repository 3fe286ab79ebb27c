#pragma once
// A descriptor that one thread makes readable to wake another that waits in
// poll() (or a socket notifier) on it. Signals do not pile up: one Clear
// takes back any number of them.

class TWakeEvent {
public:
  TWakeEvent();
  ~TWakeEvent();
  TWakeEvent(const TWakeEvent &) = delete;
  TWakeEvent &operator=(const TWakeEvent &) = delete;

  // Readable from now until the next Clear. Never waits; safe from any thread
  // and from a signal handler.
  void Signal();
  void Clear();
  int Descriptor() const { return Fd; }

private:
  int Fd = -1;
};
