/*
 * Base for the dialogs: a modal, fixed-size window with a button box at its foot. Subclasses make
 * their controls, add buttons with AddButton, then call LayOut once. LayOut stacks the body and
 * the buttons, and adds a hint line when any control has a status tip; the hint line shows the tip
 * of the control under the mouse. Escape and the close button go through reject to mrCancel.
 */
#include "dialogs/formdialog.h"

#include "dialogs/styleform.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <algorithm>

TFormDialog::TFormDialog(QWidget *parent, const QString &caption)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      Buttons(new QDialogButtonBox(this)) {
  setWindowTitle(caption);
  setModal(true);
  // The form's font before any control: controls measure their widths in it.
  StyleForm(this);
}

QPushButton *TFormDialog::AddButton(const QString &caption, QDialogButtonBox::ButtonRole role,
                                    int result, const QString &hint, bool isDefault) {
  QPushButton *button = Buttons->addButton(caption, role);
  button->setStatusTip(hint);
  if (isDefault) {
    button->setDefault(true);
    button->setFocus();
  }
  // With mrNone the caller's own slot decides whether the dialog closes.
  if (result != mrNone)
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
  return button;
}

void TFormDialog::LayOut(QLayout *body) {
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addSpacing(fontMetrics().height() / 2);
  layout->addWidget(Buttons);
  QStringList hints;
  // Only controls that exist at this point count, so LayOut must come after every control is made.
  for (const QWidget *control : findChildren<QWidget *>())
    if (!control->statusTip().isEmpty())
      hints << control->statusTip();
  if (!hints.isEmpty()) {
    HintLine = new QLabel;
    HintLine->setObjectName("lblHint");
    HintLine->setWordWrap(true);
    // The form's other parts set its width; the hint line only follows it.
    HintLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(HintLine);
  }
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  StyleForm(this);
  if (HintLine)
    FitHintLine(hints);
}

void TFormDialog::FitHintLine(const QStringList &hints) {
  // Activated first so that HintLine has its real width for wrapping.
  layout()->activate();
  const QFontMetrics metrics(HintLine->font());
  // A height of 100 lines is only a bound for measuring.
  const QRect room(0, 0, HintLine->width(), 100 * metrics.lineSpacing());
  int height = metrics.lineSpacing();
  for (const QString &hint : hints)
    height = std::max(height, metrics.boundingRect(room, Qt::TextWordWrap, hint).height());
  HintLine->setFixedHeight(height);
}

void TFormDialog::reject() {
  // Every close without a result, Escape included, gives mrCancel.
  done(mrCancel);
}

bool TFormDialog::event(QEvent *event) {
  if (event->type() == QEvent::StatusTip) {
    if (HintLine)
      HintLine->setText(static_cast<QStatusTipEvent *>(event)->tip());
    // Status tips are taken even without a hint line, so they go no further up.
    return true;
  }
  return QDialog::event(event);
}
