#pragma once
// The chat pane: a tab per chat (the shouts first, then tells, channels and
// game chats as they come), the shown chat's text and the line that answers
// it. Every way a chat tab leaves (its close button, a middle click, its game
// making way) goes through Close; the shouts stay.

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class TChatView;
struct TIcsChat;
class TTabControl;
class QLineEdit;
class QWidget;

class TChatTabs : public QObject {
public:
  explicit TChatTabs(QWidget *parent);

  TTabControl *Control() const { return Strip; }
  QLineEdit *Input() const { return Edit; }
  TChatView *View() const { return Text; }
  int Count() const { return int(Chats.size()); }
  TIcsChat *At(int index) const;
  int IndexOf(const TIcsChat *chat) const;
  TIcsChat *Current() const;

  // A new chat gets its tab, in front.
  void Add(TIcsChat &chat);
  // A page of another kind (the lobby) in the last tab, after every chat; it
  // fills the page and the input line while its tab is in front, and
  // arriving chat lines leave it there.
  void AddPage(const QString &title, QWidget *page);
  bool PageShown() const;
  void ShowPage();
  // A line arrived in a chat: shown at once in the current one, otherwise
  // its tab comes to the front.
  void LineArrived(TIcsChat &chat);
  // Brings the chat's tab to the front and the input line under the hand.
  void Select(const TIcsChat &chat);
  bool Close(int index);
  // Closes the tab of the chat with this key, if there is one.
  void CloseKey(const std::string &key);
  // The fonts of the settings.
  void ApplyFonts();

  // A tab went; the chat is still the session's until the handler closes it.
  std::function<void(TIcsChat &chat)> OnClosed;
  // The page of AddPage came to the front.
  std::function<void()> OnPageShown;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Refresh();
  void FocusInput();

  TTabControl *Strip;
  QLineEdit *Edit;
  QWidget *Page;
  TChatView *Text;
  std::vector<TIcsChat *> Chats;
  QWidget *OwnPage = nullptr;
};
