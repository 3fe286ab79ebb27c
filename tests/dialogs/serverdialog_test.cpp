// The server dialog on its own: picking, adding, deleting entries and the
// checks of host and port before anything is taken.

#include "dialogs/serverdialog.h"
#include "modaldriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

std::vector<TServerEntry> TwoServers() {
  TServerEntry one{"One", {"one.example", 5000, TTimeseal::V2, "anna", "pw1"}, false};
  TServerEntry two{"Two", {"two.example", 5001, TTimeseal::V1, "bob", ""}, true};
  return {one, two};
}

void Pick(TServerDialog &dialog, const QString &name) {
  const int item = dialog.cbName->findText(name);
  dialog.cbName->setCurrentIndex(item);
  dialog.PickServer(item);
}

} // namespace

TEST(ServerDialog, ShowsTheCurrentServerAndItsFields) {
  TServerDialog dialog(nullptr, TwoServers(), "two");
  EXPECT_EQ(dialog.Current, 1);
  EXPECT_EQ(dialog.cbName->currentText(), "Two");
  EXPECT_EQ(dialog.edHost->text(), "two.example");
  EXPECT_EQ(dialog.edPort->text(), "5001");
  EXPECT_EQ(dialog.cbTimeseal->currentText(), "v1");
  EXPECT_EQ(dialog.edLogin->text(), "bob");
  EXPECT_TRUE(dialog.cbAccount->isChecked());
  EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
}

TEST(ServerDialog, PickingAnotherEntryKeepsTheEditsOfTheShownOne) {
  TServerDialog dialog(nullptr, TwoServers(), "One");
  dialog.edLogin->setText("  changed  ");
  Pick(dialog, "Two");
  EXPECT_EQ(dialog.edLogin->text(), "bob");
  dialog.Confirm(TOstrelDialog::mrOk);
  const TServerChoice &choice = dialog.Choice();
  ASSERT_EQ(choice.Items.size(), 2u);
  EXPECT_EQ(choice.Items[0].Address.Login, "changed");
  EXPECT_EQ(choice.Name, "Two");
  EXPECT_EQ(choice.Chosen.Address.Login, "bob");
  EXPECT_EQ(dialog.result(), TOstrelDialog::mrOk);
}

TEST(ServerDialog, ANewNameStoresTheFieldsUnderItAndLeavesTheShownEntry) {
  TServerDialog dialog(nullptr, TwoServers(), "One");
  dialog.edHost->setText(" new.example ");
  dialog.edPort->setText("5555");
  dialog.edPassword->setText(" spaced ");
  dialog.cbName->setEditText("Third");
  dialog.Confirm(TOstrelDialog::mrYes);
  const TServerChoice &choice = dialog.Choice();
  ASSERT_EQ(choice.Items.size(), 3u);
  EXPECT_EQ(choice.Items[0].Address.Host, "one.example");
  EXPECT_EQ(choice.Name, "Third");
  EXPECT_EQ(choice.Chosen.Address.Host, "new.example");
  EXPECT_EQ(choice.Chosen.Address.Port, 5555);
  EXPECT_EQ(choice.Chosen.Address.Password, " spaced ");
  EXPECT_EQ(choice.Result, TOstrelDialog::mrYes);
}

TEST(ServerDialog, DeletingEveryEntryAllowsLeavingWithNoServer) {
  TServerDialog dialog(nullptr, TwoServers(), "One");
  dialog.DeleteServer();
  EXPECT_EQ(dialog.cbName->currentText(), "Two");
  dialog.DeleteServer();
  EXPECT_TRUE(dialog.Items.empty());
  EXPECT_TRUE(dialog.cbName->currentText().isEmpty());
  dialog.edHost->clear();
  dialog.Confirm(TOstrelDialog::mrOk);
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
    dialog.edHost->setText(c.Host);
    dialog.edPort->setText(c.Port);
    dialog.Confirm(TOstrelDialog::mrOk);
    EXPECT_EQ(driver.Pending(), 0);
    ASSERT_EQ(driver.Texts.size(), 1);
    EXPECT_TRUE(driver.Texts[0].contains(c.Message)) << driver.Texts[0].toStdString();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.Choice().Items.empty());
    // Picking another entry keeps the shown entry's old port.
    Pick(dialog, "Two");
    dialog.Confirm(TOstrelDialog::mrOk);
    EXPECT_EQ(dialog.Choice().Items[0].Address.Port, 5000);
  }
}

TEST(ServerDialog, ParsePortTakesOnlyPlainPortNumbers) {
  EXPECT_EQ(ParsePort(" 5000 "), 5000);
  EXPECT_EQ(ParsePort("1"), 1);
  EXPECT_EQ(ParsePort("65535"), 65535);
  for (const char *bad : {"", "0", "65536", "99999999999", "+5", "5e3", "0x10", "５０００"})
    EXPECT_EQ(ParsePort(QString::fromUtf8(bad)), -1) << bad;
}
