#pragma once
// The password question asked at login when no password is stored: masked
// input, OK and Cancel. The text typed is never shown, copied or logged.

#include "dialogs/formdialog.h"

#include <string>

class QLineEdit;

// Masked input shown as "*", not offered to input methods, no context menu.
void MakePasswordEdit(QLineEdit *edit);

class TPasswordBox : public TFormDialog {
public:
  TPasswordBox(QWidget *parent, const QString &prompt);
  // The text typed, once; the edit is cleared afterwards.
  std::string TakePassword();

private:
  QLineEdit *edPassword = nullptr;
};

// True with the password when the user entered one and pressed OK; an empty
// entry or Cancel gives false and an empty password.
bool AskPassword(QWidget *parent, const std::string &prompt, std::string &password);
