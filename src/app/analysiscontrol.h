#pragma once
// Game > Analyse in the window: starts and stops the user's engine on the
// position the board shows, keeps the evaluation bar beside the board, and
// stops the analysis when the tab is left or the window is minimised.

#include <QObject>
#include <cstdint>
#include <string>

class TBoardModel;
class TBoardView;
class TEvalBar;
class TMainForm;

class TAnalysisControl : public QObject {
public:
  TAnalysisControl(TMainForm &form, TBoardView &board);

  // Starts on the shown position, or stops a running analysis.
  void Toggle();
  // The board shows another position or another tab's game.
  void ShownChanged();
  bool Running() const;
  // What the core tells of the running analysis.
  void Line(const std::string &text, const std::string &score);
  void Evaluation(int32_t whiteCentipawns);
  void Stopped(const std::string &why);
  const TEvalBar &Bar() const { return *EvalBar; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Stop();
  void PlaceBar();

  TMainForm &Form;
  TBoardView &Board;
  TEvalBar *EvalBar;
  // The model analysed; compared only, never used once it may be gone.
  const TBoardModel *Analysed = nullptr;
};
