#pragma once
// Helpers shared by the parts of the line classifier.

#include "base/text.h"
#include "ics/classify.h"
#include "ics/events.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ficsproto {

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

[[nodiscard]] bool ParseSeek(std::string_view text, TIcsEvent &event);
[[nodiscard]] bool ParseGameLine(std::string_view text, TIcsEvent &event);
[[nodiscard]] bool ParseMatchLine(std::string_view text, TIcsEvent &event);
[[nodiscard]] bool ParseOffer(std::string_view text, TIcsEvent &event);
[[nodiscard]] bool ParseChat(std::string_view text, TIcsEvent &event);
[[nodiscard]] bool ParseHoldings(std::string_view text, TIcsEvent &event);
// A row of the "games" or "who" listing, or the line that closes one.
[[nodiscard]] bool ParseListing(std::string_view text, TIcsEvent &event);

} // namespace ficsproto
