// Arbitrary bytes as one server line: classifier, board line, clock texts;
// and, one line per line feed, as the answer to "moves N".
#include "base/text.h"
#include "ics/classify.h"
#include "ics/events.h"
#include "ics/movelist.h"
#include "ics/style12.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view line(reinterpret_cast<const char *>(data), size);
  TIcsEvent event;
  ClassifyLine(line, event);
  if (event.Kind == ieStyle12)
    (void)Style12ToFen(event.Style12);
  TStyle12 record;
  if (ParseStyle12(line, record))
    (void)Style12ToFen(record);
  (void)ParseClock(line);
  std::string text(line);
  (void)StripPrompts(text);
  size_t pos = 0;
  std::string name;
  int number = 0;
  (void)ParseHandle(line, pos, name, number);
  (void)OpensMoveList(line, 12, "Anna", "Bob");
  (void)ClosesMoveList(line);
  TMoveListAnswer answer;
  (void)ParseMoveList(SplitWords(line, "\n"), answer);
  return 0;
}
