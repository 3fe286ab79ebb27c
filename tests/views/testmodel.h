/*
 * TTestModel answers the board model's questions from public fields that a test sets directly:
 * names, clocks, low-time flags, engine notes, title and result hiding. Moves handed to SubmitMove
 * are only recorded as UCI text and never played. CanUserMove refuses and sets a message while
 * Allowed is false. Play and PlayLongGame drive Game itself, so views read a real position and
 * move record.
 */
#pragma once
// A board model for the view tests: it records the moves handed to it and
// refuses input the way a server game does.

#include "chess/boardmodel.h"
#include "chess/game.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "randomgame.h"

#include <string>
#include <vector>

class TTestModel : public TBoardModel {
public:
  explicit TTestModel(const std::string &fen = {}) {
    // An empty FEN leaves Game as it was built.
    if (!fen.empty())
      NewGame(Game, fen);
  }
  bool CanUserMove() override {
    if (!Allowed)
      SetMessage("Not your move", true);
    return Allowed;
  }
  bool CanPremove() override { return PremoveAllowed; }
  void SubmitMove(TMove m, bool byEngine) override {
    Submitted.push_back(MoveToUci(m));
    // Stays true once any engine move was submitted.
    SubmittedByEngine = SubmittedByEngine || byEngine;
  }
  std::string PlayerName(TSide side) override { return Names[Index(side)]; }
  bool HasClocks() override { return Clocks; }
  int64_t ClockMs(TSide side) override { return ClockValues[Index(side)]; }
  bool LowTime(TSide side) override { return Low[Index(side)]; }
  std::string MoveNote(int ply) override {
    // Plies past the end of Notes have no note, so Notes may be shorter than the game.
    return ply < static_cast<int>(Notes.size()) ? Notes[ply] : std::string();
  }
  std::string Title() override { return TitleText; }
  std::string ResultText() override {
    // The base class result is hidden while HideResult is set.
    return HideResult ? std::string() : TBoardModel::ResultText();
  }

  // Plays moves given in coordinate form from the current position.
  void Play(const std::vector<std::string> &moves) {
    for (const std::string &text : moves) {
      TMove m;
      // A move that does not parse is skipped silently, so a typo shortens the game instead of
      // failing the test.
      if (ParseMove(Game.Pos, text, m))
        PlayMove(Game, m);
    }
  }

  void PlayLongGame(int plies) { PlayRandomGame(Game, plies); }

  bool Allowed = true;
  bool PremoveAllowed = false;
  std::vector<std::string> Submitted;
  bool SubmittedByEngine = false;
  std::string Names[2] = {"White", "Black"};
  bool Clocks = false;
  int64_t ClockValues[2] = {0, 0};
  bool Low[2] = {false, false};
  std::vector<std::string> Notes;
  std::string TitleText;
  bool HideResult = false;
};
