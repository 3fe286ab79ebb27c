/*
 * Handles the main form's console: the right-click player menu, typed-command history, the three
 * recent commands and appending text to memo boxes. TConsoleMenu catches context-menu events and
 * calls ConsolePopup to take the handle under the mouse and set each item's state, then pops up
 * pmPlayer. PlayerAction later reads the PopupPlayer that ConsolePopup stored, so the two must run
 * in that order. AddRecent keeps Core.Settings.RecentCommands to three entries, one per recent
 * menu item.
 */
#include "app/application.h"
#include "app/mainform.h"
#include "app/tabcontrol.h"
#include "dialogs/ostreldialog.h"
#include "views/textconvert.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <array>

namespace {

// Only ASCII letters and digits form a handle; underscores, hyphens and accented letters end it.
bool AsciiLetterOrDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// These have their own menu items and are never stored as recent.
const std::array<const char *, 3> FixedCommands = {"who", "who c", "history"};

// Opens pmPlayer on a right click or the menu key over the console.
class TConsoleMenu : public QObject {
public:
  explicit TConsoleMenu(TMainForm &form) : QObject(form.memConsole), Form(form) {
    form.memConsole->installEventFilter(this);
    // Both the widget and its viewport are filtered, since the event may reach either.
    form.memConsole->viewport()->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::ContextMenu)
      return false;
    auto *menu = static_cast<QContextMenuEvent *>(event);
    const bool keyboard = menu->reason() == QContextMenuEvent::Keyboard;
    QPoint point = menu->pos();
    // A mouse position on the widget is moved into viewport coordinates, which cursorForPosition
    // in WordAtMouse expects.
    if (watched == Form.memConsole && !keyboard)
      point = Form.memConsole->viewport()->mapFrom(Form.memConsole, point);
    // (-1, -1) tells ConsolePopup the menu came from the keyboard, so no player is taken.
    Form.ConsolePopup(keyboard ? QPoint(-1, -1) : point);
    Form.pmPlayer->popup(menu->globalPos());
    // Accepting the event keeps the edit's own context menu from opening.
    return true;
  }

private:
  TMainForm &Form;
};

} // namespace

QString HandleAt(const QString &text, qsizetype pos) {
  if (pos < 0 || pos >= text.size() || !AsciiLetterOrDigit(text[pos]))
    return {};
  qsizetype first = pos, last = pos;
  while (first > 0 && AsciiLetterOrDigit(text[first - 1]))
    --first;
  while (last + 1 < text.size() && AsciiLetterOrDigit(text[last + 1]))
    ++last;
  // Leading digits are dropped, so "12Bob" at any of its letters gives "Bob". Fewer than three
  // characters left, as with "ab" or "7", gives an empty string.
  while (first <= last && text[first].isDigit())
    ++first;
  const qsizetype length = last - first + 1;
  return length >= 3 ? text.mid(first, length) : QString();
}

std::string MatchCommand(const std::string &handle, const QString &minutes,
                         const QString &increment, bool rated) {
  bool ok = false;
  // Empty or non-numeric fields fall back to 2 minutes and 1 second, the dialog's defaults. "Anna"
  // with "5", "" and rated gives "match Anna 5 1 r".
  int m = minutes.trimmed().toInt(&ok, 10);
  if (!ok)
    m = 2;
  int inc = increment.trimmed().toInt(&ok, 10);
  if (!ok)
    inc = 1;
  return "match " + handle + " " + std::to_string(m) + " " + std::to_string(inc) +
         (rated ? " r" : " u");
}

void TMainForm::CreatePlayerMenu() {
  pmPlayer = new QMenu(this);
  pmPlayer->setToolTipsVisible(false);
  // The tag stored as action data has two uses. On the recent items it indexes RecentCommands, and
  // -1 marks the player items that ConsolePopup enables only with a handle and a connection.
  auto add = [this](const char *caption, int tag, const char *hint) {
    QAction *item = pmPlayer->addAction(QString::fromUtf8(caption));
    item->setData(tag);
    item->setStatusTip(QString::fromUtf8(hint));
    connect(item, &QAction::triggered, this, [this, item] { PlayerAction(item); });
    return item;
  };
  miWho = add("&Who", 0, "The players on the server");
  miWhoC = add("Who &c", 0, "The computers on the server");
  miMyHistory = add("His&tory", 0, "Your last games");
  miRecentSep = pmPlayer->addSeparator();
  miRecent1 = add("Recent", 0, "A command you used lately");
  miRecent2 = add("Recent", 1, "A command you used lately");
  miRecent3 = add("Recent", 2, "A command you used lately");
  miCopySep = pmPlayer->addSeparator();
  miCopy = add("Co&py", 0, "Copy the selected text");
  // The player commands stand apart, headed by the handle.
  pmPlayer->addSeparator();
  miPlayerName = add("Player", 0, "");
  // A disabled heading that ConsolePopup sets to the handle.
  miPlayerName->setEnabled(false);
  miFinger = add("&Finger", -1, "What the server knows of this player");
  miObserve = add("&Observe", -1, "Watch the game this player is playing");
  miMatch = add("&Match", -1, "Challenge this player with your default time and increment");
  miResume = add("&Resume", -1, "Go on with an adjourned game against this player");
  miTell = add("&Tell", -1, "Open a chat with this player");
  miHistory = add("&History", -1, "The last games of this player");
  new TConsoleMenu(*this);

  AskMatchCommand = [this](const std::string &handle) -> std::string {
    TOstrelDialog dialog(this, Q("Match " + handle), 40, 6);
    QLineEdit *minutes = dialog.AddNumberEdit(&dialog, 20, 1, 8, "2", "Minutes on each clock");
    dialog.AddLabelFor(&dialog, 3, 1, "&Minutes", minutes);
    dialog.AddLabel(&dialog, 29, 1, "min");
    QLineEdit *increment =
        dialog.AddNumberEdit(&dialog, 20, 2, 8, "1", "Seconds added after each move");
    dialog.AddLabelFor(&dialog, 3, 2, "&Increment", increment);
    dialog.AddLabel(&dialog, 29, 2, "s per move");
    QCheckBox *rated =
        dialog.AddCheckBox(&dialog, 20, 3, 16, "&Rated", true, "The game counts for the ratings");
    dialog.AddButton(&dialog, 6, 5, 12, "OK", TOstrelDialog::mrOk, "", true);
    dialog.AddButton(&dialog, 22, 5, 12, "Cancel", TOstrelDialog::mrCancel, "", false);
    // Cancel gives an empty command, which AskMatch does not send.
    if (dialog.exec() != TOstrelDialog::mrOk)
      return {};
    return MatchCommand(handle, minutes->text(), increment->text(), rated->isChecked());
  };
}

namespace {

// Appends lines (one text, line breaks between them) and trims the box in
// steps of MemoLinesDropped. The caret and a selection stay where they are;
// the view follows the end only when it showed the end before.
void AppendToBox(QPlainTextEdit *box, const QString &lines) {
  QScrollBar *bar = box->verticalScrollBar();
  // Whether the view showed the end is read before appending, since appending raises the maximum.
  const bool atEnd = bar->value() >= bar->maximum();
  const int kept = bar->value();
  box->appendPlainText(lines);
  const int count = box->document()->blockCount();
  if (count > TMainForm::MaxMemoLines) {
    // The excess is rounded up to whole steps, so trimming happens once per step rather than per
    // line. If the limit were 1000 with steps of 100, 1001 blocks would drop 100 and the next 99
    // lines none.
    const int dropped = (count - TMainForm::MaxMemoLines + TMainForm::MemoLinesDropped - 1) /
                        TMainForm::MemoLinesDropped * TMainForm::MemoLinesDropped;
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, dropped);
    cursor.removeSelectedText();
    // A QPlainTextEdit's scroll bar counts lines, so moving it up by the dropped count keeps the
    // same text in view.
    if (!atEnd)
      bar->setValue(std::max(0, kept - dropped));
  }
  if (atEnd)
    bar->setValue(bar->maximum());
}

} // namespace

void TMainForm::AppendMemoLine(QPlainTextEdit *box, const std::string &text) {
  AppendToBox(box, ShownChatText(text));
}

void TMainForm::FlushConsole() {
  // The flag is cleared before the empty check, so it never stays set after a call.
  ConsoleFlushQueued = false;
  if (PendingConsole.isEmpty())
    return;
  const QString batch = PendingConsole.join(u'\n');
  PendingConsole.clear();
  AppendToBox(memConsole, batch);
}

bool TMainForm::CmdKeyDown(QLineEdit *sender, int key) {
  const int count = int(TypedHistory.size());
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter: {
    const std::string text = sender->text().toStdString();
    sender->clear();
    // Empty lines are never stored but are still sent, and a line equal to the previous entry is
    // not stored twice.
    if (!text.empty()) {
      if (TypedHistory.empty() || TypedHistory.back() != text)
        TypedHistory.push_back(text);
      // Pointing past the end makes the next Up recall the newest entry.
      HistoryPos = int32_t(TypedHistory.size());
    }
    if (sender == edtConsole) {
      ThrowIfInjected(text);
      AddRecent(text);
    }
    // Lines from the chat box go to the current chat, or to the console when there is none.
    TIcsChat *target = sender == edtChat ? CurrentChat() : nullptr;
    Core.Session.SendFromChat(target ? target : &Core.Session.Console(), text);
    return true;
  }
  case Qt::Key_Up:
    if (HistoryPos <= 0)
      return false;
    // With 3 entries and HistoryPos 3, Up shows entry 2, the newest. At 0, Up returns false and
    // the edit handles the key.
    HistoryPos = std::min(HistoryPos, int32_t(count)) - 1;
    sender->setText(Q(TypedHistory[size_t(HistoryPos)]));
    sender->end(false);
    return true;
  // Down past the newest entry empties the line.
  case Qt::Key_Down:
    if (HistoryPos < count)
      ++HistoryPos;
    sender->setText(HistoryPos < count ? Q(TypedHistory[size_t(HistoryPos)]) : QString());
    sender->end(false);
    return true;
  default:
    return false;
  }
}

void TMainForm::AddRecent(const std::string &command) {
  const QString c = Q(command).trimmed();
  if (c.isEmpty())
    return;
  for (const char *fixed : FixedCommands)
    if (c.compare(QLatin1String(fixed), Qt::CaseInsensitive) == 0)
      return;
  std::vector<std::string> &recent = Core.Settings.RecentCommands;
  // A command already stored, in any case, moves to the front instead of appearing twice.
  std::erase_if(recent, [&c](const std::string &entry) {
    return Q(entry).compare(c, Qt::CaseInsensitive) == 0;
  });
  recent.insert(recent.begin(), c.toStdString());
  // Three entries, one for each recent menu item.
  if (recent.size() > 3)
    recent.resize(3);
}

QString TMainForm::WordAtMouse(QPlainTextEdit *box, QPoint point) const {
  const QTextCursor cursor = box->cursorForPosition(point);
  const QTextBlock block = cursor.block();
  if (!block.isValid())
    return {};
  const QString text = block.text();
  qsizetype pos = cursor.positionInBlock();
  // The cursor lands between characters: take the one it follows when the
  // click was on the right half of a word's last letter.
  if ((pos >= text.size() || !AsciiLetterOrDigit(text[pos])) && pos > 0 &&
      AsciiLetterOrDigit(text[pos - 1]))
    --pos;
  return HandleAt(text, pos);
}

void TMainForm::ConsolePopup(QPoint point) {
  PopupPlayer =
      point == QPoint(-1, -1) ? std::string() : WordAtMouse(memConsole, point).toStdString();
  const bool online = Core.Session.State == ssOnline;
  const bool hasPlayer = !PopupPlayer.empty();
  for (QAction *item : {miWho, miWhoC, miMyHistory})
    item->setEnabled(online);
  const std::vector<std::string> &recent = Core.Settings.RecentCommands;
  const std::array<QAction *, 3> recentItems = {miRecent1, miRecent2, miRecent3};
  for (size_t n = 0; n < recentItems.size(); ++n) {
    const bool shown = recent.size() > n;
    recentItems[n]->setVisible(shown);
    if (shown) {
      // Ampersands are doubled so a command containing "&" shows as typed instead of marking a
      // shortcut.
      recentItems[n]->setText(Q(recent[n]).replace("&", "&&"));
      recentItems[n]->setEnabled(online);
    }
  }
  miRecentSep->setVisible(!recent.empty());
  miCopy->setEnabled(memConsole->textCursor().hasSelection());
  miPlayerName->setText(hasPlayer ? Q(PopupPlayer) : QString("(no player)"));
  // Separators and the other items carry no -1 data, so only the player items change here.
  for (QAction *item : pmPlayer->actions())
    if (item->data().toInt() == -1)
      item->setEnabled(online && hasPlayer);
}

void TMainForm::PlayerAction(QAction *sender) {
  TIcsSession &session = Core.Session;
  if (sender == miCopy) {
    QApplication::clipboard()->setText(memConsole->textCursor().selectedText());
  } else if (sender == miWho || sender == miWhoC || sender == miMyHistory) {
    session.SendFromChat(&session.Console(), sender == miWho    ? "who"
                                             : sender == miWhoC ? "who c"
                                                                : "history");
  } else if (sender == miRecent1 || sender == miRecent2 || sender == miRecent3) {
    const size_t tag = size_t(sender->data().toInt());
    if (tag < Core.Settings.RecentCommands.size()) {
      // A copy, since AddRecent reorders the vector this entry lives in.
      const std::string command = Core.Settings.RecentCommands[tag];
      AddRecent(command);
      session.SendFromChat(&session.Console(), command);
    }
  } else if (PopupPlayer.empty()) {
    // The items left need a handle; without one they do nothing.
    return;
  } else if (sender == miTell) {
    // The chat key uses the lower-case handle, so "Anna" and "anna" share one chat.
    std::string key = "tell:" + Q(PopupPlayer).toLower().toStdString();
    TIcsChat &chat = session.GetChat(key, PopupPlayer);
    const int index = ChatTabIndex(&chat);
    if (index >= 0) {
      // The tab widget's signals are held back while the tab changes, and RefreshChatTabs follows.
      const QSignalBlocker blocker(tabChats->Tabs);
      tabChats->Tabs->setCurrentIndex(index);
    }
    RefreshChatTabs();
    if (edtChat->isVisible() && edtChat->isEnabled())
      edtChat->setFocus();
  } else if (sender == miFinger) {
    session.SendCommand("finger " + PopupPlayer, true);
  } else if (sender == miObserve) {
    session.SendCommand("observe " + PopupPlayer, true);
  } else if (sender == miResume) {
    session.SendCommand("resume " + PopupPlayer, true);
  } else if (sender == miHistory) {
    session.SendCommand("history " + PopupPlayer, true);
  } else if (sender == miMatch) {
    AskMatch(PopupPlayer);
  }
}

void TMainForm::AskMatch(const std::string &handle) {
  const std::string command = AskMatchCommand(handle);
  if (!command.empty())
    Core.Session.SendCommand(command, true);
}
