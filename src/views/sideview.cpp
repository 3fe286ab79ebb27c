#include "views/sideview.h"

#include "base/clock.h"
#include "base/text.h"
#include "chess/boardmodel.h"
#include "chess/game.h"
#include "chess/movegen.h"
#include "services/settings.h"
#include "views/canvas.h"
#include "views/figurines.h"
#include "views/fonts.h"
#include "views/palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {

QFont FontOf(std::string_view style, int size, bool italic = false) {
  QFont font;
  ApplyFont(font, style, size);
  font.setItalic(italic);
  return font;
}

QString BottomText(TBoardModel &model) {
  const std::string result = model.ResultText();
  if (!result.empty())
    return QString::fromStdString(result + "  " + model.ResultCode());
  if (InCheck(model.Game.Pos))
    return QStringLiteral("Check");
  return {};
}

} // namespace

TSideView::TSideView(QWidget *owner, TBoardModel *model) : TPanelView(owner, model) {
  setFocusPolicy(Qt::ClickFocus);
}

const TBoardSettings &TSideView::Options() const {
  static const TBoardSettings defaults;
  return Settings ? *Settings : defaults;
}

void TSideView::SelectClockFont(QPainter &canvas, TSide side) {
  const bool active = side == Model->Game.Pos.SideToMove && !Model->IsOver();
  if (!active) {
    ApplyFont(canvas, "light", 22, ColDimText);
    return;
  }
  ApplyFont(canvas, "ui", 22, QColor(34, 34, 34));
  if (Model->LowTime(side))
    canvas.setPen(ColAlert);
}

int TSideView::HeaderHeight(QPainter &canvas, int y) {
  if (!Model)
    return 0;
  ApplyFont(canvas, "bold", 18, ColText);
  if (!Model->Headline.empty()) {
    const int height = TextHeight(canvas);
    TextOut(canvas, 0, y, FitText(canvas, QString::fromStdString(Model->Headline), width()));
    return height;
  }
  const TPosition shown = Model->ShownPosition();
  const int balance = MaterialBalance(shown);
  // The player at the top of the board comes first, as on the board.
  const TSide top = Model->Flipped ? TSide::White : TSide::Black;
  int rowTop = y;
  for (const TSide side : {top, Opponent(top)}) {
    const int ahead = side == TSide::White ? balance : -balance;
    rowTop += PlayerRow(canvas, side, rowTop, ahead > 0 ? ahead : 0);
  }
  return rowTop - y;
}

int TSideView::PlayerRow(QPainter &canvas, TSide side, int y, int materialAhead) {
  const bool showClock = Model->HasClocks();
  ApplyFont(canvas, "ui", 22, ColText);
  const int clockAscent = showClock ? FontAscent(canvas) : 0;
  const int clockHeight = showClock ? TextHeight(canvas) : 0;
  ApplyFont(canvas, "bold", 18, ColText);
  const int ascent = std::max(FontAscent(canvas), clockAscent);
  const int height = std::max(TextHeight(canvas), clockHeight) + 2;

  // The clock is measured and placed first: the name gives way, never the clock.
  int nameRoom = width();
  QRect clockRect;
  const QString clock = QString::fromStdString(FormatClock(Model->ClockMs(side)));
  if (showClock) {
    SelectClockFont(canvas, side);
    const int clockWidth = TextWidth(canvas, clock);
    clockRect = QRect(std::max(width() - clockWidth - 6, 6), y + ascent - FontAscent(canvas),
                      clockWidth, TextHeight(canvas));
    nameRoom = clockRect.left() - 6 - 14;
  }
  QString material;
  if (materialAhead > 0) {
    material = QStringLiteral("+%1").arg(materialAhead);
    ApplyFont(canvas, "ui", 12, ColDimText);
    nameRoom -= TextWidth(canvas, material) + 8;
  }
  ApplyFont(canvas, "bold", 18, ColText);
  const QString name =
      FitText(canvas, QString::fromStdString(Model->PlayerName(side)), std::max(nameRoom, 0));
  TextOut(canvas, 0, y + ascent - FontAscent(canvas), name);
  NameRects[side] = QRect(0, y, TextWidth(canvas, name), height);
  if (!material.isEmpty()) {
    const int x = TextWidth(canvas, name) + 8;
    ApplyFont(canvas, "ui", 12, ColDimText);
    TextOut(canvas, x, y + ascent - FontAscent(canvas), material);
  }
  ClockRects[side] = clockRect;
  if (showClock)
    DrawClock(canvas, side, clockRect, clock);
  return height;
}

void TSideView::DrawClock(QPainter &canvas, TSide side, const QRect &where, const QString &clock) {
  SelectClockFont(canvas, side);
  const bool active = side == Model->Game.Pos.SideToMove && !Model->IsOver();
  if (active) {
    const bool pale = ColLightSquare.red() >= 230 && ColLightSquare.green() >= 230 &&
                      ColLightSquare.blue() >= 230;
    canvas.fillRect(where.adjusted(-6, 0, 6, 0), pale ? QColor(218, 218, 218) : ColLightSquare);
  }
  const bool hidden = active && Model->LowTime(side) && (TickMs() / 500) % 2 == 1;
  if (!hidden)
    TextOut(canvas, where.left(), where.top(), clock);
}

int TSideView::CachedWidth(QHash<QString, int> &cache, QPainter &canvas, const QFont &font,
                           const QString &text, bool figurines) {
  const auto found = cache.constFind(text);
  if (found != cache.constEnd())
    return *found;
  canvas.setFont(font);
  const int width = MoveTextWidth(canvas, text, figurines);
  cache.insert(text, width);
  return width;
}

std::vector<TMoveTok> TSideView::MoveTokens(QPainter &canvas, int width) {
  std::vector<TMoveTok> tokens;
  if (!Model)
    return tokens;
  const TGame &game = Model->Game;
  const bool figurines = Options().ShowFigurines;
  const bool notes = Options().ShowEngineNotes;
  const QFont numberFont = FontOf("ui", 12), moveFont = FontOf("bold", 12),
              noteFont = FontOf("ui", 9, true);
  // Measuring is most of the cost of a paint, and the same texts come back
  // at every clock tick.
  const int key = FontFamily() * 2 + (figurines ? 1 : 0) + 4 * canvas.device()->logicalDpiY();
  if (key != WidthKey || Widths[1].size() > 4000) {
    WidthKey = key;
    for (QHash<QString, int> &cache : Widths)
      cache.clear();
  }
  tokens.reserve(game.PlyCount * (notes ? 2 : 1));
  for (int i = 0; i < game.PlyCount; ++i) {
    TMoveTok token;
    const int number = MoveNumberOfPly(game, i);
    if (Model->IsWhitePly(i))
      token.NumText = QString::number(number) + '.';
    else if (i == 0)
      token.NumText = QString::number(number) + "...";
    token.MoveText = QString::fromStdString(game.Sans[i]);
    token.Ply = i;
    token.Width = CachedWidth(Widths[0], canvas, numberFont, token.NumText, false) +
                  CachedWidth(Widths[1], canvas, moveFont, token.MoveText, figurines);
    tokens.push_back(token);
    if (!notes)
      continue;
    const std::string note = Model->MoveNote(i);
    if (note.empty())
      continue;
    TMoveTok noteToken;
    noteToken.MoveText = QString::fromStdString("{" + note + "}");
    noteToken.Width = CachedWidth(Widths[2], canvas, noteFont, noteToken.MoveText, false);
    tokens.push_back(noteToken);
  }
  canvas.setFont(numberFont);
  const int space = TextWidth(canvas, QStringLiteral(" "));
  int x = 0, row = 0;
  for (TMoveTok &token : tokens) {
    if (x > 0 && x + token.Width > width) {
      ++row;
      x = 0;
    }
    token.Row = row;
    token.X = x;
    x += token.Width + space;
  }
  return tokens;
}

void TSideView::PanelRender(QPainter &canvas) {
  if (!Model)
    return;
  int y = HeaderHeight(canvas, 0) + 4;
  const std::string title = Model->Title();
  if (!title.empty()) {
    ApplyFont(canvas, "ui", 9, ColDimText);
    TextOut(canvas, 0, y, FitText(canvas, QString::fromStdString(title), width()));
    y += TextHeight(canvas) + 2;
  }
  ApplyFont(canvas, "ui", 12, ColText);
  const int row = std::max(TextHeight(canvas) * 125 / 100, 1);
  const int listTop = y + row / 2;
  const QString bottom = BottomText(*Model);

  std::vector<TMoveTok> tokens = MoveTokens(canvas, width());
  RowCount = tokens.empty() ? 0 : tokens.back().Row + 1;
  const int visible = (height() - listTop) / row - (bottom.isEmpty() ? 0 : 1);
  if (visible < 1)
    return;
  const int plies = Model->Game.PlyCount;
  const int shown = Model->ShownPlies();
  const int first = FirstRow(tokens, visible);
  ListTop = listTop;
  RowStep = row;

  // The rows are drawn once into an image of their own and reused while the
  // same tokens fill the same rows (the header's clocks repaint far more often).
  const int imageTop = listTop - row / 2;
  const QSize imageSize(std::max(width(), 1), (visible + 1) * row);
  if (tokens != ListTokens || first != ListFirst || ListImage.size() != imageSize ||
      plies != ListPlies || shown != ListShown || WidthKey != ListWidthKey) {
    ListTokens = std::move(tokens);
    ListFirst = first;
    ListPlies = plies;
    ListShown = shown;
    ListWidthKey = WidthKey;
    ListImage = QImage(imageSize, QImage::Format_RGB32);
    ListImage.setDotsPerMeterX(BackBuffer.dotsPerMeterX());
    ListImage.setDotsPerMeterY(BackBuffer.dotsPerMeterY());
    ListImage.fill(ColBackground);
    QPainter rows(&ListImage);
    DrawRows(rows, first, visible, row, row / 2);
  }
  canvas.drawImage(0, imageTop, ListImage);

  if (!bottom.isEmpty()) {
    ApplyFont(canvas, "bold", 12, bottom == "Check" ? ColAlert : ColText);
    TextOut(canvas, 0, std::min(visible, RowCount - first) * row + listTop + row / 3, bottom);
  }
}

void TSideView::DrawRows(QPainter &canvas, int first, int visible, int row, int listTop) {
  const QFont numberFont = FontOf("ui", 12), moveFont = FontOf("bold", 12),
              noteFont = FontOf("ui", 9, true);
  canvas.setFont(numberFont);
  const int h = TextHeight(canvas);
  const int ascent = FontAscent(canvas);
  const int space = TextWidth(canvas, QStringLiteral(" "));
  canvas.setFont(moveFont);
  const int moveAscent = FontAscent(canvas);
  canvas.setFont(noteFont);
  const int noteAscent = FontAscent(canvas);
  const bool figurines = Options().ShowFigurines;
  int x = 0, currentRow = -1;
  for (const TMoveTok &token : ListTokens) {
    if (token.Row < first || token.Row >= first + visible)
      continue;
    if (token.Row != currentRow) {
      currentRow = token.Row;
      x = 0;
    }
    const int top = (token.Row - first) * row + listTop;
    if (token.Ply >= 0) {
      canvas.setFont(numberFont);
      canvas.setPen(ColMoveText);
      TextOut(canvas, x, top, token.NumText);
      const int start = x + TextWidth(canvas, token.NumText);
      canvas.setFont(moveFont);
      canvas.setPen(ColText);
      const int end =
          DrawMoveText(canvas, start, top + ascent - moveAscent, token.MoveText, figurines);
      if (token.Ply == ListShown - 1) {
        canvas.setPen(QPen(ColAccent, 2));
        canvas.drawLine(start, top + h + 2, end, top + h + 2);
        canvas.setPen(QPen(ColText, 1));
      }
    } else {
      canvas.setFont(noteFont);
      canvas.setPen(ColDimText);
      TextOut(canvas, x, top + ascent - noteAscent, token.MoveText);
    }
    x += token.Width + space;
  }
}

int TSideView::FirstRow(const std::vector<TMoveTok> &tokens, int visible) {
  const int plies = Model->Game.PlyCount;
  if (plies != SeenPlyCount) {
    SeenPlyCount = plies;
    ScrollOffset = 0;
  }
  ScrollOffset = std::max(0, std::min(ScrollOffset, RowCount - visible));
  int first = std::max(0, RowCount - visible - ScrollOffset);
  const int shown = Model->ShownPlies();
  if (shown < plies) {
    const auto token = std::find_if(tokens.begin(), tokens.end(),
                                    [shown](const TMoveTok &t) { return t.Ply == shown - 1; });
    const int row = token == tokens.end() ? 0 : token->Row;
    first = std::clamp(first, row - visible + 1, row);
    ScrollOffset = std::max(0, RowCount - visible - first);
  }
  return first;
}

int TSideView::PlyAt(int x, int y) const {
  if (y < ListTop)
    return -1;
  const int row = (y - ListTop) / RowStep + ListFirst;
  for (const TMoveTok &token : ListTokens)
    if (token.Ply >= 0 && token.Row == row && x >= token.X && x < token.X + token.Width)
      return token.Ply;
  return -1;
}

void TSideView::StepTo(int plies) {
  if (!Model)
    return;
  Model->StepTo(plies);
  update();
  if (OnStepped)
    OnStepped();
}

void TSideView::wheelEvent(QWheelEvent *event) {
  event->accept();
  if (Model && event->angleDelta().y() != 0)
    StepTo(Model->ShownPlies() + (event->angleDelta().y() > 0 ? -1 : 1));
}

void TSideView::mousePressEvent(QMouseEvent *event) {
  QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton)
    return;
  const QPoint at = event->position().toPoint();
  const int ply = PlyAt(at.x(), at.y());
  if (ply >= 0)
    StepTo(ply + 1);
}

void TSideView::keyPressEvent(QKeyEvent *event) {
  if (!Model) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int shown = Model->ShownPlies();
  switch (event->key()) {
  case Qt::Key_Left:
  case Qt::Key_Up:
    StepTo(shown - 1);
    break;
  case Qt::Key_Right:
  case Qt::Key_Down:
    StepTo(shown + 1);
    break;
  case Qt::Key_Home:
    StepTo(0);
    break;
  case Qt::Key_End:
    StepTo(Model->Game.PlyCount);
    break;
  default:
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}
