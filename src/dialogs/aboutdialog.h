#pragma once
// The about box: the program's title and version, what it does, and the
// credits and licences of the fonts and piece pictures it carries.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutDlg : public QDialog {
public:
  TAboutDlg(QWidget *parent, const QString &title);
  void FormCreate();

  QLabel *lblTitle = nullptr;
  QLabel *lblDescription = nullptr;
  QLabel *lblEngines = nullptr;
  QLabel *lblRights = nullptr;
  QLabel *lblPieces = nullptr;
  QLabel *lblFonts = nullptr;
  QLabel *lblTimeseal = nullptr;
  QLabel *lblOwnCode = nullptr;
  QPushButton *btnOK = nullptr;
};

void ShowAbout(QWidget *parent, const QString &title);
