// What the main window does when the core tells it what happened (the
// session's games and chats, the engines' reports, offers, the status) and
// when the user acts on the shown game.

#include "app/analysiscontrol.h"
#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/desktopnotifier.h"
#include "app/enginepanes.h"
#include "app/gametabs.h"
#include "app/lobbytab.h"
#include "app/mainform.h"
#include "app/offerbar.h"
#include "app/tabcontrol.h"
#include "app/tickdriver.h"
#include "base/text.h"
#include "chess/fen.h"
#include "services/sound.h"
#include "views/boardview.h"
#include "views/holdingsview.h"
#include "views/playerbar.h"
#include "views/sideview.h"
#include "views/statusview.h"
#include "views/textconvert.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <cstdio>

// Null until BuildViews creates the board view; after that it is whatever model ShowCurrentTab
// last gave the board, which can be the idle model.
const TBoardModel *TMainForm::ShownModel() const {
  return BoardView ? BoardView->Model() : nullptr;
}

// Points all six game views at the current tab's model, or at the idle model when no tab is
// current, then refits the holdings and refreshes the FEN label and the menus.
void TMainForm::ShowCurrentTab() {
  TBoardModel *model = Games->Current();
  if (!model) {
    model = &Core.IdleModel();
    const TIcsSession &session = Core.Session();
    // The idle headline is rebuilt on every call: the server handle, else the login name, else
    // "Guest", with the rating added. For example, handle "abc" with rating "1500" gives "abc
    // (1500)".
    std::string headline = !session.ServerHandle.empty()  ? session.ServerHandle
                           : !session.LoginName().empty() ? session.LoginName()
                                                          : std::string("Guest");
    if (!Core.MyRating().empty())
      headline += " (" + Core.MyRating() + ")";
    model->Headline = headline;
  }
  BoardView->SetModel(model);
  SideView->SetModel(model);
  TopBar->SetModel(model);
  BottomBar->SetModel(model);
  TopHand->SetModel(model);
  BottomHand->SetModel(model);
  FitHoldings();
  UpdateFenLabel();
  UpdateMenus();
  // A running clock now in view needs the refresh the driver slept through.
  if (Timer && ShowsRunningClock())
    Timer->Rearm();
  // Timer and Analysis are created late in the constructor; these checks let this method run
  // before either exists.
  if (Analysis)
    Analysis->ShownChanged();
}

// Keeps the models and only refreshes what depends on the position, after the board or the move
// list steps through the game.
void TMainForm::OnStepped() {
  BoardView->UpdatePosition();
  RepaintGameViews();
  UpdateFenLabel();
  Analysis->ShownChanged();
}

// The board itself is not repainted here; callers that need it update BoardView separately, as
// DoFlip does. FitHoldings comes before the hands repaint, so they paint in their refitted places.
void TMainForm::RepaintGameViews() {
  SideView->update();
  TopBar->update();
  BottomBar->update();
  FitHoldings();
  TopHand->update();
  BottomHand->update();
}

// The label is elided again only when the FEN text changes. ShownFen keeps the whole text, so
// FenClick copies it uncut.
void TMainForm::UpdateFenLabel() {
  TBoardModel *model = Games->Current();
  if (!model)
    model = &Core.IdleModel();
  const QString fen = Q(PositionToFen(model->ShownPosition()));
  if (ShownFen != fen) {
    ShownFen = fen;
    ElideFenLabel();
  }
}

// Cut in the middle, a FEN keeps both the eighth rank and the side to move
// and the move number in view.
void TMainForm::ElideFenLabel() {
  lblFen->setText(lblFen->fontMetrics().elidedText(ShownFen, Qt::ElideMiddle, lblFen->width()));
}

void TMainForm::FenClick() {
  QApplication::clipboard()->setText(ShownFen);
  SetStatusMessage("FEN copied to the clipboard", false);
}

// The orientation is stored on the model, so each game tab, and the idle model, keeps its own.
// BoardView is updated here because RepaintGameViews leaves the board out.
void TMainForm::DoFlip() {
  TBoardModel *model = Games->Current();
  if (!model)
    model = &Core.IdleModel();
  model->Flipped = !model->Flipped;
  BoardView->update();
  RepaintGameViews();
}

// When Games->Show reports true, the views are pointed at the models again. The user's playing
// game whose serial is not in ActivatedSerials is announced, clears the engine panes and is
// selected. Its serial is recorded, so later updates of the same game do not announce it or select
// it again.
void TMainForm::OnGameUpdate(TIcsGame &game) {
  if (Games->Show(game))
    ShowCurrentTab();
  if (game.IsPlaying() && std::find(ActivatedSerials.begin(), ActivatedSerials.end(),
                                    game.Serial) == ActivatedSerials.end()) {
    ActivatedSerials.push_back(game.Serial);
    Notices->Notice(ntGameStart, "Game started", Q(game.White + " vs. " + game.Black));
    Engines->Clear();
    Games->Select(&game);
    ShowCurrentTab();
  }
  // A game selected just above is now current, so it is refreshed here too.
  if (&game == Games->Current()) {
    BoardView->UpdatePosition();
    RepaintGameViews();
    UpdateFenLabel();
    Analysis->ShownChanged();
  }
  UpdateMenus();
}

// Only games where MyColor() is set raise a desktop notice; observed games only refresh the menus.
void TMainForm::OnGameEnded(TIcsGame &game) {
  if (Games->IndexOf(&game) >= 0)
    Games->Show(game);
  if (game.MyColor())
    Notices->Notice(ntGameEnd, "Game over",
                    Q(game.White + " vs. " + game.Black + ": " + game.ResultText()));
  UpdateMenus();
  // The record is written by now.
  if (CloseAfterGame && !Core.Session().PlayingNow())
    QTimer::singleShot(0, this, &QWidget::close);
}

// Both kinds of tab drop the game's engine panes first. A game Recorded knows is forgotten there;
// any other game is closed through the session.
void TMainForm::OnGameTabClosed(TIcsGame &game) {
  Engines->Forget(game);
  if (!Recorded.Forget(game))
    Core.Session().CloseGame(&game);
}

// Console lines go to the console pane and never count as unread. Tells and channel lines raise a
// notice unless the last stored line has bit 0 of Info set. A line in a chat that is not shown,
// and has a non-empty key, requests the move sound.
void TMainForm::OnChatLine(TIcsChat &chat, const std::string &text) {
  if (&chat == &Core.Session().Console()) {
    chat.Unread = 0;
    ConsolePane->AddLine(text);
    return;
  }
  const bool shown = &chat == Chats->Current();
  const bool told = chat.Key.starts_with("tell:") || chat.Key.starts_with("ch:");
  if (told && !chat.Lines.empty() && !(chat.Lines.back().Info & 1))
    Notices->Notice(ntTell, Q(chat.Title), Q(text));
  Chats->LineArrived(chat);
  if (!shown && !chat.Key.empty())
    Sound->RequestSound(sndMove);
}

// A console line first reaches the OnConsoleCommand hook and the console's recent list. Every
// typed line is then sent. Only the chat input targets the current chat; other input, or a chat
// input with no current chat, goes to the console chat.
void TMainForm::OnTyped(QLineEdit *edit, const std::string &text) {
  if (edit == ConsolePane->Input()) {
    if (OnConsoleCommand)
      OnConsoleCommand(text);
    ConsolePane->AddRecent(text);
  }
  TIcsChat *target = edit == Chats->Input() ? Chats->Current() : nullptr;
  Core.Session().SendFromChat(target ? target : &Core.Session().Console(), text);
}

void TMainForm::DoDraw() {
  Core.Session().SendCommand("draw", true);
}

void TMainForm::DoAbort() {
  Core.Session().SendCommand("abort", true);
}

void TMainForm::DoResign() {
  // The question goes through AskQuestion, so tests answer it without a message box.
  if (AskQuestion("Resign", "Resign this game?"))
    Core.Session().SendCommand("resign", true);
}

// Stops silently when there is no current game, when the dialog is cancelled (empty name) or when
// the question about an existing file is declined (no mode). A new file is written with Replace.
void TMainForm::DoSavePGN() {
  TIcsGame *game = Games->Current();
  if (!game)
    return;
  char suggested[512];
  // The suggestion is "White-Black.pgn", and snprintf cuts it to 511 characters.
  std::snprintf(suggested, sizeof suggested, "%s-%s.pgn", game->White.c_str(), game->Black.c_str());
  QString fileName = AskPgnFile(Q(suggested));
  if (fileName.isEmpty())
    return;
  // A name without a suffix gets ".pgn", e.g. "game" becomes "game.pgn". The existence check below
  // then looks at that final name.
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

void TMainForm::OnEngineReport(TIcsGame &game, TSide side, const std::string &text,
                               const std::string &score) {
  // An observed game's players show only while it is the game in view and
  // the user plays none.
  if (!game.MyColor() && (&game != Games->Current() || Games->AnyPlaying()))
    return;
  // The engine's name is read from the core's bot at the time of each report.
  Engines->PlayerReport(game, side, text, score, Core.Bot().EngineName());
}

void TMainForm::OnStatusMessage(const std::string &text, bool alert) {
  SetStatusMessage(text, alert);
}

void TMainForm::OnStatusLine(const std::string &line) {
  const QString text = Q(line);
  // An unchanged line costs no repaint.
  if (text == StatusView->RightText)
    return;
  StatusView->RightText = text;
  RepaintStatus();
}

void TMainForm::OnStateShown() {
  OnSessionState();
}

void TMainForm::OnStateMessage(const std::string &text) {
  // An alert tells why the session is offline: it stays until the next attempt.
  if (Core.Session().State == ssOffline && StatusView->StatusAlert)
    return;
  SetStatusMessage(text, false);
}

bool TMainForm::IsSelectedGame(const TIcsGame &game) const {
  return &game == Games->Current();
}

// Each true pushes a wait cursor onto Qt's override stack and each false pops one, so calls must
// come in pairs.
void TMainForm::OnBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TMainForm::OnChatAdded(TIcsChat &chat) {
  if (&chat != &Core.Session().Console())
    Chats->Add(chat);
}

void TMainForm::OnServerEvent(const TIcsEvent &event) {
  LobbyTab->TakeEvent(event);
}

// A game the server or the core takes away leaves by the tab's own close,
// its game chat with it.
void TMainForm::OnGameGone(TIcsGame &game) {
  // The chat key is built from the game number: game 42 gives "game:42".
  Chats->CloseKey("game:" + std::to_string(game.GameNo));
  Games->Close(Games->IndexOf(&game));
}

void TMainForm::OnEngineLine(const std::string &text, const std::string &score) {
  Engines->EngineLine(Core.Bot().EngineName(), text, score);
}

void TMainForm::OnOffersChanged() {
  OfferBarView->Refresh();
}

void TMainForm::OnOfferArrived(const TPendingOffer &offer) {
  Notices->Notice(ntChallenge, "Ostrel ICS", Q(OfferText(offer)));
}

// These three forwarders are guarded because Analysis is null until the constructor creates it
// after BuildViews.
void TMainForm::OnAnalysisLine(const std::string &text, const std::string &score) {
  if (Analysis)
    Analysis->Line(text, score);
}

void TMainForm::OnEvaluation(int32_t whiteCentipawns) {
  if (Analysis)
    Analysis->Evaluation(whiteCentipawns);
}

void TMainForm::OnAnalysisStopped(const std::string &why) {
  if (Analysis)
    Analysis->Stopped(why);
}
