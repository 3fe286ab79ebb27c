#pragma once
// The controls the dialogs are built of, each made a child of its form so
// that it measures in the form's font, with its hint for the hint line.

#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// An edit that selects its whole text when it gets the focus, at least
// widthChars digits of the form's font wide.
QLineEdit *MakeEdit(QWidget *form, const QString &text, const QString &hint, int widthChars = 0);
// The same, right-aligned, and exactly widthChars wide.
QLineEdit *MakeNumberEdit(QWidget *form, const QString &text, const QString &hint, int widthChars);
QCheckBox *MakeCheck(QWidget *form, const QString &caption, bool checked, const QString &hint);
// A drop-down list showing the item that reads selected.
QComboBox *MakeList(QWidget *form, const QStringList &items, const QString &selected,
                    const QString &hint);
// Shows the last item that reads text without regard to case; none when no item does.
void SelectItem(QComboBox *list, const QString &text);
// A caption whose accelerator moves the focus to buddy.
QLabel *MakeLabel(QWidget *form, const QString &caption, QWidget *buddy);

// The control with its object name, by which tests find it.
template <class TControl> TControl *Named(TControl *control, const char *name) {
  control->setObjectName(name);
  return control;
}
