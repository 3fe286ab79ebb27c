// Arbitrary bytes as a stretch of server output, one line per line feed,
// through the session's event handling and the analysis reader. Whatever
// arrives, the session must keep its games and chats consistent.
#include "ics/analysis.h"
#include "ics/classify.h"
#include "ics/session.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  TIcsSession session;
  session.ServerHandle = "Me";
  session.OnGameUpdate = [&session](TIcsGame &game) {
    if (game.Game.PlyCount < 0 || game.Game.PlyCount > MaxPlies)
      std::abort();
    (void)game.TabCaption();
    (void)game.Title();
    (void)game.PgnFields();
    if (game.Ended)
      session.CloseGame(&game);
  };
  TIcsEvent event;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos)
      end = input.size();
    const std::string_view line = input.substr(start, end - start);
    ClassifyLine(line, event);
    session.HandleEvent(event);
    if (!session.Games.empty())
      (void)ParseAnalysis(session.Games.back()->Game, line);
    start = end + 1;
  }
  if (session.Chats.empty() || !session.Chats[0]->Key.empty())
    std::abort();
  return 0;
}
