// The program's family on a form's controls keeps each control's own size,
// in points or in pixels, and its style flags.

#include "dialogs/styleform.h"
#include "views/fonts.h"

#include <QLabel>
#include <gtest/gtest.h>

// StyleFont must change only the family. The point or pixel size that was set stays, Qt reports -1
// for the size that was not set, and italic stays as it was. The expected family comes from
// ApplyFont, "bold" for bold labels and "ui" otherwise; the size of 10 passed there plays no part
// in the check.
TEST(StyleFont, KeepsTheSizeInPointsOrPixelsAndTheFlags) {
  struct TCase {
    int Points, Pixels;
    bool Bold, Italic;
  };
  for (const TCase c : {TCase{14, 0, false, false}, TCase{0, 12, false, true},
                        TCase{0, 19, true, false}, TCase{8, 0, true, true}}) {
    QLabel label("text");
    QFont font = label.font();
    if (c.Pixels > 0)
      font.setPixelSize(c.Pixels);
    else
      font.setPointSize(c.Points);
    font.setBold(c.Bold);
    font.setItalic(c.Italic);
    label.setFont(font);
    StyleFont(&label);
    QFont expected;
    ApplyFont(expected, c.Bold ? "bold" : "ui", 10);
    const QFont styled = label.font();
    EXPECT_EQ(styled.family(), expected.family()) << c.Points << "/" << c.Pixels;
    EXPECT_EQ(styled.pointSize(), c.Pixels > 0 ? -1 : c.Points) << c.Points << "/" << c.Pixels;
    EXPECT_EQ(styled.pixelSize(), c.Pixels > 0 ? c.Pixels : -1) << c.Points << "/" << c.Pixels;
    EXPECT_EQ(styled.italic(), c.Italic);
  }
}
