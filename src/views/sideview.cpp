/*
 * Paints the panel beside the board and steps the board through the record on clicks, keys and the
 * wheel. MoveTokens turns each ply (and, when enabled, its engine note) into a token with a
 * measured width, using per-font caches, and lays the tokens out as a wrapped paragraph or as two
 * columns depending on the width. PanelRender picks the first row with FirstRow, redraws the rows
 * into ListImage only when the layout, scroll, size, pixel ratio, ply count or font key changed,
 * then copies the image and draws the underline over it. ListTokens, ListFirst, ListTop, RowStep
 * and ListVisible hold the last paint's layout, and PlyAt, VisiblePlies and UnderlineShownMove
 * read them, so they answer for what was last drawn. All input goes through StepTo, which updates
 * the model, repaints and calls OnStepped.
 */
#include "views/sideview.h"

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

// The first non-empty of these wins: the stepped-back note, the result with its code, then
// "Check". PanelRender reserves a row only for a non-empty text, and it colours the text as an
// alert only when it is exactly "Check".
QString BottomText(TBoardModel &model) {
  if (const QString note = SteppedBackNote(model); !note.isEmpty())
    return note;
  const std::string result = model.ResultText();
  if (!result.empty())
    return QString::fromStdString(result + "  " + model.ResultCode());
  if (InCheck(model.Game.Pos))
    return QStringLiteral("Check");
  return {};
}

} // namespace

// ShownPlies counts the plies on the board, so the last shown move is ply shown - 1. For example,
// shown = 5 names ply 4, and SideOfPly picks ". " for White or the ellipsis for Black. shown = 0
// means no move is shown and gives the start text.
QString SteppedBackNote(const TBoardModel &model) {
  if (!model.SteppedBack())
    return {};
  const int shown = model.ShownPlies();
  if (shown == 0)
    return QStringLiteral("the start \u2014 End returns");
  const int ply = shown - 1;
  const QString number = QString::number(MoveNumberOfPly(model.Game, ply));
  const QString mark =
      SideOfPly(model.Game, ply) == TSide::White ? QStringLiteral(". ") : QStringLiteral("\u2026 ");
  return number + mark + QString::fromStdString(model.Game.Sans[size_t(ply)]) +
         QStringLiteral(" \u2014 End returns");
}

TSideView::TSideView(QWidget *owner, TBoardModel *model) : TPanelView(owner, model) {
  setFocusPolicy(Qt::ClickFocus);
}

const TBoardSettings &TSideView::Options() const {
  // A default-built copy is used while Settings is unset, so callers never see a null reference.
  static const TBoardSettings defaults;
  return Settings ? *Settings : defaults;
}

int TSideView::HeaderHeight(QPainter &canvas, int y) {
  if (!Model || Model->Headline.empty())
    return 0;
  ApplyFont(canvas, "bold", Sized(18), ColText);
  // The headline is cut to the widget's width before drawing; the returned height is that of the
  // font just applied.
  TextOut(canvas, 0, y, FitText(canvas, QString::fromStdString(Model->Headline), width()));
  return TextHeight(canvas);
}

// The cache is keyed by text alone, so each cache must only ever be used with one font: Widths[0]
// holds numbers, Widths[1] moves and Widths[2] notes. MoveTokens clears all three whenever the
// fonts change. The canvas font is set only on a miss.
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
  const QFont numberFont = FontOf("ui", Sized(12)), moveFont = FontOf("bold", Sized(12)),
              noteFont = FontOf("ui", Sized(9), true);
  // Measuring is most of the cost of a paint, and the same texts come back
  // at every clock tick.
  const int key = FontFamily() * 2 + (figurines ? 1 : 0) +
                  4 * (canvas.device()->logicalDpiY() * 64 + Sized(12));
  // The caches are emptied when the font key changes, and also when the move cache passes 4000
  // entries, which bounds memory over long sessions. The key mixes the font family, the figurine
  // flag, the vertical DPI and the font size; for example, 96 DPI and size 12 give 4 * (96 * 64 +
  // 12) = 24624 before the family part is added.
  if (key != WidthKey || Widths[1].size() > 4000) {
    WidthKey = key;
    for (QHash<QString, int> &cache : Widths)
      cache.clear();
  }
  // Each ply gives one move token and at most one note token.
  tokens.reserve(game.PlyCount * (notes ? 2 : 1));
  for (int i = 0; i < game.PlyCount; ++i) {
    TMoveTok token;
    const int number = MoveNumberOfPly(game, i);
    // White plies read "N."; a Black ply gets "N..." only when it is ply 0, meaning the game began
    // with Black to move. Every other Black ply has an empty number.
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
    // A note token keeps the default Ply of -1, and every other method uses that value to tell
    // notes from moves.
    TMoveTok noteToken;
    noteToken.MoveText = QString::fromStdString("{" + note + "}");
    noteToken.Width = CachedWidth(Widths[2], canvas, noteFont, noteToken.MoveText, false);
    tokens.push_back(noteToken);
  }
  canvas.setFont(numberFont);
  const int space = TextWidth(canvas, QStringLiteral(" "));
  // The threshold is NarrowListChars widths of a space in the number font. For example, a 4 px
  // space switches to columns below 96 px.
  if (width < NarrowListChars * space)
    PlaceInColumns(tokens, space);
  else
    PlaceAsParagraph(tokens, width, space);
  return tokens;
}

// Greedy wrap: a token moves to a new row only when it would cross the width and the row is not
// empty. A token wider than the whole width therefore still sits alone at x = 0. Each token is
// followed by one space.
void TSideView::PlaceAsParagraph(std::vector<TMoveTok> &tokens, int width, int space) {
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
}

// One move per row, Black's replies lined up in a column of their own: a
// narrow list wrapped as a paragraph turns ragged.
void TSideView::PlaceInColumns(std::vector<TMoveTok> &tokens, int space) {
  // The Black column starts after the widest White token plus one space, so all replies line up.
  int column = 0;
  for (const TMoveTok &token : tokens)
    if (token.Ply >= 0 && Model->IsWhitePly(token.Ply))
      column = std::max(column, token.Width + space);
  // row starts at -1 so that the first token opens row 0. rowHasWhite is reset by every token, so
  // a note between a White move and its reply pushes the reply to a row of its own, still at the
  // Black column. Notes always open a row at x = 0.
  int row = -1;
  bool rowHasWhite = false;
  for (TMoveTok &token : tokens) {
    const bool white = token.Ply >= 0 && Model->IsWhitePly(token.Ply);
    const bool blackBesideWhite = token.Ply >= 0 && !white && rowHasWhite;
    if (!blackBesideWhite)
      ++row;
    token.Row = row;
    token.X = blackBesideWhite || (token.Ply >= 0 && !white) ? column : 0;
    rowHasWhite = white;
  }
}

int TSideView::VisiblePlies() const {
  // Only move tokens count, not notes, and only those in the rows of the last paint.
  return static_cast<int>(
      std::count_if(ListTokens.begin(), ListTokens.end(), [this](const TMoveTok &token) {
        return token.Ply >= 0 && token.Row >= ListFirst && token.Row < ListFirst + ListVisible;
      }));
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
  ApplyFont(canvas, "ui", Sized(12), ColText);
  const int textHeight = TextHeight(canvas);
  // The row pitch is 125% of the text height, kept at least 1 because it becomes RowStep, which
  // PlyAt divides by.
  const int row = std::max(textHeight * 125 / 100, 1);
  const int listTop = y + row / 2;
  const QString bottom = BottomText(*Model);

  // RowCount must be set before FirstRow runs, because FirstRow clamps the scroll against it.
  std::vector<TMoveTok> tokens = MoveTokens(canvas, width());
  RowCount = tokens.empty() ? 0 : tokens.back().Row + 1;
  // For example, height 300, listTop 40 and row 20 give 13 rows; one fewer is used when a bottom
  // text needs a row.
  const int visible = (height() - listTop) / row - (bottom.isEmpty() ? 0 : 1);
  ListVisible = std::max(visible, 0);
  // Returning here leaves the previous ListTokens and ListTop in place, but ListVisible is already
  // 0, so VisiblePlies counts nothing.
  if (visible < 1)
    return;
  const int plies = Model->Game.PlyCount;
  const int first = FirstRow(tokens, visible);
  ListTop = listTop;
  RowStep = row;

  // The rows are drawn once into an image of their own and reused while the
  // same tokens fill the same rows: a step only moves the underline.
  const int imageTop = listTop - row / 2;
  // The image starts half a row above listTop, and DrawRows puts the first row at row / 2 inside
  // it. The extra row makes room for that offset.
  const QSize imageSize(std::max(width(), 1), (visible + 1) * row);
  if (tokens != ListTokens || first != ListFirst ||
      ListImage.deviceIndependentSize() != QSizeF(imageSize) ||
      ListImage.devicePixelRatio() != BackBuffer.devicePixelRatio() || plies != ListPlies ||
      WidthKey != ListWidthKey) {
    ListTokens = std::move(tokens);
    ListFirst = first;
    ListPlies = plies;
    ListWidthKey = WidthKey;
    // The image is sized in device pixels at the back buffer's ratio, so the rows copied onto a
    // high-DPI buffer stay sharp.
    ListImage = QImage(imageSize * BackBuffer.devicePixelRatio(), QImage::Format_RGB32);
    ListImage.setDevicePixelRatio(BackBuffer.devicePixelRatio());
    ListImage.setDotsPerMeterX(BackBuffer.dotsPerMeterX());
    ListImage.setDotsPerMeterY(BackBuffer.dotsPerMeterY());
    ListImage.fill(ColBackground);
    QPainter rows(&ListImage);
    DrawRows(rows, first, visible, row, row / 2);
  }
  canvas.drawImage(0, imageTop, ListImage);
  // The underline is drawn after the cached image on every paint, so it is never stored in the
  // image.
  UnderlineShownMove(canvas, textHeight);

  if (!bottom.isEmpty()) {
    ApplyFont(canvas, "bold", Sized(12), bottom == "Check" ? ColAlert : ColText);
    // The bottom text goes under the last drawn row, which is fewer than visible when the list is
    // short, plus a third of a row.
    TextOut(canvas, 0, std::min(visible, RowCount - first) * row + listTop + row / 3, bottom);
  }
}

// The move and note fonts differ from the number font, so their text is shifted down by the
// difference in ascents. This puts every text in a row on the number font's baseline.
void TSideView::DrawRows(QPainter &canvas, int first, int visible, int row, int listTop) {
  const QFont numberFont = FontOf("ui", Sized(12)), moveFont = FontOf("bold", Sized(12)),
              noteFont = FontOf("ui", Sized(9), true);
  canvas.setFont(numberFont);
  const int ascent = FontAscent(canvas);
  canvas.setFont(moveFont);
  const int moveAscent = FontAscent(canvas);
  canvas.setFont(noteFont);
  const int noteAscent = FontAscent(canvas);
  const bool figurines = Options().ShowFigurines;
  for (const TMoveTok &token : ListTokens) {
    if (token.Row < first || token.Row >= first + visible)
      continue;
    const int x = token.X;
    const int top = (token.Row - first) * row + listTop;
    if (token.Ply >= 0) {
      canvas.setFont(numberFont);
      canvas.setPen(ColMoveText);
      TextOut(canvas, x, top, token.NumText);
      // The move text starts right after its number, which is measured in the number font just
      // set.
      const int start = x + TextWidth(canvas, token.NumText);
      canvas.setFont(moveFont);
      canvas.setPen(ColText);
      DrawMoveText(canvas, start, top + ascent - moveAscent, token.MoveText, figurines);
    } else {
      canvas.setFont(noteFont);
      canvas.setPen(ColDimText);
      TextOut(canvas, x, top + ascent - noteAscent, token.MoveText);
    }
  }
}

void TSideView::UnderlineShownMove(QPainter &canvas, int textHeight) {
  const int ply = Model->ShownPlies() - 1;
  const auto token = std::find_if(ListTokens.begin(), ListTokens.end(),
                                  [ply](const TMoveTok &t) { return t.Ply == ply; });
  if (token == ListTokens.end() || token->Row < ListFirst || token->Row >= ListFirst + ListVisible)
    return;
  // The line spans only the move text. It skips the number, whose width is read from the number
  // cache that MoveTokens filled, and it sits 2 px below the text height.
  const int start = token->X + Widths[0].value(token->NumText);
  const int y = ListTop + (token->Row - ListFirst) * RowStep + textHeight + 2;
  canvas.setPen(QPen(ColAccent, 2));
  canvas.drawLine(start, y, token->X + token->Width, y);
}

int TSideView::FirstRow(const std::vector<TMoveTok> &tokens, int visible) {
  const int plies = Model->Game.PlyCount;
  // A new ply count, whether a move was played or a new game loaded, drops any scroll so that the
  // list follows the end again.
  if (plies != SeenPlyCount) {
    SeenPlyCount = plies;
    ScrollOffset = 0;
  }
  ScrollOffset = std::max(0, std::min(ScrollOffset, RowCount - visible));
  // ScrollOffset counts rows back from the end. When the board is stepped back, first is clamped
  // so that the shown move's row stays in view, and the offset is then recomputed to match. For
  // example, RowCount 30, visible 10 and offset 0 give first 20; a shown move on row 5 clamps this
  // to 5, and the offset becomes 15.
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
  // This maps y to a row using the last paint's pitch and first row. Notes and the gaps between
  // tokens give -1.
  const int row = (y - ListTop) / RowStep + ListFirst;
  for (const TMoveTok &token : ListTokens)
    if (token.Ply >= 0 && token.Row == row && x >= token.X && x < token.X + token.Width)
      return token.Ply;
  return -1;
}

void TSideView::StepTo(int plies) {
  if (!Model)
    return;
  // The value goes to the model unchecked; the keys and wheel can pass shown - 1 or shown + 1 past
  // either end.
  Model->StepTo(plies);
  update();
  if (OnStepped)
    OnStepped();
}

void TSideView::wheelEvent(QWheelEvent *event) {
  // The event is always accepted, so the wheel never scrolls a parent. Wheel up steps back one ply
  // and wheel down steps forward.
  event->accept();
  if (Model && event->angleDelta().y() != 0)
    StepTo(Model->ShownPlies() + (event->angleDelta().y() > 0 ? -1 : 1));
}

void TSideView::mousePressEvent(QMouseEvent *event) {
  QWidget::mousePressEvent(event);
  // Focus is taken on every press so that the arrow, Home and End keys reach this view afterwards.
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton)
    return;
  const QPoint at = event->position().toPoint();
  const int ply = PlyAt(at.x(), at.y());
  // Clicking a move shows the position after it, hence ply + 1.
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
  // Other keys go to the base class and the event is not accepted here.
  default:
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}
