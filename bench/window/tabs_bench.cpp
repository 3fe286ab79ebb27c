// The window's per-line and per-switch costs: a server line into the console
// (one line per tick, and a flood batched by the tick), a chat line into the
// shown chat with its repaint, and a switch between two game tabs of 100
// moves each with the board and move list repainted. The counters give the
// median and the 99th percentile in microseconds.

#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/gametabs.h"
#include "app/mainform.h"
#include "app/tabcontrol.h"
#include "app/textboxes.h"
#include "randomgame.h"
#include "views/boardview.h"
#include "views/chatview.h"
#include "views/sideview.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

template <class TStep> void TimeSteps(benchmark::State &state, int perStep, TStep step) {
  std::vector<double> us;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count() /
                 perStep);
  }
  std::sort(us.begin(), us.end());
  state.counters["med_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

struct TWindow {
  QTemporaryDir Folder;
  std::unique_ptr<TMainForm> Form;
  TWindow() {
    Form = std::make_unique<TMainForm>(Folder.filePath("ostrel_ics.ini").toStdString(),
                                       Folder.filePath("ostrel_ics").toStdString());
    Form->resize(1200, 800);
    Form->show();
    QApplication::processEvents();
  }
};

const std::string ServerLine =
    "GuestQBCD(U)(----) seeking 5 0 unrated blitz f (\"play 12\" to respond)";

// The console kept near its cap, as in a long session.
void FillConsole(TMainForm &form) {
  TIcsSession &session = form.Core.Session();
  for (int i = 0; i < MaxBoxLines - 100; ++i)
    session.AddLine(session.Console(), ServerLine);
  form.Console().Flush();
}

void ConsoleLine(benchmark::State &state) {
  TWindow window;
  TMainForm &form = *window.Form;
  FillConsole(form);
  TIcsSession &session = form.Core.Session();
  TimeSteps(state, 1, [&] {
    session.AddLine(session.Console(), ServerLine);
    form.Console().Flush();
  });
}
BENCHMARK(ConsoleLine);

void ConsoleFlood(benchmark::State &state) {
  TWindow window;
  TMainForm &form = *window.Form;
  FillConsole(form);
  TIcsSession &session = form.Core.Session();
  TimeSteps(state, 100, [&] {
    for (int i = 0; i < 100; ++i)
      session.AddLine(session.Console(), ServerLine);
    form.Console().Flush();
  });
}
BENCHMARK(ConsoleFlood);

void ChatLine(benchmark::State &state) {
  TWindow window;
  TMainForm &form = *window.Form;
  TIcsSession &session = form.Core.Session();
  TIcsChat &chat = *form.ChatTabs().Current();
  for (int i = 0; i < 1000; ++i)
    session.AddChatLine(chat, "Anna(GM): " + ServerLine, 4 * 256);
  TimeSteps(state, 1, [&] {
    session.AddChatLine(chat, "Anna(GM): " + ServerLine, 4 * 256);
    benchmark::DoNotOptimize(form.ChatTabs().View()->RenderBuffer().constBits());
  });
}
BENCHMARK(ChatLine);

void TabSwitch(benchmark::State &state) {
  TWindow window;
  TMainForm &form = *window.Form;
  for (int gameNo : {11, 12}) {
    TIcsGame &game = form.Core.Session().GetGame(gameNo);
    PlayRandomGame(game.Game, 200);
    static_cast<TCoreListener &>(form).OnGameUpdate(game);
  }
  int tab = 0;
  TimeSteps(state, 1, [&] {
    tab = 1 - tab;
    form.GameTabs().Control()->Tabs->setCurrentIndex(tab);
    benchmark::DoNotOptimize(form.Board().RenderBuffer().constBits());
    benchmark::DoNotOptimize(form.Side().RenderBuffer().constBits());
  });
}
BENCHMARK(TabSwitch);

} // namespace
