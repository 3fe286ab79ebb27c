#pragma once
// Small text helpers the whole program shares.

#include <cstdint>
#include <string>
#include <string_view>

// m:ss.t below 20 s, m:ss below an hour, h:mm:ss above; negative counts as 0.
std::string FormatClock(int64_t ms);
// 9999, 10k, 12.3M, 1.50G.
std::string FormatCount(int64_t n);
// Trims characters at or below the blank, then one pair of enclosing quotes.
std::string Unquote(std::string_view text);
// ASCII capitals made small; other bytes stay as they are, whatever the locale.
std::string LowerAscii(std::string_view text);
// The n-th word (1-based); only the blank separates words.
std::string NthWord(std::string_view text, int n);
