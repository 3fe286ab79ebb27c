/*
 * Turns free-form analysis text, as players kibitz or whisper it, into the program's one-line "T:
 * D: S: nps:" form. ParseAnalysis splits the message at a "pv" marker, blanks out punctuation in
 * the part before it, and walks its words, taking keyword and value pairs ("depth 12", "12 ply",
 * "nps 900k") and self-describing words ("1.5s", "d14", "+0.35/14"). The analysiswords predicates
 * decide what a word can be, and FormatScore turns scores into signed pawns. PvToSan replays the
 * variation against the game to write it in SAN; stray words that look like moves stand in for the
 * variation when no "pv" marker is found.
 */
#include "ics/analysis.h"

#include "base/text.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "ics/session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace analysiswords;

namespace {

// Only lowercase letters count; it is applied to the lowered message, so that is enough.
bool IsLetter(char c) {
  return c >= 'a' && c <= 'z';
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The views point into text, so the string behind text must outlive the returned vector.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  SplitViews(text, words, WordBlankOrTab);
  return words;
}

// Moves read from pos on, in SAN; k counts them.
std::string ReadMoves(TPosition pos, const std::vector<std::string_view> &words, int &count) {
  std::string san;
  count = 0;
  // pos is a copy, so the caller's position never moves. Words that clean to nothing, such as
  // "12.", are skipped, and the first word ParseMove rejects ends the reading, so count is the
  // length of the readable prefix.
  for (std::string_view word : words) {
    const std::string move = CleanMove(word);
    if (move.empty())
      continue;
    TMove m;
    if (!ParseMove(pos, move, m))
      break;
    if (!san.empty())
      san += ' ';
    san += MoveToSan(pos, m);
    MakeMove(pos, m);
    ++count;
  }
  return san;
}

} // namespace

namespace analysiswords {

// An empty word is not digits, so a missing next word (an empty view) never matches a digit test.
bool IsDigits(std::string_view word) {
  if (word.empty())
    return false;
  for (char c : word)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// At most one dot, and digits must follow it: "12.5" and ".5" pass, "5." and "1.2.3" fail.
bool IsDecimal(std::string_view word) {
  const size_t dot = word.find('.');
  if (dot == std::string_view::npos)
    return IsDigits(word);
  const std::string_view before = word.substr(0, dot);
  return (before.empty() || IsDigits(before)) && IsDigits(word.substr(dot + 1));
}

// One trailing k, K, M or G is allowed: "900k" and "1.2M" pass, while "k" alone leaves an empty
// word and fails.
bool IsCount(std::string_view word) {
  if (!word.empty()) {
    const char last = word.back();
    if (last == 'k' || last == 'K' || last == 'M' || last == 'G')
      word.remove_suffix(1);
  }
  return IsDecimal(word);
}

// After an optional sign, a mate form needs digits ("#3", "M-2", "+#5"); any other word must hold
// a dot, so a bare "35" is no score token and counts as a score only after a keyword.
bool IsScoreToken(std::string_view word) {
  if (!word.empty() && (word[0] == '+' || word[0] == '-'))
    word.remove_prefix(1);
  if (!word.empty() && (word[0] == '#' || word[0] == 'M')) {
    word.remove_prefix(1);
    if (!word.empty() && (word[0] == '+' || word[0] == '-'))
      word.remove_prefix(1);
    return IsDigits(word);
  }
  return word.find('.') != std::string_view::npos && IsDecimal(word);
}

// A castling prefix is accepted whatever follows it. Any other word needs 2 to 8 characters from
// the allowed set and at least one file letter followed by a rank digit: "e4", "Nf3" and "exd5"
// pass, "Kh" fails.
bool LooksLikeMove(std::string_view word) {
  if (word.substr(0, 3) == "O-O" || word.substr(0, 3) == "0-0")
    return true;
  if (word.size() < 2 || word.size() > 8)
    return false;
  static const std::string_view allowed = "#+-12345678=BKNQRabcdefghnqrx";
  bool square = false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (allowed.find(word[i]) == std::string_view::npos)
      return false;
    if (i + 1 < word.size() && word[i] >= 'a' && word[i] <= 'h' && word[i + 1] >= '1' &&
        word[i + 1] <= '8')
      square = true;
  }
  return square;
}

} // namespace analysiswords

// "12.e4" loses "12" and then its dot, "12...Nf6" becomes "Nf6", and "e4!?" becomes "e4". A bare
// "12" or "12." comes back empty.
std::string CleanMove(std::string_view word) {
  size_t digits = 0;
  while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
    ++digits;
  if (digits > 0 && digits < word.size() && word[digits] == '.')
    word.remove_prefix(digits);
  while (!word.empty() && word[0] == '.')
    word.remove_prefix(1);
  while (!word.empty() && (word.back() == '!' || word.back() == '?'))
    word.remove_suffix(1);
  if (IsDigits(word))
    return {};
  return std::string(word);
}

// Integer words are read as centipawns: "35" gives "+0.35", "-120" gives "-1.20", and "+5" gives
// "+0.05" through the two-digit padding. Any other word starting with a digit or a dot gets a plus
// sign ("0.35" becomes "+0.35"); "#3" and "-0.3" pass as they are.
std::string FormatScore(std::string_view word) {
  std::string result(word);
  const bool signedDigits =
      word.size() > 1 && (word[0] == '+' || word[0] == '-') && IsDigits(word.substr(1));
  if (IsDigits(word) || signedDigits) {
    // Words too long for a centipawn value are left as they are: no score.
    const std::string_view digits = signedDigits ? word.substr(1) : word;
    if (digits.size() > 10)
      return result;
    long long value = ToInt64(digits, 0);
    if (value > 2147483647LL)
      return result;
    if (word[0] == '-')
      value = -value;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%.2lld", value < 0 ? "-" : "+",
                  std::llabs(value) / 100, std::llabs(value) % 100);
    return text;
  }
  if (!result.empty() && (result[0] == '.' || (result[0] >= '0' && result[0] <= '9')))
    result.insert(0, 1, '+');
  return result;
}

std::string FormatAnalysis(const std::string &time, const std::string &depth,
                           const std::string &score, const std::string &nps,
                           const std::string &pv) {
  auto part = [](const std::string &text) { return text.empty() ? std::string("-") : text; };
  return "T: " + part(time) + "  D: " + part(depth) + "  S: " + part(score) +
         "  nps: " + part(nps) + "  " + part(pv);
}

std::string PvToSan(const TGame &game, std::string_view text) {
  const std::vector<std::string_view> words = Words(text);
  // All moves but the last are replayed, so a variation written for the position before the latest
  // move still reads; with PlyCount 0 or 1 this position is the start position.
  const int plies = std::clamp(game.PlyCount, 0, MaxPlies);
  TPosition before = game.StartPos;
  for (int i = 0; i + 1 < plies; ++i)
    MakeMove(before, game.Moves[size_t(i)]);
  int fromBefore = 0, fromNow = 0;
  const std::string sanBefore = ReadMoves(before, words, fromBefore);
  const std::string sanNow = ReadMoves(game.Pos, words, fromNow);
  if (fromBefore == 0 && fromNow == 0)
    return std::string(TrimBlanks(text));
  // On a tie the position before the last move wins. When neither position reads a move, the
  // trimmed text is returned unchanged.
  return fromBefore >= fromNow ? sanBefore : sanNow;
}

TAnalysis ParseAnalysis(const TGame &game, std::string_view message) {
  const std::string low = LowerAscii(message);
  // The whole words "cp" or "mate" mark UCI-style output; padding with blanks lets them match at
  // either end. Only then is a bare integer after "time" read as milliseconds.
  const bool hasUnits = (" " + low + " ").find(" cp ") != std::string::npos ||
                        (" " + low + " ").find(" mate ") != std::string::npos;

  std::string head(message), variation;
  // The first "pv" that no letter precedes and that a blank, ':' or '=' follows splits the
  // message. "depth 12 score cp 35 pv e2e4 e7e5" gives the head "depth 12 score cp 35 " and the
  // variation "e2e4 e7e5", while "multipv" is no marker.
  for (size_t i = 0; i + 2 < low.size(); ++i) {
    const char after = low[i + 2];
    if (low.compare(i, 2, "pv") == 0 && (after == ' ' || after == ':' || after == '=') &&
        (i == 0 || !IsLetter(low[i - 1]))) {
      head = std::string(message.substr(0, i));
      variation = std::string(message.substr(i + 3));
      break;
    }
  }
  // Punctuation becomes blanks, so "score: 0.35" or "(d=12)" split into plain words; '/' is kept
  // for the "+0.35/14" form.
  for (char &c : head)
    if (std::string_view("(),:;=[]{|}").find(c) != std::string_view::npos)
      c = ' ';

  std::string time, depth, score, nps, looseMoves;
  const std::vector<std::string_view> words = Words(head);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const std::string lw = LowerAscii(word);
    const std::string_view next = i + 1 < words.size() ? words[i + 1] : std::string_view();
    const std::string lnext = LowerAscii(next);
    bool takesNext = true;
    if ((lw == "depth" || lw == "d" || lw == "dep") && IsDigits(next)) {
      depth = next;
    } else if ((lw == "score" || lw == "eval" || lw == "cp") &&
               (IsScoreToken(next) || FormatScore(next) != next)) {
      // The value also passes when FormatScore changes it, which takes plain centipawn integers:
      // "cp 35" gives "+0.35".
      score = FormatScore(next);
    } else if (lw == "mate" && (IsDigits(next) ||
                                (next.size() > 1 && next[0] == '-' && IsDigits(next.substr(1))))) {
      // "mate 3" gives "+M3" and "mate -2" gives "-M2".
      score = next[0] == '-' ? "-M" + std::string(next.substr(1)) : "+M" + std::string(next);
    } else if ((lw == "time" || lw == "t") && hasUnits && IsDigits(next) && next.size() < 12) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1fs", double(ToInt64(next, 0)) / 1000);
      time = text;
    } else if ((lw == "time" || lw == "t") && IsDecimal(next)) {
      // Without units the value is seconds as written: "t 12.5" gives "12.5s".
      time = std::string(next) + "s";
    } else if ((lw == "nodes" || lw == "tbhits" || lw == "seldepth" || lw == "hashfull" ||
                lw == "multipv") &&
               IsCount(next)) {
    } else if (lw == "nps" && IsCount(next)) {
      nps = next;
    } else if (IsCount(word) && lnext == "nps") {
      // "900k nps" gives "900k", and "900 knps" below gives "900k" too.
      nps = word;
    } else if (IsCount(word) && lnext == "knps") {
      nps = std::string(word) + "k";
    } else if (IsDecimal(word) &&
               (lnext == "s" || lnext == "sec" || lnext == "secs" || lnext == "seconds")) {
      // "3.2 sec" gives "3.2s"; "14 ply" below gives depth "14".
      time = std::string(word) + "s";
    } else if (IsCount(word) && (lnext == "nodes" || lnext == "n")) {
    } else if (IsDigits(word) && (lnext == "ply" || lnext == "plies")) {
      depth = word;
    } else {
      takesNext = false;
      const size_t slash = word.find('/');
      // Forms in a single word: "900knps" gives "900k", "123456nps" gives "123456", "1.5s" is kept
      // as the time, and "d14" gives depth "14".
      if (lw.size() > 4 && EndsWith(lw, "knps") && IsCount(word.substr(0, word.size() - 4))) {
        nps = std::string(word.substr(0, word.size() - 4)) + "k";
      } else if (lw.size() > 3 && EndsWith(lw, "nps") && IsCount(word.substr(0, word.size() - 3))) {
        nps = word.substr(0, word.size() - 3);
      } else if (lw.size() > 1 && EndsWith(lw, "s") && IsDecimal(word.substr(0, word.size() - 1))) {
        time = word;
      } else if (lw.size() > 1 && lw[0] == 'd' && IsDigits(word.substr(1))) {
        depth = word.substr(1);
      } else if (slash != std::string_view::npos && IsScoreToken(word.substr(0, slash))) {
        // "+0.35/14" gives score "+0.35" and depth "14"; the depth is taken only when digits
        // follow the slash.
        score = FormatScore(word.substr(0, slash));
        if (IsDigits(word.substr(slash + 1)))
          depth = word.substr(slash + 1);
      } else if (IsScoreToken(word) && score.empty()) {
        // A lone score token is taken only while no score is set, so the first one wins. A later
        // keyword pair still overwrites it.
        score = FormatScore(word);
      } else if (LooksLikeMove(CleanMove(word))) {
        if (!looseMoves.empty())
          looseMoves += ' ';
        looseMoves += word;
      }
    }
    if (takesNext)
      ++i;
  }

  if (variation.empty())
    variation = looseMoves;
  // The message counts as analysis only with a score and at least a depth or a variation;
  // otherwise the empty result means no analysis.
  if (score.empty() || (depth.empty() && TrimBlanks(variation).empty()))
    return {};
  // Only plain digits are regrouped by FormatCount; suffixed counts such as "900k" stay as read,
  // and the length limit keeps the value within 64 bits.
  if (IsDigits(nps) && nps.size() < 16)
    nps = FormatCount(ToInt64(nps, 0));
  return {FormatAnalysis(time, depth, score, nps, PvToSan(game, variation)), score};
}
