// The chat text: name colours, the colours of own and marked lines, wrapping
// and the scrolling that keeps a reader in place.

#include "views/chatview.h"
#include "views/palette.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// True at the first pixel that equals colour exactly; an empty image gives false.
bool Holds(const QImage &image, const QColor &colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour)
        return true;
  return false;
}

// Rows of the image that hold any ink.
int InkedRows(const QImage &image, int width) {
  // A row counts once, at its first pixel left of width that differs from ColBackground; columns
  // from width on are not looked at.
  int rows = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < width; ++x)
      if (image.pixelColor(x, y) != ColBackground) {
        ++rows;
        break;
      }
  return rows;
}

void Wheel(TChatView &view, int delta) {
  // One wheel notch is an angle delta of 120, and a positive y delta scrolls back into older
  // lines. The event goes straight to the view, so no visible window is needed.
  QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&view, &event);
}

} // namespace

TEST(ChatView, NameColourIgnoresLetterCaseAndUsesTheTable) {
  // Upper and lower case of a name give the same colour.
  EXPECT_EQ(NameColor("ANNA"), NameColor("anna"));
  // h("a") = 97, 97 mod 8 = 1.
  EXPECT_EQ(NameColor("a"), QColor(160, 80, 0));
  // The empty name still gets a colour from the table.
  EXPECT_EQ(NameColor(""), QColor(0, 120, 110));
}

TEST(ChatView, LinesTakeTheColoursOfTheirInfo) {
  struct TCase {
    int32_t Info;
    QColor Expected;
    QColor Absent;
  };
  const QColor blue(20, 40, 150), red(190, 20, 20);
  // Info / 256 is the length of the name at the start of the text: 4 covers "Anna", and 40 is more
  // than the 17 characters of the whole text. The low bits give own (1), and marked as well as own
  // (3).
  const TCase cases[] = {
      {4 * 256 + 1, blue, NameColor("Anna")}, // own line: all blue, the name too
      {4 * 256 + 3, red, blue},               // marked wins over own
      {4 * 256, NameColor("Anna"), red},      // the name in its colour
      {40 * 256, ColText, NameColor("Anna")}, // a name longer than the line: none
  };
  for (const TCase &c : cases) {
    std::vector<TChatLine> lines = {{"Anna: hello world", c.Info}};
    // A fresh view for each case, so no colour is left over from an earlier render.
    TChatView view(nullptr);
    view.resize(400, 60);
    view.SetChat(&lines);
    // copy() keeps the pixels apart from a buffer the view may paint again.
    const QImage image = view.RenderBuffer().copy();
    EXPECT_TRUE(Holds(image, c.Expected)) << c.Info;
    EXPECT_FALSE(Holds(image, c.Absent)) << c.Info;
  }
}

TEST(ChatView, LongLinesWrapAndHugeOrOddLinesDrawWithoutHarm) {
  std::vector<TChatLine> lines = {{"short", 0}};
  TChatView view(nullptr);
  view.resize(300, 400);
  view.SetChat(&lines);
  const int oneRow = InkedRows(view.RenderBuffer(), 250);
  std::string words;
  for (int i = 0; i < 40; ++i)
    words += "word ";
  // The text is changed in the vector the view already holds, with no new SetChat call, and the
  // next render shows it. Forty copies of "word " make 200 characters, which must take more than
  // three rows at this width.
  lines[0].Text = words;
  EXPECT_GT(InkedRows(view.RenderBuffer(), 250), 3 * oneRow);

  // Two lines of 1 << 20 bytes and one of control, multi-byte and invalid bytes; the view must
  // still give an image.
  lines = {{std::string(1 << 20, 'y'), 0},
           {"\x01\x1b\x7f \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xff\xfe", 3 * 256},
           {std::string(1 << 20, ' '), 0}};
  view.SetChat(&lines);
  EXPECT_FALSE(view.RenderBuffer().isNull());
  // A tab becomes a space, and each other control byte becomes a single substitute character.
  EXPECT_EQ(ShownChatText("a\x01\tb\x7f"), QString::fromUtf8("a\u2401 b\u2421"));
  // Text longer than TChatView::MaxShownBytes is cut to that many characters plus two more.
  EXPECT_EQ(ShownChatText(std::string(20000, 'z')).size(), qsizetype(TChatView::MaxShownBytes + 2));
}

TEST(ChatView, ScrollingKeepsTheReaderInPlace) {
  std::vector<TChatLine> lines = {{"a", 0}, {"b", 0}, {"c", 0}};
  TChatView view(nullptr);
  view.resize(300, 200);
  view.SetChat(&lines);
  // With three lines the view can scroll back at most two, so three notches stop at 2 and one
  // notch down stops at 0.
  for (int turn = 0; turn < 3; ++turn)
    Wheel(view, 120);
  EXPECT_EQ(view.ScrollOffset, 2);
  Wheel(view, -120);
  EXPECT_EQ(view.ScrollOffset, 0);

  lines.clear();
  for (int i = 0; i < 50; ++i)
    lines.push_back({"line " + std::to_string(i), 0});
  view.SetChat(&lines);
  // ScrollOffset counts lines up from the bottom: the bar's maximum minus its value.
  view.ScrollBar->setValue(view.ScrollBar->maximum() - 10);
  EXPECT_EQ(view.ScrollOffset, 10);
  lines.push_back({"new", 0});
  // While the reader is scrolled back, a new line raises the offset by one so the same lines stay
  // in view; with 51 lines the maximum is 50.
  view.LineAdded();
  EXPECT_EQ(view.ScrollOffset, 11);
  EXPECT_EQ(view.ScrollBar->value(), 50 - 11);
  // A new SetChat returns to the newest line.
  view.SetChat(&lines);
  EXPECT_EQ(view.ScrollOffset, 0);
  EXPECT_EQ(view.ScrollBar->value(), view.ScrollBar->maximum());
  // With no chat, the wheel leaves the offset at 0.
  view.SetChat(nullptr);
  Wheel(view, 120);
  EXPECT_EQ(view.ScrollOffset, 0);
}
