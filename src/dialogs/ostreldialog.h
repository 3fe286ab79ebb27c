#pragma once
// The frame most dialogs are built on: a fixed-size modal form laid out on a
// grid of character columns and text rows, with a hint line as its last row
// and calls that put a control on a given column and row.

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TOstrelDialog : public QDialog {
public:
  // Modal results of the buttons.
  enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrRetry = 4, mrYes = 6 };

  // A dialog columns grid columns wide whose hint line is row hintRow.
  TOstrelDialog(QWidget *parent, const QString &caption, int columns, int hintRow);

  int ColX(int col) const { return col * ColWidth; }
  int RowY(int row) const { return row * RowHeight; }
  int CenterY(int row, int height) const { return row * RowHeight + (RowHeight - height) / 2; }

  // Puts the hint line on row and makes it the last row of the dialog.
  void PlaceHint(int row);
  // A label of text that may hold line breaks; returns the rows it covers.
  int AddText(QWidget *parent, int col, int row, const QString &text);
  QLabel *AddLabel(QWidget *parent, int col, int row, const QString &caption);
  QLabel *AddLabelFor(QWidget *parent, int col, int row, const QString &caption, QWidget *control);
  QLineEdit *AddEdit(QWidget *parent, int col, int row, int widthCols, const QString &text,
                     const QString &hint);
  QLineEdit *AddNumberEdit(QWidget *parent, int col, int row, int widthCols, const QString &text,
                           const QString &hint);
  QCheckBox *AddCheckBox(QWidget *parent, int col, int row, int widthCols, const QString &caption,
                         bool checked, const QString &hint);
  QComboBox *AddComboBox(QWidget *parent, int col, int row, int widthCols, const QStringList &items,
                         const QString &selected, const QString &hint);
  // A button that closes the dialog with modalResult (mrNone keeps it open);
  // mrCancel makes it the Escape button; without one Escape closes the dialog.
  QPushButton *AddButton(QWidget *parent, int col, int row, int widthCols, const QString &caption,
                         int modalResult, const QString &hint, bool isDefault);

  QLabel *HintLabel = nullptr;
  int ColWidth = 0;
  int RowHeight = 0;
  int LineHeight = 0;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void reject() override;

private:
  QPushButton *CancelButton = nullptr;
};
