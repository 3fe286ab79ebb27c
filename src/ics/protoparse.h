#pragma once
// Helpers shared by the parts of the line classifier.

#include "ics/classify.h"
#include "ics/events.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ficsproto {

// Words as views into the text, separated by blanks; the vector is reused.
void SplitViews(std::string_view text, std::vector<std::string_view> &words);
// Optional sign and decimal digits, nothing else, within range; else fallback.
int ToInt(std::string_view text, int fallback);
int64_t ToInt64(std::string_view text, int64_t fallback);
// Blanks and control characters (codes up to 32) off both ends.
std::string_view Trim(std::string_view text);
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool ParseSeek(std::string_view text, TIcsEvent &event);
bool ParseGameLine(std::string_view text, TIcsEvent &event);
bool ParseMatchLine(std::string_view text, TIcsEvent &event);
bool ParseOffer(std::string_view text, TIcsEvent &event);
bool ParseChat(std::string_view text, TIcsEvent &event);

} // namespace ficsproto
