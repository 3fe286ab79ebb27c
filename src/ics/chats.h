#pragma once
// The conversations the session keeps: their lines and unread counts.

#include <cstdint>
#include <string>
#include <vector>

// One line of a chat. Info = (characters of the speaker's name at the start
// of the line) * 256 + flags: 1 the user's own line, 2 the speaker is marked
// "(*)". Server lines and console notices carry 0.
struct TChatLine {
  std::string Text;
  int32_t Info = 0;
  int64_t WallMs = 0; // when it came (WallClockMs); 0: unknown
};

// One conversation: a player, a channel, a game's talk, the shouts, or the
// console (empty key). Keys compare without regard to letter case.
struct TIcsChat {
  std::string Key;
  std::string Title;
  std::vector<TChatLine> Lines;
  int32_t Unread = 0;
};
