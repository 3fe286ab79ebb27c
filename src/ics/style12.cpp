/*
 * Reads a style-12 board line into a TStyle12 record, turns such a record into a FEN string, and
 * converts clock texts into milliseconds. ParseStyle12 splits the line into a thread-local token
 * vector that is reused across calls, checks the header and the eight board tokens, and fills a
 * local record. It moves that record into the caller's only on success, so a rejected line leaves
 * the caller's record as it was. Style12ToFen reads only the board, side to move, castling bits,
 * double-pawn file, irreversible count and move number.
 */
#include "ics/protoparse.h"

#include <cstdint>

using namespace ficsproto;

bool ParseStyle12(std::string_view line, TStyle12 &record) {
  thread_local std::vector<std::string_view> tokens;
  SplitViews(line, tokens);
  // Servers built on the original FICS code end the line after the flip
  // token: 31 tokens, without clock-ticking and lag.
  if (tokens.size() < 31 || tokens[0] != "<12>")
    return false;
  // Each of the eight board tokens must hold exactly one character per file, because Style12ToFen
  // walks them character by character.
  for (int rank = 0; rank < 8; ++rank)
    if (tokens[1 + rank].size() != 8)
      return false;

  TStyle12 parsed;
  for (int rank = 0; rank < 8; ++rank)
    parsed.Ranks[rank] = tokens[1 + rank];
  // Any token other than "B" counts as White.
  parsed.ToMove = tokens[9] == "B" ? TSide::Black : TSide::White;
  parsed.DoublePawn = ToInt(tokens[10], -1);
  // Tokens 11 to 14 map in order to bits 1, 2, 4 and 8; only the exact text "1" sets a bit.
  const int castlingBits[4] = {1, 2, 4, 8};
  for (int i = 0; i < 4; ++i)
    if (tokens[11 + i] == "1")
      parsed.Castling |= castlingBits[i];
  parsed.Irreversible = ToInt(tokens[15], 0);
  parsed.GameNo = ToInt(tokens[16], 0);
  parsed.White = tokens[17];
  parsed.Black = tokens[18];
  parsed.Relation = ToInt(tokens[19], 0);
  parsed.InitialTime = ToInt(tokens[20], 0);
  parsed.Increment = ToInt(tokens[21], 0);
  // Tokens 22 and 23 are not read.
  parsed.WhiteTime = ToInt64(tokens[24], 0);
  parsed.BlackTime = ToInt64(tokens[25], 0);
  parsed.MoveNo = ToInt(tokens[26], 1);
  parsed.VerboseMove = tokens[27];
  std::string_view taken = tokens[28];
  // Strips the surrounding parentheses, so "(0:02.153)" becomes "0:02.153". Only the opening one
  // is checked, and texts of two characters or fewer are kept as they are.
  if (taken.size() > 2 && taken[0] == '(')
    taken = taken.substr(1, taken.size() - 2);
  parsed.TimeTaken = taken;
  parsed.PrettyMove = tokens[29];
  parsed.Flip = tokens[30] == "1";
  if (tokens.size() > 31) {
    parsed.ClockTicking = tokens[31] == "1";
    if (tokens.size() > 32)
      parsed.Lag = ToInt(tokens[32], 0);
  } else {
    // Without the extra tokens the clock counts as running for relations -1, 0 and 1, and as
    // stopped for any other relation, such as 2 or -2.
    parsed.ClockTicking = parsed.Relation >= -1 && parsed.Relation <= 1;
  }
  record = std::move(parsed);
  return true;
}

// Empty squares ('-') are counted and written as one digit per run, so the rank "r---k--r" becomes
// "r3k2r".
std::string Style12ToFen(const TStyle12 &record) {
  std::string fen;
  fen.reserve(90);
  for (int rank = 0; rank < 8; ++rank) {
    if (rank > 0)
      fen += '/';
    int empty = 0;
    for (char square : record.Ranks[rank]) {
      if (square == '-') {
        ++empty;
        continue;
      }
      if (empty > 0)
        fen += std::to_string(empty);
      empty = 0;
      fen += square;
    }
    if (empty > 0)
      fen += std::to_string(empty);
  }
  fen += record.ToMove == TSide::White ? " w " : " b ";
  const char castlingLetters[4] = {'K', 'Q', 'k', 'q'};
  bool anyCastling = false;
  // Bit i is tested in the order K, Q, k, q, matching the values 1, 2, 4 and 8 that ParseStyle12
  // sets.
  for (int i = 0; i < 4; ++i)
    if (record.Castling & (1 << i)) {
      fen += castlingLetters[i];
      anyCastling = true;
    }
  if (!anyCastling)
    fen += '-';
  fen += ' ';
  // DoublePawn is a file index from 0 to 7, and -1 or any other value gives '-'. With Black to
  // move the target square is on rank 3, so file 4 gives "e3"; with White to move it is on rank 6.
  if (record.DoublePawn >= 0 && record.DoublePawn <= 7) {
    fen += static_cast<char>('a' + record.DoublePawn);
    fen += record.ToMove == TSide::Black ? '3' : '6';
  } else {
    fen += '-';
  }
  fen += ' ';
  fen += std::to_string(record.Irreversible);
  fen += ' ';
  fen += std::to_string(record.MoveNo);
  return fen;
}

// Every part before the last is folded in base 60, so "1:00:05" gives 60 minutes plus 5 seconds,
// or 3605000 ms. A text without a colon gives -1, and an unreadable part counts as 0.
int64_t ParseClock(std::string_view text) {
  thread_local std::vector<std::string_view> parts;
  parts.clear();
  size_t start = 0;
  for (;;) {
    const size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos)
      break;
    start = colon + 1;
  }
  if (parts.size() < 2)
    return -1;
  // Texts too large for the millisecond count are not clocks; half the range
  // leaves room for the seconds and milliseconds.
  constexpr int64_t limit = INT64_MAX / 120000;
  int64_t minutes = 0;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    // Checked before the multiplication, so minutes * 60 itself cannot overflow.
    if (minutes > limit / 60 || minutes < -limit / 60)
      return -1;
    minutes = minutes * 60 + ToInt(parts[i], 0);
    if (minutes > limit || minutes < -limit)
      return -1;
  }
  const std::string_view last = parts.back();
  int64_t seconds = 0;
  int64_t millis = 0;
  const size_t dot = last.find('.');
  if (dot != std::string_view::npos) {
    seconds = ToInt(last.substr(0, dot), 0);
    // Takes up to three fraction digits and pads them with zeros: ".5" becomes "500", which is 500
    // ms, and digits after the third are dropped.
    std::string fraction(last.substr(dot + 1, 3));
    fraction.resize(3, '0');
    millis = ToInt(fraction, 0);
  } else {
    seconds = ToInt(last, 0);
  }
  return minutes * 60000 + seconds * 1000 + millis;
}
