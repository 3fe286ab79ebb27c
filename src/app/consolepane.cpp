/*
 * Builds the console column (title, read-only text box, input line), writes the server's text into
 * it and runs the right-click menu over it. Server lines go through AddLine into Pending, and a
 * single queued call to Flush writes every line that came before the event loop turned as one
 * append. A context menu on the box reaches eventFilter, which finds the handle under the point
 * through WordAt and HandleAt. EnableItems then sets each item from the session state, the
 * selection and Core.Settings.RecentCommands, a list AddRecent keeps to three, newest first.
 */
#include "app/consolepane.h"

#include "app/textboxes.h"
#include "program/appcore.h"
#include "views/chatview.h"
#include "views/fonts.h"
#include "views/palette.h"
#include "views/textconvert.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Only ASCII counts, so an accented letter or any punctuation ends a word and so a handle.
bool AsciiLetterOrDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// The commands with their own menu items; AddRecent ignores them, so they never take one of the
// three recent slots.
const std::array<const char *, 3> FixedCommands = {"who", "who c", "history"};

} // namespace

// Widens pos both ways over letters and digits, then drops the leading digits. For "12ab3 x" and
// pos 3 the run is "12ab3", the digits go and "ab3" comes back; "12ab" leaves "ab", too short, so
// the result is empty, as it is for an all-digit run.
QString HandleAt(const QString &text, qsizetype pos) {
  if (pos < 0 || pos >= text.size() || !AsciiLetterOrDigit(text[pos]))
    return {};
  qsizetype first = pos, last = pos;
  while (first > 0 && AsciiLetterOrDigit(text[first - 1]))
    --first;
  while (last + 1 < text.size() && AsciiLetterOrDigit(text[last + 1]))
    ++last;
  while (first <= last && text[first].isDigit())
    ++first;
  const qsizetype length = last - first + 1;
  return length >= 3 ? text.mid(first, length) : QString();
}

// Title, Edit and Box are children of Pane, so Pane must be made first; the members are declared
// in that order.
TConsolePane::TConsolePane(QWidget *parent, TAppCore &core)
    : QObject(parent), Core(core), Pane(MakePanel(parent)), Title(new QLabel("Console", Pane)),
      Edit(MakeInputLine(
          Pane, "A command to the server. Enter sends it. Up and Down: commands typed before")),
      Box(MakeReadOnlyBox(Pane, true)) {
  Pane->setObjectName("console");
  Edit->setObjectName("console input");
  Box->setObjectName("console text");
  Box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette colours = Title->palette();
  colours.setColor(QPalette::WindowText, ColDimText);
  Title->setPalette(colours);
  auto *column = new QVBoxLayout(Pane);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(Title);
  column->addWidget(Box, 1);
  column->addWidget(Edit);
  CreatePlayerMenu();
  Box->installEventFilter(this);
  Box->viewport()->installEventFilter(this);
}

int TConsolePane::HeightFor(int lines) const {
  // documentMargin is a real number, rounded up so the height never falls short; frame and margin
  // count twice, above and below, so a frame of 1 and a margin of 4 give 10 pixels.
  const int margins = 2 * (Box->frameWidth() + int(std::ceil(Box->document()->documentMargin())));
  return Title->sizeHint().height() + Edit->sizeHint().height() + margins +
         lines * Box->fontMetrics().lineSpacing();
}

void TConsolePane::AddLine(const std::string &text) {
  Pending << ShownChatText(text);
  // Lines beyond the cap would be dropped at once: they never wait.
  if (Pending.size() > MaxBoxLines)
    Pending.remove(0, Pending.size() - MaxBoxLines);
  // Only one Flush waits in the queue at a time; lines that come before it runs join the same
  // batch.
  if (!FlushQueued) {
    FlushQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { Flush(); }, Qt::QueuedConnection);
  }
}

void TConsolePane::Flush() {
  // Cleared first, so a line added after this point queues a new Flush; a direct call leaves the
  // queued one to find Pending empty.
  FlushQueued = false;
  if (Pending.isEmpty())
    return;
  const QString batch = Pending.join(u'\n');
  Pending.clear();
  AppendToBox(Box, batch);
}

void TConsolePane::AddRecent(const std::string &command) {
  const QString c = Q(command).trimmed();
  if (c.isEmpty())
    return;
  for (const char *fixed : FixedCommands)
    if (c.compare(QLatin1String(fixed), Qt::CaseInsensitive) == 0)
      return;
  std::vector<std::string> &recent = Core.Settings.RecentCommands;
  // Any equal command is removed regardless of case, so a reused one moves to the front instead of
  // appearing twice: {"finger a", "observe b", "match c"} with "OBSERVE B" typed becomes {"OBSERVE
  // B", "finger a", "match c"}.
  std::erase_if(recent, [&c](const std::string &entry) {
    return Q(entry).compare(c, Qt::CaseInsensitive) == 0;
  });
  recent.insert(recent.begin(), c.toStdString());
  if (recent.size() > 3)
    recent.resize(3);
}

QAction *TConsolePane::AddItem(const char *caption, const char *hint,
                               std::function<void()> action) {
  QAction *item = Menu->addAction(QString::fromUtf8(caption));
  item->setStatusTip(QString::fromUtf8(hint));
  connect(item, &QAction::triggered, this, std::move(action));
  return item;
}

QAction *TConsolePane::AddPlayerItem(const char *caption, const char *hint, const char *command) {
  // Player is read when the item is triggered, not when the menu is built: "finger " and the
  // handle "abc" send "finger abc".
  QAction *item = AddItem(caption, hint, [this, command] {
    if (!Player.empty())
      Core.Session.SendCommand(command + Player, true);
  });
  PlayerItems.push_back(item);
  return item;
}

void TConsolePane::CreatePlayerMenu() {
  Menu = new QMenu(Pane);
  Menu->setToolTipsVisible(false);
  // The fixed commands go through the console chat and are not added to the recent list here.
  auto sendFixed = [this](const char *command) {
    return [this, command] { Core.Session.SendFromChat(&Core.Session.Console(), command); };
  };
  ServerItems = {AddItem("&Who", "The players on the server", sendFixed("who")),
                 AddItem("Who &c", "The computers on the server", sendFixed("who c")),
                 AddItem("His&tory", "Your last games", sendFixed("history"))};
  RecentSeparator = Menu->addSeparator();
  // Three items made once; EnableItems gives them their captions, and each looks up its command by
  // index only when triggered.
  for (size_t n = 0; n < RecentItems.size(); ++n)
    RecentItems[n] = AddItem("Recent", "A command you used lately", [this, n] { SendRecent(n); });
  Menu->addSeparator();
  // Qt copies a multi-line selection with paragraph separators; the
  // clipboard gets plain line breaks.
  CopyItem = AddItem("Co&py", "Copy the selected text", [this] {
    QApplication::clipboard()->setText(
        Box->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
  });
  // The player commands stand apart, headed by the handle.
  Menu->addSeparator();
  PlayerName = AddItem("Player", "", [] {});
  PlayerName->setEnabled(false);
  AddPlayerItem("&Finger", "What the server knows of this player", "finger ");
  AddPlayerItem("&Observe", "Watch the game this player is playing", "observe ");
  PlayerItems.push_back(
      AddItem("&Match", "Challenge this player with your default time and increment", [this] {
        if (!Player.empty() && OnMatch)
          OnMatch(Player);
      }));
  AddPlayerItem("&Resume", "Go on with an adjourned game against this player", "resume ");
  PlayerItems.push_back(AddItem("&Tell", "Open a chat with this player", [this] {
    if (!Player.empty() && OnTell)
      OnTell(Player);
  }));
  AddPlayerItem("&History", "The last games of this player", "history ");
}

void TConsolePane::SendRecent(size_t index) {
  if (index >= Core.Settings.RecentCommands.size())
    return;
  // A copy, since AddRecent erases and inserts in this same vector.
  const std::string command = Core.Settings.RecentCommands[index];
  AddRecent(command);
  Core.Session.SendFromChat(&Core.Session.Console(), command);
}

QString TConsolePane::WordAt(QPoint point) const {
  const QTextCursor cursor = Box->cursorForPosition(point);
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

void TConsolePane::PreparePlayerMenu(QPoint point) {
  Player = point == QPoint(-1, -1) ? std::string() : WordAt(point).toStdString();
  EnableItems();
}

void TConsolePane::PopupPlayerMenu(const std::string &handle, QPoint globalPos) {
  Player = handle;
  EnableItems();
  Menu->popup(globalPos);
}

void TConsolePane::EnableItems() {
  const bool online = Core.Session.State == ssOnline;
  const bool hasPlayer = !Player.empty();
  for (QAction *item : ServerItems)
    item->setEnabled(online);
  const std::vector<std::string> &recent = Core.Settings.RecentCommands;
  for (size_t n = 0; n < RecentItems.size(); ++n) {
    const bool shown = recent.size() > n;
    RecentItems[n]->setVisible(shown);
    if (shown) {
      // Doubled so an ampersand in a command shows as itself rather than marking a shortcut key.
      RecentItems[n]->setText(Q(recent[n]).replace("&", "&&"));
      RecentItems[n]->setEnabled(online);
    }
  }
  RecentSeparator->setVisible(!recent.empty());
  // Copy is on only with a selection; the player items need the session online and a handle.
  CopyItem->setEnabled(Box->textCursor().hasSelection());
  PlayerName->setText(hasPlayer ? Q(Player) : QString("(no player)"));
  for (QAction *item : PlayerItems)
    item->setEnabled(online && hasPlayer);
}

bool TConsolePane::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::ContextMenu)
    return false;
  auto *request = static_cast<QContextMenuEvent *>(event);
  const bool keyboard = request->reason() == QContextMenuEvent::Keyboard;
  QPoint point = request->pos();
  // A position from the box is in its frame's coordinates, while cursorForPosition in WordAt wants
  // the viewport's; events from the viewport already use them.
  if (watched == Box && !keyboard)
    point = Box->viewport()->mapFrom(Box, point);
  PreparePlayerMenu(keyboard ? QPoint(-1, -1) : point);
  Menu->popup(request->globalPos());
  // Returning true keeps the box's own context menu from opening.
  return true;
}

void TConsolePane::ApplyFonts() {
  for (QWidget *control : std::initializer_list<QWidget *>{Box, Edit})
    ApplyFont(*control, "ui", 9, ColText);
  ApplyTitleFont(*Title);
}
