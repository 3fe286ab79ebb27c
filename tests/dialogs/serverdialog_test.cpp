// The server dialog on its own: picking, adding, deleting entries and the
// checks of host and port before anything is taken.

#include "dialogs/serverdialog.h"
#include "formprobe.h"
#include "modaldriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// One and Two differ in every field. The last member maps to the cbAccount box, which is checked
// for Two, and Two's password is empty.
std::vector<TServerEntry> TwoServers() {
  TServerEntry one{"One", {"one.example", 5000, TTimeseal::V2, "anna", "pw1"}, false};
  TServerEntry two{"Two", {"two.example", 5001, TTimeseal::V1, "bob", ""}, true};
  return {one, two};
}

QComboBox *Names(TServerDialog &dialog) {
  return Region<QComboBox>(dialog, "cbName");
}
QLineEdit *Edit(TServerDialog &dialog, const char *name) {
  return Region<QLineEdit>(dialog, name);
}

// Picks the entry from the list of names as the user does.
void Pick(TServerDialog &dialog, const QString &name) {
  // setCurrentIndex alone does not emit activated, which Qt emits only on user action, so the
  // signal is emitted by hand to run the dialog's handler. An unknown name makes the index -1.
  QComboBox *names = Names(dialog);
  const int item = names->findText(name);
  names->setCurrentIndex(item);
  emit names->activated(item);
}

} // namespace

TEST(ServerDialog, ShowsTheCurrentServerAndItsFields) {
  // The current server is given as "two" in lower case and found as "Two", so the lookup ignores
  // case.
  TServerDialog dialog(nullptr, TwoServers(), "two");
  EXPECT_EQ(Names(dialog)->currentText(), "Two");
  EXPECT_EQ(Edit(dialog, "edHost")->text(), "two.example");
  EXPECT_EQ(Edit(dialog, "edPort")->text(), "5001");
  EXPECT_EQ(Region<QComboBox>(dialog, "cbTimeseal")->currentText(), "v1");
  EXPECT_EQ(Edit(dialog, "edLogin")->text(), "bob");
  EXPECT_TRUE(Region<QCheckBox>(dialog, "cbAccount")->isChecked());
  EXPECT_EQ(Edit(dialog, "edPassword")->echoMode(), QLineEdit::Password);
}

TEST(ServerDialog, PickingAnotherEntryKeepsTheEditsOfTheShownOne) {
  TServerDialog dialog(nullptr, TwoServers(), "One");
  // The blanks around the login are trimmed when it is stored. The edits to One are kept when Two
  // is picked, while the choice and its fields follow the entry that is shown.
  Edit(dialog, "edLogin")->setText("  changed  ");
  Pick(dialog, "Two");
  EXPECT_EQ(Edit(dialog, "edLogin")->text(), "bob");
  Click(&dialog, "OK");
  const TServerChoice &choice = dialog.Choice();
  ASSERT_EQ(choice.Items.size(), 2u);
  EXPECT_EQ(choice.Items[0].Address.Login, "changed");
  EXPECT_EQ(choice.Name, "Two");
  EXPECT_EQ(choice.Chosen.Address.Login, "bob");
  EXPECT_EQ(dialog.result(), TServerDialog::mrOk);
}

TEST(ServerDialog, ANewNameStoresTheFieldsUnderItAndLeavesTheShownEntry) {
  TServerDialog dialog(nullptr, TwoServers(), "One");
  // A name that is not in the list adds a new entry built from the fields and leaves One as it
  // was. The host is trimmed but the password keeps its blanks. The "Connect &Now!" button gives
  // mrYes rather than mrOk.
  Edit(dialog, "edHost")->setText(" new.example ");
  Edit(dialog, "edPort")->setText("5555");
  Edit(dialog, "edPassword")->setText(" spaced ");
  Names(dialog)->setEditText("Third");
  Click(&dialog, "Connect &Now!");
  const TServerChoice &choice = dialog.Choice();
  ASSERT_EQ(choice.Items.size(), 3u);
  EXPECT_EQ(choice.Items[0].Address.Host, "one.example");
  EXPECT_EQ(choice.Name, "Third");
  EXPECT_EQ(choice.Chosen.Address.Host, "new.example");
  EXPECT_EQ(choice.Chosen.Address.Port, 5555);
  EXPECT_EQ(choice.Chosen.Address.Password, " spaced ");
  EXPECT_EQ(choice.Result, TServerDialog::mrYes);
}

TEST(ServerDialog, DeletingEveryEntryAllowsLeavingWithNoServer) {
  TServerDialog dialog(nullptr, TwoServers(), "One");
  // Deleting the shown entry shows the next one, and deleting the last entry leaves the name
  // empty. With the host also cleared, OK gives a choice with no entries, no name and no host.
  Click(&dialog, "&Delete");
  EXPECT_EQ(Names(dialog)->currentText(), "Two");
  Click(&dialog, "&Delete");
  EXPECT_TRUE(Names(dialog)->currentText().isEmpty());
  Edit(dialog, "edHost")->clear();
  Click(&dialog, "OK");
  EXPECT_TRUE(dialog.Choice().Items.empty());
  EXPECT_TRUE(dialog.Choice().Name.empty());
  EXPECT_TRUE(dialog.Choice().Chosen.Address.Host.empty());
}

TEST(ServerDialog, ABadPortOrAMissingHostIsExplainedAndNothingIsTaken) {
  struct TCase {
    const char *Host;
    const char *Port;
    const char *Message;
  };
  // Refused ports: zero, above 65535, empty, a blank inside the number, and a sign. A blank host
  // is refused too. Messages are compared by substring.
  const TCase cases[] = {
      {"h.example", "abc", "port must be a number"},
      {"h.example", "0", "port must be"},
      {"h.example", "65536", "port must be"},
      {"h.example", "", "port must be"},
      {"h.example", "50 00", "port must be"},
      {"h.example", "-5", "port must be"},
      {"  ", "5000", "Enter the host"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Host) + " / " + c.Port);
    TModalDriver driver;
    driver.Answer("OK");
    TServerDialog dialog(nullptr, TwoServers(), "One");
    Edit(dialog, "edHost")->setText(c.Host);
    Edit(dialog, "edPort")->setText(c.Port);
    Click(&dialog, "OK");
    // Pending of 0 means the queued answer was used, so exactly one message box was shown.
    EXPECT_EQ(driver.Pending(), 0);
    ASSERT_EQ(driver.Texts.size(), 1);
    EXPECT_TRUE(driver.Texts[0].contains(c.Message)) << driver.Texts[0].toStdString();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.Choice().Items.empty());
    // Picking another entry keeps the shown entry's old port.
    Pick(dialog, "Two");
    Click(&dialog, "OK");
    EXPECT_EQ(dialog.Choice().Items[0].Address.Port, 5000);
  }
}

TEST(ServerDialog, ParsePortTakesOnlyPlainPortNumbers) {
  // Blanks around the number are trimmed, and only 1 to 65535 is accepted. A sign, an exponent, a
  // hex prefix, a value too large to fit and full-width digits all give -1.
  EXPECT_EQ(ParsePort(" 5000 "), 5000);
  EXPECT_EQ(ParsePort("1"), 1);
  EXPECT_EQ(ParsePort("65535"), 65535);
  for (const char *bad : {"", "0", "65536", "99999999999", "+5", "5e3", "0x10", "５０００"})
    EXPECT_EQ(ParsePort(QString::fromUtf8(bad)), -1) << bad;
}
