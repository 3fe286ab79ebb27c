/*
 * Keeps the window's game and chat tab strips in step with the session's games and chats. Tab
 * changes, mouse releases on the strips, clicks on the FEN label and keys in the input lines reach
 * TMainForm through the event filters that WireTabs installs. GameTabList and ChatTabList hold one
 * pointer per tab at the same index as its tab bar, so every add or remove changes both, mostly
 * with the bar's signals blocked so the change handlers never see a half-updated list.
 * ShowCurrentTab points the board and side views at the current game, or at the idle model when no
 * game tab is current. The file also sends draw, abort and resign, saves the current game as PGN
 * and fills the two engine output panes.
 */
#include "app/mainform.h"
#include "app/tabcontrol.h"
#include "base/text.h"
#include "chess/fen.h"
#include "dialogs/messagebox.h"
#include "services/sound.h"
#include "views/palette.h"
#include "views/textconvert.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <filesystem>

namespace {

// Follows the mouse releases on a tab strip.
class TTabMouse : public QObject {
public:
  // Parented to the tab bar, so the bar deletes it; the callback gets the released button and the
  // point in the bar's own coordinates.
  TTabMouse(QTabBar *tabs, std::function<void(Qt::MouseButton, QPoint)> onUp)
      : QObject(tabs), OnUp(std::move(onUp)) {
    tabs->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto *mouse = static_cast<QMouseEvent *>(event);
      OnUp(mouse->button(), mouse->position().toPoint());
    }
    // Returning false lets the tab bar handle the release as well.
    return false;
  }

private:
  std::function<void(Qt::MouseButton, QPoint)> OnUp;
};

// Clicks and hovering on the FEN label.
class TFenMouse : public QObject {
public:
  // Owned by the label it watches.
  explicit TFenMouse(TMainForm &form) : QObject(form.lblFen), Form(form) {
    form.lblFen->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        Form.FenClick();
      break;
    case QEvent::Enter:
    case QEvent::Leave: {
      QPalette colours = Form.lblFen->palette();
      // Entering the label brightens its text to ColText and leaving dims it to ColDimText.
      colours.setColor(QPalette::WindowText, event->type() == QEvent::Enter ? ColText : ColDimText);
      Form.lblFen->setPalette(colours);
      break;
    }
    default:
      break;
    }
    return false;
  }

private:
  TMainForm &Form;
};

// Enter, Up and Down in an input line.
class TInputKeys : public QObject {
public:
  TInputKeys(TMainForm &form, QLineEdit *edit) : QObject(edit), Form(form), Edit(edit) {
    edit->installEventFilter(this);
  }

protected:
  // Only key presses go to CmdKeyDown, and its result decides whether the edit still gets the key.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::KeyPress)
      return false;
    return Form.CmdKeyDown(Edit, static_cast<QKeyEvent *>(event)->key());
  }

private:
  TMainForm &Form;
  QLineEdit *Edit;
};

} // namespace

// Runs once the widgets exist. Each filter object it creates is parented to the widget it watches,
// so the bare new calls need no matching delete.
void TMainForm::WireTabs() {
  connect(tabGames->Tabs, &QTabBar::currentChanged, this, [this] { GameTabChange(); });
  connect(tabChats->Tabs, &QTabBar::currentChanged, this, [this] { ChatTabChange(); });
  new TTabMouse(tabGames->Tabs,
                [this](Qt::MouseButton button, QPoint point) { GameTabMouseUp(button, point); });
  new TTabMouse(tabChats->Tabs,
                [this](Qt::MouseButton button, QPoint point) { ChatTabMouseUp(button, point); });
  new TFenMouse(*this);
  new TInputKeys(*this, edtConsole);
  new TInputKeys(*this, edtChat);
  CreatePlayerMenu();
  // Nobody undoes in a read-only box: an undo record per line would grow
  // without bound.
  for (QPlainTextEdit *box : {memConsole, memMine, memTheirs})
    box->setUndoRedoEnabled(false);
  // Chats opened before the window was wired (the shouts).
  for (const auto &chat : Core.Session.Chats)
    OnChatAdded(*chat);

  // DoSavePGN asks for the file name and the save mode only through these two callbacks.
  AskPgnFile = [this](const QString &suggested) {
    return QFileDialog::getSaveFileName(this, "Save PGN", suggested, "PGN (*.pgn)");
  };
  AskPgnSaveMode = [this](const QString &fileName) { return AskSaveMode(this, fileName); };
}

// The tab bar's current index maps straight into GameTabList; -1 (no tab) or an index past the
// list gives null.
TIcsGame *TMainForm::CurrentGame() const {
  const int index = tabGames->Tabs->currentIndex();
  if (index < 0 || size_t(index) >= GameTabList.size())
    return nullptr;
  return GameTabList[size_t(index)];
}

TIcsChat *TMainForm::CurrentChat() const {
  const int index = tabChats->Tabs->currentIndex();
  if (index < 0 || size_t(index) >= ChatTabList.size())
    return nullptr;
  return ChatTabList[size_t(index)];
}

// Linear search by pointer; -1 when the game has no tab, which CloseGameTab ignores and
// OnGameUpdate takes as the cue to add one.
int TMainForm::GameTabIndex(const TIcsGame *game) const {
  for (size_t i = 0; i < GameTabList.size(); ++i)
    if (GameTabList[i] == game)
      return int(i);
  return -1;
}

int TMainForm::ChatTabIndex(const TIcsChat *chat) const {
  for (size_t i = 0; i < ChatTabList.size(); ++i)
    if (ChatTabList[i] == chat)
      return int(i);
  return -1;
}

// Only games not being played get the close mark, matching CloseGameTab, which refuses to close a
// game in play.
std::string TMainForm::GameTabText(TIcsGame &game) const {
  std::string text = game.TabCaption();
  if (!game.IsPlaying())
    text += CloseMark;
  return text;
}

// Only tabbed games are checked; a session game without a tab does not count.
bool TMainForm::PlayingNow() const {
  for (TIcsGame *game : GameTabList)
    if (game->IsPlaying())
      return true;
  return false;
}

// With no game tab the idle model is shown, headed by the server handle, else the login name, else
// "Guest", plus the rating in brackets when known, e.g. "Guest (1500)".
void TMainForm::ShowCurrentTab() {
  TBoardModel *model = CurrentGame();
  if (!model) {
    model = &Core.IdleModel;
    const TIcsSession &session = Core.Session;
    std::string headline = !session.ServerHandle.empty()  ? session.ServerHandle
                           : !session.LoginName().empty() ? session.LoginName()
                                                          : std::string("Guest");
    if (!Core.MyRating.empty())
      headline += " (" + Core.MyRating + ")";
    model->Headline = headline;
  }
  BoardView->SetModel(model);
  SideView->SetModel(model);
  UpdateFenLabel();
  UpdateMenus();
}

void TMainForm::GameTabChange() {
  ShowCurrentTab();
}

// The label is only set when the FEN changed, so the alignment is measured again only for a new
// text.
void TMainForm::UpdateFenLabel() {
  TBoardModel *model = CurrentGame();
  if (!model)
    model = &Core.IdleModel;
  const QString fen = Q(PositionToFen(model->Game.Pos));
  if (lblFen->text() != fen) {
    lblFen->setText(fen);
    AlignFenLabel();
  }
}

// A FEN wider than the board keeps its start in view: a centred one would lose
// the eighth rank's first squares off the left edge.
void TMainForm::AlignFenLabel() {
  // Measured in the label's own font against its current width.
  const bool fits = lblFen->fontMetrics().horizontalAdvance(lblFen->text()) <= lblFen->width();
  lblFen->setAlignment(fits ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

// Copies what the label shows, which UpdateFenLabel keeps at the shown model's FEN.
void TMainForm::FenClick() {
  QApplication::clipboard()->setText(lblFen->text());
  SetStatusMessage("FEN copied to the clipboard", false);
}

void TMainForm::DoFlip() {
  TBoardModel *model = CurrentGame();
  if (!model)
    model = &Core.IdleModel;
  // Flipped belongs to the model, so each game tab and the idle board keep their own orientation.
  model->Flipped = !model->Flipped;
  BoardView->update();
  SideView->update();
}

// Runs on every game update: drops the tabs of games the session no longer has, then adds or
// retitles this game's tab, rearranges when the tab count changed, and moves to the game the first
// time it is seen in play.
void TMainForm::OnGameUpdate(TIcsGame &game) {
  const int tabsBefore = tabGames->Tabs->count();
  // The core closes the user's finished games when a new one starts: their
  // tabs go with them.
  for (size_t i = GameTabList.size(); i-- > 0;) {
    TIcsGame *shown = GameTabList[i];
    const bool kept = std::any_of(Core.Session.Games.begin(), Core.Session.Games.end(),
                                  [shown](const auto &g) { return g.get() == shown; });
    if (kept)
      continue;
    // A gone game's chat is keyed "game:" plus its number, e.g. "game:42", matched ignoring ASCII
    // case, and its tab closes with the game's.
    const std::string key = "game:" + std::to_string(shown->GameNo);
    for (size_t c = ChatTabList.size(); c-- > 0;)
      if (SameTextAscii(ChatTabList[c]->Key, key))
        CloseChatTab(int(c));
    if (EngineOutputGame == shown)
      EngineOutputGame = nullptr;
    // The entry and the tab go at the same index to keep the list and the bar aligned; the blocker
    // keeps currentChanged from running while they differ.
    GameTabList.erase(GameTabList.begin() + std::ptrdiff_t(i));
    const QSignalBlocker blocker(tabGames->Tabs);
    tabGames->Tabs->removeTab(int(i));
  }

  const int index = GameTabIndex(&game);
  if (index < 0) {
    GameTabList.push_back(&game);
    {
      const QSignalBlocker blocker(tabGames->Tabs);
      tabGames->Tabs->addTab(Q(GameTabText(game)));
    }
    // Checked after the push, so a new game in play never qualifies here unless it is the only
    // tab; the activation step below selects it instead.
    if (!PlayingNow() || GameTabList.size() == 1) {
      const QSignalBlocker blocker(tabGames->Tabs);
      tabGames->Tabs->setCurrentIndex(int(GameTabList.size()) - 1);
    }
    ShowCurrentTab();
  } else {
    const QString text = Q(GameTabText(game));
    if (tabGames->Tabs->tabText(index) != text)
      tabGames->Tabs->setTabText(index, text);
  }
  // The strip appears with the first tab and goes with the last; the page
  // under it moves with it.
  if (tabGames->Tabs->count() != tabsBefore)
    Arrange();

  // Each game's Serial is recorded once, so switching to its tab and clearing the engine panes
  // happen only on the first update that shows it in play.
  if (game.IsPlaying() && std::find(ActivatedSerials.begin(), ActivatedSerials.end(),
                                    game.Serial) == ActivatedSerials.end()) {
    ActivatedSerials.push_back(game.Serial);
    memMine->clear();
    memTheirs->clear();
    const QSignalBlocker blocker(tabGames->Tabs);
    tabGames->Tabs->setCurrentIndex(GameTabIndex(&game));
    ShowCurrentTab();
  }

  // Only the current game redraws the board; updates of other games change just their tab text.
  if (&game == CurrentGame()) {
    BoardView->UpdatePosition();
    SideView->update();
    UpdateFenLabel();
  }
  UpdateMenus();
}

// Retitles the tab so a finished game shows its close mark. With CloseAfterGame set and nothing
// left in play, the window close is queued on a zero timer, so it runs after this handler returns.
void TMainForm::OnGameEnded(TIcsGame &game) {
  const int index = GameTabIndex(&game);
  if (index >= 0)
    tabGames->Tabs->setTabText(index, Q(GameTabText(game)));
  UpdateMenus();
  // The record is written by now.
  if (CloseAfterGame && !Core.Session.PlayingNow())
    QTimer::singleShot(0, this, &QWidget::close);
}

void TMainForm::SessionGameGone(TIcsGame &game) {
  CloseGameTab(GameTabIndex(&game));
}

// Bad indices and games still in play are ignored. After removal a tab left of the current one
// shifts the selection down by one, and closing the current tab selects the tab now at its index
// or the last, e.g. closing index 2 of 3 with 2 selected selects 1. Session.CloseGame comes last,
// once no view shows the game.
void TMainForm::CloseGameTab(int index) {
  if (index < 0 || size_t(index) >= GameTabList.size())
    return;
  TIcsGame *game = GameTabList[size_t(index)];
  if (game->IsPlaying())
    return;
  const int selected = tabGames->Tabs->currentIndex();
  GameTabList.erase(GameTabList.begin() + index);
  {
    const QSignalBlocker blocker(tabGames->Tabs);
    tabGames->Tabs->removeTab(index);
    const int count = tabGames->Tabs->count();
    if (count > 0)
      tabGames->Tabs->setCurrentIndex(index < selected    ? selected - 1
                                      : index == selected ? std::min(index, count - 1)
                                                          : selected);
  }
  Arrange();
  if (EngineOutputGame == game)
    EngineOutputGame = nullptr;
  ShowCurrentTab();
  Core.Session.CloseGame(game);
}

void TMainForm::DoCloseTab() {
  CloseGameTab(tabGames->Tabs->currentIndex());
}

// True when x lies within the rightmost 22 scaled pixels of the tab, the area taken as its close
// mark; an empty rect never matches.
bool TMainForm::OnCloseMark(TTabControl *tabs, int index, int x) const {
  const QRect rect = tabs->Tabs->tabRect(index);
  if (rect.isEmpty())
    return false;
  return rect.right() + 1 - Scaled(22) <= x && x < rect.right() + 1;
}

// The middle button closes any tab and the left button only on its close mark; CloseGameTab still
// refuses games in play.
void TMainForm::GameTabMouseUp(Qt::MouseButton button, QPoint point) {
  const int index = tabGames->Tabs->tabAt(point);
  if (index < 0 || size_t(index) >= GameTabList.size())
    return;
  if (button == Qt::MiddleButton ||
      (button == Qt::LeftButton && OnCloseMark(tabGames, index, point.x())))
    CloseGameTab(index);
}

// The console has its own pane and gets no tab; any other chat gets a tab that becomes current.
void TMainForm::OnChatAdded(TIcsChat &chat) {
  if (&chat == &Core.Session.Console())
    return;
  ChatTabList.push_back(&chat);
  {
    const QSignalBlocker blocker(tabChats->Tabs);
    tabChats->Tabs->addTab(Q(chat.Title));
    tabChats->Tabs->setCurrentIndex(tabChats->Tabs->count() - 1);
  }
  Arrange();
  RefreshChatTabs();
}

// Console lines collect in PendingConsole and are written by a queued FlushConsole; while
// ConsoleFlushQueued is set no second call is queued, so a burst of lines costs one flush.
void TMainForm::OnChatLine(TIcsChat &chat, const std::string &text) {
  if (&chat == &Core.Session.Console()) {
    chat.Unread = 0;
    PendingConsole << ShownChatText(text);
    // Lines beyond the cap would be dropped at once: they never wait.
    if (PendingConsole.size() > MaxMemoLines)
      PendingConsole.remove(0, PendingConsole.size() - MaxMemoLines);
    if (!ConsoleFlushQueued) {
      ConsoleFlushQueued = true;
      QMetaObject::invokeMethod(
          this, [this] { FlushConsole(); }, Qt::QueuedConnection);
    }
    return;
  }
  // A line in the shown chat is read at once; the view only needs to hear that a line arrived.
  if (&chat == CurrentChat()) {
    chat.Unread = 0;
    ChatView->LineAdded();
    return;
  }
  // A line in another chat switches the strip to that chat's tab without a currentChanged signal,
  // and RefreshChatTabs then marks it read and shows it.
  const int index = ChatTabIndex(&chat);
  if (index >= 0) {
    {
      const QSignalBlocker blocker(tabChats->Tabs);
      tabChats->Tabs->setCurrentIndex(index);
    }
    RefreshChatTabs();
  }
  // Only chats with a key play the move sound.
  if (!chat.Key.empty())
    Sound->RequestSound(sndMove);
}

// The current chat is marked read and handed to the view, or null with no chat tab; then every
// tab's text is brought up to date.
void TMainForm::RefreshChatTabs() {
  TIcsChat *chat = CurrentChat();
  if (chat)
    chat->Unread = 0;
  ChatView->SetChat(chat ? &chat->Lines : nullptr);
  for (int i = 0; i < int(ChatTabList.size()); ++i)
    RefreshChatTab(i);
}

// Every chat except the one keyed "shout" (any ASCII case) shows the close mark; ChatTabMouseUp
// refuses to close that one.
void TMainForm::RefreshChatTab(int index) {
  if (index < 0 || size_t(index) >= ChatTabList.size())
    return;
  const TIcsChat &chat = *ChatTabList[size_t(index)];
  QString text = Q(chat.Title);
  if (!SameTextAscii(chat.Key, "shout"))
    text += QString::fromUtf8(CloseMark);
  if (tabChats->Tabs->tabText(index) != text)
    tabChats->Tabs->setTabText(index, text);
}

void TMainForm::ChatTabChange() {
  RefreshChatTabs();
  // Focus goes to the chat input only when the user can type in it.
  if (edtChat->isVisible() && edtChat->isEnabled())
    edtChat->setFocus();
}

void TMainForm::ChatTabMouseUp(Qt::MouseButton button, QPoint point) {
  const int index = tabChats->Tabs->tabAt(point);
  if (index < 0 || size_t(index) >= ChatTabList.size() ||
      SameTextAscii(ChatTabList[size_t(index)]->Key, "shout"))
    return;
  if (button == Qt::MiddleButton ||
      (button == Qt::LeftButton && OnCloseMark(tabChats, index, point.x())))
    CloseChatTab(index);
}

// The tab now at the closed index, or the last one, becomes current; Session.CloseChat runs last,
// after the view has been moved to another chat.
void TMainForm::CloseChatTab(int index) {
  if (index < 0 || size_t(index) >= ChatTabList.size())
    return;
  TIcsChat *chat = ChatTabList[size_t(index)];
  ChatTabList.erase(ChatTabList.begin() + index);
  {
    const QSignalBlocker blocker(tabChats->Tabs);
    tabChats->Tabs->removeTab(index);
    if (tabChats->Tabs->count() > 0)
      tabChats->Tabs->setCurrentIndex(std::min(index, tabChats->Tabs->count() - 1));
  }
  Arrange();
  RefreshChatTabs();
  Core.Session.CloseChat(chat);
}

void TMainForm::DoDraw() {
  Core.Session.SendCommand("draw", true);
}

void TMainForm::DoAbort() {
  Core.Session.SendCommand("abort", true);
}

// Resign asks first; draw and abort are sent without asking.
void TMainForm::DoResign() {
  if (AskQuestion("Resign", "Resign this game?"))
    Core.Session.SendCommand("resign", true);
}

// The suggested name is "White-Black.pgn", cut to fit 512 bytes, e.g. players A and B give
// "A-B.pgn". A chosen name without a suffix gets ".pgn". A new file is written with Replace; for
// an existing file the user picks the mode, and no answer cancels.
void TMainForm::DoSavePGN() {
  TIcsGame *game = CurrentGame();
  if (!game)
    return;
  char suggested[512];
  std::snprintf(suggested, sizeof suggested, "%s-%s.pgn", game->White.c_str(), game->Black.c_str());
  QString fileName = AskPgnFile(Q(suggested));
  if (fileName.isEmpty())
    return;
  if (QFileInfo(fileName).suffix().isEmpty())
    fileName += ".pgn";
  const std::string path = fileName.toStdString();
  std::optional<TSaveMode> mode = TSaveMode::Replace;
  if (QFileInfo::exists(fileName))
    mode = AskPgnSaveMode(QFileInfo(fileName).fileName());
  if (!mode)
    return;
  std::string error;
  if (!SaveGamePgn(path, *game, *mode, &error)) {
    // The game stays in its tab: the user can save it elsewhere.
    ReportError("The game was not saved in " + fileName + ": " + Q(error));
    SetStatusMessage("Cannot write " + path, true);
    return;
  }
  SetStatusMessage("Saved in " + QFileInfo(fileName).fileName().toStdString(), false);
}

// Acts only while the panes show a watched game's engines: it clears both and puts the bot's
// engine name back over the first pane.
void TMainForm::ResetEngineOutputs() {
  if (!EngineOutputGame)
    return;
  EngineOutputGame = nullptr;
  memMine->clear();
  memTheirs->clear();
  lblMine->setText(Q(Core.Bot.EngineName()));
  lblTheirs->clear();
}

// The bot's own output: with a score the label shows name and score, a line starting "-- " leaves
// the label as it is, and any other line resets it to the bare name.
void TMainForm::OnEngineLine(const std::string &text, const std::string &score) {
  ResetEngineOutputs();
  if (!score.empty())
    lblMine->setText(Q(Core.Bot.EngineName() + "   " + score));
  else if (text.compare(0, 3, "-- ") != 0)
    lblMine->setText(Q(Core.Bot.EngineName()));
  AppendMemoLine(memMine, text);
}

// For a game the user plays (MyColor not negative) the report goes to the second pane and label. A
// watched game reports only while it is the current tab and nothing is being played; its first
// report clears both panes and heads them with the players, and side 0 then goes to the first
// pane, any other side to the second.
void TMainForm::OnEngineReport(TIcsGame &game, int side, const std::string &text,
                               const std::string &score) {
  const bool mine = game.MyColor() >= 0;
  QLabel *label = lblTheirs;
  QPlainTextEdit *pane = memTheirs;
  if (mine) {
    ResetEngineOutputs();
  } else {
    if (&game != CurrentGame() || PlayingNow())
      return;
    if (EngineOutputGame != &game) {
      EngineOutputGame = &game;
      memMine->clear();
      memTheirs->clear();
      lblMine->setText(Q(game.PlayerName(0)));
      lblTheirs->setText(Q(game.PlayerName(1)));
    }
    if (side == 0) {
      label = lblMine;
      pane = memMine;
    }
  }
  // The label shows the reporting side's player, with the score after three spaces when there is
  // one.
  const std::string name = game.PlayerName(side == 0 ? 0 : 1);
  label->setText(Q(score.empty() ? name : name + "   " + score));
  if (mine)
    AppendMemoLine(pane, text);
  else
    pane->appendPlainText(ShownChatText(text));
}
