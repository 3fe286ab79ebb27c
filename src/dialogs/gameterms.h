#pragma once
// The terms a match or a seek asks for: minutes, increment, rated and the
// colour, as rows of a form and as the words of the server command.

#include <QString>
#include <string>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

struct TGameTermsFields {
  QLineEdit *Minutes = nullptr;
  QLineEdit *Increment = nullptr;
  QCheckBox *Rated = nullptr;
  QComboBox *Colour = nullptr; // "Either", "White", "Black"
};

// Adds the four rows to form; the minutes edit is the first control.
TGameTermsFields AddGameTerms(QWidget *dialog, QFormLayout *form);
// "5 3 r", then " white" or " black" when a colour is asked for; a number
// that is not one gets its default (2 minutes, 1 second).
std::string GameTermsWords(const QString &minutes, const QString &increment, bool rated,
                           const QString &colour);
std::string GameTermsWords(const TGameTermsFields &fields);
