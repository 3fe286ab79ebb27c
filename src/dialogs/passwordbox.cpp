#include "dialogs/passwordbox.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <algorithm>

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
  style->setParent(edit);
  edit->setStyle(style);
  edit->setEchoMode(QLineEdit::Password);
  edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                            Qt::ImhNoAutoUppercase);
  edit->setContextMenuPolicy(Qt::NoContextMenu);
}

TPasswordBox::TPasswordBox(QWidget *parent, const QString &prompt)
    : TOstrelDialog(parent, "Ostrel ICS", std::max(44, int(prompt.size()) + 8), 5) {
  AddLabel(this, 4, 1, prompt);
  edPassword = AddEdit(this, 4, 2, int(width() / ColWidth) - 8, {}, {});
  MakePasswordEdit(edPassword);
  edPassword->setFocus();
  const int columns = width() / ColWidth;
  AddButton(this, columns / 2 - 13, 3, 12, "OK", mrOk, {}, true);
  AddButton(this, columns / 2 + 1, 3, 12, "Cancel", mrCancel, {}, false);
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
  password = box.TakePassword();
  if (result != TOstrelDialog::mrOk)
    password.clear();
  return !password.empty();
}
