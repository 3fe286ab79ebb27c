// The seek graph repaints only the places of the seeks that changed: what
// the screen then shows must be what a whole repaint draws.

#include "views/seekgraph.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Player is built from the index, and Type is always "blitz".
TLobbySeek Seek(int index, int minutes, const char *rating, bool computer, bool rated) {
  TLobbySeek seek;
  seek.Index = index;
  seek.Player = "Player" + std::to_string(index);
  seek.Rating = rating;
  seek.Computer = computer;
  seek.Rated = rated;
  seek.Minutes = minutes;
  seek.Type = "blitz";
  return seek;
}

QImage Shown(TSeekGraph &graph) {
  // Pending repaints run first, so the grab shows what the incremental paint actually left on
  // screen.
  QApplication::processEvents();
  // Both images go to RGB32, so the == below compares pixels and not formats.
  return graph.screen()->grabWindow(graph.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Whole(TSeekGraph &graph) {
  // grab() renders the whole widget afresh, which is the reference for every check.
  return graph.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(SeekGraph, ChangedSeeksArePaintedAgainWhereTheyWereAndWhereTheyAre) {
  std::map<int, TLobbySeek> seeks;
  // Thirty seeks of 1 to 12 minutes with ratings 953 to 2490 (900 + index × 53). Every fourth is a
  // computer and every third unrated.
  for (int index = 1; index <= 30; ++index)
    seeks[index] = Seek(index, index % 12 + 1, std::to_string(900 + index * 53).c_str(),
                        index % 4 == 0, index % 3 != 0);
  TSeekGraph graph(nullptr);
  graph.SetSeeks(&seeks);
  graph.resize(420, 300);
  graph.show();
  ASSERT_TRUE(Shown(graph) == Whole(graph)) << "the first paint";

  const struct {
    const char *Name;
    std::function<void()> Change;
    std::set<int> Changed;
  } cases[] = {
      {"a seek moves", [&] { seeks[5] = Seek(5, 45, "2400", false, true); }, {5}},
      {"a seek goes", [&] { seeks.erase(7); }, {7}},
      {"a seek comes", [&] { seeks[40] = Seek(40, 2, "1200", true, false); }, {40}},
      {"one goes, another takes its place",
       [&] {
         // Seek 9 reappears as 41 at the same spot with Computer flipped so it draws differently,
         // then 9 is erased, and both indices are reported.
         seeks[41] = seeks.at(9);
         seeks[41].Index = 41;
         seeks[41].Computer = !seeks[41].Computer;
         seeks.erase(9);
       },
       {9, 41}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    c.Change();
    // Only the listed indices are reported, so any stale pixel left at an old or new place makes
    // the grabs differ.
    graph.SeeksChanged(c.Changed);
    EXPECT_TRUE(Shown(graph) == Whole(graph));
  }
  seeks.clear();
  // Index 1 is reported although every seek is gone, then the note is set.
  graph.SeeksChanged({1});
  graph.SetNote("No seeks at the moment");
  EXPECT_TRUE(Shown(graph) == Whole(graph)) << "the last seek went: the note shows";
}

} // namespace
