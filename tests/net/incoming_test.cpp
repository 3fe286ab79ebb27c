/*
 * Feeds raw server text to TIncomingText in chunks and checks, through a recording sink, which
 * lines, prompts and pings it reports and what text it still holds back. A table of cases drives
 * one test. Other tests cover the cap on text that has no line feed, Reset dropping a half-read
 * telnet command, and the TIcsNet item queue that lines and prompts end up in. The queue is also
 * checked to keep working after being drained again and again.
 */
#include "net/connection.h"
#include "net/incoming.h"

#include <gtest/gtest.h>

namespace {

// Records what the incoming text reports, one string per event:
// "G" a ping, "L:" a line, "P:" a prompt.
class TRecorder : public TIncomingSink {
public:
  void OnPing() override { Events.push_back("G"); }
  void OnLine(std::string_view text) override { Events.push_back("L:" + std::string(text)); }
  void OnPrompt(std::string_view text) override { Events.push_back("P:" + std::string(text)); }
  std::vector<std::string> Events;
};

using namespace std::string_literals;

// One table row. Each chunk goes to its own Feed call, in order, so a row with several chunks
// tests text split across reads. Rest is what TakeRest must return at the end: text not reported
// yet.
struct TCase {
  const char *Name;
  std::vector<std::string> Chunks;
  std::vector<std::string> Events;
  std::string Rest;
};

// In these rows a prompt is reported only when the held text ends in a mark such as '%' or '>'
// followed by a blank, in "login: " or "password: ", or in the guest question's closing colon. A
// bare '%', a blank after a letter, or a quoted colon in other text stays pending. Telnet IAC
// sequences are dropped even when split across reads. A "[G]" followed by NUL is a ping wherever
// it sits, and removing one can expose another.
const TCase Cases[] = {
    {"line split across reads, LF CR ends",
     {"Hello wo", "rld\n\r", "next\n"},
     {"L:Hello world", "L:next"},
     ""},
    {"CR LF ends, rest waits", {"abc\r\ndef"}, {"L:abc"}, "def"},
    {"empty lines", {"\n\r\n"}, {"L:", "L:"}, ""},
    {"command prompt without newline", {"fics% "}, {"P:fics% "}, ""},
    {"login prompt after a welcome line", {"Welcome\n\rlogin: "}, {"L:Welcome", "P:login: "}, ""},
    {"password prompt behind IAC WILL ECHO", {"\xff\xfb\x01password: "}, {"P:password: "}, ""},
    {"line behind IAC WONT ECHO",
     {"\xff\xfc\x01\n\r**** Starting\n\r"},
     {"L:", "L:**** Starting"},
     ""},
    {"prompt split across reads", {"fics", "% "}, {"P:fics% "}, ""},
    {"prompt marks", {"a> "}, {"P:a> "}, ""},
    {"two characters are enough", {"% "}, {"P:% "}, ""},
    {"percent without blank waits", {"fics%"}, {}, "fics%"},
    {"blank after a letter waits", {"The game is "}, {}, "The game is "},
    {"carriage returns do not hide a prompt", {"fics% \r"}, {"P:fics% "}, ""},
    {"IAC with option byte",
     {"ab\xff\xfb\x01"
      "cd\n"},
     {"L:abcd"},
     ""},
    {"IAC with a two-byte command",
     {"ab\xff\xf1"
      "cd\n"},
     {"L:abcd"},
     ""},
    {"IAC last byte of a read",
     {"ab\xff", "\xfb\x01"
                "cd\n"},
     {"L:abcd"},
     ""},
    {"IAC command split after its second byte",
     {"ab\xff\xfd", "\x03"
                    "cd\n"},
     {"L:abcd"},
     ""},
    {"IAC two-byte command split",
     {"ab\xff", "\xf1"
                "cd\n"},
     {"L:abcd"},
     ""},
    {"ping inside a line", {"ab[G]\0cd\n"s}, {"G", "L:abcd"}, ""},
    {"ping split across reads", {"ab[G", "]\0cd\n"s}, {"G", "L:abcd"}, ""},
    {"ping split before its NUL", {"ab[G]", "\0cd\n"s}, {"G", "L:abcd"}, ""},
    {"two pings in one read", {"[G]\0[G]\0x\n"s}, {"G", "G", "L:x"}, ""},
    {"ping revealed by removing another", {"[G[G]\0]\0\n"s}, {"G", "G", "L:"}, ""},
    {"ping bracket without NUL is text", {"[G]\n"}, {"L:[G]"}, ""},
    {"NUL bytes dropped", {"a\0b\0\n"s}, {"L:ab"}, ""},
    {"guest question without blank",
     {"\n\rPress return to enter the FICS as \"guest\":"},
     {"L:", "P:Press return to enter the FICS as \"guest\":"},
     ""},
    {"quoted colon elsewhere waits", {"He said \"x\":"}, {}, "He said \"x\":"},
    {"line and prompt in one read",
     {"<12> rnbqkbnr\n\rfics% "},
     {"L:<12> rnbqkbnr", "P:fics% "},
     ""},
};

// A fresh TIncomingText and recorder per row keep state from leaking between rows; the row's name
// goes into each failure message.
TEST(IncomingText, CutsLinesPromptsAndPings) {
  for (const TCase &c : Cases) {
    TIncomingText incoming;
    TRecorder recorder;
    for (const std::string &chunk : c.Chunks)
      incoming.Feed(chunk, recorder);
    EXPECT_EQ(recorder.Events, c.Events) << c.Name;
    EXPECT_EQ(incoming.TakeRest(), c.Rest) << c.Name;
  }
}

// Sends MaxPendingBytes + 100 bytes of 'x' with no line feed. Pending text must stay below
// MaxPendingBytes after every Feed. Once the cap is reached, exactly one line of MaxPendingBytes
// characters is handed on ('L:' adds the 2). The last 100 bytes stay pending until the line feed
// ends them.
TEST(IncomingText, EndlessTextWithoutLineFeedIsCappedAndHandedOn) {
  TIncomingText incoming;
  TRecorder recorder;
  const std::string chunk(8192, 'x');
  size_t sent = 0;
  while (sent < MaxPendingBytes + 100) {
    // Clamps the last chunk so exactly MaxPendingBytes + 100 bytes go in. For example, with 100
    // bytes left the chunk is 100 bytes, not 8192.
    const size_t size = std::min(chunk.size(), MaxPendingBytes + 100 - sent);
    incoming.Feed(std::string_view(chunk).substr(0, size), recorder);
    sent += size;
    ASSERT_LT(incoming.Pending().size(), MaxPendingBytes);
  }
  ASSERT_EQ(recorder.Events.size(), 1u);
  EXPECT_EQ(recorder.Events[0].size(), 2 + MaxPendingBytes);
  EXPECT_EQ(incoming.Pending().size(), 100u);
  incoming.Feed("\n", recorder);
  ASSERT_EQ(recorder.Events.size(), 2u);
  EXPECT_EQ(recorder.Events[1], "L:" + std::string(100, 'x'));
}

// The 0xff at the end of the first Feed would start a telnet command. After Reset, the following
// 0xfb is plain text and the half line is gone, so the only event is a line that begins with that
// byte.
TEST(IncomingText, ResetForgetsTextAndTelnetState) {
  TIncomingText incoming;
  TRecorder recorder;
  incoming.Feed("half a line\xff", recorder);
  incoming.Reset();
  incoming.Feed("\xfb"
                "ok\n",
                recorder);
  EXPECT_EQ(recorder.Events, (std::vector<std::string>{"L:\xfbok"}));
}

// The ping is split from its NUL across two ProcessIncoming calls and yields no queued item. Only
// the welcome line and the login prompt come out, in arrival order, and the queue is then empty.
TEST(IcsNetIncoming, QueuesLinesAndPromptsInOrder) {
  TIcsNet net;
  net.ProcessIncoming("Welcome\n\r[G]"s);
  net.ProcessIncoming("\0login: "s);
  std::vector<std::pair<TNetItemKind, std::string>> items;
  TNetItem item;
  while (net.PopItem(item))
    items.emplace_back(item.Kind, item.Text);
  const std::vector<std::pair<TNetItemKind, std::string>> expected = {{nkLine, "Welcome"},
                                                                      {nkPrompt, "login: "}};
  EXPECT_EQ(items, expected);
  EXPECT_FALSE(net.PopItem(item));
}

// Three rounds of 100 pushes and 100 pops check first-in-first-out order, and check that an
// emptied queue accepts and returns items again.
TEST(IcsNetIncoming, QueueRestartsAfterBeingEmptied) {
  TIcsNet net;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 100; ++i)
      net.PushItem(nkLine, std::to_string(round * 100 + i));
    TNetItem item;
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(net.PopItem(item));
      EXPECT_EQ(item.Text, std::to_string(round * 100 + i));
    }
    EXPECT_FALSE(net.PopItem(item));
  }
}

} // namespace
