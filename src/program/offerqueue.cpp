/*
 * Keeps the challenges and offers that wait for the user's answer in a deque, oldest first. Take
 * turns challenge and offer events into entries. Settle reads server lines and game starts and
 * ends to drop entries the server has already settled. Answer removes the front entry and returns
 * its command. A timed note sits beside the entries and is cleared by Poll once NoteUntil passes.
 * Each change that removes, adds or alters something goes through Changed to the OnChange hook.
 */
#include "program/offerqueue.h"

#include "base/clock.h"
#include "base/text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct TOfferWords {
  TOfferKind Kind;
  const char *Command; // what "accept" and "decline" take
  const char *Phrase;  // what the bar says after the handle
};

constexpr std::array<TOfferWords, 5> OfferWords = {{
    {okDraw, "draw", "offers a draw"},
    {okAbort, "abort", "would like to abort the game"},
    {okAdjourn, "adjourn", "would like to adjourn the game"},
    {okTakeBack, "takeback", "would like to take back"},
    {okPause, "pause", "would like to pause the game"},
}};

const TOfferWords &WordsFor(TOfferKind kind) {
  for (const TOfferWords &words : OfferWords)
    if (words.Kind == kind)
      return words;
  // A kind missing from the table falls back to the draw words.
  return OfferWords[0];
}

bool SamePlayer(const std::string &a, const std::string &b) {
  return SameTextAscii(a, b);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's length, so a text shorter than the prefix does not match.
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The first word of text: a handle when the line is about a player.
std::string FirstWord(std::string_view text) {
  // With no space, npos makes the whole text the word.
  return std::string(text.substr(0, text.find(' ')));
}

// "You decline the match offer from Bob." → "Bob"; empty for other lines.
std::string AnsweredPlayer(std::string_view text) {
  if (!StartsWith(text, "You accept ") && !StartsWith(text, "You decline "))
    return {};
  const size_t from = text.rfind(" from ");
  if (from == std::string_view::npos || !EndsWith(text, "."))
    return {};
  // from + 6 skips " from ", and the length also drops the final period: "You decline the match
  // offer from Bob." gives "Bob".
  return std::string(text.substr(from + 6, text.size() - from - 7));
}

} // namespace

std::string OfferText(const TPendingOffer &offer) {
  if (!offer.Challenge)
    return offer.Player + " " + WordsFor(offer.Offer).Phrase;
  std::string text = offer.Player;
  if (!offer.Rating.empty())
    text += " (" + offer.Rating + ")";
  // For example: "Bob (1720) challenges you: 5 0 rated blitz".
  text += " challenges you: " + std::to_string(offer.Time) + " " + std::to_string(offer.Increment) +
          (offer.Rated ? " rated " : " unrated ") + offer.Variant;
  if (!offer.Color.empty())
    text += ", " + offer.Player + " as " + offer.Color;
  return text;
}

std::string AnswerCommand(const TPendingOffer &offer, bool accept) {
  const std::string verb = accept ? "accept " : "decline ";
  // A challenge is answered by the challenger's handle, an offer by the kind's word.
  return verb + (offer.Challenge ? offer.Player : WordsFor(offer.Offer).Command);
}

bool TOfferQueue::Take(const TIcsEvent &event) {
  TPendingOffer offer;
  if (event.Kind == ieChallenge) {
    offer.Challenge = true;
    offer.Player = event.White;
    offer.Rating = event.WhiteRating;
    offer.Color = event.Color;
    offer.Rated = event.Rated;
    offer.Variant = event.GameType;
    offer.Time = event.Time;
    offer.Increment = event.Increment;
  } else if (event.Kind == ieOffer) {
    offer.Offer = event.OfferKind;
    offer.Player = event.Player;
  } else {
    return false;
  }
  // Removing the older entry of the same player and kind before the push moves a renewed one to
  // the back as the newest.
  std::erase_if(Entries, [&offer](const TPendingOffer &entry) {
    return entry.Challenge == offer.Challenge && entry.Offer == offer.Offer &&
           SamePlayer(entry.Player, offer.Player);
  });
  Entries.push_back(std::move(offer));
  // The push comes first, so the 101st entry pushes out the oldest.
  if (Entries.size() > MaxWaiting)
    Entries.pop_front();
  Changed();
  return true;
}

void TOfferQueue::Settle(const TIcsEvent &event) {
  if (Entries.empty())
    return;
  // A game start drops both challenges and offers of both players; a game end drops only their
  // offers.
  if (event.Kind == ieGameStart || event.Kind == ieGameEnd) {
    // Offers belong to the game they were made in; a challenge of one of the
    // players goes with the game that began.
    for (const std::string &player : {event.White, event.Black})
      DropPlayer(player, event.Kind == ieGameStart, true);
    return;
  }
  if (event.Kind != ieLine)
    return;
  const std::string_view text = event.Text;
  if (StartsWith(text, "Challenge from ") && EndsWith(text, " removed."))
    DropPlayer(std::string(text.substr(15, text.size() - 15 - 9)), true, false);
  else if (text.find(" withdraws ") == FirstWord(text).size())
    DropPlayer(FirstWord(text), text.find(" match ") != std::string_view::npos,
               text.find(" match ") == std::string_view::npos);
  else if (const std::string player = AnsweredPlayer(text); !player.empty())
    DropPlayer(player, true, true);
}

void TOfferQueue::DropPlayer(const std::string &player, bool challenges, bool offers) {
  const size_t before = Entries.size();
  std::erase_if(Entries, [&](const TPendingOffer &entry) {
    return SamePlayer(entry.Player, player) && (entry.Challenge ? challenges : offers);
  });
  // Changed is called only when something was removed.
  if (Entries.size() != before)
    Changed();
}

std::string TOfferQueue::Answer(bool accept) {
  if (Entries.empty())
    return {};
  const std::string command = AnswerCommand(Entries.front(), accept);
  Entries.pop_front();
  Changed();
  return command;
}

void TOfferQueue::Clear() {
  // With nothing to clear, no change is reported.
  if (Entries.empty() && NoteText.empty())
    return;
  Entries.clear();
  NoteText.clear();
  NoteUntil = -1;
  Changed();
}

void TOfferQueue::ShowNote(const std::string &text) {
  NoteText = text;
  NoteUntil = TickMs() + NoteMs;
  Changed();
}

void TOfferQueue::Poll() {
  // NoteUntil is -1 while no note shows, so the clock is not compared.
  if (NoteUntil >= 0 && TickMs() >= NoteUntil) {
    NoteText.clear();
    NoteUntil = -1;
    Changed();
  }
}

int64_t TOfferQueue::NextDeadlineMs() const {
  // This is the same deadline Poll tests, or -1 when no note shows.
  return NoteUntil;
}

void TOfferQueue::Changed() {
  if (OnChange)
    OnChange();
}
