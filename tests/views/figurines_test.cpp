// Move texts with piece figures in place of the piece letters.

#include "views/canvas.h"
#include "views/figurines.h"
#include "views/fonts.h"
#include "views/palette.h"
#include "views/pieceimages.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(Figurines, WhichLettersBecomeFigures) {
  const struct {
    const char *Text;
    const char *Marks; // 'x' under each letter that becomes a figure
  } cases[] = {
      {"Nf3", "x  "},     {"exd8=Q+", "     x "},   {"Rae1", "x   "},       {"1.Bb5", "  x  "},
      {"(Kg2)", " x   "}, {"O-O", "   "},           {"axb8=N#", "     x "}, {"aB", "  "},
      {"3N", "  "},       {"Qh4 Kxf2", "x   x   "},
  };
  // Each index is checked against the mark below it. Figures replace a leading piece letter, a
  // letter after a move number, a bracket or a space, and a promotion letter after '='. Castling,
  // "aB" and a letter after a digit keep their letters.
  for (const auto &c : cases) {
    const QString text = QString::fromLatin1(c.Text);
    for (int i = 0; i < text.size(); ++i)
      EXPECT_EQ(IsFigurineLetter(text, i), c.Marks[i] == 'x') << c.Text << " at " << i;
  }
}

class FigurineDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    Image.fill(Qt::white);
    Canvas.begin(&Image);
    ApplyFont(Canvas, "bold", 12, ColText);
  }
  void TearDown() override { Canvas.end(); }
  // The figure edge is 92% of the text height, rounded: a text height of 16 gives 14.72, so 15.
  int FigureSize() { return qRound(TextHeight(Canvas) * 0.92); }
  // Whether any pixel of the column range differs from white.
  bool Inked(int fromX, int toX) {
    for (int x = fromX; x < toX; ++x)
      for (int y = 0; y < Image.height(); ++y)
        if (Image.pixel(x, y) != qRgb(255, 255, 255))
          return true;
    return false;
  }
  QImage Image{300, 60, QImage::Format_RGB32};
  QPainter Canvas;
};

TEST_F(FigurineDrawing, WidthsCountFiguresInsteadOfLetters) {
  const int f = FigureSize();
  // Without figurines the width is the plain text width. With them, each figure letter is dropped
  // and replaced by the figure plus one pixel of gap. "e4" has no such letter, so its width does
  // not change.
  EXPECT_EQ(MoveTextWidth(Canvas, "Nf3", false), TextWidth(Canvas, "Nf3"));
  EXPECT_EQ(MoveTextWidth(Canvas, "Nf3", true), TextWidth(Canvas, "f3") + f + 1);
  EXPECT_EQ(MoveTextWidth(Canvas, "e8=Q+", true), TextWidth(Canvas, "e8=+") + f + 1);
  EXPECT_EQ(MoveTextWidth(Canvas, "Rae1", true), TextWidth(Canvas, "ae1") + f + 1);
  EXPECT_EQ(MoveTextWidth(Canvas, "e4", true), TextWidth(Canvas, "e4"));
}

TEST_F(FigurineDrawing, KnightFigureThenTheRest) {
  const int f = FigureSize();
  const int top = 10;
  // DrawMoveText returns the x just past what it drew.
  const int end = DrawMoveText(Canvas, 20, top, "Nf3", true);
  EXPECT_EQ(end, 20 + MoveTextWidth(Canvas, "Nf3", true));

  QImage expected(300, 60, QImage::Format_RGB32);
  expected.fill(Qt::white);
  QPainter reference(&expected);
  ApplyFont(reference, "bold", 12, ColText);
  // The reference draws piece 2 at size f, centred in the text line, then "f3" one pixel after the
  // figure.
  reference.drawImage(20, top + (TextHeight(reference) - f) / 2, PieceImage(2, f));
  TextOut(reference, 20 + f + 1, top, "f3");
  reference.end();
  // The painter is ended before the comparison so that all drawing has reached the pixels.
  Canvas.end();
  EXPECT_EQ(Image, expected);
  // There is no ink left of the start x, and none from one column past the returned end.
  EXPECT_FALSE(Inked(0, 20));
  EXPECT_FALSE(Inked(end + 1, 300));
}

TEST_F(FigurineDrawing, PlainTextWithoutFigurines) {
  // Without figurines the 'Q' is drawn as a letter and the width is the plain text width.
  const int end = DrawMoveText(Canvas, 5, 5, "Qxe7+", false);
  EXPECT_EQ(end, 5 + TextWidth(Canvas, "Qxe7+"));
  Canvas.end();
  EXPECT_TRUE(Inked(5, end));
  EXPECT_FALSE(Inked(end + 1, 300));
}
