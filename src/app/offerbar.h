#pragma once
// The bar over the board for what waits for the user's answer: the oldest
// challenge or offer with Accept and Decline and how many more wait, or for a
// few seconds what the engine's rules answered. Hidden while there is
// nothing to say. It only shows the queue and hands the answer on.

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class TOfferQueue;

class TOfferBar : public QWidget {
public:
  TOfferBar(QWidget *parent, TOfferQueue &queue);

  // Shows the queue's oldest entry or its note.
  void Refresh();
  QString Text() const;
  QPushButton *AcceptButton() const { return Accept; }
  QPushButton *DeclineButton() const { return Decline; }

  // The command that answers the entry the user acted on.
  std::function<void(const std::string &command)> OnCommand;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Answer(bool accept);
  void Place();

  TOfferQueue &Queue;
  QLabel *Label;
  QPushButton *Accept;
  QPushButton *Decline;
};
