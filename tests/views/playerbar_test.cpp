// The players' bars along the board's edges: which player each shows, the
// clock always whole, the name cut before it, the material ahead.

#include "base/clock.h"
#include "base/text.h"
#include "testmodel.h"
#include "views/canvas.h"
#include "views/fonts.h"
#include "views/palette.h"
#include "views/playerbar.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Both bars read the one shared Model. Top is built with true and Bottom with false, and the first
// test expects Top to show Black unless Model.Flipped is set.
class PlayerBars : public ::testing::Test {
protected:
  // Each bar starts 320 wide and exactly its own RowHeight tall, so a render has a defined size
  // before any test resizes it.
  PlayerBars() {
    for (TPlayerBar *bar : {&Top, &Bottom})
      bar->resize(320, bar->RowHeight());
  }
  // Picks the bar by the side it shows right now, so a test reads the right bar whatever
  // Model.Flipped is. If Top does not show that side, Bottom is returned without a check.
  TPlayerBar &BarOf(TSide side) { return Top.Side() == side ? Top : Bottom; }
  // Tests every pixel once, so the count is bounded by the area; a 320 by 30 bar gives at most
  // 9600.
  template <class TTest> static int Count(const QImage &image, TTest test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
  }
  // Red must lead green by more than 60: (200, 100, 100) counts, while grey (128, 128, 128) or a
  // faint smoothed red edge does not.
  static bool Reddish(const QColor &c) { return c.red() > c.green() + 60; }

  // Model is declared before the bars because members are built in declaration order, and each bar
  // is handed &Model when it is built.
  TTestModel Model;
  TPlayerBar Top{nullptr, &Model, true};
  TPlayerBar Bottom{nullptr, &Model, false};
};

} // namespace

// The handle keeps everything before a trailing " (digits)", and the rating keeps its leading
// space. "odd (name) (1500)" splits only at the last group. A name that is nothing but " (1500)",
// an unclosed "half (15" and the empty name all stay whole with an empty rating.
TEST(SplitRating, KeepsTheTrailingRatingApart) {
  const struct {
    const char *Name, *Handle, *Rating;
  } cases[] = {
      {"GuestQWER", "GuestQWER", ""},
      {"stockfish (2345)", "stockfish", " (2345)"},
      {"odd (name) (1500)", "odd (name)", " (1500)"},
      {" (1500)", " (1500)", ""},
      {"half (15", "half (15", ""},
      {"", "", ""},
  };
  for (const auto &c : cases) {
    const auto [handle, rating] = SplitRating(c.Name);
    EXPECT_EQ(handle.toStdString(), c.Handle) << c.Name;
    EXPECT_EQ(rating.toStdString(), c.Rating) << c.Name;
  }
}

// At every width a board can have, flipped or not: the bar at the top shows
// the player at the top, the clock is drawn whole inside the bar (its width
// is the font's width of the clock's text) and the name ends before it.
TEST_F(PlayerBars, FollowTheFlipAndKeepTheClocksWhole) {
  Model.Clocks = true;
  // Both names are too long for the narrow widths, so those widths must cut them.
  Model.Names[0] = "AVeryLongHandleIndeed (2345)";
  Model.Names[1] = "AnotherLongHandle (1999)";
  Model.ClockValues[0] = 754'000;
  Model.ClockValues[1] = 3'599'000;
  // Widths of 480 and up must show the whole name, 260 to 308 a cut one, and 120 and 180 are
  // checked only for the clock and name rules.
  for (const int width : {120, 180, 260, 308, 480, 900})
    for (const bool flipped : {false, true}) {
      Model.Flipped = flipped;
      EXPECT_EQ(Top.Side(), flipped ? TSide::White : TSide::Black);
      EXPECT_EQ(Bottom.Side(), Opponent(Top.Side()));
      for (TPlayerBar *bar : {&Top, &Bottom}) {
        const TSide side = bar->Side();
        const std::string label =
            std::to_string(width) + (side == TSide::White ? " white" : " black");
        bar->resize(width, bar->RowHeight());
        bar->RenderBuffer();
        QFont font;
        // The expected font is "ui" for the side to move and "light" for the other, both at 16
        // points, so the two clocks are measured in different weights.
        ApplyFont(font, side == Model.Game.Pos.SideToMove ? "ui" : "light", 16);
        const QString clock = QString::fromStdString(FormatClock(Model.ClockValues[Index(side)]));
        const QRect where = bar->ClockRect();
        // Equality with the font's advance means the clock rect is neither cut nor padded.
        EXPECT_EQ(where.width(), QFontMetrics(font, bar).horizontalAdvance(clock)) << label;
        EXPECT_TRUE(bar->rect().contains(where)) << label;
        // Strictly less: the name's last pixel column lies left of the clock's first.
        EXPECT_LT(bar->NameRect().right(), where.left()) << label;
        const QString full = QString::fromStdString(Model.Names[Index(side)]);
        if (width >= 480)
          EXPECT_EQ(bar->ShownName(), full) << label;
        else if (width >= 260) {
          EXPECT_TRUE(bar->ShownName().contains("...")) << label;
          // The rating (" (2345)" for White) must end the cut name, so the dots replace part of
          // the handle and not the rating.
          EXPECT_TRUE(bar->ShownName().endsWith(SplitRating(full).second))
              << "rating kept, " << label;
        }
      }
    }
}

// The fonts grow with the board between the smallest board's and the
// largest scale; the clock is measured in the grown font.
TEST_F(PlayerBars, FontsGrowWithinTheirLimits) {
  Model.Clocks = true;
  // One second under 36'000'000, which the check below expects to be drawn as "9:59:59".
  Model.ClockValues[0] = 36'000'000 - 1'000;
  const struct {
    double Asked, Kept;
    int ClockPoints;
  } cases[] = {{0.4, 1, 16}, {1, 1, 16}, {1.2, 1.2, 19}, {9, MaxFontScale, 24}};
  int lastHeight = 0;
  for (const auto &c : cases) {
    // Only White's bar has its scale set, and with Model.Flipped false that is Bottom.
    TPlayerBar &white = BarOf(TSide::White);
    white.SetFontScale(c.Asked);
    EXPECT_EQ(white.FontScale(), c.Kept) << c.Asked;
    EXPECT_GE(white.RowHeight(), lastHeight) << c.Asked;
    lastHeight = white.RowHeight();
    // The bar is resized to its grown row height before rendering, so the grown clock must still
    // fit inside it.
    white.resize(320, white.RowHeight());
    white.RenderBuffer();
    QFont font;
    ApplyFont(font, "ui", c.ClockPoints);
    const QRect where = white.ClockRect();
    EXPECT_EQ(where.width(), QFontMetrics(font, &white).horizontalAdvance("9:59:59")) << c.Asked;
    EXPECT_TRUE(white.rect().contains(where)) << c.Asked;
  }
  // Black's bar was never scaled, so a row strictly taller than Black's shows that the scale is
  // kept per bar.
  EXPECT_GT(lastHeight, BarOf(TSide::Black).RowHeight()) << "the other bar kept its size";
}

TEST_F(PlayerBars, ClockToMoveBoxedRedWhenLowAndBlinking) {
  TManualClock clock(10'000);
  // With the manual clock in scope, rendering reads time that moves only through Advance, so the
  // blink phase is exact.
  TScopedClock scope(clock);
  Model.Clocks = true;
  Model.ClockValues[0] = 65'000;
  // Red comes from Model.Low and not from these values: with Low unset, neither clock shows any
  // red pixel.
  Model.ClockValues[1] = 19'999;
  TPlayerBar &white = BarOf(TSide::White);
  TPlayerBar &black = BarOf(TSide::Black);
  const auto boxed = [](const QColor &c) { return c == ColPanelShade2; };
  // More than 50 pixels of ColPanelShade2 mark White's clock as the one to move, and Black's bar
  // has none.
  EXPECT_GT(Count(white.RenderBuffer(), boxed), 50) << "the clock to move sits in a box";
  EXPECT_EQ(Count(black.RenderBuffer(), boxed), 0);
  EXPECT_EQ(Count(white.RenderBuffer(), Reddish), 0);

  Model.Low[0] = true;
  // The red pixel count at time 10'000 is kept, so the blink can be checked against it.
  const int shown = Count(white.RenderBuffer(), Reddish);
  EXPECT_GT(shown, 20) << "a low clock to move is red";
  // Red is gone 500 later and the same count returns after another 500, so the blink repeats the
  // same pixels.
  clock.Advance(500);
  EXPECT_EQ(Count(white.RenderBuffer(), Reddish), 0) << "and blinks";
  clock.Advance(500);
  EXPECT_EQ(Count(white.RenderBuffer(), Reddish), shown);

  Model.Low[0] = false;
  Model.Low[1] = true;
  // Black is low but not to move, so its bar draws no red.
  EXPECT_EQ(Count(black.RenderBuffer(), Reddish), 0) << "the waiting clock stays dim";
}

TEST_F(PlayerBars, MaterialAheadOfTheShownPosition) {
  Model.Names[0] = "Wanda";
  Model.Names[1] = "Boris";
  // Each check renders first, so MaterialRect reflects the current model and shown position.
  const auto ahead = [&](TSide side) {
    BarOf(side).RenderBuffer();
    return !BarOf(side).MaterialRect().isEmpty();
  };
  EXPECT_FALSE(ahead(TSide::White) || ahead(TSide::Black)) << "even material";
  // 1.e4 d5 2.exd5 leaves White a pawn up.
  Model.Play({"e2e4", "d7d5", "e4d5"});
  EXPECT_TRUE(ahead(TSide::White)) << "White a pawn up";
  EXPECT_FALSE(ahead(TSide::Black));
  // Material is drawn right of the name.
  EXPECT_GT(BarOf(TSide::White).MaterialRect().left(), BarOf(TSide::White).NameRect().right());
  // Two plies are shown while the game has three, so the balance is even again.
  Model.StepTo(2);
  EXPECT_FALSE(ahead(TSide::White)) << "the balance of the shown position";
}

TEST_F(PlayerBars, EmptyUnderAHeadline) {
  Model.Clocks = true;
  Model.Headline = "GuestQWER (1500)";
  for (TPlayerBar *bar : {&Top, &Bottom}) {
    const QImage image = bar->RenderBuffer();
    // Under a headline both bars paint nothing but ColBackground and report an empty clock rect,
    // even with clocks on.
    EXPECT_EQ(Count(image, [](const QColor &c) { return c != ColBackground; }), 0);
    EXPECT_TRUE(bar->ClockRect().isEmpty());
  }
}
