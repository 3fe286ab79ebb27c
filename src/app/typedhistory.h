#pragma once
// The lines typed into the window's input lines (the console's and the
// chat's share one history): Enter hands a line on, Up and Down walk back
// and forth through the lines typed before.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;

class TTypedHistory : public QObject {
public:
  explicit TTypedHistory(QObject *parent);

  // Takes Enter, Up and Down of this line.
  void Watch(QLineEdit *edit);
  // The lines kept, oldest first (a line equal to the one before is kept once).
  const std::vector<std::string> &Lines() const { return Typed; }

  // Enter in a watched line; the line is empty again when this runs.
  std::function<void(QLineEdit *edit, const std::string &text)> OnEnter;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // True when the key was taken.
  bool KeyDown(QLineEdit *edit, int key);
  void ShowLine(QLineEdit *edit);

  std::vector<std::string> Typed;
  size_t Position = 0;
};
