#pragma once
// Small text helpers the whole program shares.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// m:ss.t below 20 s, m:ss below an hour, h:mm:ss above; negative counts as 0.
std::string FormatClock(int64_t ms);
// 9999, 10k, 12.3M, 1.50G.
std::string FormatCount(int64_t n);
// Trims characters at or below the blank, then one pair of enclosing quotes.
std::string Unquote(std::string_view text);
// ASCII capitals made small; other bytes stay as they are, whatever the locale.
std::string LowerAscii(std::string_view text);
// Equal or prefixed when ASCII capitals count as small letters, whatever the locale.
bool SameTextAscii(std::string_view a, std::string_view b);
bool StartsWithAscii(std::string_view text, std::string_view prefix);

// Characters at or below the blank (blanks, tabs, line ends and other control
// characters) off both ends.
std::string_view Trim(std::string_view text);
// Only blanks and tabs off both ends.
std::string_view TrimBlanks(std::string_view text);

// Word separators: the servers separate by blanks alone, engines by blanks and tabs.
constexpr std::string_view WordBlank = " ";
constexpr std::string_view WordBlankOrTab = " \t";
// The words between runs of separators, as views into the text; the vector
// is cleared and reused.
void SplitViews(std::string_view text, std::vector<std::string_view> &words,
                std::string_view separators = WordBlank);
// The same words as strings of their own.
std::vector<std::string> SplitWords(std::string_view text, std::string_view separators = WordBlank);
// The n-th word (1-based); only the blank separates words.
std::string NthWord(std::string_view text, int n);

// The whole text as a decimal integer: an optional sign and digits, nothing
// else, within the type's range. False (value untouched) otherwise.
[[nodiscard]] bool ParseInteger(std::string_view text, int32_t &value);
[[nodiscard]] bool ParseInteger(std::string_view text, int64_t &value);
// The same with a fallback for text that is not such a number.
int ToInt(std::string_view text, int fallback);
int64_t ToInt64(std::string_view text, int64_t fallback);

// The local time now, formatted with strftime (e.g. "%Y.%m.%d").
std::string LocalTimeText(const char *format);
