#include "dialogs/formdialog.h"

#include "dialogs/styleform.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QVBoxLayout>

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
  if (result != mrNone)
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
  return button;
}

void TFormDialog::LayOut(QLayout *body) {
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addSpacing(fontMetrics().height() / 2);
  layout->addWidget(Buttons);
  bool hinted = false;
  for (const QWidget *control : findChildren<QWidget *>())
    hinted = hinted || !control->statusTip().isEmpty();
  if (hinted) {
    HintLine = new QLabel;
    HintLine->setObjectName("lblHint");
    HintLine->setWordWrap(true);
    layout->addWidget(HintLine);
  }
  layout->setSizeConstraint(QLayout::SetFixedSize);
  StyleForm(this);
  if (HintLine)
    FitHintLine(HintLine);
}

void TFormDialog::reject() {
  done(mrCancel);
}

bool TFormDialog::event(QEvent *event) {
  if (event->type() == QEvent::StatusTip) {
    if (HintLine)
      HintLine->setText(static_cast<QStatusTipEvent *>(event)->tip());
    return true;
  }
  return QDialog::event(event);
}
