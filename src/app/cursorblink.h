#pragma once
// The text cursor blinks while the user is at work and stands still once
// nobody has typed or clicked for BlinkForMs, as desktops do: every blink
// repaints the window, and a window left alone should sleep. The main loop
// calls Tick and wakes at DueMs.

#include <QObject>
#include <cstdint>
#include <functional>

class TCursorBlink : public QObject {
public:
  // Watches the application's key presses, clicks and focus changes.
  explicit TCursorBlink(QObject *parent);
  ~TCursorBlink() override;

  // Someone typed or clicked: the cursor blinks again.
  void Activity(int64_t nowMs);
  // Stops the blinking once it is due.
  void Tick(int64_t nowMs);
  // When Tick has work; -1: none.
  int64_t DueMs() const { return StopAtMs; }
  bool Blinking() const { return !Stopped; }

  // A deadline came where there was none: the main loop's wake is set again.
  std::function<void()> OnDeadline;

  static constexpr int64_t BlinkForMs = 10000;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  int FlashTime; // the desktop's, restored on activity
  int64_t StopAtMs = -1;
  bool Stopped = false;
};
