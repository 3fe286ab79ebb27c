#pragma once
// The game tabs: one tab per shown game, in the order the games came. Every
// way a game tab leaves (its close button, a middle click, Game > Close tab,
// the server taking the game away, the user's next game replacing a finished
// one) goes through Close. The user's running game has no close button.

#include <QObject>
#include <functional>
#include <vector>

class TIcsGame;
class TTabControl;
class QWidget;

class TGameTabs : public QObject {
public:
  explicit TGameTabs(QWidget *parent);

  // The strip over the game page.
  TTabControl *Control() const { return Strip; }
  int Count() const { return int(Games.size()); }
  TIcsGame *At(int index) const;
  int IndexOf(const TIcsGame *game) const;
  // The game of the selected tab, or none.
  TIcsGame *Current() const;
  // A game of the user's is still being played in a tab.
  bool AnyPlaying() const;
  // Adds the game's tab, or renews its caption and close button; true when
  // the tab is new.
  bool Show(TIcsGame &game);
  void Select(const TIcsGame *game);
  // Closes the tab unless its game is the user's running one; the neighbour
  // to the right (or the last) is selected when the selected tab goes.
  bool Close(int index);
  void CloseCurrent();

  // The selected tab changed (by the user or by Close).
  std::function<void()> OnCurrentChanged;
  // A tab went; the game is still the session's until the handler closes it.
  std::function<void(TIcsGame &game)> OnClosed;
  // The strip appeared or went: the page under it moves.
  std::function<void()> OnStripChanged;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void SetCloseButton(int index, bool closable);

  TTabControl *Strip;
  std::vector<TIcsGame *> Games;
};
