// What the board paints: geometry, square colours, pieces, markers, labels.

#include "chess/fen.h"
#include "chess/position.h"
#include "services/settings.h"
#include "testmodel.h"
#include "views/boardview.h"
#include "views/palette.h"
#include "views/pieceimages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

const std::string Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Coordinates start off and the Wood colours are used. SetBoardColors takes no view, so its
// colours are shared, and the destructor sets Gray back for whatever runs next.
class BoardPaint : public ::testing::Test {
protected:
  BoardPaint() {
    Settings.ShowCoordinates = false;
    View.SetSettings(&Settings);
    View.resize(480, 400);
    SetBoardColors(TColorScheme::Wood);
  }
  ~BoardPaint() override { SetBoardColors(TColorScheme::Gray); }

  QImage Render(const std::string &fen, bool flipped = false) {
    NewGame(Model.Game, fen);
    Model.Flipped = flipped;
    View.UpdatePosition();
    // copy() takes a deep copy, so the returned image keeps this frame's pixels when the view
    // draws its next one.
    return View.RenderBuffer().copy();
  }
  static QColor During(const QImage &image, const QRect &r) {
    return image.pixelColor(r.left() + 2, r.top() + 2);
  }
  // Reads a pixel offset from the square's top-left corner. The default (2, 2) is near the corner;
  // (25, 25) is the centre of a 50-pixel square.
  QColor At(const QImage &image, const char *square, int dx = 2, int dy = 2) {
    const QRect r = View.SquareRect(ParseSquare(square));
    return image.pixelColor(r.left() + dx, r.top() + dy);
  }
  // Sends a press and then a release at the square's centre, without rendering.
  void Click(const char *square) {
    const QPoint at = View.SquareRect(ParseSquare(square)).center();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), QPointF(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(&View, &event);
    }
  }
  // The bounding box of the pixels in which two renders differ.
  static QRect Difference(const QImage &a, const QImage &b) {
    // The box starts empty and grows by each differing pixel. It stays equal to QRect() when the
    // images match, which the drag test compares against. Both images are read over a's size.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y))
          box |= QRect(x, y, 1, 1);
    return box;
  }

  TBoardSettings Settings;
  TTestModel Model;
  // Declared after Model, so the Model passed by address is already constructed.
  TBoardView View{nullptr, &Model};
};

} // namespace

TEST_F(BoardPaint, GeometryFollowsTheClientSize) {
  const struct {
    int Width, Height;
    bool Frame;
    int Square, FrameWidth, Left, Extent;
  } cases[] = {
      {884, 884, true, 100, 42, 42, 884},  {884, 884, false, 110, 0, 2, 880},
      {1000, 400, false, 50, 0, 300, 400}, {20, 20, false, 3, 0, -2, 24},
      {50, 50, false, 6, 0, 1, 48},        {120, 120, true, 13, 5, 8, 114},
  };
  for (const auto &c : cases) {
    Settings.ShowFrame = c.Frame;
    View.resize(c.Width, c.Height);
    EXPECT_EQ(View.BoardExtent(), c.Extent) << c.Width;
    View.RenderBuffer();
    const QRect squares = View.SquaresRect();
    EXPECT_EQ(squares.width(), 8 * c.Square) << c.Width;
    EXPECT_EQ(View.SquareRect(ParseSquare("a8")).size(), QSize(c.Square, c.Square)) << c.Width;
    EXPECT_EQ(squares.left(), c.Left) << c.Width;
    EXPECT_EQ(squares.top(), c.FrameWidth) << c.Width;
    // Whatever the geometry, the painted frame covers the whole client area.
    EXPECT_EQ(View.LastFrame().size(), QSize(c.Width, c.Height));
  }
}

TEST_F(BoardPaint, SquareColoursOfEachScheme) {
  for (int scheme = 0; scheme < BoardSchemeCount; ++scheme) {
    SetBoardColors(static_cast<TColorScheme>(scheme));
    const QImage image = Render(Start);
    EXPECT_EQ(At(image, "e4", 25, 25), ColLightSquare) << scheme;
    EXPECT_EQ(At(image, "d4", 25, 25), ColDarkSquare) << scheme;
    EXPECT_EQ(At(image, "a1"), ColDarkSquare) << scheme;
    // x = 5 and x = 475 fall in the margins either side of the board, which spans x = 40 to 440.
    EXPECT_EQ(image.pixelColor(5, 200), ColBackground) << scheme;
    EXPECT_EQ(image.pixelColor(475, 200), ColBackground) << scheme;
  }
}

TEST_F(BoardPaint, PieceStaysInsideItsSquare) {
  const QImage without = Render("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  const QImage with = Render("4k3/8/8/8/8/2N5/8/4K3 w - - 0 1");
  const QRect changed = Difference(without, with);
  const QRect c3 = View.SquareRect(ParseSquare("c3"));
  EXPECT_FALSE(changed.isEmpty());
  // Only the c3 square may change when the knight is added, and the changed area must be wider
  // than half the square.
  EXPECT_TRUE(c3.contains(changed)) << "changed pixels reach out of the square";
  EXPECT_GT(changed.width(), c3.width() / 2);
}

TEST_F(BoardPaint, LastMoveAndSelectedColours) {
  Render(Start);
  Model.Play({"g1f3"});
  View.UpdatePosition();
  QImage image = View.RenderBuffer();
  // The last move colours its squares by their shade: dark for g1, light for f3.
  EXPECT_EQ(At(image, "g1"), ColLastDark);
  EXPECT_EQ(At(image, "f3"), ColLastLight);
  EXPECT_EQ(At(image, "e2"), ColLightSquare);

  // Black is to move after g1f3, so e7 is lifted. Playing e7e5 then changes the position, so the
  // update clears that selection and makes e7e5 the last move.
  Click("e7");
  Model.Play({"e7e5"});
  View.UpdatePosition();
  Click("f3");
  image = View.RenderBuffer();
  // The selected colour wins over the last-move colour on f3.
  EXPECT_EQ(At(image, "f3"), ColSelectedLight);
  EXPECT_EQ(At(image, "e7"), ColLastDark);
  EXPECT_EQ(At(image, "g1"), ColDarkSquare);

  Settings.ShowLastMove = false;
  // ShowLastMove takes effect on the next render, without UpdatePosition.
  image = View.RenderBuffer();
  EXPECT_EQ(At(image, "e7"), ColDarkSquare);
}

TEST_F(BoardPaint, TargetsDotsAndCaptureCorners) {
  // The white pawn on e4 has two targets: e5, which is free, and d5, which holds a black pawn it
  // can take.
  Render("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  Click("e4");
  const QImage image = View.RenderBuffer();
  // e5 is free: a dot in the centre, a bare corner.
  EXPECT_NE(At(image, "e5", 25, 25), ColDarkSquare);
  EXPECT_EQ(At(image, "e5", 1, 1), ColDarkSquare);
  EXPECT_LT(At(image, "e5", 25, 25).lightness(), ColDarkSquare.lightness());
  // d5 holds a pawn: shaded corners.
  EXPECT_NE(At(image, "d5", 1, 1), ColLightSquare);
  EXPECT_LT(At(image, "d5", 1, 1).lightness(), ColLightSquare.lightness());

  Settings.ShowLegalMoves = false;
  EXPECT_EQ(At(View.RenderBuffer(), "e5", 25, 25), ColDarkSquare);
}

TEST_F(BoardPaint, CheckGlowUnderTheKingInCheck) {
  const QImage quiet = Render("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
  const QImage check = Render("R3k3/8/8/8/8/8/8/4K3 b - - 0 1");
  // (4, 25) samples the left edge of the square at mid-height.
  EXPECT_EQ(At(quiet, "e8", 4, 25), ColLightSquare);
  const QColor glow = At(check, "e8", 4, 25);
  // The glow must be more red than the light square by over 20 in red minus green.
  EXPECT_GT(glow.red() - glow.green(), ColLightSquare.red() - ColLightSquare.green() + 20);
  EXPECT_EQ(At(check, "e1", 4, 25), ColDarkSquare);
}

TEST_F(BoardPaint, FlippedBoardHasA1TopRight) {
  const QImage normal = Render(Start);
  const QImage flipped = Render(Start, true);
  const QRect a1 = View.SquareRect(ParseSquare("a1"));
  // Flipped, a1 is the rightmost top square: x = 40 + 7 * 50 = 390, y = 0.
  EXPECT_EQ(a1.topLeft(), QPoint(40 + 7 * 50, 0));
  const QRect bottomLeft(40, 350, 50, 50);
  // Flipped a1 must look exactly like a1 in the normal board's bottom-left corner.
  EXPECT_EQ(flipped.copy(a1), normal.copy(bottomLeft));
  EXPECT_EQ(View.SquareAt(45, 5), ParseSquare("h1"));
  // x = 39 is one pixel left of the board and x = 440 one past its right edge, so both give
  // NoSquare.
  EXPECT_EQ(View.SquareAt(39, 5), NoSquare);
  EXPECT_EQ(View.SquareAt(440, 5), NoSquare);
}

TEST_F(BoardPaint, CoordinatesInTheEdgeSquares) {
  for (bool flipped : {false, true}) {
    Settings.ShowCoordinates = false;
    const QImage plain = Render(Start, flipped);
    Settings.ShowCoordinates = true;
    const QImage labelled = Render(Start, flipped);
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        const QRect cell(40 + column * 50, row * 50, 50, 50);
        const QRect changed = Difference(plain.copy(cell), labelled.copy(cell));
        // Labels change only the bottom row (file letters) and the left column (rank digits). The
        // corner square at row 7, column 0 holds both.
        const bool letter = row == 7, digit = column == 0;
        EXPECT_EQ(!changed.isEmpty(), letter || digit) << row << "," << column;
        if (letter && !digit) {
          EXPECT_GE(changed.left(), 25) << "file letters sit bottom right";
        }
        if (digit && !letter) {
          EXPECT_LT(changed.bottom(), 25) << "rank digits sit top left";
        }
      }
    // The labels read the files and ranks of the side at the bottom.
    const QRect corner(40, 350, 50, 50);
    Settings.ShowCoordinates = true;
    EXPECT_NE(Render(Start, false).copy(corner), Render(Start, true).copy(corner));
  }
}

TEST_F(BoardPaint, CoordinatesInTheFrame) {
  Settings.ShowFrame = true;
  View.resize(884, 884);
  Settings.ShowCoordinates = false;
  const QImage plain = Render(Start);
  Settings.ShowCoordinates = true;
  const QImage labelled = Render(Start);
  const QRect squares = View.SquaresRect();
  // At 884 with a frame, the squares are 800 wide, leaving a 42-pixel frame on each side.
  ASSERT_EQ(squares.width(), 800);
  const QRect changed = Difference(plain, labelled);
  EXPECT_FALSE(changed.isEmpty());
  EXPECT_TRUE(Difference(plain.copy(squares), labelled.copy(squares)).isEmpty())
      << "labels stay in the frame";
  // The frame itself: darker than the dark squares, raised edges.
  const QColor frame = plain.pixelColor(21, 442);
  EXPECT_LT(frame.lightness(), ColDarkSquare.lightness());
  EXPECT_GT(plain.pixelColor(442, 2).lightness(), plain.pixelColor(442, 881).lightness());

  View.resize(120, 120); // a frame of 5 pixels: labels go inside the squares
  const QImage small = Render(Start);
  Settings.ShowCoordinates = false;
  const QImage smallPlain = Render(Start);
  const QRect inside = View.SquaresRect();
  EXPECT_TRUE(inside.contains(Difference(small, smallPlain)));
}

TEST_F(BoardPaint, DraggedPieceFollowsThePointer) {
  Settings.ShowLegalMoves = false;
  // The reference has the knight already on e4 and g1 empty. Legal-move dots are off, so they
  // cannot differ between the two frames.
  const QImage reference = Render("rnbqkbnr/pppppppp/8/8/4N3/8/PPPPPPPP/RNBQKB1R w KQkq - 0 1");
  Render(Start);
  const QPoint g1Centre = View.SquareRect(ParseSquare("g1")).center();
  const QRect e4 = View.SquareRect(ParseSquare("e4"));
  for (const auto &[type, at] : {std::pair{QEvent::MouseButtonPress, g1Centre},
                                 std::pair{QEvent::MouseMove, e4.center() + QPoint(1, 1)}}) {
    QMouseEvent event(type, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&View, &event);
  }
  ASSERT_TRUE(View.IsDragging());
  const QImage during = View.RenderBuffer().copy();
  const QRect g1 = View.SquareRect(ParseSquare("g1"));
  EXPECT_EQ(During(during, g1), ColSelectedDark) << "the lifted knight leaves its square";
  QImage outside = during, expected = reference;
  // Blanking g1 in both images leaves only the rest of the board to compare. Outside g1, the
  // dragged knight must be drawn exactly where a knight standing on e4 would be.
  for (QImage *image : {&outside, &expected})
    for (int y = g1.top(); y <= g1.bottom(); ++y)
      for (int x = g1.left(); x <= g1.right(); ++x)
        image->setPixel(x, y, 0);
  EXPECT_EQ(Difference(outside, expected), QRect());
}

TEST_F(BoardPaint, DragFramesRepaintOnlyWhatChangedAndStayRight) {
  Render(Start);
  // The view is shown and events are processed, so real paint events run and LastFrame holds what
  // was painted on screen.
  View.show();
  QApplication::processEvents();
  const QPoint from = View.SquareRect(ParseSquare("g1")).center();
  const auto send = [&](QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&View, &event);
    QApplication::processEvents();
  };
  send(QEvent::MouseButtonPress, from);
  for (int step = 1; step <= 12; ++step)
    send(QEvent::MouseMove, from + QPoint(-7 * step, -11 * step));
  ASSERT_TRUE(View.IsDragging());
  const QImage painted = View.LastFrame().copy();
  // After the partial repaints, the painted frame must equal a full fresh render, so no stale
  // pixels remain along the drag path.
  EXPECT_EQ(painted, View.RenderBuffer());
  View.hide();
}

TEST_F(BoardPaint, KeyboardCursorOnlyWithFocus) {
  Render(Start);
  View.show();
  View.activateWindow();
  View.setFocus();
  QApplication::processEvents();
  const auto cursorPixels = [&] {
    const QImage image = View.RenderBuffer();
    const QRect e2 = View.SquareRect(ParseSquare("e2"));
    int n = 0;
    for (int x = e2.left(); x <= e2.right(); ++x)
      n += image.pixelColor(x, e2.top() + 1) == ColCursor ? 1 : 0;
    return n;
  };
  EXPECT_EQ(cursorPixels(), 0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&View, &enter);
  ASSERT_TRUE(View.CursorVisible());
  ASSERT_TRUE(View.hasFocus());
  // Over 40 of e2's 50 pixels in that row must be cursor-coloured once Enter has shown the cursor.
  EXPECT_GT(cursorPixels(), 40);
  View.clearFocus();
  EXPECT_EQ(cursorPixels(), 0) << "no cursor without the focus";
  View.hide();
}

TEST_F(BoardPaint, ResizeTellsTheOwner) {
  int calls = 0;
  View.OnResized = [&](TBoardView *sender) {
    EXPECT_EQ(sender, &View);
    ++calls;
  };
  View.show();
  QApplication::processEvents();
  // The count is reset after showing, so only the resizes below are counted.
  calls = 0;
  View.resize(300, 200);
  View.resize(300, 200);
  View.resize(310, 200);
  // The second resize to 300 x 200 does not change the size, so Qt sends no resize event for it,
  // leaving two calls.
  EXPECT_EQ(calls, 2);
  View.hide();
}

TEST_F(BoardPaint, SteppedBackShowsTheEarlierPositionUncovered) {
  const QImage start = Render(Start);
  Model.Play({"e2e4", "e7e5"});
  Model.StepTo(0);
  View.UpdatePosition();
  const QImage stepped = View.RenderBuffer().copy();
  const QRect squares = View.SquaresRect();
  // At ply 0 the squares match the start image, with no last-move colour or anything else over
  // them.
  EXPECT_EQ(stepped.copy(squares), start.copy(squares)) << "the start position, nothing over it";
  Model.StepTo(Model.Game.PlyCount);
  View.UpdatePosition();
  EXPECT_NE(View.RenderBuffer().copy(squares), start.copy(squares));
}

namespace {

// Pixels whose 2x2 block is not of one colour: none in a picture painted at
// 1x and blown up, many in one painted at the device pixels.
int FineBlocks(const QImage &image) {
  int fine = 0;
  // Steps over aligned 2 x 2 blocks and counts those whose four pixels are not all the same.
  for (int y = 0; y + 1 < image.height(); y += 2)
    for (int x = 0; x + 1 < image.width(); x += 2) {
      const QRgb p = image.pixel(x, y);
      fine +=
          image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p
              ? 1
              : 0;
    }
  return fine;
}

} // namespace

TEST_F(BoardPaint, PaintsAtTheDevicePixelRatio) {
  Settings.ShowCoordinates = true;
  View.resize(400, 400);
  NewGame(Model.Game, Start);
  View.UpdatePosition();
  const QImage single = View.RenderBuffer(1).copy();
  const QImage twice = View.RenderBuffer(2).copy();
  // Ratio 2 doubles the image in each direction, while geometry stays in logical pixels.
  ASSERT_EQ(twice.size(), single.size() * 2);
  EXPECT_EQ(twice.devicePixelRatio(), 2);
  // On a 400 x 400 board the squares start at x = 0, so e1 is column 4: x = 200, y = 350.
  EXPECT_EQ(View.SquareRect(ParseSquare("e1")), QRect(200, 350, 50, 50)) << "logical geometry";
  EXPECT_GT(FineBlocks(twice), 2000) << "edges drawn at device pixels";

  // Each piece is its picture scaled to the square's device pixels, not a
  // 1x picture blown up.
  for (const char *square : {"e1", "d8", "b2"}) {
    const QRect logical = View.SquareRect(ParseSquare(square));
    const QRect device(logical.topLeft() * 2, logical.size() * 2);
    // The expected square is filled with the colour of its top-left device pixel, then the piece
    // picture is drawn at 100 pixels, twice the 50-pixel square.
    QImage expected(device.size(), QImage::Format_RGB32);
    expected.fill(twice.pixel(device.topLeft()));
    QPainter canvas(&expected);
    canvas.drawImage(0, 0, PieceImage(Model.Game.Pos.Board[ParseSquare(square)], 100));
    canvas.end();
    // The corner holds the square's colour or a coordinate: compare the piece's middle.
    const QRect middle(20, 20, 60, 60);
    EXPECT_EQ(twice.copy(device).copy(middle), expected.copy(middle)) << square;
  }
}

TEST_F(BoardPaint, CoordinatesReadOnEverySquareOfEveryScheme) {
  Settings.ShowCoordinates = true;
  for (const TColorScheme scheme :
       {TColorScheme::Gray, TColorScheme::Wood, TColorScheme::GreenAndCream}) {
    SetBoardColors(scheme);
    const std::string name = BoardSchemeName(scheme);
    for (const QColor &square : {ColLightSquare, ColLastLight, ColSelectedLight})
      EXPECT_GE(ContrastRatio(ColLabelOnLight, square), LabelContrast) << name;
    for (const QColor &square : {ColDarkSquare, ColLastDark, ColSelectedDark})
      EXPECT_GE(ContrastRatio(ColLabelOnDark, square), LabelContrast) << name;

    // On the smallest board of the window, the digit of the eighth rank
    // stands at least as tall as the digits of an 11-pixel font, and some
    // of its pixels carry the full colour.
    for (const bool frame : {false, true}) {
      Settings.ShowFrame = frame;
      View.resize(300, 300);
      const QImage image = Render(Start);
      const QRect a8 = View.SquareRect(ParseSquare("a8"));
      // The frame width is half of what the extent adds over the squares. The bevel skips at least
      // three pixels; a 12-pixel frame, for example, gives max(2, 3) + 1 = 4.
      const int frameWidth = (View.BoardExtent() - View.SquaresRect().width()) / 2;
      const int bevel = std::max(2, frameWidth / 4) + 1;
      const int frameLeft = View.SquaresRect().left() - frameWidth;
      // Framed, the search area is the frame strip beside a8, past the bevel. Plain, it is a8's
      // top-left quarter.
      const QRect area = frame ? QRect(frameLeft + bevel, a8.top(), frameWidth - bevel, a8.height())
                               : QRect(a8.topLeft(), QSize(a8.width() / 2, a8.height() / 2));
      const QColor ground = image.pixelColor(area.topLeft());
      // top starts at the bottom and bottom at the top. If no pixel stands out, the height is 2 -
      // area height and fails the check of 8.
      int top = area.bottom(), bottom = area.top();
      double best = 1;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
          const QColor c = image.pixelColor(x, y);
          // Pixels with a contrast below 1.5 against the area's top-left pixel count as
          // background. The rest make up the digit.
          if (ContrastRatio(c, ground) < 1.5)
            continue;
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          best = std::max(best, ContrastRatio(c, ground));
        }
      const std::string label = name + (frame ? " framed" : " plain");
      EXPECT_GE(bottom - top + 1, 8) << label;
      EXPECT_GE(best, LabelContrast) << label;
    }
  }
  Settings.ShowFrame = false;
}
