#pragma once

#include <cstdint>

// How soon the main loop must see a received line.
enum class TLinePace : uint8_t {
  AtOnce,
  CanWait,     // news nothing waits on: a blank line, a seek list change
  AsLineBefore // a bare prompt, which carries nothing: waits when it closes a line that waits
};
