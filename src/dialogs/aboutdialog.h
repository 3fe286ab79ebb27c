#pragma once
// The about box: the program's title and version, what it does, and the
// credits and licences of the fonts and piece pictures it carries.

#include <QDialog>

class TAboutDlg : public QDialog {
public:
  TAboutDlg(QWidget *parent, const QString &title);
};

void ShowAbout(QWidget *parent, const QString &title);
