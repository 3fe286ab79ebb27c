// Pieces in hand beside the board: what each side holds, with counts, and
// drops made by dragging or clicking from there onto the board.

#include "chess/position.h"
#include "testmodel.h"
#include "views/boardview.h"
#include "views/holdingsview.h"
#include "views/palette.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <string>

namespace {

// White holds two pawns and a knight, Black a pawn and a queen.
const std::string Hands = "4k3/8/8/8/8/8/8/4K3[PPNpq] w - - 0 1";

// A 480 x 400 board with each side's pieces in hand in a row under it.
class THandDriver {
public:
  // The board takes the top 400 pixels of a 480 x 450 frame. The two hand rows are 40 high at y =
  // 410, Top from x 0 and Bottom from x 240, each 200 wide. A first render at ratio 1 lays out the
  // board before any square is looked up.
  explicit THandDriver(bool flipped = false, bool allowed = true) {
    NewGame(Model.Game, Hands, TVariant::Crazyhouse);
    Model.Flipped = flipped;
    Model.Allowed = allowed;
    Frame.resize(480, 450);
    Board.setGeometry(0, 0, 480, 400);
    Top.setGeometry(0, 410, 200, 40);
    Bottom.setGeometry(240, 410, 200, 40);
    Board.UpdatePosition();
    Board.RenderBuffer(1);
  }

  // Which row shows a side depends on the flip, so the tests ask for a row by side.
  THoldingsView &HandOf(TSide side) { return Top.Side() == side ? Top : Bottom; }
  // Returns an empty rect when the side holds no piece of that kind.
  QRect CellOf(TSide side, int kind) {
    for (const THandCell &cell : HandOf(side).Cells())
      if (cell.Kind == kind)
        return cell.Area;
    return {};
  }
  // A point of the board in the coordinates of a view of pieces in hand.
  QPoint SquareIn(THoldingsView &hand, const std::string &square) {
    // Every event of a drag is sent to the hand view, so a board square must be given in that
    // view's coordinates; the global coordinates link the two widgets.
    return hand.mapFromGlobal(Board.mapToGlobal(Board.SquareRect(ParseSquare(square)).center()));
  }
  void Mouse(QWidget &target, QEvent::Type type, QPoint at) {
    // As in Qt, button is the one that changed (none for a move) and buttons is the state after
    // the event, so a release holds no button.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
  }
  void Click(QWidget &target, QPoint at) {
    Mouse(target, QEvent::MouseButtonPress, at);
    Mouse(target, QEvent::MouseButtonRelease, at);
  }
  void PressHand(TSide side, int kind) {
    Mouse(HandOf(side), QEvent::MouseButtonPress, CellOf(side, kind).center());
  }
  // Four moves along the straight path from the cell centre end on the square. The board render
  // that follows picks up any marks the drag has set.
  void DragOver(TSide side, int kind, const std::string &square) {
    THoldingsView &hand = HandOf(side);
    const QPoint from = CellOf(side, kind).center(), to = SquareIn(hand, square);
    PressHand(side, kind);
    for (int step = 1; step <= 4; ++step)
      Mouse(hand, QEvent::MouseMove, from + (to - from) * step / 4);
    Board.RenderBuffer(1);
  }
  void Drag(TSide side, int kind, const std::string &square) {
    DragOver(side, kind, square);
    // The release happens over the square, in the hand view's coordinates, like the moves.
    Mouse(HandOf(side), QEvent::MouseButtonRelease, SquareIn(HandOf(side), square));
  }
  QRgb CentreOf(const std::string &square) {
    // Colour at the square's centre in a fresh render at ratio 1.
    return Board.RenderBuffer(1).pixel(Board.SquareRect(ParseSquare(square)).center());
  }

  TTestModel Model;
  QWidget Frame;
  TBoardView Board{&Frame, &Model};
  THoldingsView Top{&Frame, &Model, &Board, true};
  THoldingsView Bottom{&Frame, &Model, &Board, false};
};

int DarkPixels(const QImage &image, const QRect &area) {
  // Counts only exact ColText pixels. QRect bottom and right are inclusive, so the loop covers the
  // whole area.
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += image.pixelColor(x, y) == ColText ? 1 : 0;
  return count;
}

} // namespace

// The rows take room for the kinds of the side holding more of them, and
// none outside crazyhouse or while both hands are empty.
TEST(Holdings, TheRowsMakeRoomForTheLargerHand) {
  // Kinds is the larger number of distinct kinds held by either side. The first FEN has P and N
  // against p and q (2), and the second has P against b, n, r and q (4).
  const struct {
    const char *Fen;
    TVariant Variant;
    int Kinds;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3[PPNpq] w - - 0 1", TVariant::Crazyhouse, 2},
      {"4k3/8/8/8/8/8/8/4K3[Pbnrq] w - - 0 1", TVariant::Crazyhouse, 4},
      {"4k3/8/8/8/8/8/8/4K3[] w - - 0 1", TVariant::Crazyhouse, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", TVariant::Standard, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", TVariant::Suicide, 0},
  };
  for (const auto &c : cases) {
    TTestModel model;
    NewGame(model.Game, c.Fen, c.Variant);
    EXPECT_EQ(THoldingsView::HasHoldings(&model), c.Variant == TVariant::Crazyhouse) << c.Fen;
    // RowWidth is that number times the cell size, 30 here.
    EXPECT_EQ(THoldingsView::RowWidth(&model, 30), c.Kinds * 30) << c.Fen;
  }
  // Without a model the width is 0.
  EXPECT_EQ(THoldingsView::RowWidth(nullptr, 30), 0);
}

// Each row shows the player of its edge of the board, following the flip;
// each kind held once, packed from the left, with a badge for a count above
// one, at both device pixel ratios.
TEST(Holdings, EachSideShowsItsKindsWithTheirCounts) {
  for (const bool flipped : {false, true}) {
    THandDriver driver(flipped);
    // Unflipped, the top row belongs to Black.
    EXPECT_EQ(driver.Top.Side(), flipped ? TSide::White : TSide::Black);
    EXPECT_EQ(driver.Bottom.Side(), Opponent(driver.Top.Side()));
    const std::vector<THandCell> white = driver.HandOf(TSide::White).Cells();
    ASSERT_EQ(white.size(), 2u);
    EXPECT_EQ(white[0].Kind, ptPawn);
    EXPECT_EQ(white[0].Count, 2);
    // Cells are 40 pixels square, the height of the row, packed pawn first and then knight.
    EXPECT_EQ(white[0].Area, QRect(0, 0, 40, 40));
    EXPECT_EQ(white[1].Kind, ptKnight);
    EXPECT_EQ(white[1].Count, 1);
    EXPECT_EQ(white[1].Area, QRect(40, 0, 40, 40));
    const std::vector<THandCell> black = driver.HandOf(TSide::Black).Cells();
    ASSERT_EQ(black.size(), 2u);
    EXPECT_EQ(black[1].Kind, ptQueen);

    for (const qreal ratio : {1.0, 2.0}) {
      THoldingsView &hand = driver.HandOf(TSide::White);
      const QImage image = hand.RenderBuffer(ratio);
      // The bottom-right quarter of a cell, in the image's device pixels.
      const auto corner = [&](const QRect &cell) {
        const QRect quarter(cell.center(), cell.bottomRight());
        return QRect(quarter.topLeft() * ratio, quarter.size() * ratio);
      };
      // The threshold is 40 × ratio², so 40 at ratio 1 and 160 at ratio 2. The pawns' corner must
      // have more text-coloured pixels than that, and the knight's corner fewer than a tenth of
      // it.
      const int badge = int(40 * ratio * 40 * ratio / 40);
      EXPECT_GT(DarkPixels(image, corner(white[0].Area)), badge)
          << "the two pawns carry a count; ratio " << ratio;
      EXPECT_LT(DarkPixels(image, corner(white[1].Area)), badge / 10)
          << "a single knight needs none; ratio " << ratio;
      // Columns 80 to 200 lie past the two cells that are held.
      const QRect empty(QPoint(80, 0) * ratio, QSize(120, 40) * ratio);
      EXPECT_EQ(DarkPixels(image, empty), 0) << "no picture past the kinds held";
      // (60, 20) is the centre of the knight's cell.
      EXPECT_NE(image.pixelColor(QPoint(60, 20) * ratio), ColBackground) << "the knight is drawn";
    }
  }
}

TEST(Holdings, TheShownPositionDecidesWhatIsHeld) {
  THandDriver driver;
  // Dropping the knight empties that kind. Stepping back to the start shows it held again, so the
  // row follows the shown position rather than the latest one.
  driver.Model.Play({"N@f3"});
  EXPECT_EQ(driver.HandOf(TSide::White).Cells().size(), 1u);
  driver.Model.StepTo(0);
  EXPECT_EQ(driver.HandOf(TSide::White).Cells().size(), 2u);
}

TEST(Holdings, DropsFromTheHandReachTheModel) {
  // In Hands, e1 holds White's king and it is White's turn, so the drop on e1 and the move with
  // Black's queen both fail.
  const struct {
    const char *Name;
    bool Flipped;
    bool Allowed;
    TSide Hand;
    int Kind;
    const char *Square;
    bool ByClicks;
    const char *Move; // what reached the model, or ""
  } cases[] = {
      {"drag a pawn", false, true, TSide::White, ptPawn, "e4", false, "P@e4"},
      {"drag on a flipped board", true, true, TSide::White, ptPawn, "e4", false, "P@e4"},
      {"a pawn on the last rank is refused", false, true, TSide::White, ptPawn, "e8", false, ""},
      {"a pawn on the first rank is refused", false, true, TSide::White, ptPawn, "d1", false, ""},
      {"a knight may go to the last rank", false, true, TSide::White, ptKnight, "d8", false,
       "N@d8"},
      {"no drop on a piece", false, true, TSide::White, ptKnight, "e1", false, ""},
      {"click on the piece, then on the square", false, true, TSide::White, ptKnight, "c3", true,
       "N@c3"},
      {"the opponent's pieces stay in hand", false, true, TSide::Black, ptQueen, "d4", false, ""},
      {"refused when the user may not move", false, false, TSide::White, ptPawn, "e4", false, ""},
  };
  for (const auto &c : cases) {
    // A fresh driver for each case, so no move or taken-up piece carries over.
    THandDriver driver(c.Flipped, c.Allowed);
    if (c.ByClicks) {
      // The first click takes up the piece with no drag. The second click, on the board, drops it.
      driver.Click(driver.HandOf(c.Hand), driver.CellOf(c.Hand, c.Kind).center());
      EXPECT_EQ(driver.Board.HandPiece(), c.Kind) << c.Name << ": a click takes it up";
      driver.Click(driver.Board, driver.Board.SquareRect(ParseSquare(c.Square)).center());
    } else
      driver.Drag(c.Hand, c.Kind, c.Square);
    // The last move the model received, or "" when nothing was submitted.
    const std::string sent = driver.Model.Submitted.empty() ? "" : driver.Model.Submitted.back();
    EXPECT_EQ(sent, c.Move) << c.Name;
    // Each case sends at most one move. Whether the drop is refused or not, nothing stays taken up
    // and no drag stays running.
    EXPECT_LE(driver.Model.Submitted.size(), 1u) << c.Name;
    EXPECT_EQ(driver.Board.HandPiece(), 0) << c.Name << ": nothing stays taken up";
    EXPECT_FALSE(driver.Board.IsDragging()) << c.Name;
  }
}

TEST(Holdings, RefusalsSayWhy) {
  // When moves are not allowed, a press on the hand only sets a message.
  THandDriver refused(false, false);
  refused.PressHand(TSide::White, ptPawn);
  EXPECT_EQ(refused.Model.Message, "Not your move");
  EXPECT_EQ(refused.Board.HandPiece(), 0);

  THandDriver earlier;
  // After two moves, StepTo(0) shows the start, and UpdatePosition brings the board to it before
  // the press.
  earlier.Model.Play({"N@f3", "e8d8"});
  earlier.Model.StepTo(0);
  earlier.Board.UpdatePosition();
  earlier.PressHand(TSide::White, ptPawn);
  EXPECT_EQ(earlier.Model.Message, "This is an earlier position: End returns to the game");
  EXPECT_EQ(earlier.Board.HandPiece(), 0);
}

// While a pawn from the hand is dragged, the squares it may go to carry the
// target mark and the first and last ranks do not.
TEST(Holdings, TheLegalSquaresAreMarkedWhileDragging) {
  THandDriver driver;
  // Colours are taken before the drag so that marked squares can be told from unmarked ones.
  const QRgb e4 = driver.CentreOf("e4"), e8 = driver.CentreOf("e8"), a1 = driver.CentreOf("a1");
  driver.DragOver(TSide::White, ptPawn, "h5");
  EXPECT_TRUE(driver.Board.IsDragging());
  // e4 is a legal square, so its colour changes. e8 (last rank, also Black's king) and a1 (first
  // rank) keep theirs.
  EXPECT_NE(driver.CentreOf("e4"), e4);
  EXPECT_EQ(driver.CentreOf("e8"), e8);
  EXPECT_EQ(driver.CentreOf("a1"), a1);
  // The drop on e8 is refused.
  driver.Mouse(driver.HandOf(TSide::White), QEvent::MouseButtonRelease,
               driver.SquareIn(driver.HandOf(TSide::White), "e8"));
  EXPECT_EQ(driver.CentreOf("e4"), e4) << "the marks go with the refused drop";
  EXPECT_TRUE(driver.Model.Submitted.empty());
}
