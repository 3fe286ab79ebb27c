/*
 * Turns engine lines into values. ParseOptionLine splits the line into words. It takes the words
 * between "name" and the first "type" as the name, then pairs each key with the words up to the
 * next key. ParseInfoLine walks keyword and value pairs. "score" reads its own sub-words, and
 * "pv", "string", "refutation" and "currline" end the walk.
 */
#include "engine/uciparse.h"

#include "base/text.h"

#include <algorithm>
#include <limits>

namespace {

// An option limit beyond 32 bits is clamped rather than read as 0: a "max"
// of 0 below the "min" would leave nothing to choose.
int32_t OptionLimit(std::string_view text) {
  int64_t value = 0;
  if (ParseInteger(text, value))
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  // When ParseInteger rejects the text, a sign followed by digits alone is treated as beyond 32
  // bits and clamped by its sign, e.g. "-99999999999" gives INT32_MIN; any other text gives 0.
  const bool negative = !text.empty() && text[0] == '-';
  // The bool converts to 0 or 1, skipping one leading sign character.
  const std::string_view digits = text.substr(!text.empty() && (text[0] == '-' || text[0] == '+'));
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

bool IsOptionKey(const std::string &word) {
  return word == "type" || word == "default" || word == "min" || word == "max" || word == "var";
}

std::string JoinWords(const std::vector<std::string> &words, size_t first, size_t last) {
  std::string text;
  for (size_t i = first; i < last; ++i) {
    if (i > first)
      text += ' ';
    text += words[i];
  }
  return text;
}

TUciOptionKind KindOf(const std::string &word) {
  if (word == "check")
    return otCheck;
  if (word == "spin")
    return otSpin;
  if (word == "combo")
    return otCombo;
  if (word == "button")
    return otButton;
  return otString;
}

} // namespace

bool ParseOptionLine(std::string_view line, TUciOption &option) {
  const std::vector<std::string> words = SplitWords(line, WordBlankOrTab);
  // Four words is the least a valid line has: "option name X type".
  if (words.size() < 4 || words[0] != "option" || words[1] != "name")
    return false;
  size_t pos = 2;
  while (pos < words.size() && words[pos] != "type")
    ++pos;
  // pos 2 means there are no name words, and reaching the end means there is no "type".
  if (pos == 2 || pos >= words.size())
    return false;

  TUciOption parsed;
  // Names may contain blanks: "option name Clear Hash type button" gives "Clear Hash".
  parsed.Name = JoinWords(words, 2, pos);
  while (pos < words.size()) {
    const std::string &key = words[pos];
    size_t end = pos + 1;
    // A value runs up to the next key word, so "var Very Strong var Weak" gives the choices "Very
    // Strong" and "Weak".
    while (end < words.size() && !IsOptionKey(words[end]))
      ++end;
    const std::string value = JoinWords(words, pos + 1, end);
    if (key == "type")
      parsed.Kind = KindOf(value);
    else if (key == "default")
      parsed.Default = value == "<empty>" ? std::string() : value;
    else if (key == "min")
      parsed.Min = OptionLimit(value);
    else if (key == "max")
      parsed.Max = OptionLimit(value);
    else
      parsed.Vars.push_back(value);
    pos = end;
  }
  parsed.Value = parsed.Default;
  option = std::move(parsed);
  return true;
}

bool ParseInfoLine(std::string_view line, TUciInfo &info) {
  // The reset gives unmentioned fields their defaults, and also applies when false is returned.
  info = TUciInfo();
  const std::vector<std::string> words = SplitWords(line, WordBlankOrTab);
  if (words.empty() || words[0] != "info")
    return false;
  size_t i = 1;
  while (i < words.size()) {
    const std::string &word = words[i];
    const bool hasValue = i + 1 < words.size();
    const std::string_view value = hasValue ? std::string_view(words[i + 1]) : std::string_view();
    if (word == "score") {
      ++i;
      // Reads "cp" or "mate" with its number, plus bound words, and stops at the first other word.
      // The outer loop then reads that word as a key: "score cp 35 lowerbound nodes 100" gives
      // Score 35, Bound 1, then Nodes 100.
      while (i < words.size()) {
        const bool scoreValue = i + 1 < words.size();
        if ((words[i] == "cp" || words[i] == "mate") && scoreValue) {
          info.HasScore = true;
          info.ScoreIsMate = words[i] == "mate";
          info.Score = ToInt(words[i + 1], 0);
          i += 2;
        } else if (words[i] == "lowerbound") {
          info.Bound = 1;
          ++i;
        } else if (words[i] == "upperbound") {
          info.Bound = -1;
          ++i;
        } else {
          break;
        }
      }
      // continue skips the two-word step, because the score loop has already moved i.
      continue;
    }
    if (word == "pv") {
      // The moves run to the end of the line, so the walk stops here.
      info.PV = JoinWords(words, i + 1, words.size());
      break;
    }
    // The text after these words runs to the end of the line, so none of it is read as keys.
    if (word == "string" || word == "refutation" || word == "currline")
      break;
    if (hasValue) {
      if (word == "depth")
        info.Depth = ToInt(value, -1);
      else if (word == "seldepth")
        info.SelDepth = ToInt(value, -1);
      else if (word == "multipv")
        info.MultiPV = ToInt(value, 1);
      else if (word == "nodes")
        info.Nodes = ToInt64(value, -1);
      else if (word == "nps")
        info.Nps = ToInt64(value, -1);
      else if (word == "time")
        info.TimeMs = ToInt64(value, -1);
      else if (word == "currmove")
        info.CurrMove = std::string(value);
      else if (word == "currmovenumber")
        info.CurrMoveNumber = ToInt(value, -1);
    }
    // Each other key is taken with exactly one value, so unknown pairs such as "hashfull 500" are
    // skipped whole. A last key with no value is skipped too.
    i += 2;
  }
  return true;
}
