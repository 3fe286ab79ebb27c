#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/enginepanes.h"
#include "app/gametabs.h"
#include "app/mainform.h"
#include "app/splitterbar.h"
#include "app/tabcontrol.h"
#include "app/textboxes.h"
#include "services/inifile.h"
#include "services/inivalues.h"
#include "services/round.h"
#include "views/boardview.h"
#include "views/holdingsview.h"
#include "views/palette.h"
#include "views/playerbar.h"
#include "views/sideview.h"
#include "views/statusview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

void Place(QWidget *widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
}

// The share of the window's shorter side the board keeps at the least: the
// console gives way to it.
constexpr int BoardFloorPercent = 58;

// The board's room, in design pixels, up to which the players' bars and the
// move list keep their smallest fonts.
constexpr int BarFontRoom = 420;

// The side column's width from which the moves and the chats stand side by
// side, in design pixels.
constexpr int SideBySideWidth = 760;

// The side column's least width beside an automatic board, in design pixels.
constexpr int SideFloor = 260;

} // namespace

void TMainForm::CreateControls() {
  auto *client = new QWidget(this);
  setCentralWidget(client);
  client->installEventFilter(this);

  Games = new TGameTabs(client);
  pnlMain = MakePanel(Games->Control());
  pnlMain->setObjectName("main");
  pnlMain->installEventFilter(this);
  pnlBoard = MakePanel(pnlMain);
  pnlBoard->setObjectName("board");
  Rail = new TSplitterBar(Qt::Vertical, pnlMain);
  Rail->setObjectName("rail");
  Rail->setStatusTip(
      "Drag to share the room between the board and the moves; double click: automatic");
  pnlSide = MakePanel(pnlMain);
  pnlSide->setObjectName("side");
  pnlSide->installEventFilter(this);
  pnlMoves = MakePanel(pnlSide);
  pnlMoves->setObjectName("moves");
  lblFen = new QLabel(pnlSide);
  lblFen->setObjectName("fen");
  lblFen->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblFen->setCursor(Qt::PointingHandCursor);
  lblFen->setStatusTip("Click: the FEN of this position to the clipboard");
  lblFen->installEventFilter(this);
  ChatSplit = new TSplitterBar(Qt::Horizontal, pnlSide);
  ChatSplit->setObjectName("chat split");
  ChatSplit->setStatusTip("Drag to give more or less room to the chats");
  Chats = new TChatTabs(pnlSide);

  ConsoleSplit = new TSplitterBar(Qt::Horizontal, client);
  ConsoleSplit->setObjectName("console split");
  ConsoleSplit->setStatusTip("Drag to give more or less room to the console");
  pnlConsole = MakePanel(client);
  pnlConsole->setObjectName("bottom");
  pnlConsole->installEventFilter(this);
  AnalysisSplit = new TSplitterBar(Qt::Vertical, pnlConsole);
  AnalysisSplit->setObjectName("analysis split");
  AnalysisSplit->setStatusTip("Drag to share the width between the console and the engine outputs");
  Engines = std::make_unique<TEnginePanes>(pnlConsole);
  ConsolePane = new TConsolePane(pnlConsole, Core);
  pnlStatus = MakePanel(client);
  pnlStatus->setObjectName("status");

  QPalette colours = lblFen->palette();
  colours.setColor(QPalette::WindowText, ColDimText);
  lblFen->setPalette(colours);

  Rail->MinSize = Scaled(200);
  ChatSplit->MinSize = Scaled(60);
  ConsoleSplit->MinSize = Scaled(80);
  AnalysisSplit->MinSize = Scaled(120);
  Rail->OnPaint = [this](QPainter &painter) { RailPaint(painter); };
  for (TSplitterBar *splitter : {ChatSplit, ConsoleSplit, AnalysisSplit})
    splitter->OnPaint = [this, splitter](QPainter &painter) { LinePaint(splitter, painter); };
  for (TSplitterBar *splitter : {Rail, ChatSplit, ConsoleSplit, AnalysisSplit})
    splitter->OnDrag = [this, splitter](int delta) { DragSplitter(splitter, delta); };
}

// Places every region from the sizes the rules keep.
void TMainForm::Arrange() {
  QWidget *client = centralWidget();
  const int width = client->width();
  const int height = client->height();
  const int side = SideMargin();
  const int statusHeight = pnlStatus->height();
  const int consoleTop = height - statusHeight - ConsoleHeight;
  const int splitHeight = ConsoleSplitHeight();
  Place(pnlStatus, side, height - statusHeight, width - 2 * side, statusHeight);
  Place(pnlConsole, side, consoleTop, width - 2 * side, ConsoleHeight);
  Place(ConsoleSplit, 0, consoleTop - splitHeight, width, splitHeight);
  TTabControl *gameStrip = Games->Control();
  Place(gameStrip, 0, 0, width, consoleTop - splitHeight);
  gameStrip->Tabs->setGeometry(0, 0, gameStrip->width(), gameStrip->StripHeight());

  const QRect page = gameStrip->PageRect();
  const auto [topInset, bottomInset] = PageInsets();
  Place(pnlMain, page.x() + side, page.y() + topInset, page.width() - 2 * side,
        page.height() - topInset - bottomInset);
  const int railWidth = Scaled(32);
  const int mainHeight = pnlMain->height();
  Place(pnlBoard, 0, 0, BoardWidth, mainHeight);
  Place(Rail, BoardWidth, 0, railWidth, mainHeight);
  Place(pnlSide, BoardWidth + railWidth, 0, pnlMain->width() - BoardWidth - railWidth, mainHeight);
  ArrangeBoard();

  const int sideHeight = pnlSide->height();
  const int chatSplit = Scaled(10);
  TTabControl *chatStrip = Chats->Control();
  const bool chats = chatStrip->isVisibleTo(pnlSide);
  const int fenRoom = FenRoom();
  const bool beside = chats && SideBySide();
  if (beside) {
    const int movesWidth = std::max(Scaled(300), pnlSide->width() * 2 / 5);
    const int chatLeft = movesWidth + Scaled(20);
    Place(pnlMoves, 0, 0, movesWidth, sideHeight);
    Place(chatStrip, chatLeft, 0, pnlSide->width() - chatLeft, sideHeight - fenRoom);
    Place(ChatSplit, 0, 0, 0, 0);
  } else {
    const int chatTop = chats ? sideHeight - ChatHeight : sideHeight;
    if (chats) {
      Place(chatStrip, 0, chatTop, pnlSide->width(), ChatHeight);
      Place(ChatSplit, 0, chatTop - chatSplit, pnlSide->width(), chatSplit);
    }
    Place(pnlMoves, 0, 0, pnlSide->width(), chats ? chatTop - chatSplit : sideHeight);
  }
  // The FEN goes under the moves, in the side's room, so that the board keeps its
  // height; beside the chats it runs under both.
  if (fenRoom > 0) {
    const QRect moves = pnlMoves->geometry();
    Place(lblFen, moves.left(), moves.bottom() + 1 - fenRoom + Scaled(4),
          beside ? pnlSide->width() : moves.width(), fenRoom - Scaled(4));
    ElideFenLabel();
  }
  if (SideView)
    Place(SideView, 0, 0, pnlMoves->width(), pnlMoves->height() - fenRoom);
  Chats->Arrange();

  const int consoleWidth = pnlConsole->width();
  const int analysisSplit = Scaled(16);
  QWidget *engines = Engines->Region();
  Place(engines, consoleWidth - AnalysisWidth, 0, AnalysisWidth, ConsoleHeight);
  Place(AnalysisSplit, consoleWidth - AnalysisWidth - analysisSplit, 0, analysisSplit,
        ConsoleHeight);
  Place(ConsolePane->Region(), 0, 0, consoleWidth - AnalysisWidth - analysisSplit, ConsoleHeight);
  Engines->Arrange(MineHeight, Scaled(6));
  ConsolePane->Arrange();
  if (StatusView)
    Place(StatusView, 0, 0, pnlStatus->width(), pnlStatus->height());
}

// The board with a player's bar along its top and bottom edges.
void TMainForm::ArrangeBoard() {
  if (!BoardView || !TopHand)
    return;
  ScaleGameFonts();
  const int bar = BarHeight();
  const int boardHeight = pnlBoard->height() - 2 * bar;
  Place(BoardView, 0, bar, BoardWidth, boardHeight);
  const int extent = BoardView->BoardExtent();
  const int left = (BoardWidth - extent) / 2;
  // The pieces in hand end each player's row, after the clock.
  const int hand = THoldingsView::RowWidth(BoardView->Model(), bar);
  Place(TopBar, left, 0, extent - hand, bar);
  Place(BottomBar, left, bar + extent, extent - hand, bar);
  Place(TopHand, left + extent - hand, 0, hand, bar);
  Place(BottomHand, left + extent - hand, bar + extent, hand, bar);
  TopHand->setVisible(hand > 0);
  BottomHand->setVisible(hand > 0);
}

void TMainForm::FitHoldings() {
  const int hand = THoldingsView::RowWidth(BoardView->Model(), BarHeight());
  if (TopHand->isVisibleTo(pnlBoard) != (hand > 0) || TopHand->width() != hand)
    ArrangeBoard();
}

// The fonts of the bars and the move list follow the room the page leaves the
// board before the bars take their rows: an automatic board's width depends on the bars' height,
// and fonts taken from it would feed back into it.
void TMainForm::ScaleGameFonts() {
  const int avail = pnlMain->width() - Rail->width();
  const int across = BoardRatio > 0 ? BoardWidth : avail - Scaled(SideFloor);
  const int room = std::min(pnlMain->height(), across);
  const double scale = double(room) / Scaled(BarFontRoom);
  TopBar->SetFontScale(scale);
  BottomBar->SetFontScale(scale);
  if (SideView)
    SideView->SetFontScale(scale);
}

int TMainForm::BarHeight() const {
  return TopBar ? TopBar->RowHeight() : 0;
}

// Under a move list that fills a fraction of a wide column, a short chat
// would leave most of it empty: there the two stand side by side instead,
// each the page's full height.
bool TMainForm::SideBySide() const {
  return pnlSide->width() >= Scaled(SideBySideWidth);
}

int TMainForm::FenRoom() const {
  return lblFen->isVisibleTo(pnlMain) ? lblFen->sizeHint().height() + Scaled(4) : 0;
}

// Margins shrink on a small window, where every pixel goes to the board.
int TMainForm::SideMargin() const {
  return std::min(Scaled(32), centralWidget()->width() / 50);
}

bool TMainForm::ShortWindow() const {
  return centralWidget()->height() < Scaled(640);
}

std::pair<int, int> TMainForm::PageInsets() const {
  return ShortWindow() ? std::pair(Scaled(2), Scaled(2)) : std::pair(Scaled(20), Scaled(12));
}

int TMainForm::ConsoleSplitHeight() const {
  return ShortWindow() ? Scaled(8) : Scaled(14);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == lblFen) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
      FenClick();
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      QPalette colours = lblFen->palette();
      colours.setColor(QPalette::WindowText, event->type() == QEvent::Enter ? ColText : ColDimText);
      lblFen->setPalette(colours);
    }
  }
  if (event->type() == QEvent::Resize) {
    if (watched == centralWidget())
      FormResize();
    else if (watched == pnlMain && pnlMain->size() != LastMainSize) {
      LastMainSize = pnlMain->size();
      MainResize();
    } else if (watched == pnlConsole && pnlConsole->size() != LastConsoleSize) {
      LastConsoleSize = pnlConsole->size();
      BottomResize();
    } else if (watched == pnlSide)
      FitSide();
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ApplyBoardShare() {
  const int avail = pnlMain->width() - Rail->width();
  if (avail <= 0)
    return;
  ScaleGameFonts();
  int boardWidth;
  if (BoardRatio > 0)
    boardWidth = int(RoundHalfEven(avail * BoardRatio));
  else
    boardWidth = pnlMain->height() - 2 * BarHeight();
  boardWidth = std::max(std::min(boardWidth, avail - Scaled(SideFloor)), Scaled(200));
  if (boardWidth != BoardWidth) {
    BoardWidth = boardWidth;
    Arrange();
  }
}

void TMainForm::FormResize() {
  if (LayoutGuard || !pnlStatus || !pnlConsole || !ConsoleSplit)
    return;
  LayoutGuard = true;
  const QSize client = centralWidget()->size();
  const auto [topInset, bottomInset] = PageInsets();
  const int strip = std::max(Games->Control()->StripHeight(), Scaled(28));
  const int boardFloor = std::min(width(), height()) * BoardFloorPercent / 100;
  const int page = strip + topInset + bottomInset + 2 * BarHeight() + boardFloor;
  const int room =
      client.height() - pnlStatus->height() - ConsoleSplitHeight() - std::max(Scaled(220), page);
  ConsoleHeight = std::max(std::min(ConsoleHeight, room), Scaled(80));
  Arrange();
  LayoutGuard = false;
}

void TMainForm::FitSide() {
  if (LayoutGuard || !Chats->Control()->isVisibleTo(pnlSide))
    return;
  LayoutGuard = true;
  const int room = pnlSide->height() - Scaled(10) - Scaled(120);
  ChatHeight = std::max(std::min(ChatHeight, room), Scaled(60));
  Arrange();
  LayoutGuard = false;
}

void TMainForm::MainResize() {
  if (!SideView)
    return;
  FitSide();
  ApplyBoardShare();
  RepaintGameViews();
}

void TMainForm::BottomResize() {
  const int avail = pnlConsole->width() - Scaled(16);
  const int width = int(std::lround((1 - ConsoleRatio) * avail));
  const int height = (pnlConsole->height() - Scaled(6)) / 2;
  bool changed = false;
  if (width > 0 && width != AnalysisWidth) {
    AnalysisWidth = width;
    changed = true;
  }
  if (height > 0 && height != MineHeight) {
    MineHeight = height;
    changed = true;
  }
  if (changed && !LayoutGuard) {
    LayoutGuard = true;
    Arrange();
    LayoutGuard = false;
  }
}

void TMainForm::DragSplitter(TSplitterBar *splitter, int delta) {
  const int min = splitter->MinSize;
  if (splitter == Rail) {
    const int avail = pnlMain->width() - Rail->width();
    BoardWidth = std::clamp(BoardWidth + delta, std::min(min, avail), std::max(min, avail - min));
    if (avail > 0)
      BoardRatio = double(BoardWidth) / avail;
  } else if (splitter == ChatSplit) {
    const int avail = pnlSide->height() - ChatSplit->height();
    ChatHeight = std::clamp(ChatHeight - delta, std::min(min, avail), std::max(min, avail - min));
  } else if (splitter == ConsoleSplit) {
    const int avail = pnlConsole->geometry().bottom() + 1 - ConsoleSplit->height();
    ConsoleHeight =
        std::clamp(ConsoleHeight - delta, std::min(min, avail), std::max(min, avail - min));
  } else {
    const int avail = pnlConsole->width() - AnalysisSplit->width();
    AnalysisWidth =
        std::clamp(AnalysisWidth - delta, std::min(min, avail), std::max(min, avail - min));
  }
  LayoutGuard = true;
  Arrange();
  LayoutGuard = false;
  RailMoved(splitter);
}

void TMainForm::RailMoved(TSplitterBar *sender) {
  if (sender == Rail) {
    const int avail = pnlMain->width() - Rail->width();
    if (avail > 0)
      BoardRatio = double(pnlBoard->width()) / avail;
  } else if (sender == AnalysisSplit) {
    const int avail = pnlConsole->width() - AnalysisSplit->width();
    if (avail > 0)
      ConsoleRatio =
          std::clamp<int>(int(std::lround(ConsolePane->Region()->width() * 1000.0 / avail)), 150,
                          850) /
          1000.0;
    return;
  } else {
    if (sender == ConsoleSplit)
      FormResize();
    else if (sender == ChatSplit)
      FitSide();
    ApplyBoardShare();
  }
  if (SideView)
    RepaintGameViews();
  if (BoardView)
    BoardView->update();
}

void TMainForm::RailPaint(QPainter &painter) {
  painter.fillRect(Rail->rect(), ColBackground);
  const int cx = Rail->width() / 2;
  const int h = std::min(Rail->height(), BoardView->BoardExtent());
  painter.setPen(Qt::NoPen);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (RailHover)
    painter.fillRect(QRect(QPoint(cx - 2, 0), QPoint(cx + 2, h)), ColPanelShade2);
  const int d = Scaled(8);
  const int g = Scaled(40);
  const int top = h / 2 - g / 2;
  painter.setBrush(RailHover ? ColDimText : ColPanelShade2);
  painter.drawRoundedRect(QRectF(cx - d / 2, top, d + 1, g), d / 2.0, d / 2.0);
  const int s = std::max(Scaled(3), 2);
  painter.setBrush(RailHover ? ColBackground : ColDimText);
  for (int i = -1; i <= 1; ++i)
    painter.drawEllipse(QRect(cx - s / 2, top + g / 2 + i * Scaled(9) - s / 2, s, s));
}

void TMainForm::LinePaint(TSplitterBar *splitter, QPainter &painter) {
  painter.fillRect(splitter->rect(), ColBackground);
  painter.setPen(ColPanelShade2);
  if (splitter == AnalysisSplit) {
    const int x = splitter->width() / 2;
    painter.drawLine(x, 0, x, splitter->height());
    return;
  }
  const int inset = splitter == ConsoleSplit ? Scaled(32) : 0;
  const int y = splitter->height() / 2;
  painter.drawLine(inset, y, splitter->width() - inset, y);
}

void TMainForm::LoadWindowSettings() {
  TWindowSettings window;
  const int ppi = Scaled(96);
  std::string error;
  if (!::LoadWindowSettings(Core.IniPath(), window, ppi, &error))
    SetStatusMessage(error, true);
  // A size stored on a bigger screen, or plain nonsense, still gives a window
  // that fits this screen and holds its minimum.
  const QRect screenRect = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
  const int width =
      std::clamp(window.Width, minimumWidth(), std::max(minimumWidth(), screenRect.width()));
  const int height =
      std::clamp(window.Height, minimumHeight(), std::max(minimumHeight(), screenRect.height()));
  resize(width, height);
  // The rules below measure the regions: give them their sizes before the first show.
  layout()->activate();
  QPoint topLeft = screenRect.center() - QPoint(width / 2, height / 2);
  if (window.HasPosition) {
    const QPoint probe(window.Left + width / 2, window.Top + 20);
    if (QGuiApplication::screenAt(probe))
      topLeft = QPoint(window.Left, window.Top);
  }
  move(topLeft);
  BoardRatio = window.BoardShare;
  ConsoleRatio = window.ConsoleShare;
  ConsoleHeight = window.BottomHeight;
  ChatHeight = window.ChatHeight;
  if (window.Maximized)
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TMainForm::SaveWindowSettings(std::string *error) {
  TWindowSettings window;
  window.Maximized = isMaximized();
  window.Minimized = isMinimized();
  const QRect bounds = geometry();
  window.Left = frameGeometry().left();
  window.Top = frameGeometry().top();
  window.Width = bounds.width();
  window.Height = bounds.height();
  window.BoardShare = BoardRatio;
  window.ConsoleShare = ConsoleRatio;
  window.BottomHeight = pnlConsole->height();
  window.ChatHeight = ChatHeight;
  return ::SaveWindowSettings(Core.IniPath(), Core.Settings().RecentCommands, window, error);
}

void TMainForm::ApplySavedSizes() {
  TIniDoc doc;
  if (!LoadIniFile(Core.IniPath(), doc))
    return;
  if (!isMaximized() && !isMinimized() && doc.HasKey("Window", "Width")) {
    const QRect screenRect = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int width = std::clamp(ReadInteger(doc, "Window", "Width", this->width()), minimumWidth(),
                                 std::max(minimumWidth(), screenRect.width()));
    const int height = std::clamp(ReadInteger(doc, "Window", "Height", this->height()),
                                  minimumHeight(), std::max(minimumHeight(), screenRect.height()));
    resize(width, height);
  }
  const int bottom = ReadInteger(doc, "Window", "BottomHeight", 0);
  if (bottom > 0)
    ConsoleHeight = std::max(bottom, Scaled(80));
  const int chat = ReadInteger(doc, "Window", "ChatHeight", 0);
  if (chat > 0)
    ChatHeight = std::max(chat, Scaled(60));
  BottomResize();
  FormResize();
  FitSide();
  ApplyBoardShare();
}
