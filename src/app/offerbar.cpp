/*
 * A strip across the top of its parent that shows the oldest entry of a TOfferQueue with Accept
 * and Decline buttons, or the queue's note when nothing waits, and hides itself when there is no
 * text. The bar does not watch the queue: Refresh has to be called whenever the queue changes. A
 * click asks the queue for the answering command and hands a non-empty one to OnCommand. A filter
 * on the parent keeps the bar as wide as the parent while it shows.
 */
#include "app/offerbar.h"

#include "program/offerqueue.h"
#include "views/fonts.h"
#include "views/palette.h"
#include "views/textconvert.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TOfferBar::TOfferBar(QWidget *parent, TOfferQueue &queue)
    : QWidget(parent), Queue(queue), Label(new QLabel(this)),
      Accept(new QPushButton("&Accept", this)), Decline(new QPushButton("&Decline", this)) {
  setObjectName("offer bar");
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColPanelShade);
  setPalette(colours);
  ApplyFont(*Label, "ui", 10, ColText);
  Label->setTextFormat(Qt::PlainText);
  Label->setMinimumWidth(0);
  Accept->setStatusTip("Accept this challenge or offer");
  Decline->setStatusTip("Decline this challenge or offer");
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->addWidget(Label, 1);
  row->addWidget(Accept);
  row->addWidget(Decline);
  connect(Accept, &QPushButton::clicked, this, [this] { Answer(true); });
  connect(Decline, &QPushButton::clicked, this, [this] { Answer(false); });
  parent->installEventFilter(this);
  hide();
}

QString TOfferBar::Text() const {
  return Label->text();
}

void TOfferBar::Refresh() {
  const auto &waiting = Queue.Waiting();
  QString text;
  if (!waiting.empty()) {
    text = Q(OfferText(waiting.front()));
    // e.g. three waiting entries show the first one plus "  (2 more waiting)".
    if (waiting.size() > 1)
      text += QString("  (%1 more waiting)").arg(waiting.size() - 1);
  } else if (!Queue.Note().empty()) {
    text = "Engine: " + Q(Queue.Note());
  }
  Label->setText(text);
  Label->setToolTip(text);
  Accept->setVisible(!waiting.empty());
  Decline->setVisible(!waiting.empty());
  setVisible(!text.isEmpty());
  // Raised so the bar stays above its parent's other children.
  if (isVisible()) {
    Place();
    raise();
  }
}

void TOfferBar::Answer(bool accept) {
  const std::string command = Queue.Answer(accept);
  if (!command.empty() && OnCommand)
    OnCommand(command);
}

void TOfferBar::Place() {
  setGeometry(0, 0, parentWidget()->width(), sizeHint().height());
}

bool TOfferBar::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
    Place();
  return false;
}
