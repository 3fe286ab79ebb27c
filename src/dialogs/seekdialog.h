#pragma once
// The Game menu's Seek...: a game offered to everyone, with its time, rated,
// colour, whether the seeker's formula filters who may take it and whether
// each taker must be accepted by hand.

#include <QString>
#include <string>

class QWidget;

// "seek <minutes> <increment> r|u [white|black] [manual] [formula]".
std::string SeekCommand(const QString &minutes, const QString &increment, bool rated,
                        const QString &colour, bool formula, bool manual);
// Asks for the seek; empty when cancelled.
std::string AskSeek(QWidget *parent);
