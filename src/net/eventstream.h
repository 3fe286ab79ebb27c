#pragma once
// Cuts a stream of server-sent events into events: lines end at the line
// feed (one carriage return before it is dropped), "event:" names the event,
// "data:" lines are joined with line feeds, an empty line ends the event.
// Other fields and comments are ignored.

#include "net/incoming.h"

#include <cstddef>
#include <string>
#include <string_view>

// An event whose data grows past this size is handed on in pieces of exactly
// this size, the way the connection hands on an endless line: a bridge that
// never ends its event must not make the client's memory grow without bound.
inline constexpr size_t MaxEventBytes = MaxPendingBytes;

class TEventStreamSink {
public:
  virtual ~TEventStreamSink() = default;
  virtual void OnEvent(std::string_view name, std::string_view data) = 0;
};

// The state of one event stream; used by one thread.
class TEventStreamParser {
public:
  void Feed(std::string_view bytes, TEventStreamSink &sink);
  void Reset();

private:
  enum TLineMode { lmField, lmData, lmSkip };

  void TakeLine(std::string_view line, TEventStreamSink &sink);
  void StartLongLine(TEventStreamSink &sink);
  void AppendData(std::string_view value, TEventStreamSink &sink);
  void HandOnFullPieces(TEventStreamSink &sink);

  std::string Line;         // the current line while it has no line feed
  TLineMode Mode = lmField; // how the rest of an over-long line is taken
  std::string Name;         // of the event being read
  std::string Data;         // of the event being read
  bool HasData = false;     // a data line was seen since the last piece
};
