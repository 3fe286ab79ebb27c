/*
 * Low-level text helpers for the protocol parser: splitting on spaces, integer parsing that
 * returns a fallback instead of failing, and trimming. SplitViews returns views into the caller's
 * text, so they are valid only while that text lives; SplitWords copies them into strings.
 */
#include "ics/protoparse.h"

#include <limits>

namespace ficsproto {

// Only ' ' separates words, so tabs stay inside them. Leading, trailing and repeated spaces yield
// no empty words. The output vector is cleared first.
void SplitViews(std::string_view text, std::vector<std::string_view> &words) {
  words.clear();
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ')
      ++at;
    const size_t start = at;
    while (at < text.size() && text[at] != ' ')
      ++at;
    if (at > start)
      words.push_back(text.substr(start, at - start));
  }
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string_view> views;
  SplitViews(text, views);
  return std::vector<std::string>(views.begin(), views.end());
}

// Accepts an optional sign followed by ASCII digits only. An empty text, a bare sign, any other
// character or an out-of-range value returns the fallback.
int64_t ToInt64(std::string_view text, int64_t fallback) {
  size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    at = 1;
  }
  if (at == text.size())
    return fallback;
  // Accumulate towards the negative side, which holds one more value.
  int64_t value = 0;
  constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9')
      return fallback;
    const int digit = c - '0';
    // Rejects the digit before multiplying whenever value * 10 - digit would fall below the lowest
    // int64_t.
    if (value < (lowest + digit) / 10)
      return fallback;
    value = value * 10 - digit;
  }
  if (!negative) {
    // "9223372036854775808" reaches the lowest value, which cannot be negated, so it gives the
    // fallback.
    if (value == lowest)
      return fallback;
    value = -value;
  }
  return value;
}

int ToInt(std::string_view text, int fallback) {
  // The fallback passed on lies just below the int range, so every failure in ToInt64 is caught by
  // the range check below. Texts longer than 12 characters are rejected up front.
  if (text.size() > 12)
    return fallback;
  const int64_t value = ToInt64(text, int64_t(std::numeric_limits<int>::min()) - 1);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return fallback;
  return static_cast<int>(value);
}

std::string_view Trim(std::string_view text) {
  size_t first = 0;
  // Treats every byte up to 32 as blank, which covers the space, tab, CR, LF and the other control
  // characters.
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= 32)
    ++first;
  size_t last = text.size();
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
    --last;
  return text.substr(first, last - first);
}

} // namespace ficsproto
