/*
 * Shows engine output in two titled read-only panes stacked in one column. Shown holds the
 * observed game whose players fill the panes; null means they belong to the user's engine, and
 * BackToEngine clears panes and titles once on the way back to it. Shown is only compared, and
 * Forget keeps a departed game's address from matching a later game.
 */
#include "app/enginepanes.h"

#include "app/textboxes.h"
#include "ics/icsgame.h"
#include "views/chatview.h"
#include "views/fonts.h"
#include "views/palette.h"
#include "views/textconvert.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

TEnginePanes::TEnginePanes(QWidget *parent)
    : Panes(MakePanel(parent)), MinePanel(MakePanel(Panes)),
      MineTitle(new QLabel("My engine", MinePanel)), MineText(MakeReadOnlyBox(MinePanel, false)),
      TheirsPanel(MakePanel(Panes)), TheirsTitle(new QLabel("Opponent's engine", TheirsPanel)),
      TheirsText(MakeReadOnlyBox(TheirsPanel, false)) {
  Panes->setObjectName("engines");
  MineText->setObjectName("my engine");
  TheirsText->setObjectName("their engine");
  MineTitle->setObjectName("my engine title");
  TheirsTitle->setObjectName("their engine title");
  for (QLabel *title : {MineTitle, TheirsTitle}) {
    QPalette colours = title->palette();
    colours.setColor(QPalette::WindowText, ColDimText);
    title->setPalette(colours);
  }
  auto *column = new QVBoxLayout(Panes);
  column->setContentsMargins(0, 0, 0, 0);
  for (auto [panel, title, text] : {std::tuple{MinePanel, MineTitle, MineText},
                                    std::tuple{TheirsPanel, TheirsTitle, TheirsText}}) {
    auto *pane = new QVBoxLayout(panel);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);
    pane->addWidget(title);
    pane->addWidget(text, 1);
    column->addWidget(panel, 1);
  }
}

void TEnginePanes::BackToEngine(const std::string &engineName) {
  // Already on the user's engine: nothing is cleared, so its lines keep piling up.
  if (!Shown)
    return;
  Shown = nullptr;
  MineText->clear();
  TheirsText->clear();
  MineTitle->setText(Q(engineName));
  TheirsTitle->clear();
}

void TEnginePanes::EngineLine(const std::string &engineName, const std::string &text,
                              const std::string &score) {
  BackToEngine(engineName);
  // The score follows three spaces, as "name   +0.35". A line without a score that starts with "--
  // " leaves the title and its last score alone; any other line resets it to the bare name.
  if (!score.empty())
    MineTitle->setText(Q(engineName + "   " + score));
  else if (text.compare(0, 3, "-- ") != 0)
    MineTitle->setText(Q(engineName));
  AppendToBox(MineText, ShownChatText(text));
}

void TEnginePanes::PlayerReport(TIcsGame &game, TSide side, const std::string &text,
                                const std::string &score, const std::string &engineName) {
  const bool mine = game.MyColor().has_value();
  QLabel *title = TheirsTitle;
  QPlainTextEdit *pane = TheirsText;
  // In the user's own game every report goes to the right pane under the reporting player's name.
  // In an observed game White goes left and Black right, and a game other than Shown clears both
  // panes and names both titles.
  if (mine) {
    BackToEngine(engineName);
  } else {
    if (Shown != &game) {
      Shown = &game;
      MineText->clear();
      TheirsText->clear();
      MineTitle->setText(Q(game.PlayerName(TSide::White)));
      TheirsTitle->setText(Q(game.PlayerName(TSide::Black)));
    }
    if (side == TSide::White) {
      title = MineTitle;
      pane = MineText;
    }
  }
  const std::string name = game.PlayerName(side);
  title->setText(Q(score.empty() ? name : name + "   " + score));
  if (mine)
    AppendToBox(pane, ShownChatText(text));
  else
    pane->appendPlainText(ShownChatText(text));
}

void TEnginePanes::Clear() {
  MineText->clear();
  TheirsText->clear();
}

void TEnginePanes::Forget(const TIcsGame &game) {
  if (Shown == &game)
    Shown = nullptr;
}

void TEnginePanes::ApplyFonts() {
  for (QWidget *control : std::initializer_list<QWidget *>{MineText, TheirsText})
    ApplyFont(*control, "ui", 8, ColText);
  for (QLabel *title : {MineTitle, TheirsTitle})
    ApplyTitleFont(*title);
}
