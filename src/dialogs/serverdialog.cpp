/*
 * Edits a working copy of the server list: one entry at a time is shown in the fields, and Current
 * tells which entry the fields belong to. PickServer stores the fields into that entry before
 * showing another, and Confirm stores them into the entry named in the combo, adding it when the
 * name is new. The combo's items follow Items by index, which DeleteServer relies on. The outcome
 * is gathered in Chosen, which ServerDialog returns once the dialog ends with anything but Cancel.
 */
#include "dialogs/serverdialog.h"

#include "base/text.h"
#include "dialogs/formcontrols.h"
#include "dialogs/messagebox.h"
#include "dialogs/passwordbox.h"
#include "views/textconvert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

std::string S(const QString &text) {
  return text.toStdString();
}

} // namespace

// Length is checked before toInt so no long digit string can overflow; with digits only, signs and
// inner blanks are refused. " 80 " gives 80, while "0", "65536" and "+80" give -1.
int ParsePort(const QString &text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed.size() > 5)
    return -1;
  for (const QChar c : trimmed)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return -1;
  const int port = trimmed.toInt();
  return port >= 1 && port <= 65535 ? port : -1;
}

TServerDialog::TServerDialog(QWidget *parent, std::vector<TServerEntry> items,
                             const std::string &current)
    : TFormDialog(parent, "Server"), Items(std::move(items)) {
  QStringList names;
  for (const TServerEntry &entry : Items)
    names << Q(entry.Name);
  cbName =
      Named(MakeList(this, names, {},
                     "Pick a server, or type a new name to add one; Delete takes it off the list"),
            "cbName");
  // Typed names are not added to the combo; a new name becomes an entry only in Confirm.
  cbName->setEditable(true);
  cbName->setInsertPolicy(QComboBox::NoInsert);
  cbName->setMinimumWidth(fontMetrics().horizontalAdvance(QString(24, QLatin1Char('0'))));
  btnDelete = new QPushButton("&Delete", this);
  btnDelete->setStatusTip("Take this server off the list");
  edHost = Named(MakeEdit(this, {},
                          "Name or address of the server; a Brenvik Server by its URL "
                          "(https://...)",
                          36),
                 "edHost");
  edPort = Named(MakeNumberEdit(this, {}, "Usually 5000 (not used with a URL)", 8), "edPort");
  cbTimeseal = Named(MakeList(this, {"None", "v1", "v2"}, "None",
                              "Timeseal takes the network lag off your clocks: v2 for FICS, v1 "
                              "for Harrowgate and older servers"),
                     "cbTimeseal");
  edLogin = Named(MakeEdit(this, {}, "Your handle; empty logs in as a guest", 24), "edLogin");
  edPassword = Named(MakeEdit(this, {},
                              "Kept in ostrel_ics.ini encrypted (only you on this PC can read "
                              "it); empty: asked at login, then kept",
                              24),
                     "edPassword");
  MakePasswordEdit(edPassword);
  cbAccount = Named(MakeCheck(this, "&Computer account", false,
                              "The engine plays your games while you are logged in (Engine > "
                              "Engine settings)"),
                    "cbAccount");

  auto *grid = new QGridLayout;
  grid->addWidget(MakeLabel(this, "&Server", cbName), 0, 0);
  grid->addWidget(cbName, 0, 1);
  grid->addWidget(btnDelete, 0, 2);
  grid->addWidget(MakeLabel(this, "&Host", edHost), 1, 0);
  grid->addWidget(edHost, 1, 1, 1, 2);
  grid->addWidget(MakeLabel(this, "&Port", edPort), 2, 0);
  grid->addWidget(edPort, 2, 1, Qt::AlignLeft);
  grid->addWidget(MakeLabel(this, "&Timeseal", cbTimeseal), 3, 0);
  grid->addWidget(cbTimeseal, 3, 1, Qt::AlignLeft);
  grid->addWidget(MakeLabel(this, "&Login", edLogin), 4, 0);
  grid->addWidget(edLogin, 4, 1);
  grid->addWidget(MakeLabel(this, "Pass&word", edPassword), 5, 0);
  grid->addWidget(edPassword, 5, 1);
  grid->addWidget(cbAccount, 6, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  // Both accepting buttons pass mrNone and are wired to Confirm below, which checks the fields and
  // closes with mrYes or mrOk itself.
  QPushButton *connectNow = AddButton("Connect &Now!", QDialogButtonBox::AcceptRole, mrNone,
                                      "Keep these settings and connect to this server now");
  QPushButton *ok = AddButton("OK", QDialogButtonBox::AcceptRole, mrNone, {}, true);
  AddButton("Cancel", QDialogButtonBox::RejectRole, mrCancel);
  LayOut(grid);

  connect(cbName, &QComboBox::activated, this, &TServerDialog::PickServer);
  connect(btnDelete, &QPushButton::clicked, this, &TServerDialog::DeleteServer);
  connect(connectNow, &QPushButton::clicked, this, [this] { Confirm(mrYes); });
  connect(ok, &QPushButton::clicked, this, [this] { Confirm(mrOk); });

  // An unknown current server gives -1: the combo stays blank and no entry is shown.
  const int shown = IndexOf(Q(current));
  cbName->setCurrentIndex(shown);
  ShowEntry(shown);
}

int TServerDialog::IndexOf(const QString &name) const {
  return FindServer(Items, S(name));
}

void TServerDialog::ShowEntry(int index) {
  // Set even for -1, so later code knows no entry owns the fields.
  Current = index;
  if (index < 0)
    return;
  const TServerEntry &entry = Items[size_t(index)];
  cbName->setEditText(Q(entry.Name));
  const TServerAddress &address = entry.Address;
  edHost->setText(Q(address.Host));
  edPort->setText(QString::number(address.Port));
  cbTimeseal->setCurrentIndex(static_cast<int>(address.Timeseal));
  edLogin->setText(Q(address.Login));
  edPassword->setText(Q(address.Password));
  cbAccount->setChecked(entry.EngineAccount);
}

void TServerDialog::StoreEntry(int index) {
  TServerEntry &entry = Items[size_t(index)];
  TServerAddress &address = entry.Address;
  address.Host = S(edHost->text().trimmed());
  const int port = ParsePort(edPort->text());
  // A port ParsePort refuses keeps the entry's old port.
  if (port > 0)
    address.Port = port;
  // The combo index is the enum value: 0 None, 1 v1, 2 v2.
  address.Timeseal = static_cast<TTimeseal>(std::clamp(cbTimeseal->currentIndex(), 0, 2));
  address.Login = S(edLogin->text().trimmed());
  // The password is kept untrimmed.
  address.Password = S(edPassword->text());
  entry.EngineAccount = cbAccount->isChecked();
}

void TServerDialog::PickServer(int item) {
  const QString picked = cbName->itemText(item);
  // activated also fires when the shown server is picked again; names match ignoring ASCII case,
  // and returning then leaves the fields' edits in place.
  if (Current >= 0 && LowerAscii(Items[size_t(Current)].Name) == LowerAscii(S(picked)))
    return;
  // The edits go to the entry they were loaded from before another is shown.
  if (Current >= 0)
    StoreEntry(Current);
  ShowEntry(IndexOf(picked));
}

void TServerDialog::DeleteServer() {
  const int index = IndexOf(cbName->currentText().trimmed());
  if (index < 0)
    return;
  // The combo lists Items in the same order, so one index removes from both.
  cbName->removeItem(index);
  Items.erase(Items.begin() + index);
  // Cleared before showing entry 0, so the deleted entry's edits are not stored anywhere.
  Current = -1;
  if (!Items.empty()) {
    cbName->setCurrentIndex(0);
    ShowEntry(0);
  } else {
    cbName->setEditText({});
  }
}

void TServerDialog::Confirm(int result) {
  QString name = cbName->currentText().trimmed();
  // A server with no name is named by its host, e.g. host "ics1" alone makes an entry called
  // "ics1".
  if (name.isEmpty())
    name = edHost->text().trimmed();
  if (!name.isEmpty()) {
    if (edHost->text().trimmed().isEmpty()) {
      ShowMessageBox(this, "Server", "Enter the host of " + name + ": its name, address or URL.",
                     false);
      edHost->setFocus();
      return;
    }
    if (ParsePort(edPort->text()) < 0) {
      ShowMessageBox(this, "Server",
                     "The port must be a number from 1 to 65535 (\"" + edPort->text().trimmed() +
                         "\" is not).",
                     false);
      edPort->setFocus();
      return;
    }
  }
  // Reset so nothing from an earlier Confirm is carried over.
  Chosen = {};
  Chosen.Result = result;
  if (!name.isEmpty()) {
    int index = IndexOf(name);
    if (index < 0) {
      TServerEntry added;
      added.Name = S(name);
      Items.push_back(added);
      index = int(Items.size()) - 1;
    }
    // The fields go into the entry named in the combo, which for a typed new name is not the one
    // Current last showed.
    StoreEntry(index);
    Chosen.Name = S(name);
    Chosen.Chosen = Items[size_t(index)];
  } else {
    // With neither a name nor a host the dialog still closes, with no server and port 0.
    Chosen.Chosen.Address.Port = 0;
  }
  // Copied after StoreEntry, so the list carries the edits and any added entry.
  Chosen.Items = Items;
  done(result);
}

TServerChoice ServerDialog(QWidget *parent, const std::vector<TServerEntry> &items,
                           const std::string &current) {
  TServerDialog dialog(parent, items, current);
  // A cancel returns the default choice: Result mrCancel and an empty list.
  if (dialog.exec() == TServerDialog::mrCancel)
    return {};
  return dialog.Choice();
}
