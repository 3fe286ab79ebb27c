#pragma once
// The two engine panes beside the console: the user's engine (left, "My
// engine") and, for an observed game, what its two players' engines whisper
// and kibitz (left White, right Black).

#include "chess/position.h"

#include <string>

class QLabel;
class QPlainTextEdit;
class QWidget;
class TIcsGame;

class TEnginePanes {
public:
  explicit TEnginePanes(QWidget *parent);

  // The region of both panes.
  QWidget *Region() const { return Panes; }
  // The fonts of the settings.
  void ApplyFonts();

  // A line of the user's engine; the panes go back to it when they showed
  // an observed game.
  void EngineLine(const std::string &engineName, const std::string &text, const std::string &score);
  // A report of a player's engine in game; the user's own games show it as
  // the user's engine.
  void PlayerReport(TIcsGame &game, TSide side, const std::string &text, const std::string &score,
                    const std::string &engineName);
  // Empties both panes (a game of the user's begins).
  void Clear();
  // The game whose players the panes show, or none.
  const TIcsGame *ShownGame() const { return Shown; }
  // The game is gone: the panes stop following it.
  void Forget(const TIcsGame &game);

private:
  void BackToEngine(const std::string &engineName);

  QWidget *Panes;
  QWidget *MinePanel;
  QLabel *MineTitle;
  QPlainTextEdit *MineText;
  QWidget *TheirsPanel;
  QLabel *TheirsTitle;
  QPlainTextEdit *TheirsText;
  TIcsGame *Shown = nullptr;
};
