// The regions of the main window: shares and sizes kept between runs,
// nonsense in the settings file clamped, the rules while resizing and
// dragging, and the painting of the splitters. Run on a large, a small and
// a 144 dpi screen; every expectation is in scaled pixels.

#include "activeengine.h"
#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/mainform.h"
#include "app/splitterbar.h"
#include "app/tabcontrol.h"
#include "chess/boardmodel.h"
#include "chess/fen.h"
#include "formprobe.h"
#include "randomgame.h"
#include "services/inifile.h"
#include "views/boardview.h"
#include "views/holdingsview.h"
#include "views/playerbar.h"
#include "views/sideview.h"
#include "views/statusview.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// The colours the splitter-painting tests expect to read back from grabbed pixels; a change in the
// bars' palette must be mirrored here.
const QColor Background(250, 250, 248);
const QColor Shade2(225, 222, 215);
const QColor DimText(128, 124, 116);

// Returns the key's string from the saved file, or "(unreadable)" when the file cannot be loaded.
// The tests compare an absent key with an empty string.
std::string ReadKey(const QString &iniPath, const char *section, const char *key) {
  TIniDoc doc;
  if (!LoadIniFile(iniPath.toStdString(), doc))
    return "(unreadable)";
  return doc.Get(section, key);
}

void Drag(QWidget *bar, QPoint by) {
  // The press starts at the bar's centre and the moves fall at quarters of by. For by = (-60, 0)
  // they land 15, 30, 45 and 60 pixels left of the centre, and the release is at the last of them.
  const QPoint start = bar->rect().center();
  QTest::mousePress(bar, Qt::LeftButton, {}, start);
  // Several steps, as a hand would.
  for (int step = 1; step <= 4; ++step)
    QTest::mouseMove(bar, start + by * step / 4);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, start + by);
}

// A game with hours on both clocks and long names.
class TClockedModel : public TBoardModel {
public:
  bool HasClocks() override { return true; }
  // 9 * 3 600 000 + 59 * 60 000 + 59 000 = 35 999 000 ms, which is 9:59:59, the widest clock text
  // with hours.
  int64_t ClockMs(TSide) override { return 9 * 3'600'000 + 59 * 60'000 + 59'000; }
  std::string PlayerName(TSide side) override {
    return side == TSide::White ? "AVeryLongHandleIndeed (2345)" : "AnotherLongHandle (1999)";
  }
};

// Whole lines the console's text shows.
int ConsoleLinesShown(TMainForm &form) {
  const QPlainTextEdit *text = form.Console().Text();
  // Integer division counts only whole lines: a 100-pixel viewport with an 18-pixel line spacing
  // counts 5.
  return text->viewport()->height() / text->fontMetrics().lineSpacing();
}

bool NewestLineInView(TMainForm &form) {
  const QScrollBar *bar = form.Console().Text()->verticalScrollBar();
  // The newest line is taken to be in view exactly when the scroll bar sits at its maximum.
  return bar->value() == bar->maximum();
}

void FillConsole(TMainForm &form, int lines) {
  for (int line = 0; line < lines; ++line)
    form.Console().AddLine("line " + std::to_string(line));
  // Flushed so that the text widget holds the new lines before any scroll position is read.
  form.Console().Flush();
}

// The engine account plays: the engine panes stand beside the console.
void ShowEngines(TMainForm &form, const QTemporaryDir &folder) {
  // After the engine is activated, UpdateMenus and one pass of events let the form show and lay
  // out the engine panes before any geometry is measured.
  QVERIFY(ActivateScriptedEngine(form.Core.Bot, QDir(folder.path())));
  form.UpdateMenus();
  QCoreApplication::processEvents();
}

} // namespace

class TLayoutTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir Folder;
  QString IniPath;
  std::unique_ptr<TMainForm> Form;

  // Writes a fresh settings file with a server section and the given Window lines, then builds a
  // new form; the assignment destroys any previous one. Questions are answered yes and errors go
  // to the warning log, so no dialog can block. qFatal is used because QVERIFY cannot return from
  // a function that returns a reference.
  TMainForm &Open(const QByteArray &window) {
    QFile file(IniPath);
    if (!file.open(QIODevice::WriteOnly))
      qFatal("cannot write the settings file");
    // The Window section is appended last, so each test's window text always lands under [Window].
    file.write("[Server]\nName=Test\nHost=chess.invalid\nPort=5000\n[Window]\n" + window);
    file.close();
    Form = std::make_unique<TMainForm>(IniPath.toStdString(),
                                       Folder.filePath("ostrel_ics").toStdString());
    Form->AskQuestion = [](const QString &, const QString &) { return true; };
    Form->ReportError = [](const QString &text) { qWarning("%s", qPrintable(text)); };
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get()))
      qFatal("the window was not shown");
    // ApplySavedSizes is queued after the first show.
    QCoreApplication::processEvents();
    return *Form;
  }

  static int Avail(TMainForm &form) {
    // The width the board and the side column share: the main page less the rail. The tests apply
    // board shares to this number.
    return Region(form, "main")->width() - Region(form, "rail")->width();
  }
  // The automatic board's side: the page's height less the players' bars.
  static int Square(TMainForm &form) {
    // For example, a 700-pixel page with two 30-pixel bars gives a 640-pixel square.
    return Region(form, "main")->height() - Region(form, "top player")->height() -
           Region(form, "bottom player")->height();
  }

  // The limits that hold whatever the settings file said.
  static void CheckLimits(TMainForm &form) {
    // These limits must hold whatever the file said. The minimum window is at least 800x560, and
    // the window fits the screen unless the minimum itself is larger, hence std::max. The board,
    // the bottom and the chats keep their scaled floors of 200, 80 and 60.
    const QRect screen = form.screen()->availableGeometry();
    QVERIFY(form.minimumWidth() >= 800 && form.minimumHeight() >= 560);
    QVERIFY(form.width() >= form.minimumWidth() && form.height() >= form.minimumHeight());
    QVERIFY(form.width() <= std::max(form.minimumWidth(), screen.width()));
    QVERIFY(form.height() <= std::max(form.minimumHeight(), screen.height()));
    QVERIFY(Region(form, "board")->width() >= form.Scaled(200));
    QVERIFY(Region(form, "bottom")->height() >= form.Scaled(80));
    QVERIFY(Region(form, "chats")->height() >= form.Scaled(60));
    // The remaining regions need only non-negative sizes.
    for (const char *name : {"main", "side", "moves", "console", "engines", "status"})
      QVERIFY(Region(form, name)->width() >= 0 && Region(form, name)->height() >= 0);
  }

private slots:
  void init() {
    IniPath = Folder.filePath("ostrel_ics.ini");
    // Each test starts from no settings file, so only what Open writes is read.
    QFile::remove(IniPath);
  }
  // Destroys the window after each test, so the next Open starts with none.
  void cleanup() { Form.reset(); }

  void SharesAndHeightsRoundTripThroughTheSettingsFile() {
    TMainForm &form = Open("Split=0.3000\nConsoleShare=0.400\nBottomHeight=100\nChatHeight=70\n");
    QCOMPARE(form.BoardShare(), 0.3);
    QCOMPARE(form.ConsoleShare(), 0.4);
    const int avail = Avail(form);
    // The board's width is the share of avail, capped so the side keeps Scaled(260) and floored at
    // Scaled(200). With avail 1000 at 100 %: lround(300) = 300, min(300, 740) = 300, max(300, 200)
    // = 300.
    const int expected = std::max(std::min(int(std::lround(avail * 0.3)), avail - form.Scaled(260)),
                                  form.Scaled(200));
    QCOMPARE(Region(form, "board")->width(), expected);
    // The saved 100 is used unless the console's minimum height is larger.
    QCOMPARE(Region(form, "bottom")->height(),
             std::max(100, Region(form, "console")->minimumHeight()));
    ShowEngines(form, Folder);
    const int consoleAvail =
        Region(form, "bottom")->width() - Region(form, "analysis split")->width();
    // The engines get 1 - 0.4 = 0.6 of the bottom's width less the analysis splitter.
    QCOMPARE(Region(form, "engines")->width(), int(std::lround(0.6 * consoleAvail)));
    // The engine is stopped before the close; the close must return true for the settings to be
    // written and read back below.
    form.Core.Bot.Deactivate();
    QVERIFY(form.close());
    // The shares come back with the same decimals they were read with: four for Split, three for
    // ConsoleShare.
    QCOMPARE(ReadKey(IniPath, "Window", "Split"), std::string("0.3000"));
    QCOMPARE(ReadKey(IniPath, "Window", "ConsoleShare"), std::string("0.400"));
    QCOMPARE(ReadKey(IniPath, "Window", "BottomHeight"),
             std::to_string(Region(form, "bottom")->height()));
    // The chats' height under the moves, kept while they stand beside them.
    QCOMPARE(ReadKey(IniPath, "Window", "ChatHeight"),
             std::to_string(std::max(70, Region(form, "chats")->minimumHeight())));
    // The window was opened as a normal window, so "0" is written.
    QCOMPARE(ReadKey(IniPath, "Window", "Maximized"), std::string("0"));
  }

  void AbsurdSettingsAreClamped_data() {
    // Each row gives the window text and the shares expected after clamping. Split always comes
    // back as 0.0, the automatic board. ConsoleShare stays within 0.15 to 0.85, and rows that give
    // none, or give no number, expect 0.503.
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<double>("boardShare");
    QTest::addColumn<double>("consoleShare");
    QTest::newRow("huge window and panes")
        << QByteArray("Width=100000\nHeight=90000\nBottomHeight=99999\nChatHeight=99999\n") << 0.0
        << 0.503;
    QTest::newRow("negative sizes")
        << QByteArray("Width=-5\nHeight=-7\nBottomHeight=-40\nChatHeight=-3\n") << 0.0 << 0.503;
    QTest::newRow("shares out of range") << QByteArray("Split=7\nConsoleShare=-3\n") << 0.0 << 0.15;
    // 0.9 is above the top and is clamped to 0.85; in the row before, -3 is clamped to the bottom,
    // 0.15.
    QTest::newRow("shares above the top")
        << QByteArray("Split=0.96\nConsoleShare=0.9\n") << 0.0 << 0.85;
    QTest::newRow("shares that are no numbers")
        << QByteArray("Split=wide\nConsoleShare=half\n") << 0.0 << 0.503;
    QTest::newRow("window off every screen")
        << QByteArray("Left=-20000\nTop=-20000\nWidth=900\nHeight=600\n") << 0.0 << 0.503;
    // A Splitters value that does not decode as a splitter state must leave the layout to the
    // other settings.
    QTest::newRow("splitter states that are no states")
        << QByteArray("Splitters=@@@ AAAA\n") << 0.0 << 0.503;
  }

  void AbsurdSettingsAreClamped() {
    QFETCH(QByteArray, window);
    QFETCH(double, boardShare);
    QFETCH(double, consoleShare);
    TMainForm &form = Open(window);
    QCOMPARE(form.BoardShare(), boardShare);
    QCOMPARE(form.ConsoleShare(), consoleShare);
    CheckLimits(form);
    // The tab area keeps its minimum over the console.
    QVERIFY(Region(form, "games")->height() >=
            std::min(form.Scaled(220), form.centralWidget()->height()));
    // Even after Left=-20000 and Top=-20000, the window's centre must lie on its screen.
    QVERIFY(form.screen()->geometry().contains(form.geometry().center()));
  }

  void TheAutomaticBoardIsSquareBetweenThePlayersBars() {
    // Split=0 selects the automatic board. Its width follows Square, the page's height less the
    // bars, within the same cap and floor as a share.
    TMainForm &form = Open("Split=0\n");
    const int avail = Avail(form);
    const int square = std::max(std::min(Square(form), avail - form.Scaled(260)), form.Scaled(200));
    QCOMPARE(Region(form, "board")->width(), square);
    // The FEN lives in the side's room: hiding it leaves the board as it was.
    form.Core.Settings.Board.ShowFen = false;
    form.ApplyAppearance();
    // The FEN takes its room from the side, so hiding it must not change the board's width.
    QCOMPARE(Region(form, "board")->width(), square);
  }

  // A FEN wider than its label is cut in the middle: the eighth rank on the
  // left and the move number on the right stay in view.
  void TheFenIsCutInTheMiddleWhenTheSideIsNarrow() {
    TMainForm &form = Open("Split=0\n");
    auto *fen = Region<QLabel>(form, "fen");
    const QString whole = QString::fromStdString(PositionToFen(form.ShownModel()->ShownPosition()));
    // Dragging the rail right by the whole window's width widens the board as far as the limits
    // allow and narrows the side until the FEN no longer fits its label.
    Drag(Region<TSplitterBar>(form, "rail"), QPoint(form.width(), 0));
    QVERIFY(fen->fontMetrics().horizontalAdvance(whole) > fen->width());
    const QString shown = fen->text();
    // 0x2026 is the horizontal ellipsis that marks the cut.
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY(fen->fontMetrics().horizontalAdvance(shown) <= fen->width());
    // Three characters from each end are kept: the start of the eighth rank and the end of the
    // move number.
    QVERIFY2(shown.startsWith(whole.left(3)) && shown.endsWith(whole.right(3)), qPrintable(shown));

    // Dragging back as far gives the side its room again, and the FEN must then show whole.
    Drag(Region<TSplitterBar>(form, "rail"), QPoint(-form.width(), 0));
    QCOMPARE(fen->text(), whole);
  }

  // At every window size from the smallest up and either way round: the
  // board is the largest square the page holds (at least 55 % of the
  // shorter side), each player's bar runs along that player's edge of it,
  // and the move list shows at least eight moves. In crazyhouse each row
  // ends in that player's pieces in hand, and the board keeps its size.
  void TheBoardItsBarsAndTheMovesFitEveryWindowSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<bool>("largerFonts");
    QTest::addColumn<bool>("crazyhouse");
    // Five sizes, two orientations and two variants make 20 rows. largerFonts is derived as height
    // >= 1000, so only the 1600x1000 and 2400x1700 rows expect fonts larger than the base.
    for (const QSize size : {QSize(800, 560), QSize(1024, 700), QSize(1230, 716), QSize(1600, 1000),
                             QSize(2400, 1700)})
      for (const bool flipped : {false, true})
        for (const bool crazyhouse : {false, true})
          QTest::addRow("%dx%d%s%s", size.width(), size.height(), flipped ? " flipped" : "",
                        crazyhouse ? " crazyhouse" : "")
              << size << flipped << (size.height() >= 1000) << crazyhouse;
  }

  void TheBoardItsBarsAndTheMovesFitEveryWindowSize() {
    QFETCH(QSize, size);
    QFETCH(bool, flipped);
    QFETCH(bool, largerFonts);
    QFETCH(bool, crazyhouse);
    TMainForm &form = Open("Split=0\n");
    const QSize room = form.screen()->availableGeometry().size();
    // Rows larger than the available screen area are skipped, not failed.
    if (size.width() > room.width() || size.height() > room.height())
      QSKIP("larger than this screen");
    form.resize(size);
    QCoreApplication::processEvents();
    TBoardModel &model = form.Core.IdleModel;
    model.Headline.clear();
    model.Flipped = flipped;
    // 120 random plies give a long move list, and in crazyhouse they give pieces in hand.
    PlayRandomGame(model.Game, 120, crazyhouse ? TVariant::Crazyhouse : TVariant::Standard);
    form.Board().UpdatePosition();
    form.ApplyAppearance();

    TBoardView &board = form.Board();
    const int extent = board.BoardExtent();
    // For example, at 800x560 the board must be at least 560 * 55 / 100 = 308 pixels.
    QVERIFY2(extent >= std::min(form.width(), form.height()) * 55 / 100,
             qPrintable(QString::number(extent)));
    // The board's region is the automatic square within one pixel, unless the page is too narrow
    // and the cap avail - Scaled(260) decides instead.
    QVERIFY(std::abs(Region(form, "board")->width() - Square(form)) <= 1 ||
            Region(form, "board")->width() == Avail(form) - form.Scaled(260));
    auto *top = Region<TPlayerBar>(form, "top player");
    auto *bottom = Region<TPlayerBar>(form, "bottom player");
    auto *topHand = Region<THoldingsView>(form, "top hand");
    auto *bottomHand = Region<THoldingsView>(form, "bottom hand");
    // The width of the row of pieces in hand for a bar of this height; the test expects it to be
    // positive only in crazyhouse.
    const int hand = THoldingsView::RowWidth(&model, top->height());
    QCOMPARE(hand > 0, crazyhouse);
    QCOMPARE(topHand->isVisibleTo(&form), crazyhouse);
    QCOMPARE(bottomHand->isVisibleTo(&form), crazyhouse);
    // Bar and hand row together span the board's extent, so the bar alone is the extent less the
    // hand row.
    QCOMPARE(top->width(), extent - hand);
    QCOMPARE(top->geometry().bottom() + 1, board.y());
    // The top bar ends on the row just above the board, and the bottom bar starts on the row just
    // past the board's last pixel.
    QCOMPARE(bottom->geometry().top(), board.y() + extent);
    if (crazyhouse) {
      for (auto [bar, row] : {std::pair(top, topHand), std::pair(bottom, bottomHand)}) {
        // topRight is the bar's last pixel column, so the hand row starts one pixel to its right,
        // at the bar's height.
        QCOMPARE(row->geometry(),
                 QRect(bar->geometry().topRight() + QPoint(1, 0), QSize(hand, bar->height())));
        QCOMPARE(row->Side(), bar->Side());
      }
    }
    const QRect topRow = top->geometry().united(topHand->geometry());
    // The combined row is centred over the squares, within one pixel of rounding.
    QVERIFY(std::abs(topRow.center().x() - (board.x() + board.SquaresRect().center().x())) <= 1);
    // Unflipped, Black sits at the top.
    QCOMPARE(top->Side(), flipped ? TSide::White : TSide::Black);
    QCOMPARE(bottom->Side(), Opponent(top->Side()));
    // The bars' and the moves' fonts grow with the board, from the smallest
    // window's up.
    const TPlayerBar plain(nullptr, nullptr, true);
    if (largerFonts)
      QVERIFY(top->RowHeight() > plain.RowHeight());
    else if (size == QSize(800, 560))
      QCOMPARE(top->RowHeight(), plain.RowHeight());
    QCOMPARE(top->height(), top->RowHeight());
    // The side view must use the same font scale as the bars.
    QCOMPARE(form.Side().FontScale(), top->FontScale());
    // Hours on both clocks, the widest they get, and long names: both clocks
    // stay whole inside their bars and the names end before them.
    TClockedModel clocked;
    clocked.Flipped = flipped;
    // Each bar gets the clocked model for one render and has the real model back afterwards, so
    // later checks see the game again.
    for (TPlayerBar *bar : {top, bottom}) {
      bar->SetModel(&clocked);
      bar->RenderBuffer();
      const QRect clock = bar->ClockRect();
      QVERIFY(!clock.isEmpty());
      QVERIFY2(bar->rect().contains(clock),
               qPrintable(QString("clock %1,%2 %3x%4 in a bar of %5x%6")
                              .arg(clock.x())
                              .arg(clock.y())
                              .arg(clock.width())
                              .arg(clock.height())
                              .arg(bar->width())
                              .arg(bar->height())));
      // The name's rectangle must end left of the clock's, so the long names never run under it.
      QVERIFY(bar->NameRect().right() < clock.left());
      bar->SetModel(&model);
    }

    // The chats stand under the moves, or beside them at full height once
    // the side column is wide, and never over them.
    const QRect moves = Region(form, "moves")->geometry();
    const QRect chats = Region(form, "chats")->geometry();
    QVERIFY(!moves.intersects(chats));
    if (size == QSize(800, 560))
      QVERIFY(chats.top() > moves.bottom());
    // Scaled(100) == 100 limits the side-by-side check to unscaled screens, where the column is
    // wide enough at 1600 pixels.
    if (size.width() >= 1600 && form.Scaled(100) == 100) {
      QVERIFY(chats.left() > moves.right());
      QCOMPARE(chats.top(), moves.top());
      // Beside the moves, the chats must take more than nine tenths of the side's height.
      QVERIFY(chats.height() > Region(form, "side")->height() * 9 / 10);
    }

    form.Side().RenderBuffer();
    // 16 plies are the eight moves the list must show.
    QVERIFY2(form.Side().VisiblePlies() >= 16,
             qPrintable(QString::number(form.Side().VisiblePlies())));
    // The random game is cleared before the next row builds its own form.
    NewGame(model.Game, {});
  }

  void TheRailKeepsItsShareThroughAResizeAndDoubleClickMakesItSquare() {
    TMainForm &form = Open("Split=0\n");
    Drag(Region<TSplitterBar>(form, "rail"), QPoint(-form.Scaled(60), 0));
    const double share = form.BoardShare();
    QVERIFY(share > 0);
    // After a drag the share is stored exactly as the board's width over avail, with no rounding.
    QCOMPARE(share, double(Region(form, "board")->width()) / Avail(form));
    form.resize(form.width() - 40, form.height() - 30);
    QCoreApplication::processEvents();
    const int avail = Avail(form);
    // After the resize the width is computed again from the kept share, with the same cap and
    // floor as at start.
    const int kept = std::max(std::min(int(std::lround(avail * share)), avail - form.Scaled(260)),
                              form.Scaled(200));
    QCOMPARE(Region(form, "board")->width(), kept);
    QTest::mouseDClick(Region<TSplitterBar>(form, "rail"), Qt::LeftButton);
    // A double click on the rail returns the share to 0, the automatic square.
    QCOMPARE(form.BoardShare(), 0.0);
    const int square = std::max(std::min(Square(form), avail - form.Scaled(260)), form.Scaled(200));
    QCOMPARE(Region(form, "board")->width(), square);
  }

  // Dragged up, the console stops where the board would fall below 58 % of
  // the window's shorter side (or the tab area below its minimum).
  void DraggingTheConsoleSplitStopsAtTheMinimums() {
    TMainForm &form = Open("");
    // 3000 pixels upwards is more than any window, so the drag stops only at a limit.
    Drag(Region<TSplitterBar>(form, "console split"), QPoint(0, -3000));
    QVERIFY(Region(form, "games")->height() >= form.Scaled(220));
    const int floor = std::min(form.width(), form.height()) * 58 / 100;
    // One of two limits stops the drag: the board's square stays at or above 58 % of the shorter
    // side, or the bottom has reached its own Scaled(80) floor.
    QVERIFY2(Square(form) >= floor || Region(form, "bottom")->height() == form.Scaled(80),
             qPrintable(QString::number(Square(form))));
    Drag(Region<TSplitterBar>(form, "console split"), QPoint(0, 3000));
    // Dragged fully down, the bottom shrinks to the console's minimum height, and that minimum
    // still shows four lines.
    QCOMPARE(Region(form, "bottom")->height(), Region(form, "console")->minimumHeight());
    QVERIFY(ConsoleLinesShown(form) >= 4);
  }

  void DraggingTheAnalysisSplitFarKeepsFifteenPercentForTheEngines() {
    TMainForm &form = Open("");
    ShowEngines(form, Folder);
    Drag(Region<TSplitterBar>(form, "analysis split"), QPoint(3000, 0));
    // The engine panes keep their 120 pixels on a narrow window.
    const int avail = Region(form, "bottom")->width() - Region(form, "analysis split")->width();
    // The share is rounded to three decimals. With avail 700 at 100 %: (700 - 120) * 1000 / 700 =
    // 828.57, rounded to 829, gives 0.829, below the 0.85 top.
    const double narrow = std::lround((avail - form.Scaled(120)) * 1000.0 / avail) / 1000.0;
    QCOMPARE(form.ConsoleShare(), std::min(0.85, narrow));
    QVERIFY(Region(form, "engines")->width() >= form.Scaled(120));
    Drag(Region<TSplitterBar>(form, "analysis split"), QPoint(-3000, 0));
    // With avail 700: 120 * 1000 / 700 = 171.4, rounded to 171, gives 0.171. That is above 0.15,
    // so the engines' 120 pixels decide.
    const double tight = std::lround(form.Scaled(120) * 1000.0 / avail) / 1000.0;
    QCOMPARE(form.ConsoleShare(), std::max(0.15, tight));
  }

  void TheRailIsPaintedWithItsGripAndHover() {
    TMainForm &form = Open("");
    TSplitterBar *rail = Region<TSplitterBar>(form, "rail");
    const int cx = rail->width() / 2;
    // The grip is Scaled(40) long and centred on the shorter of the rail's height and the board's
    // extent.
    const int h = std::min(rail->height(), form.Board().BoardExtent());
    const int top = h / 2 - form.Scaled(40) / 2;
    QImage plain = rail->grab().toImage();
    QCOMPARE(plain.pixelColor(1, 1), Background);
    // Unhovered: the grip's edge, three pixels in, is Shade2, its middle is DimText, and the rest
    // is the background.
    QCOMPARE(plain.pixelColor(cx, top + 3), Shade2);
    QCOMPARE(plain.pixelColor(cx, top + form.Scaled(40) / 2), DimText);
    rail->OnHover(true);
    QImage hovered = rail->grab().toImage();
    // Hovered, the centre column is Shade2 from the top, the grip's edge turns DimText and its
    // middle turns the background, while the rail's edge keeps the background.
    QCOMPARE(hovered.pixelColor(cx, 1), Shade2);
    QCOMPARE(hovered.pixelColor(cx, top + 3), DimText);
    QCOMPARE(hovered.pixelColor(cx, top + form.Scaled(40) / 2), Background);
    QCOMPARE(hovered.pixelColor(1, 1), Background);
  }

  void TheLinesRunThroughTheMiddleOfTheSplitters() {
    TMainForm &form = Open("");
    ShowEngines(form, Folder);
    QImage console = Region(form, "console split")->grab().toImage();
    const int y = console.height() / 2;
    // The line is one pixel thick: the middle row is Shade2 and the row above it is the
    // background.
    QCOMPARE(console.pixelColor(console.width() / 2, y), Shade2);
    // The console split's line starts no earlier than Scaled(32) from the left.
    QCOMPARE(console.pixelColor(form.Scaled(32) - 1, y), Background);
    QCOMPARE(console.pixelColor(console.width() / 2, y - 1), Background);
    QImage chat = Region(form, "chat split")->grab().toImage();
    QCOMPARE(chat.pixelColor(0, chat.height() / 2), Shade2);
    QImage analysis = Region(form, "analysis split")->grab().toImage();
    QCOMPARE(analysis.pixelColor(analysis.width() / 2, analysis.height() / 2), Shade2);
    // The analysis split's line is a single column at the middle; the column left of it is the
    // background.
    QCOMPARE(analysis.pixelColor(analysis.width() / 2 - 1, analysis.height() / 2), Background);
  }

  // The splitters come back as the user left them; a state that would starve
  // a region, or one from a different arrangement, gives way to the heights.
  void TheSplittersComeBackAsTheyWereLeft() {
    TMainForm &form = Open("");
    // The console split is dragged up and the chat split down, so both differ from the defaults
    // that a failed restore would give.
    Drag(Region<TSplitterBar>(form, "console split"), QPoint(0, -form.Scaled(30)));
    Drag(Region<TSplitterBar>(form, "chat split"), QPoint(0, form.Scaled(20)));
    const int console = Region(form, "bottom")->height();
    const int chats = Region(form, "chats")->height();
    QVERIFY(form.close());
    // Closing must write a Splitters key for the restore to read.
    QVERIFY(!ReadKey(IniPath, "Window", "Splitters").empty());
    // The old form is destroyed before the new one is built. Assigning make_unique would construct
    // the new form while the old one still exists.
    Form.reset();
    Form = std::make_unique<TMainForm>(IniPath.toStdString(),
                                       Folder.filePath("ostrel_ics").toStdString());
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    QCoreApplication::processEvents();
    QCOMPARE(Region(*Form, "bottom")->height(), console);
    QCOMPARE(Region(*Form, "chats")->height(), chats);
  }

  void AStateThatStarvesARegionIsNotUsed() {
    QWidget holder;
    QSplitter starving(Qt::Vertical, &holder);
    starving.addWidget(new QWidget);
    starving.addWidget(new QWidget);
    // The first pane is given no height, so this state would starve a region.
    starving.setSizes({0, 3000});
    const QByteArray state = starving.saveState().toBase64();
    const QByteArray heights = "BottomHeight=100\nChatHeight=70\n";
    // The heights are recorded from a form opened with the heights alone, before the second Open
    // replaces it.
    TMainForm &plain = Open(heights);
    const int console = Region(plain, "bottom")->height();
    const int chats = Region(plain, "chats")->height();
    // The same starving state is given twice, separated by a space, and must be ignored in favour
    // of the heights.
    TMainForm &form = Open(heights + "Splitters=" + state + " " + state + "\n");
    QCOMPARE(Region(form, "bottom")->height(), console);
    QCOMPARE(Region(form, "chats")->height(), chats);
  }

  // Old settings files kept huge chat and console heights: whatever they say,
  // the move list, the chat tabs and the console keep room for their lines,
  // and the dividers between them show.
  void HugeOldHeightsLeaveEveryRegionRoom_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("window");
    // Five sizes and two height settings make 10 rows; the second setting adds a huge bottom to
    // the huge chats.
    for (const QSize size :
         {QSize(800, 560), QSize(1024, 700), QSize(1230, 716), QSize(1280, 800), QSize(1600, 1000)})
      for (const char *window : {"ChatHeight=413\n", "ChatHeight=413\nBottomHeight=600\n"})
        QTest::addRow("%dx%d %s", size.width(), size.height(), window)
            << size << QByteArray(window);
  }

  void HugeOldHeightsLeaveEveryRegionRoom() {
    QFETCH(QSize, size);
    QFETCH(QByteArray, window);
    // The primary screen is checked here because the form does not exist yet.
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (size.width() > room.width() || size.height() > room.height())
      QSKIP("larger than this screen");
    TMainForm &form = Open("Split=0\n" + window);
    form.resize(size);
    QCoreApplication::processEvents();
    TBoardModel &model = form.Core.IdleModel;
    PlayRandomGame(model.Game, 120, TVariant::Standard);
    form.Board().UpdatePosition();
    form.ApplyAppearance();
    form.Side().RenderBuffer();
    QVERIFY2(form.Side().VisiblePlies() >= 16,
             qPrintable(QString::number(form.Side().VisiblePlies())));
    QTabBar *chatTabs = form.ChatTabs().Control()->Tabs;
    QVERIFY(chatTabs->isVisible());
    // The chat tabs must get at least their hinted height and end inside their control, so no tab
    // is cut off.
    QVERIFY(chatTabs->height() >= chatTabs->sizeHint().height());
    QVERIFY(chatTabs->geometry().bottom() < form.ChatTabs().Control()->height());
    QVERIFY(form.ChatTabs().Input()->isVisible());
    QVERIFY(ConsoleLinesShown(form) >= 4);
    // Each divider must be visible with a non-zero size even when the heights ask for everything.
    for (const char *name : {"chat split", "console split", "rail"}) {
      QWidget *bar = Region(form, name);
      QVERIFY2(bar->isVisible() && bar->height() > 0 && bar->width() > 0, name);
    }
    NewGame(model.Game, {});
  }

  // The console's lines: six at the least at the default size, with the
  // engine panes away while no engine of the user's runs.
  void TheConsoleShowsItsLinesAndTheEnginesOnlyWhenTheyRun_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("lines");
    // On a denser screen the same window is a smaller one.
    const bool dense = QGuiApplication::primaryScreen()->logicalDotsPerInch() > 100;
    QTest::newRow("default size") << QSize(1230, 716) << (dense ? 4 : 6);
    QTest::newRow("1600x1000") << QSize(1600, 1000) << (dense ? 4 : 6);
    QTest::newRow("smallest") << QSize(800, 560) << 4;
  }

  void TheConsoleShowsItsLinesAndTheEnginesOnlyWhenTheyRun() {
    QFETCH(QSize, size);
    QFETCH(int, lines);
    TMainForm &form = Open("");
    const QSize room = form.screen()->availableGeometry().size();
    if (size.width() > room.width() || size.height() > room.height())
      QSKIP("larger than this screen");
    form.resize(size);
    QCoreApplication::processEvents();
    QVERIFY2(ConsoleLinesShown(form) >= lines,
             qPrintable(QString::number(ConsoleLinesShown(form))));
    QVERIFY(!Region(form, "engines")->isVisible());
    // With no engine running, the console takes the bottom's whole width.
    QCOMPARE(Region(form, "console")->width(), Region(form, "bottom")->width());
    ShowEngines(form, Folder);
    QVERIFY(Region(form, "engines")->isVisible());
    // With the engines shown, the console must give up more than a quarter of the bottom.
    QVERIFY(Region(form, "console")->width() < Region(form, "bottom")->width() * 3 / 4);
    form.Core.Bot.Deactivate();
    form.UpdateMenus();
    QVERIFY(!Region(form, "engines")->isVisible());
  }

  // The console keeps its newest line in view through a drag of the divider
  // above it, unless the reader scrolled up.
  void TheNewestConsoleLineStaysInViewUntilTheReaderScrollsUp() {
    TMainForm &form = Open("");
    FillConsole(form, 300);
    QVERIFY(NewestLineInView(form));
    // Up, down, then up again. After each drag, and after one more line, the newest line must
    // still be in view.
    for (const int by : {-form.Scaled(60), form.Scaled(90), -form.Scaled(20)}) {
      Drag(Region<TSplitterBar>(form, "console split"), QPoint(0, by));
      QCoreApplication::processEvents();
      QVERIFY2(NewestLineInView(form), qPrintable(QString::number(by)));
      FillConsole(form, 1);
      QVERIFY2(NewestLineInView(form), qPrintable(QString::number(by)));
    }
    QScrollBar *bar = form.Console().Text()->verticalScrollBar();
    // One page up counts as the reader scrolling away from the newest line.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int kept = bar->value();
    QVERIFY(kept < bar->maximum());
    FillConsole(form, 5);
    Drag(Region<TSplitterBar>(form, "console split"), QPoint(0, -form.Scaled(20)));
    // Neither the new lines nor the drag may move the view the reader chose.
    QCOMPARE(bar->value(), kept);
  }
};

QTEST_MAIN(TLayoutTest)
#include "layout_test.moc"
