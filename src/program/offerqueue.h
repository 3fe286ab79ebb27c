#pragma once
// The challenges and the offers in the user's game that wait for the user's
// answer, oldest first; and, while the engine plays the account, a note of
// what its rules answered, shown until a deadline on the program's clock.

#include "ics/events.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

// One challenge or offer waiting for an answer.
struct TPendingOffer {
  bool Challenge = false;
  TOfferKind Offer = okDraw; // when no challenge
  std::string Player;
  std::string Rating;
  std::string Color; // the colour the challenger asks for; empty: either
  bool Rated = false;
  std::string Variant; // the server's game type: "blitz", "wild/fr", "crazyhouse"
  int Time = 0;
  int Increment = 0;
};

// What the bar says: "Bob (1720) challenges you: 5 0 rated blitz, Bob as white",
// "Bob offers a draw".
std::string OfferText(const TPendingOffer &offer);
// "accept Bob" or "accept draw"; the decline form alike.
std::string AnswerCommand(const TPendingOffer &offer, bool accept);

class TOfferQueue {
public:
  // How long a note of the engine's answer stays.
  static constexpr int64_t NoteMs = 6000;
  // A flood of challenges keeps only the newest this many.
  static constexpr size_t MaxWaiting = 100;

  // onChange: the entries or the note changed (may be left empty).
  explicit TOfferQueue(std::function<void()> onChange = {}) : OnChange(std::move(onChange)) {}

  // A challenge or an offer becomes the newest waiting entry (a newer one of
  // the same player and kind replaces the older); false for any other event.
  bool Take(const TIcsEvent &event);
  // Lines that end waiting entries: a withdrawn or removed challenge, an
  // answer typed in the console, a game that starts or ends.
  void Settle(const TIcsEvent &event);
  const std::deque<TPendingOffer> &Waiting() const { return Entries; }
  // Takes the oldest entry out and gives the command that answers it; empty
  // when nothing waits.
  std::string Answer(bool accept);
  void Clear();

  void ShowNote(const std::string &text);
  const std::string &Note() const { return NoteText; }
  // Drops the note once its time is up.
  void Poll();
  // When Poll has a note to drop; -1 when none shows.
  int64_t NextDeadlineMs() const;

private:
  std::function<void()> OnChange;
  void Changed();
  void DropPlayer(const std::string &player, bool challenges, bool offers);

  std::deque<TPendingOffer> Entries;
  std::string NoteText;
  int64_t NoteUntil = -1;
};
