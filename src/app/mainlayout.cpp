#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/enginepanes.h"
#include "app/gametabs.h"
#include "app/mainform.h"
#include "app/splitterbar.h"
#include "app/tabcontrol.h"
#include "app/textboxes.h"
#include "services/inivalues.h"
#include "services/round.h"
#include "views/boardview.h"
#include "views/chatview.h"
#include "views/holdingsview.h"
#include "views/palette.h"
#include "views/playerbar.h"
#include "views/sideview.h"
#include "views/statusview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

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

// Lines of server text the console shows at the least: from the default
// window's height up, and below it.
constexpr int ConsoleLines = 6;
constexpr int SmallConsoleLines = 4;
constexpr int FullConsoleHeight = 680;

QVBoxLayout *Column(QWidget *owner) {
  auto *column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

// The splitters' states as one line of the settings file: each in base64,
// split by spaces.
QByteArray JoinStates(std::initializer_list<const QSplitter *> splitters) {
  QByteArrayList states;
  for (const QSplitter *splitter : splitters)
    states << splitter->saveState().toBase64();
  return states.join(' ');
}

} // namespace

void TMainForm::CreateControls() {
  auto *client = new QWidget(this);
  setCentralWidget(client);
  client->installEventFilter(this);
  QVBoxLayout *column = Column(client);

  Games = new TGameTabs(client);
  pnlMain = new TSplitter(Qt::Horizontal, nullptr);
  pnlMain->setObjectName("main");
  pnlMain->installEventFilter(this);
  Games->Control()->Page()->addWidget(pnlMain);
  pnlBoard = MakePanel(nullptr);
  pnlBoard->setObjectName("board");
  pnlBoard->installEventFilter(this);
  pnlSide = MakePanel(nullptr);
  pnlSide->setObjectName("side");
  SideSplit = new TSplitter(Qt::Vertical, pnlSide);
  SideSplit->setObjectName("side split");
  SideSplit->installEventFilter(this);
  pnlMain->addWidget(pnlBoard);
  pnlMain->addWidget(pnlSide);
  pnlMain->setStretchFactor(1, 1);

  pnlMoves = MakePanel(nullptr);
  pnlMoves->setObjectName("moves");
  lblFen = new QLabel(pnlSide);
  lblFen->setObjectName("fen");
  lblFen->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblFen->setCursor(Qt::PointingHandCursor);
  // Cut to the column's width rather than widening it.
  lblFen->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  lblFen->setStatusTip("Click: the FEN of this position to the clipboard");
  lblFen->installEventFilter(this);
  QVBoxLayout *sideColumn = Column(pnlSide);
  sideColumn->addWidget(SideSplit, 1);
  sideColumn->addSpacing(Scaled(4));
  sideColumn->addWidget(lblFen);
  Column(pnlMoves);
  Chats = new TChatTabs(SideSplit);
  SideSplit->addWidget(pnlMoves);
  SideSplit->addWidget(Chats->Control());
  SideSplit->setStretchFactor(0, 1);

  pnlConsole = new TSplitter(Qt::Horizontal, nullptr);
  pnlConsole->setObjectName("bottom");
  Engines = std::make_unique<TEnginePanes>(pnlConsole);
  ConsolePane = new TConsolePane(pnlConsole, Core);
  pnlConsole->addWidget(ConsolePane->Region());
  pnlConsole->addWidget(Engines->Region());
  pnlConsole->setStretchFactor(0, 1);
  Engines->Region()->hide();

  Outer = new TSplitter(Qt::Vertical, nullptr);
  Outer->setObjectName("outer");
  Outer->addWidget(Games->Control());
  Outer->addWidget(pnlConsole);
  Outer->setStretchFactor(0, 1);
  column->addWidget(Outer, 1);
  pnlStatus = MakePanel(nullptr);
  pnlStatus->setObjectName("status");
  column->addWidget(pnlStatus);

  Rail = pnlMain->Bar();
  ChatSplit = SideSplit->Bar();
  ConsoleSplit = Outer->Bar();
  AnalysisSplit = pnlConsole->Bar();
  Rail->setObjectName("rail");
  ChatSplit->setObjectName("chat split");
  ConsoleSplit->setObjectName("console split");
  AnalysisSplit->setObjectName("analysis split");
  Rail->setStatusTip(
      "Drag to share the room between the board and the moves; double click: automatic");
  ChatSplit->setStatusTip("Drag to give more or less room to the chats");
  ConsoleSplit->setStatusTip("Drag to give more or less room to the console");
  AnalysisSplit->setStatusTip("Drag to share the width between the console and the engine outputs");

  QPalette colours = lblFen->palette();
  colours.setColor(QPalette::WindowText, ColDimText);
  lblFen->setPalette(colours);

  Rail->OnPaint = [this](QPainter &painter) { RailPaint(painter); };
  for (TSplitterBar *splitter : {ChatSplit, ConsoleSplit, AnalysisSplit})
    splitter->OnPaint = [this, splitter](QPainter &painter) { LinePaint(splitter, painter); };
  connect(pnlMain, &QSplitter::splitterMoved, this, [this] { RailMoved(); });
  connect(SideSplit, &QSplitter::splitterMoved, this, [this] {
    if (SideSplit->orientation() == Qt::Vertical)
      ChatHeight = SideSplit->sizes().value(1);
  });
  connect(Outer, &QSplitter::splitterMoved, this,
          [this] { ConsoleHeight = Outer->sizes().value(1); });
  connect(pnlConsole, &QSplitter::splitterMoved, this, [this] { ConsoleMoved(); });
}

// The views go into the regions once they are built.
void TMainForm::PlaceViews() {
  static_cast<QVBoxLayout *>(pnlMoves->layout())->insertWidget(0, SideView, 1);
  Column(pnlStatus)->addWidget(StatusView);
  FitRegions();
  Outer->setSizes({Outer->height() - Outer->handleWidth() - ConsoleHeight, ConsoleHeight});
  FitSide();
}

// The least sizes that keep every region in use, and the margins, from the
// window's size and the fonts.
void TMainForm::FitRegions() {
  QWidget *client = centralWidget();
  const bool shortWindow = client->height() < Scaled(640);
  const int side = std::min(Scaled(32), client->width() / 50);
  client->layout()->setContentsMargins(side, 0, side, 0);
  const int topInset = shortWindow ? Scaled(2) : Scaled(20);
  const int bottomInset = shortWindow ? Scaled(2) : Scaled(12);
  Games->Control()->Page()->setContentsMargins(0, topInset, 0, bottomInset);
  Outer->setHandleWidth(shortWindow ? Scaled(8) : Scaled(14));
  pnlMain->setHandleWidth(Scaled(32));
  pnlConsole->setHandleWidth(Scaled(16));

  const int lines =
      client->height() >= Scaled(FullConsoleHeight) ? ConsoleLines : SmallConsoleLines;
  ConsolePane->Region()->setMinimumSize(Scaled(120),
                                        std::max(ConsolePane->HeightFor(lines), Scaled(80)));
  Engines->Region()->setMinimumSize(Scaled(120), Scaled(80));
  pnlBoard->setMinimumSize(Scaled(200), 0);

  const int chatLine = Chats->View()->fontMetrics().lineSpacing();
  const int strip = std::max(Chats->Control()->Tabs->sizeHint().height(), Scaled(24));
  Chats->Control()->setMinimumSize(Scaled(200), strip + Chats->Input()->sizeHint().height() +
                                                    std::max(2 * chatLine, Scaled(30)));
  pnlMoves->setMinimumSize(Scaled(200), Scaled(170));

  // The board keeps its floor; the console takes what is left.
  const int gameStrip = std::max(Games->Control()->StripHeight(), Scaled(28));
  const int boardFloor = std::min(width(), height()) * BoardFloorPercent / 100;
  const int page = gameStrip + topInset + bottomInset + 2 * BarHeight() + boardFloor;
  const int room = client->height() - pnlStatus->height() - Outer->handleWidth() -
                   ConsolePane->Region()->minimumHeight();
  const int sideLeast = pnlMoves->minimumHeight() + SideSplit->handleWidth() +
                        Chats->Control()->minimumHeight() + FenRoom() + gameStrip + topInset +
                        bottomInset;
  Games->Control()->setMinimumSize(
      0, std::max(std::min(std::max(page, Scaled(220)), room), sideLeast));
  client->layout()->activate();
  ApplyBoardShare();
  ArrangeBoard();
}

// Under a move list that fills a fraction of a wide column, a short chat
// would leave most of it empty: there the two stand side by side instead,
// each the page's full height.
void TMainForm::FitSide() {
  const bool beside = SideSplit->width() >= Scaled(SideBySideWidth);
  const Qt::Orientation wanted = beside ? Qt::Horizontal : Qt::Vertical;
  SideSplit->setHandleWidth(beside ? Scaled(20) : Scaled(10));
  if (SideSplit->orientation() == wanted)
    return;
  SideSplit->setOrientation(wanted);
  if (beside) {
    const int moves = std::max(Scaled(300), SideSplit->width() * 2 / 5);
    SideSplit->setSizes({moves, SideSplit->width() - moves});
  } else {
    SideSplit->setSizes({SideSplit->height() - SideSplit->handleWidth() - ChatHeight, ChatHeight});
  }
}

// The lobby's graph and tables want more room than a few chat lines.
void TMainForm::GiveLobbyRoom() {
  const int lobbyHeight = SideSplit->height() * 2 / 3;
  if (SideSplit->orientation() != Qt::Vertical || SideSplit->sizes().value(1) >= lobbyHeight)
    return;
  ChatHeight = lobbyHeight;
  SideSplit->setSizes({SideSplit->height() - lobbyHeight, lobbyHeight});
}

// The engine panes take room from the console only while an engine of the
// user's plays or analyses.
void TMainForm::ShowEnginePanes() {
  const bool wanted = Core.Bot.Active() || Core.Analysis.Running();
  QWidget *engines = Engines->Region();
  if (engines->isVisibleTo(pnlConsole) == wanted)
    return;
  engines->setVisible(wanted);
  if (wanted)
    ApplyConsoleShare();
}

void TMainForm::ApplyConsoleShare() {
  const int avail = pnlConsole->width() - pnlConsole->handleWidth();
  if (avail <= 0 || !Engines->Region()->isVisibleTo(pnlConsole))
    return;
  const int console = int(std::lround(ConsoleRatio * avail));
  pnlConsole->setSizes({console, avail - console});
}

void TMainForm::ConsoleMoved() {
  const int avail = pnlConsole->width() - pnlConsole->handleWidth();
  if (avail > 0)
    ConsoleRatio =
        std::clamp<int>(int(std::lround(ConsolePane->Region()->width() * 1000.0 / avail)), 150,
                        850) /
        1000.0;
}

// The board with a player's bar along its top and bottom edges.
void TMainForm::ArrangeBoard() {
  if (!BoardView || !TopHand)
    return;
  ScaleGameFonts();
  const int bar = BarHeight();
  const int width = pnlBoard->width();
  const int boardHeight = pnlBoard->height() - 2 * bar;
  BoardView->setGeometry(0, bar, width, std::max(0, boardHeight));
  const int extent = BoardView->BoardExtent();
  const int left = (width - extent) / 2;
  // The pieces in hand end each player's row, after the clock.
  const int hand = THoldingsView::RowWidth(BoardView->Model(), bar);
  TopBar->setGeometry(left, 0, std::max(0, extent - hand), bar);
  BottomBar->setGeometry(left, bar + extent, std::max(0, extent - hand), bar);
  TopHand->setGeometry(left + extent - hand, 0, hand, bar);
  BottomHand->setGeometry(left + extent - hand, bar + extent, hand, bar);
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
  const int avail = pnlMain->width() - pnlMain->handleWidth();
  const int across = BoardRatio > 0 ? pnlBoard->width() : avail - Scaled(SideFloor);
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

int TMainForm::FenRoom() const {
  return lblFen->isVisibleTo(pnlSide) ? lblFen->sizeHint().height() + Scaled(4) : 0;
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
    if (event->type() == QEvent::Resize)
      ElideFenLabel();
  }
  if (event->type() == QEvent::Resize && StatusView) {
    if (watched == centralWidget())
      FitRegions();
    else if (watched == pnlMain)
      ApplyBoardShare();
    else if (watched == pnlBoard) {
      ArrangeBoard();
      RepaintGameViews();
    } else if (watched == SideSplit)
      FitSide();
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ApplyBoardShare() {
  const int avail = pnlMain->width() - pnlMain->handleWidth();
  if (avail <= 0 || !TopBar)
    return;
  ScaleGameFonts();
  int boardWidth;
  if (BoardRatio > 0)
    boardWidth = int(RoundHalfEven(avail * BoardRatio));
  else
    boardWidth = pnlMain->height() - 2 * BarHeight();
  boardWidth = std::max(std::min(boardWidth, avail - Scaled(SideFloor)), Scaled(200));
  if (pnlMain->sizes().value(0) != boardWidth)
    pnlMain->setSizes({boardWidth, avail - boardWidth});
}

void TMainForm::RailMoved() {
  const int avail = pnlMain->width() - pnlMain->handleWidth();
  if (avail > 0)
    BoardRatio = double(pnlBoard->width()) / avail;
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
  if (splitter->orientation() == Qt::Horizontal) {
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
  if (!::LoadWindowSettings(Core.IniPath, window, ppi, &error))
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
  SavedLayout = QByteArray::fromStdString(window.Layout);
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
  window.Layout = JoinStates({Outer, SideSplit}).toStdString();
  return ::SaveWindowSettings(Core.IniPath, Core.Settings.RecentCommands, window, error);
}

// Once the window has its size: the splitters as they were left, unless that
// would starve a region, else the heights of the settings file.
void TMainForm::ApplySavedSizes() {
  FitRegions();
  const QByteArrayList states = SavedLayout.split(' ');
  const bool whole = states.size() == 2;
  if (!whole || !Outer->RestoreChecked(QByteArray::fromBase64(states[0])))
    Outer->setSizes({Outer->height() - Outer->handleWidth() - ConsoleHeight, ConsoleHeight});
  // A state saved beside the moves is of no use under them, and the other way round.
  const Qt::Orientation sideWas = SideSplit->orientation();
  const QByteArray sideKept = SideSplit->saveState();
  if (!whole || !SideSplit->RestoreChecked(QByteArray::fromBase64(states[1])) ||
      SideSplit->orientation() != sideWas) {
    SideSplit->restoreState(sideKept);
    if (sideWas == Qt::Vertical)
      SideSplit->setSizes(
          {SideSplit->height() - SideSplit->handleWidth() - ChatHeight, ChatHeight});
  }
  FitRegions();
  FitSide();
  ApplyConsoleShare();
  ConsoleHeight = Outer->sizes().value(1);
  if (SideSplit->orientation() == Qt::Vertical)
    ChatHeight = SideSplit->sizes().value(1);
  ChatHeight = std::max(ChatHeight, Chats->Control()->minimumHeight());
}
