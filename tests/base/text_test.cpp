/*
 * Table-driven checks of the text helpers in base/text.h: clock and count formatting, ASCII-only
 * case folding, trimming, quote removal, word splitting, integer parsing and local time
 * formatting. Each test walks an array of inputs paired with expected results. Each test streams
 * the input into the failure message, so a failing row names itself.
 */
#include "base/text.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Under 20 s the clock shows tenths, cut down and not rounded (19'999 gives 0:19.9). From 20 s it
// shows whole seconds as m:ss, and from one hour h:mm:ss. A negative time is shown as zero.
TEST(Text, FormatClock) {
  const std::pair<int64_t, const char *> cases[] = {
      {19'999, "0:19.9"},     {20'000, "0:20"},         {3'599'999, "59:59"},
      {3'600'000, "1:00:00"}, {-5, "0:00.0"},           {0, "0:00.0"},
      {65'432, "1:05"},       {36'000'000, "10:00:00"}, {1'999, "0:01.9"}};
  for (const auto &[ms, text] : cases)
    EXPECT_EQ(FormatClock(ms), text) << ms;
}

// Counts up to 9999 are plain digits. From 10'000 they are thousands, cut down (999'999 gives
// 999k). Millions get one decimal and billions two. 999'999'999 gives 1000.0M: rounding up keeps
// the M form rather than carrying into G.
TEST(Text, FormatCount) {
  const std::pair<int64_t, const char *> cases[] = {
      {9'999, "9999"},       {10'000, "10k"},          {999'999, "999k"}, {1'000'000, "1.0M"},
      {12'333'333, "12.3M"}, {1'500'000'000, "1.50G"}, {0, "0"},          {999'999'999, "1000.0M"}};
  for (const auto &[count, text] : cases)
    EXPECT_EQ(FormatCount(count), text) << count;
}

// Handles and URLs compare the same under any locale: only A-Z fold, and
// bytes of UTF-8 letters never match a different letter.
TEST(Text, AsciiComparisonsFoldOnlyAsciiCapitals) {
  // same is the expected SameTextAscii result, and startsWith whether a begins with b.
  struct Case {
    const char *a, *b;
    bool same, startsWith;
  };
  // "[at]" and "{at}" differ by 0x20 in their brackets, just as ASCII capitals differ from small
  // letters, so they only stay apart if folding is limited to A-Z. The UTF-8 pair also differs by
  // 0x20, in its second byte (0x84 against 0xA4).
  const Case cases[] = {{"GuestIQZK", "guestiqzk", true, true},
                        {"HTTPS://host", "https://", false, true},
                        {"http", "https://", false, false},
                        {"\xC3\x84rger", "\xC3\xA4rger", false, false},
                        {"Ice", "ICE", true, true},
                        {"", "", true, true},
                        {"[at]", "{at}", false, false},
                        {"Bob", "Bobby", false, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(SameTextAscii(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(StartsWithAscii(c.a, c.b), c.startsWith) << c.a << " / " << c.b;
  }
}

// Whitespace is trimmed first. Then one pair of quotes is removed only when the text starts and
// ends with a quote and has at least two characters. A lone quote or an unmatched opening quote
// stays as it is.
TEST(Text, UnquoteTrimsThenTakesOnePairOfQuotes) {
  const std::pair<const char *, const char *> cases[] = {
      {"  \"C:\\Program Files\\engine.exe\"  ", "C:\\Program Files\\engine.exe"},
      {"\"", "\""},
      {" \" ", "\""},
      {"\"\"", ""},
      {"plain", "plain"},
      {"\t\r\nword\n", "word"},
      {"\"half", "\"half"}};
  for (const auto &[text, result] : cases)
    EXPECT_EQ(Unquote(text), result) << text;
}

// Trim also removes control bytes such as \r, \n and \x01 at the ends. TrimBlanks leaves
// "\r\nword\x01\n" untouched. Neither one treats UTF-8 bytes as blanks.
TEST(Text, TrimTakesControlsTrimBlanksOnlyBlanksAndTabs) {
  struct Case {
    std::string text;
    std::string trimmed;
    std::string blanksTrimmed;
  } cases[] = {
      {"", "", ""},
      {" \t ", "", ""},
      {"  a b  ", "a b", "a b"},
      {"\r\nword\x01\n", "word", "\r\nword\x01\n"},
      {"\t x \t", "x", "x"},
      {"caf\xc3\xa9 ", "caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Trim(c.text), c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(TrimBlanks(c.text), c.blanksTrimmed) << '"' << c.text << '"';
  }
}

// By default only spaces separate words, so tabs stay inside words: "\tinfo  \t depth\t5 " gives
// "\tinfo", "\t" and "depth\t5". CR and LF never separate. Blank-only or empty text gives no words
// at all.
TEST(Text, WordsSplitAtTheGivenSeparatorsOnly) {
  struct Case {
    std::string text;
    Words byBlank;
    Words byBlankOrTab;
  } cases[] = {
      {"", {}, {}},
      {" \t ", {"\t"}, {}},
      {" a  b ", {"a", "b"}, {"a", "b"}},
      {"a\tb c", {"a\tb", "c"}, {"a", "b", "c"}},
      {"\tinfo  \t depth\t5 ", {"\tinfo", "\t", "depth\t5"}, {"info", "depth", "5"}},
      {"a\rb\nc", {"a\rb\nc"}, {"a\rb\nc"}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SplitWords(c.text), c.byBlank) << '"' << c.text << '"';
    EXPECT_EQ(SplitWords(c.text, WordBlankOrTab), c.byBlankOrTab) << '"' << c.text << '"';
    // The stale entry checks that SplitViews replaces the vector's contents instead of appending
    // to them.
    std::vector<std::string_view> views = {"left over"};
    SplitViews(c.text, views);
    EXPECT_EQ(Words(views.begin(), views.end()), c.byBlank) << "the vector is reused";
  }
}

// Words are numbered from 1 and split on spaces only. An n past the last word, zero or negative
// gives an empty string.
TEST(Text, NthWordSplitsOnBlanksOnly) {
  struct Case {
    const char *text;
    int n;
    const char *word;
  } cases[] = {{"a b c", 1, "a"},     {"a b c", 3, "c"}, {"a b c", 4, ""}, {"  a   b  ", 2, "b"},
               {"a\tb c", 1, "a\tb"}, {"", 1, ""},       {"word", 0, ""},  {"word", -1, ""}};
  for (const Case &c : cases)
    EXPECT_EQ(NthWord(c.text, c.n), c.word) << c.text << " " << c.n;
}

TEST(Text, NumbersAreWholeDecimalTextsWithinRange) {
  // The fallback value, returned whenever a text is refused.
  constexpr int64_t none = -777;
  struct Case {
    const char *text;
    int64_t asInt;   // ToInt, none when refused
    int64_t asInt64; // ToInt64, none when refused
  } cases[] = {
      {"0", 0, 0},
      {"42", 42, 42},
      {"-42", -42, -42},
      {"+42", 42, 42},
      {"007", 7, 7},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", -2147483648LL, -2147483648LL},
      {"2147483648", none, 2147483648LL},
      {"9223372036854775807", none, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", none, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", none, none},
      {"", none, none},
      {"+", none, none},
      {"-", none, none},
      {"+-5", none, none},
      {"--5", none, none},
      {" 5", none, none},
      {"5 ", none, none},
      {"5x", none, none},
      {"0x10", none, none},
      {"1e3", none, none},
      {"3.5", none, none},
  };
  // ToInt refuses values outside the 32-bit range, such as 2147483648, that ToInt64 still accepts.
  // Signs, blanks, hex, exponents and decimals are refused by both.
  for (const Case &c : cases) {
    EXPECT_EQ(ToInt(c.text, int(none)), c.asInt) << '"' << c.text << '"';
    EXPECT_EQ(ToInt64(c.text, none), c.asInt64) << '"' << c.text << '"';
  }
  // ParseInteger reports failure through its result and writes the target only on success.
  int32_t kept = 5;
  EXPECT_FALSE(ParseInteger("12a", kept));
  EXPECT_EQ(kept, 5) << "a refused text leaves the value alone";
}

// The current date differs from run to run, so only lengths and separator positions are checked.
// An empty format yields an empty string.
TEST(Text, LocalTimeTextFollowsTheFormat) {
  const std::string date = LocalTimeText("%Y.%m.%d");
  ASSERT_EQ(date.size(), 10u) << date;
  EXPECT_EQ(date[4], '.');
  EXPECT_EQ(date[7], '.');
  EXPECT_EQ(LocalTimeText("%Y-%m-%d %H:%M:%S").size(), 19u);
  EXPECT_EQ(LocalTimeText(""), "");
}

} // namespace
