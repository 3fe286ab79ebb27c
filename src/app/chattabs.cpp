/*
 * Keeps a tab bar in step with Chats, where tab i shows Chats[i]; the optional page added by
 * AddPage is the last tab, at index Count(). Every change to the current tab made in code is done
 * under a signal blocker and followed by Refresh, which swaps between the chat text and the page,
 * clears the current chat's unread count and syncs the tab titles. A click on a tab by the user
 * instead goes through currentChanged, which also focuses the input and reports a shown page. The
 * shout chat has no close button, and Close refuses it.
 */
#include "app/chattabs.h"

#include "app/tabcontrol.h"
#include "app/textboxes.h"
#include "base/text.h"
#include "ics/chats.h"
#include "views/chatview.h"
#include "views/fonts.h"
#include "views/palette.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

bool IsShouts(const TIcsChat &chat) {
  return SameTextAscii(chat.Key, "shout");
}

// Which side holds the close button depends on the style, so the style is asked; the button is
// deleted later because it may still be in the middle of handling an event.
void RemoveCloseButton(QTabBar *tabs, int index) {
  const auto side = QTabBar::ButtonPosition(
      tabs->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, tabs));
  if (QWidget *button = tabs->tabButton(index, side)) {
    tabs->setTabButton(index, side, nullptr);
    button->deleteLater();
  }
}

} // namespace

TChatTabs::TChatTabs(QWidget *parent)
    : QObject(parent), Strip(new TTabControl(parent)),
      Edit(MakeInputLine(Strip, "Sent to the chat of the tab. Enter sends it. Up and Down: lines "
                                "typed before")),
      Page(MakePanel(Strip)), Text(new TChatView(Page)) {
  Strip->setObjectName("chats");
  Edit->setObjectName("chat input");
  auto *pageBox = new QVBoxLayout(Page);
  pageBox->setContentsMargins(0, 0, 0, 0);
  pageBox->addWidget(Text);
  Strip->Page()->addWidget(Page, 1);
  Strip->Page()->addWidget(Edit);
  QTabBar *tabs = Strip->Tabs;
  tabs->setTabsClosable(true);
  // The filter catches middle clicks on the tabs, which then close the tab.
  tabs->installEventFilter(this);
  connect(tabs, &QTabBar::tabCloseRequested, this, [this](int index) { Close(index); });
  connect(tabs, &QTabBar::currentChanged, this, [this] {
    Refresh();
    FocusInput();
    if (PageShown() && OnPageShown)
      OnPageShown();
  });
}

TIcsChat *TChatTabs::At(int index) const {
  return index >= 0 && index < Count() ? Chats[size_t(index)] : nullptr;
}

int TChatTabs::IndexOf(const TIcsChat *chat) const {
  const auto at = std::find(Chats.begin(), Chats.end(), chat);
  return at == Chats.end() ? -1 : int(at - Chats.begin());
}

TIcsChat *TChatTabs::Current() const {
  return At(Strip->Tabs->currentIndex());
}

void TChatTabs::Add(TIcsChat &chat) {
  Chats.push_back(&chat);
  QTabBar *tabs = Strip->Tabs;
  {
    // The blocker keeps currentChanged from firing halfway through the update; the Refresh below
    // does that work once.
    const QSignalBlocker blocker(tabs);
    // The new chat is inserted just before the own page: with two chats already present, Count()
    // is 3 after push_back, the tab goes to index 2, and the page moves to 3.
    const int index = tabs->insertTab(Count() - 1, QString::fromStdString(chat.Title));
    if (IsShouts(chat))
      RemoveCloseButton(tabs, index);
    tabs->setCurrentIndex(index);
  }
  Refresh();
}

void TChatTabs::AddPage(const QString &title, QWidget *page) {
  OwnPage = page;
  page->hide();
  // The page is hidden until its tab is current; Refresh switches visibility between it and the
  // chat text.
  Strip->Page()->insertWidget(0, page, 1);
  QTabBar *tabs = Strip->Tabs;
  {
    const QSignalBlocker blocker(tabs);
    RemoveCloseButton(tabs, tabs->addTab(title));
  }
  Refresh();
}

bool TChatTabs::PageShown() const {
  return OwnPage && Strip->Tabs->currentIndex() == Count();
}

void TChatTabs::ShowPage() {
  if (OwnPage)
    Strip->Tabs->setCurrentIndex(Count());
}

// A line for the current chat is shown in place; a line for another listed chat switches the tab
// to that chat, unless the own page is on screen; a chat not in the list is ignored.
void TChatTabs::LineArrived(TIcsChat &chat) {
  if (PageShown())
    return;
  if (&chat == Current()) {
    chat.Unread = 0;
    Text->LineAdded();
    return;
  }
  const int index = IndexOf(&chat);
  if (index < 0)
    return;
  {
    const QSignalBlocker blocker(Strip->Tabs);
    // This switch is blocked, so it neither moves focus nor calls OnPageShown.
    Strip->Tabs->setCurrentIndex(index);
  }
  Refresh();
}

void TChatTabs::Select(const TIcsChat &chat) {
  const int index = IndexOf(&chat);
  if (index >= 0) {
    const QSignalBlocker blocker(Strip->Tabs);
    Strip->Tabs->setCurrentIndex(index);
  }
  Refresh();
  FocusInput();
}

bool TChatTabs::Close(int index) {
  TIcsChat *chat = At(index);
  if (!chat || IsShouts(*chat))
    return false;
  // The entry is erased before the tab is removed so indexes stay aligned; the pointer held in
  // chat remains valid for OnClosed.
  Chats.erase(Chats.begin() + index);
  QTabBar *tabs = Strip->Tabs;
  {
    const QSignalBlocker blocker(tabs);
    tabs->removeTab(index);
    // Closing the last of three chats, at index 2, selects index 1, so the own page is never
    // chosen by a close.
    if (Count() > 0)
      tabs->setCurrentIndex(std::min(index, Count() - 1));
  }
  Refresh();
  if (OnClosed)
    OnClosed(*chat);
  return true;
}

void TChatTabs::CloseKey(const std::string &key) {
  // The loop runs backwards so that each removal leaves the indexes not yet visited unchanged;
  // keys are compared ignoring ASCII case.
  for (int i = Count(); i-- > 0;)
    if (SameTextAscii(Chats[size_t(i)]->Key, key))
      Close(i);
}

bool TChatTabs::eventFilter(QObject *, QEvent *event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // tabAt gives -1 when the click misses every tab, and then At returns null and Close does
    // nothing.
    if (mouse->button() == Qt::MiddleButton)
      Close(Strip->Tabs->tabAt(mouse->position().toPoint()));
  }
  // Returning false lets the tab bar handle the release as well.
  return false;
}

void TChatTabs::Refresh() {
  if (OwnPage) {
    const bool pageShown = PageShown();
    OwnPage->setVisible(pageShown);
    Page->setVisible(!pageShown);
    Edit->setVisible(!pageShown);
  }
  TIcsChat *chat = Current();
  if (chat)
    chat->Unread = 0;
  Text->SetChat(chat ? &chat->Lines : nullptr);
  // A title is set only where it differs from the text the tab already shows.
  for (int i = 0; i < Count(); ++i) {
    const QString title = QString::fromStdString(Chats[size_t(i)]->Title);
    if (Strip->Tabs->tabText(i) != title)
      Strip->Tabs->setTabText(i, title);
  }
}

void TChatTabs::FocusInput() {
  // The input takes focus only while it is shown, which is not the case when the own page is
  // current, and while it is enabled.
  if (Edit->isVisible() && Edit->isEnabled())
    Edit->setFocus();
}

void TChatTabs::ApplyFonts() {
  ApplyFont(*Edit, "ui", 9, ColText);
  Text->update();
}
