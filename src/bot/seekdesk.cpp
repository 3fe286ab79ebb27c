/*
 * Posts the account's seeks and takes them back. Post gathers up to MaxSeeks distinct seek
 * commands from the pools in force and sends them once per idle spell, only while online, not
 * playing, not draining and not held by an accepted challenge; SeeksOut marks the spell as served
 * until GameEnded clears it. OnServerEvent keeps the set of seek indices the server lists under
 * the account's handle, and GameStarted uses that set to decide whether an "unseek" is needed.
 */
#include "bot/seekdesk.h"

#include "base/clock.h"
#include "base/text.h"
#include "bot/botrules.h"
#include "bot/challengerules.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// "seek 3 0 r m" as "3 0 rated".
std::string SeekText(const std::string &command) {
  std::vector<std::string> words = SplitWords(command);
  if (!words.empty() && SameTextAscii(words[0], "seek"))
    words.erase(words.begin());
  std::string text;
  int numbers = 0;
  std::string rating;
  for (const std::string &word : words) {
    int32_t number = 0;
    // Only the first two integers are kept; a third number in the command is dropped from the
    // shown text.
    if (numbers < 2 && ParseInteger(word, number)) {
      text += (numbers++ ? " " : "") + word;
    } else if (word == "r" || word == "rated") {
      rating = "rated";
    } else if (word == "u" || word == "unrated") {
      rating = "unrated";
    }
  }
  if (!rating.empty())
    text += (text.empty() ? "" : " ") + rating;
  // A command with neither numbers nor a rating word, such as a bare "seek", is shown as given.
  return text.empty() ? command : text;
}

} // namespace

void TSeekDesk::LoggedIn() {
  SeeksOut = false;
  OwnSeeks.clear();
}

void TSeekDesk::ChallengeAccepted() {
  ChallengeHeldUntil = TickMs() + ChallengeHoldMs;
}

int64_t TSeekDesk::NextDeadlineMs() const {
  // While the seeks are still due, the end of a challenge's hold is the next thing to wake for;
  // once they are posted, nothing here waits.
  return SeeksOut ? -1 : ChallengeHeldUntil;
}

void TSeekDesk::Post(bool draining) {
  // The hold counts only while it is set and still in the future; once it passes, the seeks go out
  // on the next call.
  if (SeeksOut || draining || Session.State != ssOnline || Session.PlayingNow() ||
      (ChallengeHeldUntil >= 0 && TickMs() < ChallengeHeldUntil))
    return;
  std::vector<std::string> seeks;
  for (const TPool &pool : PoolsInForce(Settings))
    for (const std::string &seek : pool.Seeks)
      if (seeks.size() < MaxSeeks && std::find(seeks.begin(), seeks.end(), seek) == seeks.end())
        seeks.push_back(seek);
  ChallengeHeldUntil = -1;
  // The spell counts as served even with no seeks to send, so an empty pool set is not retried on
  // every tick.
  SeeksOut = true;
  if (seeks.empty())
    return;
  // The listing is reset before the new seek lines arrive, so GameStarted judges only these seeks.
  OwnSeekSeen = false;
  OwnSeeks.clear();
  SeeksPosted = true;
  std::string shown;
  for (const std::string &seek : seeks) {
    Session.SendCommand(seek, false);
    shown += (shown.empty() ? "" : ", ") + SeekText(seek);
  }
  Reporter.Note("seeking: " + shown);
}

void TSeekDesk::OnServerEvent(const TIcsEvent &event) {
  if (event.Kind == ieSeek && LowerAscii(event.Player) == LowerAscii(Session.ServerHandle)) {
    OwnSeekSeen = true;
    OwnSeeks.insert(event.SeekIndex);
  } else if (event.Kind == ieSeekRemove) {
    for (const int index : event.Removed)
      OwnSeeks.erase(index);
  } else if (event.Kind == ieSeekClear) {
    OwnSeeks.clear();
  }
}

void TSeekDesk::GameStarted() {
  ChallengeHeldUntil = -1;
  // Without the server's seek lines nobody can tell whether it took them back.
  const bool kept = !OwnSeeks.empty() || !OwnSeekSeen;
  // When lines were seen and all were removed or cleared, no "unseek" goes out; when none were
  // seen at all, one is sent to be sure.
  if (SeeksPosted && kept)
    Session.SendCommand("unseek", false);
  SeeksPosted = false;
  OwnSeeks.clear();
}
