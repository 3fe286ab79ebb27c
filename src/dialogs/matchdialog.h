#pragma once
// The challenge to a player from the console's player menu: minutes,
// increment and whether the game is rated.

#include <QString>
#include <string>

class QWidget;

// "match <handle> <minutes> <increment> r|u"; a number that is not one gets
// its default (2 minutes, 1 second).
std::string MatchCommand(const std::string &handle, const QString &minutes,
                         const QString &increment, bool rated);
// Asks for the match; empty when cancelled.
std::string AskMatch(QWidget *parent, const std::string &handle);
