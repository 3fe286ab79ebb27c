/*
 * Checks TEventStreamParser, which reads a server-sent event stream fed in arbitrary pieces and
 * hands each finished event's name and data to a TEventStreamSink. TRecorder keeps every event it
 * is handed. FeedInChunks cuts a stream into equal chunks, so the same stream can be fed whole or
 * a few bytes at a time. The cases cover field syntax, line ends, the events the parser holds back
 * and the MaxEventBytes cap.
 */
#include "net/eventstream.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using TEvents = std::vector<std::pair<std::string, std::string>>;

// Copies each event's name and data into owned strings, so they outlive the call.
class TRecorder : public TEventStreamSink {
public:
  void OnEvent(std::string_view name, std::string_view data) override {
    Events.emplace_back(std::string(name), std::string(data));
  }
  TEvents Events;
};

TEvents FeedInChunks(std::string_view stream, size_t chunk) {
  TEventStreamParser parser;
  TRecorder recorder;
  // The last chunk may be shorter than the others.
  for (size_t at = 0; at < stream.size(); at += chunk)
    parser.Feed(stream.substr(at, chunk), recorder);
  return recorder.Events;
}

TEST(EventStream, EventsAreTheSameHoweverTheBytesArrive) {
  struct TCase {
    const char *Name;
    std::string Stream;
    TEvents Expected;
  };
  const TCase cases[] = {
      {"one event without a name", "data: hello\n\n", {{"", "hello"}}},
      {"named event, name trimmed", "event:  p \ndata: fics% \n\n", {{"p", "fics% "}}},
      {"two data lines joined by a line feed", "data: a\ndata: b\n\n", {{"", "a\nb"}}},
      {"CR LF line ends lose the CR", "event: id\r\ndata: x1\r\n\r\n", {{"id", "x1"}}},
      {"only one CR is removed", "data: a\r\r\n\n", {{"", "a\r"}}},
      {"no blank after the colon", "data:tight\n\n", {{"", "tight"}}},
      {"only one leading blank is removed", "data:  two\n\n", {{"", " two"}}},
      {"an empty data line is an empty line", "data:\n\n", {{"", ""}}},
      {"an event without data is not handed on", "event: p\n\nid: 7\n\n", {}},
      {"comments and other fields are ignored",
       ": keep-alive\nid: 3\nretry: 10\ndata: x\nfoo: bar\n\n",
       {{"", "x"}}},
      {"the name does not carry over to the next event",
       "event: p\ndata: a% \n\ndata: b\n\n",
       {{"p", "a% "}, {"", "b"}}},
      {"an unfinished event is held back", "data: done\n\ndata: half", {{"", "done"}}},
      {"several empty lines between events", "data: a\n\n\n\ndata: b\n\n", {{"", "a"}, {"", "b"}}},
      {"the field name must start the line", " data: x\n\n", {}},
  };
  for (const TCase &c : cases)
    for (size_t chunk : {c.Stream.size(), size_t(1), size_t(2), size_t(3), size_t(7)})
      EXPECT_EQ(FeedInChunks(c.Stream, chunk), c.Expected) << c.Name << ", chunks of " << chunk;
}

// An event is cut into pieces of the cap, however its data grows.
TEST(EventStream, OverlongEventsAreHandedOnInPiecesOfTheCap) {
  struct TCase {
    const char *Name;
    std::string Stream;
    size_t Pieces; // of exactly MaxEventBytes
    std::string Rest;
  };
  // 2 * MaxEventBytes + 5 bytes of data give two pieces of exactly the cap, then a rest of five
  // x's that is handed on only once the empty line ends the event.
  const std::string big(2 * MaxEventBytes + 5, 'x');
  std::string manyLines;
  // Each 16-byte line adds 10 bytes of data: nine digits and the joining line feed. About 1.25
  // times the cap of data therefore arrives, so one full piece is handed on and the rest is held
  // back for lack of an empty line.
  while (manyLines.size() < 2 * MaxEventBytes)
    manyLines += "data: 123456789\n";
  const TCase cases[] = {
      {"one data line of many megabytes, no line feed yet", "data: " + big, 2, ""},
      {"one data line of many megabytes, then the end", "data: " + big + "\n\n", 2, "xxxxx"},
      {"endless data lines and no empty line", manyLines, 1, ""},
  };
  for (const TCase &c : cases) {
    // Two chunk sizes, one of them odd, show that the cut does not depend on where reads end.
    for (size_t chunk : {size_t(4096), size_t(65536 + 3)}) {
      const TEvents events = FeedInChunks(c.Stream, chunk);
      ASSERT_GE(events.size(), c.Pieces) << c.Name;
      for (size_t i = 0; i < c.Pieces; ++i)
        EXPECT_EQ(events[i].second.size(), MaxEventBytes) << c.Name << ", piece " << i;
      if (!c.Rest.empty()) {
        ASSERT_EQ(events.size(), c.Pieces + 1) << c.Name;
        EXPECT_EQ(events.back().second, c.Rest) << c.Name;
      } else {
        EXPECT_EQ(events.size(), c.Pieces) << c.Name;
      }
    }
  }
}

TEST(EventStream, OverlongOtherLinesAreDroppedAndReadingGoesOn) {
  // An id line longer than the cap is dropped, yet the event name before it and the data after it
  // still make one event.
  const std::string stream =
      "event: p\n" + std::string("id: ") + std::string(MaxEventBytes + 10, '7') + "\ndata: ok\n\n";
  const TEvents expected = {{"p", "ok"}};
  EXPECT_EQ(FeedInChunks(stream, 8192), expected);
  EXPECT_EQ(FeedInChunks(stream, stream.size()), expected);
}

} // namespace
