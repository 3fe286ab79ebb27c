// The password question: masked, never copied out, and the two outcomes.

#include "dialogs/passwordbox.h"
#include "modaldriver.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(PasswordBox, TypedTextIsMaskedAndCannotBeCopied) {
  TPasswordBox box(nullptr, "Password for Tester at 127.0.0.1");
  box.show();
  QApplication::clipboard()->setText("before");
  QTest::keyClicks(box.edPassword, "s3cret");
  EXPECT_EQ(box.edPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(box.edPassword->displayText(), "******");
  EXPECT_FALSE(box.edPassword->displayText().contains("s3cret"));
  box.edPassword->selectAll();
  box.edPassword->copy();
  QTest::keySequence(box.edPassword, QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  for (QLabel *label : box.findChildren<QLabel *>())
    EXPECT_FALSE(label->text().contains("s3cret"));
  EXPECT_EQ(box.windowTitle(), "Ostrel ICS");
  EXPECT_EQ(box.TakePassword(), "s3cret");
  EXPECT_TRUE(box.edPassword->text().isEmpty());
}

TEST(PasswordBox, OutcomesOfOkCancelAndEmpty) {
  struct TCase {
    const char *Typed;
    const char *Button;
    bool Result;
    const char *Password;
  };
  const TCase cases[] = {{"pw", "OK", true, "pw"},
                         {"pw", "Cancel", false, ""},
                         {"", "OK", false, ""},
                         {" a b ", "OK", true, " a b "}};
  for (const TCase &c : cases) {
    TModalDriver driver;
    driver.Then([&](QWidget *dialog) {
      QTest::keyClicks(static_cast<TPasswordBox *>(dialog)->edPassword, c.Typed);
      Click(dialog, c.Button);
    });
    std::string password = "stale";
    EXPECT_EQ(AskPassword(nullptr, "Password for x at y", password), c.Result) << c.Typed;
    EXPECT_EQ(password, c.Password);
  }
}
