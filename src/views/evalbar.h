#pragma once
// The evaluation bar beside the board: White's share of a column, from an
// even half at 0.00 towards the whole at a won position, White's end at
// White's side of the board.

#include <QWidget>
#include <cstdint>

// White's share of the bar (0..1) for an evaluation in centipawns from
// White's side: 0.5 at 0, about 0.73 at +4.00, 1 at a mate for White.
double WhiteShare(int32_t whiteCentipawns);

class TEvalBar : public QWidget {
public:
  explicit TEvalBar(QWidget *parent);
  void SetEvaluation(int32_t whiteCentipawns);
  // White's end at the top, as on a flipped board.
  void SetWhiteOnTop(bool onTop);
  double Share() const { return WhitePart; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  double WhitePart = 0.5;
  bool WhiteOnTop = false;
};
