#pragma once
// What the engine player tells: status messages, console notes, the engine
// pane's analysis lines, the whisper or kibitz after each move and the status
// bar text. The one part that talks to the owner's listener.

#include "bot/botlistener.h"
#include "chess/position.h"
#include "engine/uciengine.h"
#include "ics/session.h"
#include "services/settings.h"

#include <cstdint>
#include <string>
#include <vector>

class TSearchDriver;

// What the running search has said so far.
struct TSearchInfo {
  TUciInfo Last; // the last line with a score and a variation
  TPosition Pos; // the position searched
  int32_t Depth = 0;
  int64_t Nodes = -1;
  int64_t Nps = -1;

  // "+0.31" in the engine's view, or White's.
  std::string ScoreText(bool whiteView) const;
  // The variation in SAN, cut after limit characters.
  std::string PvText(size_t limit) const;
};

class TBotReporter {
public:
  explicit TBotReporter(TIcsSession &session);

  // Null: nobody listens.
  void SetListener(TBotListener *listener);
  TBotListener &Listener() const { return *Hooks; }

  void Status(const std::string &text, bool alert);
  // Shows what is waiting first, so lines keep their order.
  void Output(const std::string &text, const std::string &score = {});
  // A console line: "-- " and the text.
  void Note(const std::string &text);
  // A console line and an alert.
  void Alert(const std::string &text);
  void Answered(const std::string &text);

  // An analysis line taken in but not shown yet: a move that came in the
  // same read goes to the server before the lines ahead of it are formatted.
  // ponderSan is set while pondering.
  void Queue(const TSearchInfo &info, int64_t timeMs, const std::string &ponderSan);
  void ShowAnalysis();

  // The whisper or kibitz after an engine move, or after a book move.
  void ReportMove(TKibitz kibitz, const TSearchInfo &info, int64_t thinkMs);
  void ReportBookMove(TKibitz kibitz);

  // "Engine8 thinking d14 +0.42  lag 85 ms".
  static std::string StatusText(const std::string &engineName, const TSearchDriver &search);

private:
  struct TUnshown {
    TSearchInfo Info;
    int64_t TimeMs = 0;
    std::string PonderSan;
  };

  TIcsSession &Session;
  TBotListener *Hooks;
  std::vector<TUnshown> Unshown;
};
