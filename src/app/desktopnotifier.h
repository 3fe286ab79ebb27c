#pragma once
// Desktop notifications for what happens while the window is in the
// background: a tell or a channel line, a challenge or an offer, the user's
// game starting or ending. They go to the freedesktop notification service
// on the session bus without waiting for its answer; without a bus or a
// service they are quietly dropped.

#include <QString>
#include <cstdint>
#include <functional>

struct TBoardSettings;

enum TNoticeKind : uint8_t { ntTell, ntChallenge, ntGameStart, ntGameEnd };

// Whether the settings switch this kind of notice on.
bool NoticeWanted(const TBoardSettings &settings, TNoticeKind kind);

class TDesktopNotifier {
public:
  static constexpr const char *Service = "org.freedesktop.Notifications";

  explicit TDesktopNotifier(const TBoardSettings &settings) : Settings(settings) {}

  // Sends the notice when its kind is on and the window is not active; true
  // when it went to the bus.
  bool Notice(TNoticeKind kind, const QString &summary, const QString &body);

  // Whether the window is the active one; tests replace it.
  std::function<bool()> WindowActive;

private:
  const TBoardSettings &Settings;
};
