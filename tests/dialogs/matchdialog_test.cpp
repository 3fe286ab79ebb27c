// The match question: the fields typed become the command; Escape or Cancel
// challenge nobody.

#include "dialogs/matchdialog.h"
#include "modaldriver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// Each case types minutes and increment into the two line edits, optionally ticks the unrated box,
// then answers. The third case clears both fields and expects 2 and 1 in the command.
TEST(MatchDialog, TypedFieldsMakeTheCommandAndEscapeOrCancelNone) {
  struct TCase {
    const char *Minutes, *Increment;
    bool Unrated;
    const char *Answer; // a button, or "Escape"
    const char *Command;
  };
  const TCase cases[] = {
      {"5", "3", false, "OK", "match Bob 5 3 r"},
      {"10", "0", true, "OK", "match Bob 10 0 u"},
      {"", "", false, "OK", "match Bob 2 1 r"},
      {"5", "3", false, "Escape", ""},
      {"5", "3", false, "Cancel", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Command);
    // A fresh driver per case, so an action left unused cannot answer the next case's dialog.
    TModalDriver driver;
    QStringList stayed;
    driver.Then([&](QWidget *dialog) {
      const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
      ASSERT_EQ(edits.size(), 2);
      EXPECT_EQ(dialog->focusWidget(), edits[0]);
      for (int i = 0; i < 2; ++i) {
        // Cleared first so the typed text replaces any value the dialog starts with instead of
        // being appended to it.
        edits[i]->clear();
        QTest::keyClicks(edits[i], i == 0 ? c.Minutes : c.Increment);
      }
      if (c.Unrated)
        dialog->findChild<QCheckBox *>()->click();
      if (QString(c.Answer) == "Escape")
        PressEscape(dialog, stayed);
      else
        Click(dialog, c.Answer);
    });
    // AskMatch blocks in the dialog's modal loop, and the driver's timer runs the action from
    // inside it.
    EXPECT_EQ(AskMatch(nullptr, "Bob"), c.Command);
    // Empty means Escape closed the dialog by itself, without PressEscape having to close it.
    EXPECT_TRUE(stayed.isEmpty());
  }
}
