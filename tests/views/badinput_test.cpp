// Views fed impossible positions, tiny windows and floods of updates.

#include "chess/fen.h"
#include "testmodel.h"
#include "views/boardview.h"
#include "views/sideview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Sends a press and then a release. The press carries the left button as held, and the release
// carries no held buttons.
void Click(QWidget &view, QPoint at) {
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), QPointF(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  }
}

// Sends only a key press, with no release.
void Key(QWidget &view, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&view, &event);
}

// Counts paint events. Returning false lets the view still handle them.
class TPaintCounter : public QObject {
public:
  bool eventFilter(QObject *, QEvent *event) override {
    Paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
  int Paints = 0;
};

} // namespace

// The board has no kings, pawns on back ranks and the unknown codes 9 and -12. Reaching SUCCEED
// shows that drawing, every click and every key were handled without a crash.
TEST(ViewsBadInput, ImpossiblePositionIsShownAndClickable) {
  TTestModel model;
  TPosition &pos = model.Game.Pos;
  for (int8_t &square : pos.Board)
    square = 0;
  pos.KingSquare[TSide::White] = pos.KingSquare[TSide::Black] = NoSquare;
  pos.Board[MakeSquare(0, 7)] = ptPawn; // White pawns on both back ranks
  pos.Board[MakeSquare(1, 0)] = ptPawn;
  pos.Board[MakeSquare(2, 7)] = -ptPawn; // a Black pawn on its own back rank
  pos.Board[MakeSquare(3, 3)] = 9;       // no such piece
  pos.Board[MakeSquare(4, 4)] = -12;
  pos.Board[MakeSquare(5, 5)] = ptQueen;
  TBoardView view(nullptr, &model);
  view.resize(400, 400);
  view.UpdatePosition();
  const QImage image = view.RenderBuffer();
  // The square holding the unknown code must not come out black.
  EXPECT_NE(image.pixel(view.SquareRect(MakeSquare(3, 3)).center()), qRgb(0, 0, 0));
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file) {
      Click(view, view.SquareRect(MakeSquare(file, rank)).center());
      view.RenderBuffer();
    }
  Key(view, Qt::Key_Return);
  for (int i = 0; i < 64; ++i) {
    // For i from 0 to 7 the key is Right, and for 8 to 15 it is Left, with an Up after every
    // eighth press. The cursor snakes across the rows.
    Key(view, i % 16 < 8 ? Qt::Key_Right : Qt::Key_Left);
    if (i % 8 == 7)
      Key(view, Qt::Key_Up);
    Key(view, Qt::Key_Return);
    view.RenderBuffer();
  }
  SUCCEED();
}

TEST(ViewsBadInput, TinyWindowsStillPaintAndMapPoints) {
  TTestModel model;
  TBoardView view(nullptr, &model);
  TSideView side(nullptr, &model);
  model.PlayLongGame(40);
  model.Clocks = true;
  for (QSize size : {QSize(50, 50), QSize(20, 20), QSize(1, 1), QSize(0, 0), QSize(7, 300)}) {
    view.resize(size);
    side.resize(size);
    const QImage board = view.RenderBuffer();
    // The board keeps squares at least 24 wide even when the window is smaller.
    EXPECT_GE(view.SquaresRect().width(), 24);
    // The image is at least 1x1, so 0x0 gives 1x1 while 7x300 stays 7x300.
    EXPECT_EQ(board.size(), size.expandedTo(QSize(1, 1)));
    side.RenderBuffer();
    // Probes start 2 pixels outside the window and go past its far edge in steps of 3, so points
    // off the view are mapped too.
    for (int y = -2; y < size.height() + 2; y += 3)
      for (int x = -2; x < size.width() + 2; x += 3) {
        const TSquare s = view.SquareAt(x, y);
        EXPECT_TRUE(s == NoSquare || OnBoard(s));
        if (s != NoSquare) {
          EXPECT_TRUE(view.SquareRect(s).contains(x, y));
        }
      }
    Click(view, QPoint(size.width() / 2, size.height() / 2));
  }
}

TEST(ViewsBadInput, FloodOfPositionsCoalescesIntoFewPaints) {
  TTestModel model;
  TBoardView view(nullptr, &model);
  view.resize(400, 400);
  view.show();
  QApplication::processEvents();
  TPaintCounter counter;
  view.installEventFilter(&counter);
  // There are 200 updates with no event processing in between. At most two paints afterwards shows
  // that the updates were merged.
  for (int line = 0; line < 200; ++line) {
    model.PlayLongGame(line % 30 + 1);
    view.UpdatePosition();
  }
  QApplication::processEvents();
  EXPECT_LE(counter.Paints, 2);
  // A new view of the same model shows the final position, so equal images prove the last update
  // won.
  TBoardView fresh(nullptr, &model);
  fresh.resize(view.size());
  EXPECT_EQ(view.RenderBuffer(), fresh.RenderBuffer()) << "the last position is the one shown";
  view.hide();
}

TEST(ViewsBadInput, SideViewWithAFullRecordAndEmptyTexts) {
  TTestModel model;
  model.PlayLongGame(400);
  // Empties the move texts at plies 0, 7, 14 and so on.
  for (int i = 0; i < 400; i += 7)
    model.Game.Sans[i].clear();
  model.Names[0].clear();
  model.Names[1] = std::string(500, 'N');
  model.Clocks = true;
  // A negative clock and a huge one must still be drawn.
  model.ClockValues[0] = -5;
  model.ClockValues[1] = INT64_MAX / 2;
  TSideView side(nullptr, &model);
  side.resize(120, 200);
  side.RenderBuffer();
  EXPECT_GT(side.RowCount, 10);
  // Rendering must still produce an image once the model is removed.
  side.SetModel(nullptr);
  EXPECT_FALSE(side.RenderBuffer().isNull());
}
