/*
 * Parses a server-sent event stream piece by piece. Feed cuts the bytes at line feeds, keeps a
 * line that has no feed yet in Line across calls, and hands whole lines to TakeLine. TakeLine
 * builds Name and Data until a blank line sends the event to the sink. A line that outgrows
 * MaxEventBytes without a feed switches Mode: a data line keeps streaming into Data, and any other
 * line is dropped up to its feed.
 */
#include "net/eventstream.h"

#include "base/text.h"

namespace {

constexpr std::string_view DataField = "data:";
constexpr std::string_view EventField = "event:";

std::string_view DataValue(std::string_view line) {
  line.remove_prefix(DataField.size());
  // Only one blank after the colon goes, so "data:  x" gives " x".
  if (!line.empty() && line.front() == ' ')
    line.remove_prefix(1);
  return line;
}

} // namespace

void TEventStreamParser::Reset() {
  Line.clear();
  Mode = lmField;
  Name.clear();
  Data.clear();
  HasData = false;
}

void TEventStreamParser::Feed(std::string_view bytes, TEventStreamSink &sink) {
  while (!bytes.empty()) {
    const size_t feed = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, feed);
    bytes.remove_prefix(feed == std::string_view::npos ? bytes.size() : feed + 1);
    const bool ended = feed != std::string_view::npos;

    if (Mode == lmData) {
      std::string_view value = piece;
      if (ended && !value.empty() && value.back() == '\r')
        value.remove_suffix(1);
      Data.append(value);
      if (!value.empty())
        HasData = true;
      HandOnFullPieces(sink);
    } else if (Mode == lmField) {
      // A whole line with nothing buffered is taken straight from the input, without being copied
      // into Line.
      if (ended && Line.empty()) {
        std::string_view line = piece;
        if (!line.empty() && line.back() == '\r')
          line.remove_suffix(1);
        TakeLine(line, sink);
      } else {
        Line.append(piece);
        if (ended) {
          if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
          TakeLine(Line, sink);
          Line.clear();
        } else if (Line.size() > MaxEventBytes) {
          StartLongLine(sink);
        }
      }
    }
    // Any line feed ends an over-long line, so lmData and lmSkip last only until the next one.
    if (ended)
      Mode = lmField;
  }
}

void TEventStreamParser::StartLongLine(TEventStreamSink &sink) {
  if (Line.compare(0, DataField.size(), DataField) == 0) {
    AppendData(DataValue(Line), sink);
    Mode = lmData;
  } else {
    Mode = lmSkip;
  }
  Line.clear();
  Line.shrink_to_fit();
}

void TEventStreamParser::TakeLine(std::string_view line, TEventStreamSink &sink) {
  // An event with no data line is not sent, but its name is still cleared.
  if (line.empty()) {
    if (HasData)
      sink.OnEvent(Name, Data);
    Name.clear();
    Data.clear();
    HasData = false;
  } else if (line.substr(0, EventField.size()) == EventField) {
    Name = Trim(line.substr(EventField.size()));
  } else if (line.substr(0, DataField.size()) == DataField) {
    AppendData(DataValue(line), sink);
  }
}

void TEventStreamParser::AppendData(std::string_view value, TEventStreamSink &sink) {
  // Data lines are joined, so "data: a" then "data: b" give "a\nb".
  if (HasData)
    Data += '\n';
  Data.append(value);
  HasData = true;
  HandOnFullPieces(sink);
}

void TEventStreamParser::HandOnFullPieces(TEventStreamSink &sink) {
  if (Data.size() < MaxEventBytes)
    return;
  size_t from = 0;
  // With MaxEventBytes at 1 MiB, 2.5 MiB of data gives two full pieces, each sent under the
  // current Name, and leaves 0.5 MiB.
  while (Data.size() - from >= MaxEventBytes) {
    sink.OnEvent(Name, std::string_view(Data).substr(from, MaxEventBytes));
    from += MaxEventBytes;
  }
  Data.erase(0, from);
  HasData = !Data.empty();
}
