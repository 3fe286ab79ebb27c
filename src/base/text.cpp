/*
 * Formats clocks and counts for display, and trims, splits, compares and parses text byte by byte
 * in ASCII, so no result depends on the locale. The splitters return views into the caller's text,
 * which must outlive them. The integer parsers write their output only after a full success, and
 * ToInt and ToInt64 build their fallbacks on that.
 */
#include "base/text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

std::string FormatClock(int64_t ms) {
  if (ms < 0)
    ms = 0;
  char text[48];
  // Tenths are truncated, not rounded: 12'345 gives "0:12.3", 754'000 gives "12:34" and 3'723'000
  // gives "1:02:03"; %.2d pads to two digits.
  if (ms < 20'000)
    std::snprintf(text, sizeof text, "%d:%.2d.%d", int(ms / 60'000), int(ms / 1000 % 60),
                  int(ms / 100 % 10));
  else if (ms < 3'600'000)
    std::snprintf(text, sizeof text, "%d:%.2d", int(ms / 60'000), int(ms / 1000 % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%.2d:%.2d", static_cast<long long>(ms / 3'600'000),
                  int(ms / 60'000 % 60), int(ms / 1000 % 60));
  return text;
}

// Digits are truncated, not rounded: 12'345 gives "12k" and 12'345'678 gives "12.3M". Negative
// counts fall into the first case and print in full.
std::string FormatCount(int64_t n) {
  char text[48];
  if (n < 10'000)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
  else if (n < 1'000'000)
    std::snprintf(text, sizeof text, "%lldk", static_cast<long long>(n / 1000));
  else if (n < 1'000'000'000)
    std::snprintf(text, sizeof text, "%.1fM", double(float(n) / 1e6f));
  else
    std::snprintf(text, sizeof text, "%.2fG", double(float(n) / 1e9f));
  return text;
}

std::string Unquote(std::string_view text) {
  text = Trim(text);
  // The size check keeps a lone quote as it is, while "\"\"" becomes empty.
  if (text.size() > 1 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return std::string(text);
}

namespace {
// A compare by hand, because tolower depends on the locale.
char LowerAsciiChar(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char &c : lower)
    c = LowerAsciiChar(c);
  return lower;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  // With equal sizes, the prefix test compares the whole text.
  return a.size() == b.size() && StartsWithAscii(a, b);
}

bool StartsWithAscii(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LowerAsciiChar(text[i]) != LowerAsciiChar(prefix[i]))
      return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  // The cast keeps bytes of 0x80 and above, such as UTF-8 letters, from reading as negative and
  // being trimmed.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  // find_last_not_of cannot fail here, since at least one character is not a blank.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

namespace {

template <typename TIsSeparator>
void SplitBy(std::string_view text, std::vector<std::string_view> &words,
             TIsSeparator isSeparator) {
  // Runs of separators at the start, in the middle or at the end never yield empty words, so "  a
  // b " gives "a" and "b".
  words.clear();
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isSeparator(text[at]))
      ++at;
    const size_t start = at;
    while (at < text.size() && !isSeparator(text[at]))
      ++at;
    if (at > start)
      words.push_back(text.substr(start, at - start));
  }
}

} // namespace

void SplitViews(std::string_view text, std::vector<std::string_view> &words,
                std::string_view separators) {
  // Server lines are split by the blank alone, often: keep that case a plain compare.
  if (separators.size() == 1)
    SplitBy(text, words, [blank = separators[0]](char c) { return c == blank; });
  else
    SplitBy(text, words,
            [separators](char c) { return separators.find(c) != std::string_view::npos; });
}

std::vector<std::string> SplitWords(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> views;
  SplitViews(text, views, separators);
  return std::vector<std::string>(views.begin(), views.end());
}

// Runs of blanks count as one separator, so "a  bc d" with n 2 gives "bc". An n below 1 never
// matches and returns empty once the words run out.
std::string NthWord(std::string_view text, int n) {
  size_t at = 0;
  for (int word = 1;; ++word) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string_view::npos)
      return {};
    // find returns npos for the last word, and min turns that into the end of the text.
    const size_t end = std::min(text.find(' ', at), text.size());
    if (word == n)
      return std::string(text.substr(at, end - at));
    at = end;
  }
}

namespace {

template <typename T> bool ReadDecimal(std::string_view text, T &value) {
  // from_chars takes a minus but no plus.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-5" would pass, because from_chars accepts the "-5" that is left.
    if (!text.empty() && text.front() == '-')
      return false;
  }
  T read{};
  const char *end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, read, 10);
  // An empty text, a bare sign, trailing characters or a value out of range such as "2147483648"
  // for int32_t all fail here.
  if (text.empty() || error != std::errc() || stop != end)
    return false;
  value = read;
  return true;
}

} // namespace

bool ParseInteger(std::string_view text, int32_t &value) {
  return ReadDecimal(text, value);
}

bool ParseInteger(std::string_view text, int64_t &value) {
  return ReadDecimal(text, value);
}

int ToInt(std::string_view text, int fallback) {
  int32_t value = fallback;
  return ParseInteger(text, value) ? value : fallback;
}

int64_t ToInt64(std::string_view text, int64_t fallback) {
  int64_t value = fallback;
  return ParseInteger(text, value) ? value : fallback;
}

std::string LocalTimeText(const char *format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // strftime returns 0 when the result does not fit in 64 bytes, so such a format gives an empty
  // string.
  const size_t size = std::strftime(text, sizeof text, format, &local);
  return std::string(text, size);
}
