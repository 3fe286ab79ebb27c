#pragma once
// The frame of the program's dialogs: a modal form of fixed size on layouts,
// in the program's look, with its buttons in a button box and, when any
// control has a hint, a hint line under them that shows the hint of the
// control under the mouse. Escape and the close button answer Cancel.

#include <QDialog>
#include <QDialogButtonBox>
#include <QStringList>

class QLabel;
class QLayout;
class QPushButton;

class TFormDialog : public QDialog {
public:
  // Results the dialogs close with.
  enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrRetry = 4, mrYes = 6 };

  TFormDialog(QWidget *parent, const QString &caption);

  // A button that closes the dialog with result (mrNone keeps it open); the
  // default one has the focus, so that Enter presses it.
  QPushButton *AddButton(const QString &caption, QDialogButtonBox::ButtonRole role, int result,
                         const QString &hint = {}, bool isDefault = false);
  // Puts body above the buttons and the hint line, styles the form and fixes its size.
  void LayOut(QLayout *body);

  void reject() override;

protected:
  bool event(QEvent *event) override;

private:
  // Gives the hint line the height of the longest hint at the form's width:
  // a hint never resizes the form, and the form keeps no room it never fills.
  void FitHintLine(const QStringList &hints);

  QDialogButtonBox *Buttons = nullptr;
  QLabel *HintLine = nullptr;
};
