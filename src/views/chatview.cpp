/*
 * Shows a chat that it does not own, newest line at the bottom. Lines are painted upwards from
 * ScrollOffset, the count of newest lines hidden below, with words wrapped to the column and the
 * speaker's name in bold. Each paint refills Words with the word boxes on screen, which HandleAt
 * and WordRect search; the context menu and double click use them to find a handle. The scroll bar
 * counts from the top, so its value is kept as the mirror of ScrollOffset.
 */
#include "views/chatview.h"

#include "ics/classify.h"
#include "views/canvas.h"
#include "views/fonts.h"
#include "views/palette.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cctype>

namespace {

const std::array<QColor, 8> NameColors = {
    QColor(0, 120, 110),  QColor(160, 80, 0),  QColor(120, 40, 150), QColor(30, 120, 30),
    QColor(150, 20, 110), QColor(100, 100, 0), QColor(0, 120, 170),  QColor(170, 90, 70)};

const QColor OwnLineColor(20, 40, 150);
const QColor MarkedLineColor(190, 20, 20);

struct TPiece {
  int X = 0;
  int Row = 0;
  QString Text;
  bool Bold = false;
};

} // namespace

// Folds ASCII capitals to lower case first, so one name gets one colour whatever its case. The
// modulus keeps the running hash small.
QColor NameColor(std::string_view name) {
  uint32_t h = 0;
  for (char c : name) {
    const unsigned char byte = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    h = (h * 31 + byte) % 1000003;
  }
  return NameColors[h % NameColors.size()];
}

// Cuts to MaxShownBytes. It backs off UTF-8 continuation bytes, then a lead byte left without
// them. Tabs become spaces, other control characters their Unicode control pictures (U+2400 plus
// the code) and DEL U+2421. Cut text ends with " …".
QString ShownChatText(std::string_view text) {
  const bool cut = text.size() > TChatView::MaxShownBytes;
  if (cut) {
    text = text.substr(0, TChatView::MaxShownBytes);
    // Never end inside a UTF-8 sequence.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
      text.remove_suffix(1);
    if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0)
      text.remove_suffix(1);
  }
  QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
  for (QChar &c : shown) {
    if (c == u'\t')
      c = u' ';
    else if (c.unicode() < 0x20)
      c = QChar(char16_t(0x2400 + c.unicode()));
    else if (c.unicode() == 0x7F)
      c = QChar(char16_t(0x2421));
  }
  if (cut)
    shown += QStringLiteral(" \u2026");
  return shown;
}

QString ChatTimeText(int64_t wallMs) {
  // Local clock time, hours and minutes only.
  return QDateTime::fromMSecsSinceEpoch(wallMs).toString(QStringLiteral("HH:mm"));
}

std::string HandleInWord(std::string_view word) {
  // Quotes and brackets around a name do not belong to it.
  size_t start = 0;
  while (start < word.size() && !std::isalnum(static_cast<unsigned char>(word[start])))
    ++start;
  std::string name;
  int number = -1;
  // Names shorter than three characters are not taken as handles.
  if (!ParseHandle(word, start, name, number) || name.size() < 3)
    return {};
  return name;
}

TChatView::TChatView(QWidget *owner) : TPanelView(owner, nullptr) {
  ScrollBar = new QScrollBar(Qt::Vertical, this);
  connect(ScrollBar, &QScrollBar::valueChanged, this,
          [this](int value) { ScrollBarChanged(value); });
  UpdateScrollBar();
}

int TChatView::LineCount() const {
  // Clamped so the size always fits an int.
  return Lines ? int(std::min<size_t>(Lines->size(), INT32_MAX)) : 0;
}

void TChatView::SetChat(const std::vector<TChatLine> *lines) {
  Lines = lines;
  ScrollOffset = 0;
  UpdateScrollBar();
  update();
}

void TChatView::LineAdded() {
  // Scrolled back, the same lines stay in view as the new one arrives; at the bottom the newest
  // line shows.
  if (ScrollOffset > 0)
    ScrollOffset = std::min(ScrollOffset + 1, std::max(LineCount() - 1, 0));
  UpdateScrollBar();
  update();
}

void TChatView::UpdateScrollBar() {
  const int n = LineCount();
  // Blocks valueChanged so setting the bar does not feed back into ScrollBarChanged.
  const QSignalBlocker blocker(ScrollBar);
  ScrollBar->setMinimum(0);
  ScrollBar->setMaximum(std::max(n - 1, 0));
  ScrollBar->setPageStep(10);
  // Mirrored: with 50 lines, offset 0 puts the bar at 49, its bottom.
  ScrollBar->setValue(ScrollOffset < n ? n - ScrollOffset - 1 : 0);
}

void TChatView::ScrollBarChanged(int position) {
  const int n = LineCount();
  ScrollOffset = std::min(std::max(n - 1, 0), position < n ? n - position - 1 : 0);
  update();
}

void TChatView::wheelEvent(QWheelEvent *event) {
  event->accept();
  if (!Lines)
    return;
  const int delta = event->angleDelta().y();
  if (delta == 0)
    return;
  // Each wheel event moves three lines, whatever its size; the offset then stays between 0 and the
  // last line.
  ScrollOffset += delta > 0 ? 3 : -3;
  ScrollOffset = std::clamp(ScrollOffset, 0, std::max(LineCount() - 1, 0));
  UpdateScrollBar();
  update();
}

void TChatView::resizeEvent(QResizeEvent *event) {
  const int barWidth = ScrollBar->sizeHint().width();
  ScrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
  TPanelView::resizeEvent(event);
}

void TChatView::PanelRender(QPainter &canvas) {
  const int columnWidth = width() - ScrollBar->width() - 8;
  if (!Lines || columnWidth < 40)
    return;
  QFont fonts[2] = {canvas.font(), canvas.font()};
  ApplyFont(fonts[0], "ui", 9);
  ApplyFont(fonts[1], "bold", 9);
  const QFontMetrics metrics[2] = {QFontMetrics(fonts[0], canvas.device()),
                                   QFontMetrics(fonts[1], canvas.device())};
  const int ascent[2] = {metrics[0].ascent(), metrics[1].ascent()};
  const int lineHeight = std::max(metrics[0].height(), metrics[1].height()) + 1;
  const int top = std::max(ascent[0], ascent[1]);
  const int blank[2] = {metrics[0].horizontalAdvance(u' '), metrics[1].horizontalAdvance(u' ')};

  std::vector<TPiece> pieces;
  std::vector<TWordBox> lineWords;
  Words.clear();
  int y = height() - 2;
  // Walks from the newest shown line upwards until the top edge is passed.
  for (int i = LineCount() - 1 - ScrollOffset; i >= 0 && y > 0; --i) {
    const TChatLine &line = (*Lines)[size_t(i)];
    const std::string_view text = line.Text;
    // Info holds the name's length above its low byte and flags in the low byte. A length past the
    // text means no name.
    size_t nameLength = size_t(std::max(line.Info, 0) / 256);
    if (nameLength > text.size())
      nameLength = 0;
    pieces.clear();
    lineWords.clear();
    // The time hangs before the line: wrapped rows start under its first word.
    QString stamp = ShowTimes && line.WallMs > 0 ? ChatTimeText(line.WallMs) : QString();
    int indent = stamp.isEmpty() ? 0 : metrics[0].horizontalAdvance(stamp) + 2 * blank[0];
    // A column too narrow for the time keeps the room for the words.
    if (indent >= columnWidth / 2) {
      stamp.clear();
      indent = 0;
    }
    int x = indent, row = 0, runEnd = -1;
    size_t p = 0;
    const size_t end = std::min(text.size(), MaxShownBytes);
    // Words are split on single spaces up to the shown limit. Bytes past MaxShownBytes are not
    // laid out.
    while (p <= end) {
      size_t stop = text.find(' ', p);
      if (stop == std::string_view::npos || stop > end)
        stop = end;
      const std::string_view word = text.substr(p, stop - p);
      if (!word.empty()) {
        // Words starting inside the name part are bold.
        const bool bold = nameLength > 0 && p < nameLength;
        const QString shown = ShownChatText(word);
        const int w = metrics[bold].horizontalAdvance(shown);
        // A word wraps to a new row unless it is the first on its row, so one over-long word still
        // gets a row.
        if (x > indent && x + w > columnWidth) {
          ++row;
          x = indent;
        }
        // Rows are kept as indices until the line's height is known; the 4 matches the left margin
        // used for drawing.
        lineWords.push_back(TWordBox{QRect(x + 4, row, w, 0), std::string(word)});
        // Words that follow each other in one style are drawn as one run.
        if (!pieces.empty() && pieces.back().Row == row && pieces.back().Bold == bold &&
            x == runEnd)
          pieces.back().Text += u' ' + shown;
        else
          pieces.push_back(TPiece{x, row, shown, bold});
        x += w + blank[bold];
        runEnd = x;
      } else if (x > indent || row == 0) {
        x += blank[0];
      }
      p = stop + 1;
      if (stop == end)
        break;
    }
    // The whole line, with all its rows, sits above the previous one.
    y -= lineHeight * (row + 1);

    const int flags = line.Info & 0xFF;
    // Bit 2 marks a line and bit 1 the user's own; either overrides the name's colour.
    const QColor nameColour = (flags & 2)   ? MarkedLineColor
                              : (flags & 1) ? OwnLineColor
                                            : NameColor(text.substr(0, nameLength));
    const QColor textColour = (flags & 2) ? MarkedLineColor : (flags & 1) ? OwnLineColor : ColText;
    if (!stamp.isEmpty()) {
      canvas.setFont(fonts[0]);
      canvas.setPen(ColDimText);
      canvas.drawText(4, y + top, stamp);
    }
    for (TWordBox &word : lineWords) {
      // The row index becomes a screen position now that the line's top is known.
      word.Box = QRect(word.Box.x(), y + word.Box.y() * lineHeight, word.Box.width(), lineHeight);
      Words.push_back(std::move(word));
    }
    for (const TPiece &piece : pieces) {
      canvas.setFont(fonts[piece.Bold]);
      canvas.setPen(piece.Bold ? nameColour : textColour);
      canvas.drawText(piece.X + 4, y + piece.Row * lineHeight + top, piece.Text);
    }
  }
}

std::string TChatView::HandleAt(QPoint point) const {
  // The first box under the point wins.
  for (const TWordBox &word : Words)
    if (word.Box.contains(point))
      return HandleInWord(word.Word);
  return {};
}

QRect TChatView::WordRect(std::string_view word) const {
  for (const TWordBox &box : Words)
    if (box.Word == word)
      return box.Box;
  return {};
}

void TChatView::contextMenuEvent(QContextMenuEvent *event) {
  const std::string handle = HandleAt(event->pos());
  // Without a handle under the pointer, or with no handler set, the menu is left alone.
  if (handle.empty() || !OnNameMenu)
    return;
  event->accept();
  OnNameMenu(handle, event->globalPos());
}

void TChatView::mouseDoubleClickEvent(QMouseEvent *event) {
  const std::string handle = HandleAt(event->position().toPoint());
  if (!handle.empty() && OnNameDoubleClick)
    OnNameDoubleClick(handle);
}
