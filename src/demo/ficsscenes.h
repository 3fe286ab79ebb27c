#pragma once
// Whole scenes for the fake server: a short game as the server's board lines,
// logins that go wrong, observing, examining and playing with the replies the
// real servers give, and blocks of output ended by a prompt.

#include "demo/fakefics.h"

#include <string>
#include <vector>

namespace fakefics {

// Whose view the board lines are written for.
enum TViewer { vwObserver, vwExaminer, vwWhitePlayer, vwBlackPlayer };

// 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6: the start and the position after each ply
// (index = plies played), with moves, move times and clocks that run down for
// the side that moved. Clocks tick in every line but the first.
std::vector<TBoardLine> OpeningBoards(int gameNo, TViewer viewer, const std::string &white = "Anna",
                                      const std::string &black = "Bob");

// Sends each line with the server's line end, then "fics% ".
bool SendBlock(TFakeFicsServer &server, const std::vector<std::string> &lines);

// A wrong password is answered as the servers do: a notice and a new login prompt.
void ScriptRefusedPassword(TFakeFicsServer &server, const std::string &wrongPassword);
// "observe <n>" starts watching a game at the given board.
void ScriptObserve(TFakeFicsServer &server, const TBoardLine &board);
// "examine" opens an empty examined game at the first board; each of the
// given moves (in the server's move form) brings the next board, and
// "backward" the board before the last.
void ScriptExamine(TFakeFicsServer &server, const std::vector<TBoardLine> &boards,
                   const std::vector<std::string> &moves);
// "moves <n>" is answered with these lines (the server's move list).
void ScriptMoveList(TFakeFicsServer &server, int gameNo, const std::vector<std::string> &lines);
// A new match: the "Creating:" line, the game start line and the first board.
std::vector<std::string> MatchStart(const TBoardLine &board, const std::string &whiteRating,
                                    const std::string &blackRating);
// When the client sends `move`, the board with it and then the opponent's reply board.
void ScriptMoveAndReply(TFakeFicsServer &server, const std::string &move,
                        const TBoardLine &afterMove, const TBoardLine &afterReply);

// "games" and "who" answered with a few rows in FICS proper's form or, with
// originalServer, in the original code's (names cut to their column, no
// rating marks, its own closing lines).
void ScriptListings(TFakeFicsServer &server, bool originalServer);
// Seek lines for four seeks (indexes 3, 7, 12, 40; 12 is a computer's),
// with the ratings as that server writes them.
std::vector<std::string> SeekLines(bool originalServer);

} // namespace fakefics
