#pragma once
// The challenge to a player (the Game menu's Match..., and the player menu
// of the console and the chats): handle, minutes, increment, rated and colour.

#include <QString>
#include <string>

class QWidget;

// "match <handle> <minutes> <increment> r|u [white|black]"; a number that is
// not one gets its default (2 minutes, 1 second); empty without a handle.
std::string MatchCommand(const std::string &handle, const QString &minutes,
                         const QString &increment, bool rated, const QString &colour = {});
// Asks for the match; empty when cancelled. With an empty handle the dialog
// asks for it too.
std::string AskMatch(QWidget *parent, const std::string &handle);
