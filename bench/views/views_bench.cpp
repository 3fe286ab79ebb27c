// Repaint costs of the board and the move list, each beside a plain fill of
// the same area as the floor. Every iteration is one frame; the counters give
// the median and the 99th percentile of the frame times in milliseconds.

#include "chess/boardmodel.h"
#include "randomgame.h"
#include "services/settings.h"
#include "views/boardview.h"
#include "views/palette.h"
#include "views/pieceimages.h"
#include "views/seekgraph.h"
#include "views/sideview.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

namespace {

class TBenchModel : public TBoardModel {
public:
  bool CanUserMove() override { return true; }
  bool HasClocks() override { return true; }
  int64_t ClockMs(TSide side) override { return side == TSide::White ? 183'400 : 95'200; }
  std::string PlayerName(TSide side) override {
    return side == TSide::White ? "GuestQWER" : "stockfishbot";
  }
  std::string Title() override { return "Game 42: blitz 5 0 rated"; }
};

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Wall time and the CPU time of all the process's threads (Qt fills large
// areas on helper threads), so figures stay readable on a busy machine.
template <class TFrame> void TimeFrames(benchmark::State &state, TFrame frame) {
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuMs();
    frame();
    cpu.push_back(ProcessCpuMs() - cpuStart);
    wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  const auto report = [&state](std::vector<double> &ms, const std::string &name) {
    std::sort(ms.begin(), ms.end());
    state.counters[name + "_med_ms"] = ms[ms.size() / 2];
    state.counters[name + "_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  };
  report(wall, "wall");
  report(cpu, "cpu");
}

void FillFloor(benchmark::State &state, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  TimeFrames(state, [&] {
    QPainter canvas(&image);
    canvas.fillRect(image.rect(), ColBackground);
    benchmark::DoNotOptimize(image.constBits());
  });
}

void FloorBoard(benchmark::State &state) {
  FillFloor(state, QSize(800, 800));
}
BENCHMARK(FloorBoard);

void ClickSquare(TBoardView &view, TSquare square) {
  const QPoint at = view.SquareRect(square).center();
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), QPointF(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  }
}

void BoardRepaint(benchmark::State &state) {
  TBoardSettings settings;
  settings.ShowFrame = state.range(0) != 0;
  TBenchModel model;
  PlayRandomGame(model.Game, 30);
  TBoardView view(nullptr, &model);
  view.SetSettings(&settings);
  view.resize(800, 800);
  view.UpdatePosition();
  view.RenderBuffer();
  // A piece of the side to move picked up, its moves marked.
  ClickSquare(view, model.Game.Moves[model.Game.PlyCount - 2].To);
  view.RenderBuffer();
  TimeFrames(state, [&] { benchmark::DoNotOptimize(view.RenderBuffer().constBits()); });
}
BENCHMARK(BoardRepaint)->Arg(0)->Arg(1)->ArgName("frame");

// The same board on a screen that scales by two: 1600x1600 device pixels.
void BoardRepaintAtRatio2(benchmark::State &state) {
  TBoardSettings settings;
  TBenchModel model;
  PlayRandomGame(model.Game, 30);
  TBoardView view(nullptr, &model);
  view.SetSettings(&settings);
  view.resize(800, 800);
  view.UpdatePosition();
  view.RenderBuffer(2);
  ClickSquare(view, model.Game.Moves[model.Game.PlyCount - 2].To);
  view.RenderBuffer(2);
  TimeFrames(state, [&] { benchmark::DoNotOptimize(view.RenderBuffer(2).constBits()); });
}
BENCHMARK(BoardRepaintAtRatio2);

void FloorBoardAtRatio2(benchmark::State &state) {
  FillFloor(state, QSize(1600, 1600));
}
BENCHMARK(FloorBoardAtRatio2);

void FloorDragFrame(benchmark::State &state) {
  FillFloor(state, QSize(200, 200));
}
BENCHMARK(FloorDragFrame);

// A mouse move while dragging, through the toolkit to the screen buffer.
void DragFrame(benchmark::State &state) {
  TBenchModel model;
  TBoardView view(nullptr, &model);
  view.resize(800, 800);
  view.show();
  QApplication::processEvents();
  const QPoint from = view.SquareRect(MakeSquare(6, 0)).center();
  const auto send = [&](QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  };
  send(QEvent::MouseButtonPress, from);
  send(QEvent::MouseMove, from + QPoint(10, -10));
  QApplication::processEvents();
  int step = 0;
  TimeFrames(state, [&] {
    ++step;
    send(QEvent::MouseMove, from + QPoint(step % 200 - 100, -(step % 300)));
    QApplication::processEvents();
  });
}
BENCHMARK(DragFrame);

void FloorSideView(benchmark::State &state) {
  FillFloor(state, QSize(320, 800));
}
BENCHMARK(FloorSideView);

void SideViewRepaint(benchmark::State &state) {
  TBoardSettings settings;
  TBenchModel model;
  PlayRandomGame(model.Game, 300);
  TSideView view(nullptr, &model);
  view.Settings = &settings;
  view.resize(320, 800);
  view.RenderBuffer();
  TimeFrames(state, [&] { benchmark::DoNotOptimize(view.RenderBuffer().constBits()); });
}
BENCHMARK(SideViewRepaint);

// Each frame shows another move count, so the rows are laid out and drawn anew.
void SideViewNewMove(benchmark::State &state) {
  TBoardSettings settings;
  TBenchModel models[2];
  PlayRandomGame(models[0].Game, 300);
  PlayRandomGame(models[1].Game, 299);
  TSideView view(nullptr, &models[0]);
  view.Settings = &settings;
  view.resize(320, 800);
  view.RenderBuffer();
  int frame = 0;
  TimeFrames(state, [&] {
    view.SetModel(&models[++frame % 2]);
    benchmark::DoNotOptimize(view.RenderBuffer().constBits());
  });
}
BENCHMARK(SideViewNewMove);

// One step back or forward through a long game: the board and the move
// list both drawn anew for the shown position.
void StepThrough(benchmark::State &state) {
  TBoardSettings settings;
  TBenchModel model;
  PlayRandomGame(model.Game, 300);
  TBoardView board(nullptr, &model);
  board.SetSettings(&settings);
  board.resize(800, 800);
  TSideView side(nullptr, &model);
  side.Settings = &settings;
  side.resize(320, 800);
  int frame = 0;
  TimeFrames(state, [&] {
    ++frame;
    model.StepTo(model.Game.PlyCount - 1 - frame % 200);
    board.UpdatePosition();
    benchmark::DoNotOptimize(board.RenderBuffer().constBits());
    benchmark::DoNotOptimize(side.RenderBuffer().constBits());
  });
}
BENCHMARK(StepThrough);

void SideViewLayout(benchmark::State &state) {
  TBoardSettings settings;
  TBenchModel model;
  PlayRandomGame(model.Game, 300);
  TSideView view(nullptr, &model);
  view.Settings = &settings;
  view.resize(320, 800);
  view.RenderBuffer();
  QPainter canvas(&view.BackBuffer);
  TimeFrames(state, [&] { benchmark::DoNotOptimize(view.MoveTokens(canvas, 320)); });
}
BENCHMARK(SideViewLayout);

void FloorSeekGraph(benchmark::State &state) {
  FillFloor(state, QSize(600, 400));
}
BENCHMARK(FloorSeekGraph);

// A busy lobby's graph: 500 seeks of every time control and rating, a
// quarter of them computers; each frame is one repaint after a seek changed.
void SeekGraphRepaint(benchmark::State &state) {
  std::map<int, TLobbySeek> seeks;
  const int minutes[] = {1, 2, 3, 5, 10, 15, 20, 30, 45, 90};
  for (int i = 0; i < 500; ++i) {
    TLobbySeek &seek = seeks[i + 1];
    seek.Index = i + 1;
    seek.Player = "Player" + std::to_string(i);
    seek.Rating = std::to_string(800 + i * 37 % 1900);
    seek.Computer = i % 4 == 0;
    seek.Rated = i % 3 != 0;
    seek.Minutes = minutes[i % 10];
    seek.Increment = i % 7;
  }
  TSeekGraph graph(nullptr);
  graph.SetSeeks(&seeks);
  graph.resize(600, 400);
  QImage image(graph.size(), QImage::Format_RGB32);
  graph.render(&image);
  int frame = 0;
  TimeFrames(state, [&] {
    seeks[1 + frame++ % 500].Increment ^= 1;
    graph.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  });
}
BENCHMARK(SeekGraphRepaint);

// What the look costs at start: decoding the twelve piece pictures, and
// scaling them to a square of the default window.
const char *const PictureNames[PictureCount] = {"WP", "WN", "WB", "WR", "WQ", "WK",
                                                "BP", "BN", "BB", "BR", "BQ", "BK"};

void PictureDecode(benchmark::State &state) {
  for (auto _ : state)
    for (int p = 0; p < PictureCount; ++p) {
      QFile file(QString(":/pieces/") + PictureNames[p]);
      file.open(QIODevice::ReadOnly);
      TPicture picture;
      benchmark::DoNotOptimize(DecodePicture(file.readAll(), picture));
    }
}
BENCHMARK(PictureDecode)->Unit(benchmark::kMillisecond);

void PictureScale(benchmark::State &state) {
  std::vector<TPicture> pictures(PictureCount);
  for (int p = 0; p < PictureCount; ++p) {
    QFile file(QString(":/pieces/") + PictureNames[p]);
    file.open(QIODevice::ReadOnly);
    DecodePicture(file.readAll(), pictures[size_t(p)]);
  }
  for (auto _ : state)
    for (const TPicture &picture : pictures)
      benchmark::DoNotOptimize(ScalePicture(picture, 64));
}
BENCHMARK(PictureScale)->Unit(benchmark::kMillisecond);

} // namespace
