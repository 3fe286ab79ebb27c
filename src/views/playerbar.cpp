/*
 * Draws one player's row onto the panel buffer. PanelRender first resets the recorded rectangles,
 * then places the clock against the right edge and hands the width left of it to DrawName.
 * DrawName fits the name, keeps the rating whole when it can and puts the material count after it.
 * The rectangles and the cut name are stored during the paint so that callers can later read where
 * each part went. Nothing is drawn without a model or while the model has a headline.
 */
#include "views/playerbar.h"

#include "base/clock.h"
#include "base/text.h"
#include "chess/boardmodel.h"
#include "chess/game.h"
#include "views/canvas.h"
#include "views/fonts.h"
#include "views/palette.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

// Point sizes before scaling by Sized; the pad and gap are in pixels.
constexpr int NameSize = 12;
constexpr int ClockSize = 16;
constexpr int MaterialSize = 10;
constexpr int ClockPad = 6;
constexpr int Gap = 10;

int FontHeight(const QWidget &widget, std::string_view style, int size) {
  QFont font;
  ApplyFont(font, style, size);
  const QFontMetrics metrics(font, &widget);
  return metrics.ascent() + metrics.descent();
}

} // namespace

// The last " (" is used, so "a (b) (1834)" splits before " (1834)". A name that begins with " ("
// (open 0) or does not end in ')' comes back whole.
std::pair<QString, QString> SplitRating(const QString &name) {
  const qsizetype open = name.lastIndexOf(QStringLiteral(" ("));
  if (open <= 0 || !name.endsWith(')'))
    return {name, {}};
  return {name.left(open), name.mid(open)};
}

TPlayerBar::TPlayerBar(QWidget *owner, TBoardModel *model, bool atTop)
    : TPanelView(owner, model), AtTop(atTop) {}

// Unflipped, the top bar is Black and the bottom bar White; flipping swaps them. Without a model,
// flipped counts as false.
TSide TPlayerBar::Side() const {
  const bool flipped = Model && Model->Flipped;
  return AtTop == flipped ? TSide::White : TSide::Black;
}

// Both clock fonts are measured because the clock switches between them as the turn passes, so the
// row height does not change with the turn.
int TPlayerBar::RowHeight() const {
  return std::max({FontHeight(*this, "bold", Sized(NameSize)),
                   FontHeight(*this, "ui", Sized(ClockSize)),
                   FontHeight(*this, "light", Sized(ClockSize))}) +
         2;
}

// The alert pen is set after ApplyFont so that it replaces the colour ApplyFont chose.
void TPlayerBar::SelectClockFont(QPainter &canvas, bool active) {
  if (!active) {
    ApplyFont(canvas, "light", Sized(ClockSize), ColDimText);
    return;
  }
  ApplyFont(canvas, "ui", Sized(ClockSize), ColText);
  if (Model->LowTime(Side()))
    canvas.setPen(ColAlert);
}

void TPlayerBar::PanelRender(QPainter &canvas) {
  // Cleared first so that an early return leaves no rectangles or name from an earlier paint.
  ClockArea = NameArea = MaterialArea = {};
  NameText.clear();
  if (!Model || !Model->Headline.empty())
    return;
  const TSide side = Side();
  const bool active = side == Model->Game.Pos.SideToMove && !Model->IsOver();
  const int baseline = height() / 2;
  int right = width();
  if (Model->HasClocks()) {
    // The clock is measured and placed first: the name gives way, never the clock.
    SelectClockFont(canvas, active);
    const QString clock = QString::fromStdString(FormatClock(Model->ClockMs(side)));
    const int clockWidth = TextWidth(canvas, clock);
    const int top = baseline - TextHeight(canvas) / 2;
    // The x is clamped at 0, so a clock wider than the bar starts at the left edge instead of off
    // it.
    ClockArea =
        QRect(std::max(width() - clockWidth - ClockPad, 0), top, clockWidth, TextHeight(canvas));
    DrawClock(canvas, active, clock);
    // Can be negative on a narrow bar; DrawName clamps its room at 0.
    right = ClockArea.left() - ClockPad - Gap;
  }
  DrawName(canvas, right, baseline);
}

void TPlayerBar::DrawClock(QPainter &canvas, bool active, const QString &clock) {
  // A grey box: one in a square's colour would read as a ninth rank.
  if (active)
    canvas.fillRect(
        QRect(ClockArea.left() - ClockPad, 0, ClockArea.width() + 2 * ClockPad, height()),
        ColPanelShade2);
  // Alternates every 500 ms of TickMs: 1200 gives 2 (shown), 1700 gives 3 (hidden).
  const bool hidden = active && Model->LowTime(Side()) && (TickMs() / 500) % 2 == 1;
  if (!hidden)
    TextOut(canvas, ClockArea.left(), ClockArea.top(), clock);
}

void TPlayerBar::DrawName(QPainter &canvas, int right, int baseline) {
  const int balance = MaterialBalance(Model->ShownPosition());
  // Negated for Black, so each bar shows a count only when its own side is ahead.
  const int ahead = Side() == TSide::White ? balance : -balance;
  QString material;
  int materialWidth = 0;
  if (ahead > 0) {
    material = QStringLiteral("+%1").arg(ahead);
    ApplyFont(canvas, "ui", Sized(MaterialSize), ColDimText);
    materialWidth = TextWidth(canvas, material) + Gap;
  }
  ApplyFont(canvas, "bold", Sized(NameSize), ColText);
  const auto [handle, rating] = SplitRating(QString::fromStdString(Model->PlayerName(Side())));
  const int room = std::max(right - materialWidth, 0);
  // The rating stays whole while the handle still shows a few letters.
  const bool keepRating = TextWidth(canvas, rating + QStringLiteral("WW...")) <= room;
  const QString kept = keepRating ? rating : QString();
  NameText =
      FitText(canvas, handle + (keepRating ? QString() : rating), room - TextWidth(canvas, kept)) +
      kept;
  // A name cut down to the bare ellipsis is dropped entirely.
  if (NameText == QStringLiteral("..."))
    NameText.clear();
  const int top = baseline - TextHeight(canvas) / 2;
  TextOut(canvas, 0, top, NameText);
  NameArea = QRect(0, top, TextWidth(canvas, NameText), TextHeight(canvas));
  if (material.isEmpty())
    return;
  ApplyFont(canvas, "ui", Sized(MaterialSize), ColDimText);
  // right() is left + width - 1, so right() + 1 is the first pixel after the name.
  const int x = NameArea.right() + 1 + Gap;
  MaterialArea =
      QRect(x, baseline - TextHeight(canvas) / 2, TextWidth(canvas, material), TextHeight(canvas));
  TextOut(canvas, x, MaterialArea.top(), material);
}
