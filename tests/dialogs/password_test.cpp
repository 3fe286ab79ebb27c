// The password question: masked, never copied out, and the two outcomes.

#include "dialogs/passwordbox.h"
#include "formprobe.h"
#include "modaldriver.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// The password must reach TakePassword but never the screen, a label or the clipboard.
TEST(PasswordBox, TypedTextIsMaskedAndCannotBeCopied) {
  TPasswordBox box(nullptr, "Password for Tester at 127.0.0.1");
  box.show();
  auto *edit = Region<QLineEdit>(box, "edPassword");
  EXPECT_EQ(box.focusWidget(), edit);
  QApplication::clipboard()->setText("before");
  QTest::keyClicks(edit, "s3cret");
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit->displayText(), "******");
  EXPECT_FALSE(edit->displayText().contains("s3cret"));
  edit->selectAll();
  edit->copy();
  // Both the copy() call and the Copy shortcut must leave "before" on the clipboard.
  QTest::keySequence(edit, QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  for (QLabel *label : box.findChildren<QLabel *>())
    EXPECT_FALSE(label->text().contains("s3cret"));
  EXPECT_EQ(box.windowTitle(), "Ostrel ICS");
  // TakePassword hands the text over and empties the edit, as the next check shows.
  EXPECT_EQ(box.TakePassword(), "s3cret");
  EXPECT_TRUE(edit->text().isEmpty());
}

TEST(PasswordBox, OutcomesOfOkCancelEscapeAndEmpty) {
  struct TCase {
    const char *Typed;
    const char *Button;
    bool Result;
    const char *Password;
  };
  // An empty password with OK fails like Cancel, and spaces are kept exactly, not trimmed.
  const TCase cases[] = {{"pw", "OK", true, "pw"},
                         {"pw", "Cancel", false, ""},
                         {"pw", "Escape", false, ""},
                         {"", "OK", false, ""},
                         {" a b ", "OK", true, " a b "}};
  for (const TCase &c : cases) {
    TModalDriver driver;
    QStringList stayed;
    driver.Then([&](QWidget *dialog) {
      QTest::keyClicks(Region<QLineEdit>(*dialog, "edPassword"), c.Typed);
      if (QString(c.Button) == "Escape")
        PressEscape(dialog, stayed);
      else
        Click(dialog, c.Button);
    });
    // Starting from "stale" shows that a failed outcome empties the password instead of leaving
    // the old value.
    std::string password = "stale";
    EXPECT_EQ(AskPassword(nullptr, "Password for x at y", password), c.Result) << c.Button;
    EXPECT_EQ(password, c.Password);
    // Empty means Escape closed the box by itself.
    EXPECT_TRUE(stayed.isEmpty());
  }
}
