// The move list and clocks panel.

#include "chess/fen.h"
#include "services/settings.h"
#include "testmodel.h"
#include "views/canvas.h"
#include "views/figurines.h"
#include "views/fonts.h"
#include "views/palette.h"
#include "views/sideview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// View.Settings points at the fixture's Settings, so a test changes a setting in place and the
// next render uses it.
class SideView : public ::testing::Test {
protected:
  SideView() {
    View.Settings = &Settings;
    View.resize(320, 400);
  }

  // A 10 by 10 scratch image only gives the painter fonts to measure with: MoveTokens lays out for
  // the width given and not for the view's size.
  std::vector<TMoveTok> Tokens(int width) {
    QImage scratch(10, 10, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    return View.MoveTokens(canvas, width);
  }
  const QImage &Render() { return View.RenderBuffer(); }
  void PlayAnyMove() {
    TMoveList legal;
    GenerateMoves(Model.Game.Pos, legal);
    // ASSERT inside a void helper returns only from the helper, so the calling test runs on.
    ASSERT_GT(legal.Count, 0);
    PlayMove(Model.Game, legal.Moves[0]);
  }
  void Key(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&View, &event);
  }
  void Click(QPoint at) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&View, &event);
  }
  void Wheel(int delta) {
    // The wheel position is fixed at (10, 10). The tests below expect +120 to step one ply back
    // and −120 one ply forward.
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&View, &event);
  }
  // Pixels in the band of rows [top, bottom) for which the test holds.
  template <class TTest> static int Count(const QImage &image, int top, int bottom, TTest test) {
    int n = 0;
    // Bands running past either edge are clamped, so top may be negative or bottom past the image.
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
      for (int x = 0; x < image.width(); ++x)
        n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
  }
  static bool Reddish(const QColor &c) { return c.red() > c.green() + 60; }

  TBoardSettings Settings;
  TTestModel Model;
  TSideView View{nullptr, &Model};
};

} // namespace

// From the start the numbers read 1., none, 2. From a FEN with Black to move at move 23 they read
// 23..., 24., none. Ply counts from 0 in both cases.
TEST_F(SideView, MoveNumbersFollowTheStartPosition) {
  const struct {
    const char *Fen;
    std::vector<std::string> Moves;
    std::vector<std::string> Numbers; // NumText of each token
  } cases[] = {
      {"", {"e2e4", "e7e5", "g1f3"}, {"1.", "", "2."}},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 23",
       {"e7e5", "g1f3", "b8c6"},
       {"23...", "24.", ""}},
  };
  for (const auto &c : cases) {
    NewGame(Model.Game, c.Fen);
    Model.Play(c.Moves);
    const auto tokens = Tokens(1000);
    ASSERT_EQ(tokens.size(), c.Numbers.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_EQ(tokens[i].NumText.toStdString(), c.Numbers[i]) << i;
      EXPECT_EQ(tokens[i].Ply, static_cast<int>(i));
      // The move text is the game's own SAN for that ply.
      EXPECT_EQ(tokens[i].MoveText.toStdString(), Model.Game.Sans[i]);
    }
  }
}

TEST_F(SideView, EngineNotesFollowTheirMoves) {
  Model.Play({"e2e4", "e7e5", "g1f3"});
  Model.Notes = {"+0.30/18", "", "+0.41/20 a long note that needs a row of its own"};
  // Notes stay out until ShowEngineNotes is set.
  EXPECT_EQ(Tokens(1000).size(), 3u) << "notes are off by default";
  Settings.ShowEngineNotes = true;
  const auto tokens = Tokens(220);
  // Three moves and two notes: the empty note at ply 1 adds no token.
  ASSERT_EQ(tokens.size(), 5u);
  // The note for ply 0 comes right after its move, in braces, with Ply −1 and no number.
  EXPECT_EQ(tokens[1].MoveText, "{+0.30/18}");
  EXPECT_EQ(tokens[1].Ply, -1);
  EXPECT_EQ(tokens[1].NumText, "");
  EXPECT_EQ(tokens[2].MoveText, "e5");
  EXPECT_EQ(tokens[4].Ply, -1);
  // The long note cannot share a row at width 220 and starts a new one.
  EXPECT_GT(tokens[4].Row, tokens[3].Row) << "a long note wraps by itself";
}

TEST_F(SideView, MovesWrapLikeWordsAndKeepEveryMove) {
  Model.PlayLongGame(300);
  QImage scratch(10, 10, QImage::Format_RGB32);
  QPainter canvas(&scratch);
  ApplyFont(canvas, "ui", 12, ColText);
  const int space = TextWidth(canvas, " ");
  // The first width is the narrowest that still flows as a paragraph (see the two-column test
  // below).
  for (int width : {NarrowListChars * space, 260, 320}) {
    const auto tokens = Tokens(width);
    ASSERT_EQ(tokens.size(), 300u);
    int x = 0, row = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_GE(tokens[i].Row, row);
      EXPECT_LE(tokens[i].Row, row + 1);
      if (tokens[i].Row != row) {
        // A token wraps only if it would have overflowed the row.
        EXPECT_GT(x + tokens[i].Width, width) << "wrapped although it fitted";
        x = 0;
        row = tokens[i].Row;
      }
      // A token wider than the whole list is allowed, but only at the start of a row.
      EXPECT_TRUE(x == 0 || x + tokens[i].Width <= width) << "token " << i << " overflows";
      // Tokens are separated by one space width.
      x += tokens[i].Width + space;
    }
  }
}

TEST_F(SideView, FigurinesReplaceLettersInTheWidths) {
  Model.Play({"g1f3", "g8f6", "e2e4", "f6e4"});
  QImage scratch(10, 10, QImage::Format_RGB32);
  QPainter canvas(&scratch);
  ApplyFont(canvas, "ui", 12, ColText);
  const int numberWidth = TextWidth(canvas, "1.");
  ApplyFont(canvas, "bold", 12, ColText);
  const int figures = MoveTextWidth(canvas, "Nf3", true);
  const int letters = MoveTextWidth(canvas, "Nf3", false);
  // The number "1." in the ui font plus the move in bold, with no space counted between them.
  EXPECT_EQ(Tokens(1000)[0].Width, numberWidth + figures);
  const QImage withFigures = Render().copy();
  Settings.ShowFigurines = false;
  EXPECT_EQ(Tokens(1000)[0].Width, numberWidth + letters);
  EXPECT_NE(Render(), withFigures);
}

TEST_F(SideView, StepsThroughTheRecordAndKeepsTheShownMoveInView) {
  View.resize(200, 200);
  Model.PlayLongGame(120);
  Render();
  // More rows than the 200-pixel view can show, so scrolling is needed.
  ASSERT_GT(View.RowCount, 5);
  int stepped = 0;
  View.OnStepped = [&] { ++stepped; };
  const auto underline = [&] {
    return Count(Render(), 0, 200, [](const QColor &c) { return c == ColAccent; });
  };
  EXPECT_GT(underline(), 0) << "the last move is in view, underlined";
  Wheel(120);
  Wheel(120);
  // Two notches step two plies back and fire OnStepped once per step.
  EXPECT_EQ(Model.ShownPlies(), 118) << "the wheel steps back";
  EXPECT_EQ(stepped, 2);
  Key(Qt::Key_Home);
  EXPECT_EQ(Model.ShownPlies(), 0);
  // Zero plies shown underlines nothing.
  EXPECT_EQ(underline(), 0) << "no move shown before the first";
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  EXPECT_EQ(Model.ShownPlies(), 2);
  // Stepping to ply 2 scrolls the list back to its first row, where the underline shows again.
  EXPECT_GT(underline(), 0) << "the list went back to the first row";

  // A click on the first move of the second row.
  const std::vector<TMoveTok> tokens = Tokens(200);
  const auto second = std::find_if(tokens.begin(), tokens.end(),
                                   [](const TMoveTok &t) { return t.Row == 1 && t.Ply >= 0; });
  ASSERT_NE(second, tokens.end());
  // At y 0 this x hits no move, so the scan below must find the second row's band.
  EXPECT_EQ(View.PlyAt(second->X + 2, 0), -1);
  const int rowY = [&] {
    for (int y = 0; y < 200; ++y)
      if (View.PlyAt(second->X + 2, y) == second->Ply)
        return y;
    return -1;
  }();
  ASSERT_GE(rowY, 0);
  Click(QPoint(second->X + 2, rowY));
  // A click shows the position after the clicked move, which is one more ply than its index.
  EXPECT_EQ(Model.ShownPlies(), second->Ply + 1);

  PlayAnyMove();
  PlayAnyMove();
  Render();
  // Moves played while stepped back leave the shown ply unchanged.
  EXPECT_EQ(Model.ShownPlies(), second->Ply + 1) << "new moves leave the step alone";
  EXPECT_GT(underline(), 0) << "and the shown move in view";
  Key(Qt::Key_End);
  EXPECT_FALSE(Model.SteppedBack());
  const int plies = Model.Game.PlyCount;
  for (int i = 0; i < 3; ++i)
    Wheel(-120);
  // Wheeling forward at the end of the record does nothing.
  EXPECT_EQ(Model.ShownPlies(), plies) << "forward stops at the end";
  PlayAnyMove();
  // At the end, a new move moves the shown ply along with it.
  EXPECT_EQ(Model.ShownPlies(), plies + 1) << "at the end the list follows the game";
}

TEST_F(SideView, UnderlineFollowsEveryStepWithinTheSameRows) {
  Model.PlayLongGame(40);
  Render();
  // Jumping from ply 1 back to 40 checks that a long jump moves the underline too.
  for (const int shown : {40, 39, 38, 31, 2, 1, 40}) {
    Model.StepTo(shown);
    const QImage &image = Render();
    int left = image.width(), right = -1, top = image.height();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == ColAccent) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
        }
    ASSERT_GE(right, left) << shown;
    // Six pixels above the underline's middle must hit the shown move. It has ply shown − 1, since
    // plies count from 0.
    EXPECT_EQ(View.PlyAt((left + right) / 2, top - 6), shown - 1) << shown;
  }
}

TEST_F(SideView, LargerFontsWidenEveryMove) {
  Model.PlayLongGame(20);
  Render();
  const std::vector<TMoveTok> plain = Tokens(320);
  View.SetFontScale(MaxFontScale);
  const std::vector<TMoveTok> large = Tokens(320);
  ASSERT_EQ(plain.size(), large.size());
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_GT(large[i].Width, plain[i].Width * 5 / 4) << "measured anew, " << i;
  View.SetFontScale(1);
  // Back at scale 1, the tokens compare equal to the first ones, so nothing measured at the large
  // scale is kept.
  EXPECT_EQ(Tokens(320), plain);
}

TEST_F(SideView, HeadlineTopsTheListOnlyWhenSet) {
  QImage scratch(10, 10, QImage::Format_RGB32);
  QPainter canvas(&scratch);
  EXPECT_EQ(View.HeaderHeight(canvas, 0), 0) << "the players sit in their bars";
  const QImage plain = Render().copy();
  Model.Headline = "Examining: a game";
  ApplyFont(canvas, "bold", 18, ColText);
  // The headline adds exactly one line of bold 18-point text.
  EXPECT_EQ(View.HeaderHeight(canvas, 0), TextHeight(canvas));
  EXPECT_NE(Render(), plain);
}

TEST_F(SideView, NarrowListKeepsOneMoveARowInTwoColumns) {
  Model.Play({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
  QImage scratch(10, 10, QImage::Format_RGB32);
  QPainter canvas(&scratch);
  ApplyFont(canvas, "ui", 12, ColText);
  const int space = TextWidth(canvas, " ");
  const struct {
    int Width;
    bool Columns;
  } cases[] = {{NarrowListChars * space - 1, true}, {NarrowListChars * space, false}};
  for (const auto &c : cases) {
    const std::vector<TMoveTok> tokens = Tokens(c.Width);
    ASSERT_EQ(tokens.size(), 5u);
    if (!c.Columns) {
      EXPECT_EQ(tokens[1].Row, 0) << "a wide list flows as a paragraph";
      continue;
    }
    for (const TMoveTok &token : tokens) {
      // In columns each move pair has its own row (ply 4 goes to row 2), with White's move at X 0.
      EXPECT_EQ(token.Row, token.Ply / 2) << token.MoveText.toStdString();
      const bool white = token.Ply % 2 == 0;
      EXPECT_EQ(token.X == 0, white) << token.MoveText.toStdString();
    }
    EXPECT_EQ(tokens[1].X, tokens[3].X) << "Black's replies line up";
    // Black's column starts past White's widest move in the list.
    EXPECT_GT(tokens[1].X, tokens[0].Width);
  }
}

TEST_F(SideView, AStartWithBlackToMoveOpensItsRowInTheSecondColumn) {
  NewGame(Model.Game, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  Model.Play({"e7e5", "g1f3", "b8c6"});
  // Width 40 forces the columns.
  const std::vector<TMoveTok> tokens = Tokens(40);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].NumText.toStdString(), "1...");
  // "1..." opens its row in Black's column, and the next White move opens a new row.
  EXPECT_GT(tokens[0].X, 0);
  EXPECT_EQ(tokens[1].Row, tokens[0].Row + 1);
  EXPECT_EQ(tokens[2].Row, tokens[1].Row);
}

TEST_F(SideView, ResultOrCheckLine) {
  const struct {
    std::vector<std::string> Moves;
    bool Check;
    bool Result;
  } cases[] = {
      {{"e2e4", "e7e5"}, false, false},
      {{"e2e4", "f7f5", "d1h5"}, true, false},
      {{"f2f3", "e7e5", "g2g4", "d8h4"}, false, true},
  };
  for (const auto &c : cases) {
    NewGame(Model.Game, {});
    Model.Play(c.Moves);
    Model.HideResult = true;
    // The same position with and without the result, so every changed pixel belongs to the result
    // line.
    const QImage plain = Render().copy();
    Model.HideResult = false;
    const QImage image = Render().copy();
    // The check line is red whether the result is hidden or not, so more than 10 red pixels mean
    // check.
    EXPECT_EQ(Count(image, 0, 400, Reddish) > 10, c.Check) << c.Moves.size();
    int resultInk = 0, lowestMoveRow = 0, firstResultRow = 400;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 320; ++x) {
        // Ends as the lowest accent row in the plain image.
        if (plain.pixelColor(x, y) == ColAccent)
          lowestMoveRow = y; // the underline of the last move
        if (image.pixel(x, y) != plain.pixel(x, y)) {
          firstResultRow = std::min(firstResultRow, y);
          resultInk += image.pixelColor(x, y) == ColText ? 1 : 0;
        }
      }
    EXPECT_EQ(resultInk > 10, c.Result) << c.Moves.size();
    if (c.Result) {
      EXPECT_GT(firstResultRow, lowestMoveRow) << "the result comes after the moves";
    }
  }
  QImage scratch(10, 10, QImage::Format_RGB32);
  QPainter canvas(&scratch);
  const int header = View.HeaderHeight(canvas, 0);
  // Twenty pixels below the header fit no row, so neither moves nor the result line may be drawn
  // there.
  View.resize(320, header + 20); // no row fits: header only, no result line
  const QImage low = Render();
  EXPECT_EQ(Count(low, header, header + 20, [](const QColor &col) { return col != ColBackground; }),
            0);
}

TEST(FitText, CutsAtTheEndWithDots) {
  QImage scratch(10, 10, QImage::Format_RGB32);
  QPainter canvas(&scratch);
  ApplyFont(canvas, "ui", 12, ColText);
  // Limits are counted in widths of "x".
  const int w = TextWidth(canvas, "x");
  const struct {
    const char *Text;
    int MaxChars;
    const char *Fitted;
  } cases[] = {
      {"short", 5, "short"},
      {"longer text", 8, "longe..."},
      {"ab  cdef", 7, "ab..."},
      {"abcdef", 0, "a..."},
      {"", 0, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FitText(canvas, c.Text, c.MaxChars * w).toStdString(), c.Fitted) << c.Text;
}

TEST_F(SideView, ReusedRowsMatchAFreshPaint) {
  View.resize(240, 300);
  Model.PlayLongGame(80);
  // Ninety empty notes keep Notes[PlyCount − 1] in range after the extra move (81 plies).
  Model.Notes.assign(90, "");
  const auto fresh = [&] {
    TSideView other(nullptr, &Model);
    other.Settings = &Settings;
    other.resize(View.size());
    // The fresh view copies the scroll state, so it paints the same rows as View.
    other.ScrollOffset = View.ScrollOffset;
    other.SeenPlyCount = View.SeenPlyCount;
    return other.RenderBuffer().copy();
  };
  const std::function<void()> changes[] = {
      [] {},
      [&] { Model.Play({"a2a3"}); },
      [&] { Wheel(120); },
      [&] {
        Settings.ShowEngineNotes = true;
        Model.Notes[Model.Game.PlyCount - 1] = "+1.20/14";
      },
      [&] { Model.Notes[Model.Game.PlyCount - 1] = "-0.35/16"; },
      [&] { Settings.ShowFigurines = false; },
      [&] { View.resize(300, 300); },
      [&] { SetFontFamily(1); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    // The render before each change fills the rows that the next render may reuse.
    Render();
    changes[i]();
    const QImage reused = Render().copy();
    EXPECT_EQ(reused, fresh()) << "after change " << i;
  }
  // The font family is global, so it is put back here for the tests that follow.
  SetFontFamily(0);
}
