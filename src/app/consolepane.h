#pragma once
// The console pane: the server's text, the command line under it and the
// player menu over it (a right click on a handle acts on that player). Lines
// that arrive between two turns of the event loop are written as one batch.

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWidget;
class TAppCore;

// The handle in a console word: the run of ASCII letters and digits around
// position pos of text, without leading digits; empty when under 3 characters.
QString HandleAt(const QString &text, qsizetype pos);

class TConsolePane : public QObject {
public:
  TConsolePane(QWidget *parent, TAppCore &core);

  QWidget *Region() const { return Pane; }
  QLineEdit *Input() const { return Edit; }
  QPlainTextEdit *Text() const { return Box; }
  QMenu *PlayerMenu() const { return Menu; }
  // The pane's height that shows this many lines of text.
  int HeightFor(int lines) const;
  // The fonts of the settings.
  void ApplyFonts();

  // Queues a server line for the next batch.
  void AddLine(const std::string &text);
  // Writes the lines that arrived since the last batch.
  void Flush();
  // Keeps a typed command among the three recent ones (not the menu's own).
  void AddRecent(const std::string &command);
  // Fills the player menu for the text point of the console (-1,-1: the
  // keyboard, no handle).
  void PreparePlayerMenu(QPoint point);
  // Opens the player menu for a handle clicked elsewhere (a chat tab).
  void PopupPlayerMenu(const std::string &handle, QPoint globalPos);

  // The player menu's Tell and Match for a handle.
  std::function<void(const std::string &handle)> OnTell;
  std::function<void(const std::string &handle)> OnMatch;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreatePlayerMenu();
  void EnableItems();
  QAction *AddItem(const char *caption, const char *hint, std::function<void()> action);
  QAction *AddPlayerItem(const char *caption, const char *hint, const char *command);
  void SendRecent(size_t index);
  QString WordAt(QPoint point) const;

  TAppCore &Core;
  QWidget *Pane;
  QLabel *Title;
  QLineEdit *Edit;
  QPlainTextEdit *Box;
  QMenu *Menu = nullptr;
  QAction *RecentSeparator = nullptr;
  std::array<QAction *, 3> RecentItems{};
  QAction *CopyItem = nullptr;
  QAction *PlayerName = nullptr;
  std::vector<QAction *> ServerItems;
  std::vector<QAction *> PlayerItems;
  // The handle under the mouse when the menu opened.
  std::string Player;
  QStringList Pending;
  bool FlushQueued = false;
};
