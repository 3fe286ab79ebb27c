/*
 * Connects the core's local analysis to the board view. Toggle starts the engine on the shown
 * position and remembers the board model it came from. ShownChanged follows new positions of that
 * model but stops when another model is shown. The callbacks installed in the constructor route
 * engine lines to the panes and evaluations to the bar. Stop only asks the core to stop; the
 * cleanup (forgetting the model, hiding the bar, rearming the driver, updating menus) lives in
 * OnStopped.
 */
#include "app/analysiscontrol.h"

#include "app/enginepanes.h"
#include "app/mainform.h"
#include "app/tickdriver.h"
#include "views/boardview.h"
#include "views/evalbar.h"

#include <QEvent>
#include <algorithm>

TAnalysisControl::TAnalysisControl(TMainForm &form, TBoardView &board)
    : QObject(&form), Form(form), Board(board), EvalBar(new TEvalBar(&board)) {
  EvalBar->setObjectName("evaluation");
  EvalBar->hide();
  // The form is watched for minimising and the board for resizes; see eventFilter.
  Form.installEventFilter(this);
  Board.installEventFilter(this);
  TLocalAnalysis &analysis = Form.Core.Analysis;
  analysis.OnLine = [this](const std::string &text, const std::string &score) {
    Form.EnginePanes().EngineLine(Form.Core.Analysis.EngineName(), text, score);
  };
  analysis.OnEvaluation = [this](int32_t whiteCentipawns) {
    EvalBar->SetEvaluation(whiteCentipawns);
  };
  analysis.OnStopped = [this](const std::string &why) {
    Analysed = nullptr;
    EvalBar->hide();
    // The engine's descriptor is closed: the driver must no longer watch it.
    Form.TickDriver().Rearm();
    Form.UpdateMenus();
    if (!why.empty())
      Form.SetStatusMessage(why, true);
  };
}

bool TAnalysisControl::Running() const {
  return Form.Core.Analysis.Running();
}

void TAnalysisControl::Toggle() {
  if (Running()) {
    Stop();
    Form.SetStatusMessage("Analysis stopped", false);
    return;
  }
  const TBoardModel *shown = Board.Model();
  if (!shown)
    return;
  if (const std::string why = Form.Core.StartAnalysis(shown->ShownPosition()); !why.empty()) {
    Form.SetStatusMessage(why, true);
    return;
  }
  // Analysed is set only after the core accepted the start, so a refused start leaves the bar
  // hidden and the previous state intact.
  Analysed = shown;
  // The driver is rearmed so it picks up the descriptor of the engine that was just started.
  Form.TickDriver().Rearm();
  // The bar shows an even position until the engine reports its first evaluation.
  EvalBar->SetEvaluation(0);
  PlaceBar();
  EvalBar->show();
  Form.UpdateMenus();
  Form.SetStatusMessage("Analysing with " + Form.Core.Analysis.EngineName(), false);
}

void TAnalysisControl::ShownChanged() {
  if (!Running())
    return;
  const TBoardModel *shown = Board.Model();
  // Only pointer identity is checked: switching to another tab's game gives a different model, and
  // that stops the analysis.
  if (shown != Analysed) {
    Stop();
    return;
  }
  Form.Core.Analysis.Follow(shown->ShownPosition());
  PlaceBar();
}

void TAnalysisControl::Stop() {
  Form.Core.Analysis.Stop();
}

// In the room left of the board when there is some, else over its frame.
void TAnalysisControl::PlaceBar() {
  // For example, extent 720 gives a bar 20 pixels wide; on a 1000-pixel-wide view the board starts
  // at 140, so the bar sits at x = 118. A board that fills the width gives x = 0, over the frame.
  const int extent = Board.BoardExtent();
  const int width = std::max(6, extent / 36);
  const int boardLeft = (Board.width() - extent) / 2;
  EvalBar->setGeometry(std::max(0, boardLeft - width - 2), 0, width, extent);
  // The bar's orientation follows the board, with white on top when the model is flipped.
  EvalBar->SetWhiteOnTop(Board.Model() && Board.Model()->Flipped);
}

bool TAnalysisControl::eventFilter(QObject *watched, QEvent *event) {
  if (watched == &Form && event->type() == QEvent::WindowStateChange && Form.isMinimized())
    Stop();
  else if (watched == &Board && event->type() == QEvent::Resize && Running())
    PlaceBar();
  // Passing the event on to the base filter means these events still reach the form and the board.
  return QObject::eventFilter(watched, event);
}
