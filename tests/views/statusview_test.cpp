// The status line: which text shows, where and in which colour.

#include "views/canvas.h"
#include "views/fonts.h"
#include "views/palette.h"
#include "views/statusview.h"

#include <QApplication>
#include <QPainter>
#include <QStatusTipEvent>
#include <gtest/gtest.h>

namespace {

// Columns that hold a red pixel (alert text, smoothed edges included).
std::pair<int, int> RedColumns(const QImage &image) {
  // Reports the first and last columns holding red; a column stops being scanned at its first red
  // pixel.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qRed(image.pixel(x, y)) > qGreen(image.pixel(x, y)) + 50) {
        if (first < 0)
          first = x;
        last = x;
        break;
      }
  return {first, last};
}

bool Inked(const QImage &image, int fromX, int toX) {
  // Columns in [fromX, toX) are clamped to the image.
  for (int x = std::max(fromX, 0); x < std::min(toX, image.width()); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) != ColBackground)
        return true;
  return false;
}

} // namespace

TEST(StatusView, PreferredHeightFitsOneLine) {
  TStatusView view(nullptr);
  QFont font;
  ApplyFont(font, "ui", 9);
  const QFontMetrics metrics(font, &view);
  // 2.6 lines of text high: an ascent of 12 with a descent of 3 gives 15 × 260 / 100 = 39.
  EXPECT_EQ(view.PreferredHeight(), (metrics.ascent() + metrics.descent()) * 260 / 100);
  EXPECT_GT(view.PreferredHeight(), 10);
}

TEST(StatusView, MessageLeftRightTextAtTheEnd) {
  TStatusView view(nullptr);
  view.resize(600, 30);
  view.StatusText = "Connected";
  view.RightText = "12:00";
  QImage image = view.RenderBuffer();
  EXPECT_TRUE(Inked(image, 0, 40));
  // The message sits at the left, the right text in the last 40 columns, and the middle stays
  // blank.
  EXPECT_FALSE(Inked(image, 200, 520));
  EXPECT_TRUE(Inked(image, 560, 600));
  EXPECT_EQ(RedColumns(image).first, -1);

  view.StatusAlert = true;
  image = view.RenderBuffer();
  const auto [first, last] = RedColumns(image);
  EXPECT_GE(first, 0);
  // The alert turns only the message red, all of it within the first 200 columns.
  EXPECT_LT(last, 200);
}

TEST(StatusView, HintUnderTheMouseReplacesTheMessage) {
  TStatusView view(nullptr);
  QWidget control;
  view.resize(600, 30);
  view.StatusText = "A status message that is rather long indeed";
  view.StatusAlert = true;
  const QImage plain = view.RenderBuffer().copy();
  EXPECT_GE(RedColumns(plain).first, 0);

  QStatusTipEvent enter("Hint");
  // The tip goes to an unrelated widget, yet the test expects the view's HintText to pick it up.
  QApplication::sendEvent(&control, &enter);
  EXPECT_EQ(view.HintText, "Hint");
  const QImage hinted = view.RenderBuffer().copy();
  // The hint is drawn without the alert's red.
  EXPECT_EQ(RedColumns(hinted).first, -1);
  EXPECT_FALSE(Inked(hinted, 150, 600)); // the short hint, not the long message

  QStatusTipEvent leave("");
  QApplication::sendEvent(&control, &leave);
  // An empty tip brings back exactly the image drawn before the hint.
  EXPECT_EQ(view.RenderBuffer(), plain);
}
