/*
 * Checks the timeseal framing of outgoing lines. TimesealArrange builds the block-padded plain
 * form of a line and its stamp. TimesealEncode scrambles that form with TimesealKey and ends the
 * frame. The fake server's DecodeTimesealFrame must then recover both the line and the stamp.
 * Further tests cover the stamp taken from the clock, the two hello lines and the ping answer.
 */
#include "base/clock.h"
#include "demo/fakefics.h"
#include "net/timeseal.h"

#include <gtest/gtest.h>

namespace {

// Builds a string from byte values, so expected bytes above 127 and control values can be written
// as plain numbers.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values)
    bytes += static_cast<char>(value);
  return bytes;
}

TEST(Timeseal, KeyIsTheFiftyCharacterServerText) {
  EXPECT_EQ(TimesealKey.size(), 50u);
}

TEST(Timeseal, ArrangesTheWorkedExample) {
  EXPECT_EQ(TimesealArrange("ab", 42),
            Bytes({'1', 'b', '1', '4', '1', 25, '1', '2', '1', 24, '1', 'a'}));
}

TEST(Timeseal, EncodesTheWorkedExampleWithTheServersKey) {
  EXPECT_EQ(TimesealEncode("ab", 42),
            Bytes({197, 107, 188, 177, 162, 205, 176, 191, 161, 152, 121, 135, 128, 10}));
}

// Arranged sizes come in whole 12-byte blocks. For example, "quit" with stamp 123456 fills 4 + 6
// digits + the two marker bytes 24 and 25 = 12, while "quits" needs 13 and so takes 24.
TEST(Timeseal, PadsToWholeBlocksOnly) {
  struct TCase {
    std::string Line;
    int64_t Stamp;
    size_t ArrangedSize;
  };
  const TCase cases[] = {
      {"", 42, 12},          // empty line: 24, "42", 25, eight times "1"
      {"quit", 123456, 12},  // exactly one block: no padding
      {"quits", 123456, 24}, // one byte over: a whole second block
      {"", 0, 12},           {std::string(20, 'x'), 9999999, 36},
  };
  for (const TCase &c : cases) {
    const std::string arranged = TimesealArrange(c.Line, c.Stamp);
    EXPECT_EQ(arranged.size(), c.ArrangedSize) << c.Line << " " << c.Stamp;
    // The encoded frame is cut to ArrangedSize + 1 bytes, which drops the trailing line feed and
    // keeps the end byte before it. This is the form the decoder accepts.
    const std::optional<fakefics::TReceivedLine> decoded = fakefics::DecodeTimesealFrame(
        TimesealEncode(c.Line, c.Stamp).substr(0, c.ArrangedSize + 1));
    ASSERT_TRUE(decoded) << c.Line;
    EXPECT_EQ(decoded->Text, c.Line);
    EXPECT_EQ(decoded->Stamp, c.Stamp);
  }
  // A line of exactly one block keeps its bytes, only swapped.
  EXPECT_EQ(TimesealArrange("quit", 123456),
            Bytes({25, 'u', '5', 't', '3', '1', '2', 24, '4', 'i', '6', 'q'}));
}

TEST(Timeseal, KeyPositionKeepsCountingAcrossBlocks) {
  // Arranged bytes 0 and 50 are equal ("x" in both places), so their scrambled
  // forms are equal exactly when position 50 uses key character 0 again.
  const std::string line(70, 'x');
  const std::string arranged = TimesealArrange(line, 1);
  ASSERT_EQ(arranged[0], arranged[50]);
  ASSERT_EQ(arranged[0], arranged[49]);
  const std::string framed = TimesealEncode(line, 1);
  EXPECT_EQ(framed[50], framed[0]);
  EXPECT_NE(framed[49], framed[0]);
  // Each frame ends with byte 128 and then a line feed, after the scrambled block bytes.
  EXPECT_EQ(framed.substr(framed.size() - 2), Bytes({128, 10}));
}

// The stamp wraps every 10,000,000 ticks: tick 123,456,789 gives 3,456,789, and tick 10,000,000
// gives 0.
TEST(Timeseal, StampIsTheTickModuloTenMillion) {
  const std::pair<int64_t, int64_t> cases[] = {
      {10'000'000, 0}, {10'000'042, 42}, {123'456'789, 3'456'789}, {9'999'999, 9'999'999}};
  for (auto [tick, stamp] : cases) {
    TManualClock clock(tick);
    TScopedClock scope(clock);
    EXPECT_EQ(TimesealStamp(), stamp) << tick;
  }
  // Stamp 0 is the single digit "0".
  EXPECT_EQ(TimesealArrange("", 0),
            Bytes({'1', '0', '1', '1', '1', '1', '1', '1', '1', 25, '1', 24}));
}

TEST(Timeseal, HelloLinesAndPingAnswerDecode) {
  const std::pair<std::string, std::string> cases[] = {
      {TimesealHello(TTimeseal::V1), "TIMESTAMP|ostrel|Ostrel ICS|"},
      {TimesealHello(TTimeseal::V2), "TIMESEAL2|ostrel|Ostrel ICS|"},
  };
  for (const auto &[hello, expected] : cases)
    EXPECT_EQ(hello, expected);
  // The ping answer is itself a timeseal frame, with a line feed after it. Its text is control
  // byte 2 followed by '9', and its stamp is the argument given.
  const std::string answer = TimesealPingAnswer(77);
  const auto decoded = fakefics::DecodeTimesealFrame(answer.substr(0, answer.size() - 1));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Text, "\x02"
                           "9");
  EXPECT_EQ(decoded->Stamp, 77);
}

} // namespace
