/*
 * Provides a masked password edit and the modal dialog that asks for a password. The constructor
 * lays out the prompt and the masked edit on TFormDialog with OK and Cancel. AskPassword runs the
 * dialog, takes the text out of the edit with TakePassword whatever the answer, and keeps it only
 * on OK.
 */
#include "dialogs/passwordbox.h"

#include "dialogs/formcontrols.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QVBoxLayout>

namespace {

class TStarStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter)
      return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

} // namespace

void MakePasswordEdit(QLineEdit *edit) {
  auto *style = new TStarStyle;
  // Parented to the edit, so the style object is deleted together with it.
  style->setParent(edit);
  edit->setStyle(style);
  edit->setEchoMode(QLineEdit::Password);
  edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                            Qt::ImhNoAutoUppercase);
  edit->setContextMenuPolicy(Qt::NoContextMenu);
}

TPasswordBox::TPasswordBox(QWidget *parent, const QString &prompt)
    : TFormDialog(parent, "Ostrel ICS") {
  auto *label = new QLabel(prompt, this);
  label->setTextFormat(Qt::PlainText);
  edPassword = Named(MakeEdit(this, {}, {}, 36), "edPassword");
  MakePasswordEdit(edPassword);
  auto *body = new QVBoxLayout;
  body->addWidget(label);
  body->addWidget(edPassword);
  AddButton("OK", QDialogButtonBox::AcceptRole, mrOk, {}, true);
  AddButton("Cancel", QDialogButtonBox::RejectRole, mrCancel);
  LayOut(body);
  edPassword->setFocus();
}

std::string TPasswordBox::TakePassword() {
  std::string password = edPassword->text().toStdString();
  edPassword->clear();
  return password;
}

bool AskPassword(QWidget *parent, const std::string &prompt, std::string &password) {
  TPasswordBox box(parent, QString::fromStdString(prompt));
  const int result = box.exec();
  // The text is taken before the result is checked, so the edit is emptied on Cancel as well.
  password = box.TakePassword();
  if (result != TPasswordBox::mrOk)
    password.clear();
  return !password.empty();
}
