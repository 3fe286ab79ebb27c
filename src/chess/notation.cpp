/*
 * Converts moves to and from text. The writers turn a generated move into coordinate, server or
 * SAN form. SAN needs the position: to name the moving piece, to set it apart from rival moves
 * among the legal ones, and to add a check or mate mark. ParseMove generates the legal moves and
 * tries its readers in turn: drops; then, for a leading capital B, SAN before coordinates; then
 * coordinates, SAN and finally ParseLooseMove. On success the move is always taken from that legal
 * list. SanKey normalizes both sides of every SAN comparison.
 */
#include "chess/notation.h"

#include "base/text.h"
#include "chess/movegen.h"
#include "chess/position.h"

#include <cctype>
#include <cstdlib>

namespace {

char PromotionLetter(int kind, bool upper) {
  // Kinds outside knight to king give '?'. The coordinate forms use the lowercase letter.
  const char letter = kind >= ptKnight && kind <= ptKing ? PieceLetters[kind] : '?';
  return upper ? letter : char(std::tolower(static_cast<unsigned char>(letter)));
}

// SAN without the check suffix, with the legal moves already at hand.
// "N@f3": the kind of a drop sits in From.
std::string DropText(TMove m) {
  // Kinds outside pawn to queen print '?'.
  const char letter = m.From >= ptPawn && m.From <= ptQueen ? PieceLetters[m.From] : '?';
  std::string text(1, letter);
  text += '@';
  text += SquareName(m.To);
  return text;
}

std::string SanBody(const TPosition &pos, TMove m, const TMoveList &legal) {
  if (m.Flags & mfDrop)
    return DropText(m);
  // Castles are told apart by direction alone, which also holds for Chess960 king-to-rook moves.
  if (m.Flags & mfCastle)
    return m.From < m.To ? "O-O" : "O-O-O";
  const int kind = std::abs(pos.Board[m.From]);
  std::string san;
  if (kind == ptPawn) {
    // A pawn capture names its origin file, as in exd5. Pawn moves need no rival check, so legal
    // may be empty here.
    if (m.Flags & mfCapture) {
      san += char('a' + FileOf(m.From));
      san += 'x';
    }
    san += SquareName(m.To);
    if (m.Promotion != 0) {
      san += '=';
      san += PromotionLetter(m.Promotion, true);
    }
    return san;
  }
  san += kind <= ptKing ? PieceLetters[kind] : '?';
  bool rivals = false, sameFile = false, sameRank = false;
  for (const TMove &other : legal) {
    // Rivals are other legal non-drop moves of the same kind to the same square.
    if (other.To != m.To || other.From == m.From || (other.Flags & mfDrop) ||
        std::abs(pos.Board[other.From]) != kind)
      continue;
    rivals = true;
    sameFile |= FileOf(other.From) == FileOf(m.From);
    sameRank |= RankOf(other.From) == RankOf(m.From);
  }
  // The file is enough unless a rival shares it. Then the rank is used, unless a rival also shares
  // that, which gives the full square. For example, queens on a1, a3 and c1 all reaching c3 give
  // Qa1c3, because a3 shares the file and c1 the rank.
  if (rivals) {
    if (!sameFile)
      san += char('a' + FileOf(m.From));
    else if (sameRank)
      san += SquareName(m.From);
    else
      san += char('1' + RankOf(m.From));
  }
  if (m.Flags & mfCapture)
    san += 'x';
  san += SquareName(m.To);
  return san;
}

void EraseFirst(std::string &text, std::string_view part) {
  const size_t at = text.find(part);
  if (at != std::string::npos)
    text.erase(at, part.size());
}

void EraseAll(std::string &text, char c) {
  std::erase(text, c);
}

} // namespace

std::string MoveToUci(TMove m) {
  if (m.Flags & mfDrop)
    return DropText(m);
  std::string text = SquareName(m.From) + SquareName(m.To);
  if (m.Promotion != 0)
    text += PromotionLetter(m.Promotion, false);
  return text;
}

std::string MoveToServer(TMove m) {
  if (m.Flags & mfDrop)
    return DropText(m);
  if (m.Flags & mfCastle)
    return FileOf(m.To) > FileOf(m.From) ? "o-o" : "o-o-o";
  std::string text = SquareName(m.From) + SquareName(m.To);
  if (m.Promotion != 0) {
    text += '=';
    text += PromotionLetter(m.Promotion, false);
  }
  return text;
}

std::string MoveToSan(const TPosition &pos, TMove m) {
  TMoveList legal;
  // Legal moves are generated only when disambiguation may be needed. Pawns, castles and drops
  // leave the list empty.
  if (!(m.Flags & (mfCastle | mfDrop)) && std::abs(pos.Board[m.From]) != ptPawn)
    GenerateMoves(pos, legal);
  std::string san = SanBody(pos, m, legal);
  TPosition after = pos;
  MakeMove(after, m);
  // The mark is '#' when the side to move after the move is in check with no legal move, and '+'
  // otherwise.
  if (InCheck(after))
    san += HasLegalMoves(after) ? '+' : '#';
  return san;
}

std::string SanKey(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (char c : text) {
    // '-' is kept, so "0-0" becomes "O-O". '=' is dropped, so "e8=Q" becomes "e8Q".
    switch (c) {
    case ' ':
    case '!':
    case '#':
    case '+':
    case '=':
    case '?':
      break;
    case '0':
      key += 'O';
      break;
    default:
      key += c;
    }
  }
  return key;
}

namespace {

// "N@f3", "n@f3" or "@f3" (a pawn).
bool FindDrop(const TMoveList &legal, const std::string &text, TMove &m) {
  const size_t at = text.find('@');
  // The '@' must be the first or second character, with exactly one square after it.
  if (at == std::string::npos || at > 1 || at + 3 != text.size())
    return false;
  // A bare "@f3" is a pawn drop. The letter is uppercased, so "n@f3" reads as a knight drop. Index
  // 0 of PieceLetters is rejected.
  const char letter = at == 0 ? 'P' : char(std::toupper(static_cast<unsigned char>(text[0])));
  const auto kind = PieceLetters.find(letter);
  const TSquare to = ParseSquare(std::string_view(text).substr(at + 1));
  if (kind == std::string_view::npos || kind == 0 || to == NoSquare)
    return false;
  for (const TMove &candidate : legal) {
    if ((candidate.Flags & mfDrop) && candidate.From == kind && candidate.To == to) {
      m = candidate;
      return true;
    }
  }
  return false;
}

bool FindCoordinate(const TMoveList &legal, const std::string &text, TMove &m) {
  std::string lower = text;
  // Lowercasing lets "E2E4" match. Each legal move's coordinate form is compared, so in Chess960 a
  // castle must be typed as king square plus rook square.
  for (char &c : lower)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const TMove &candidate : legal) {
    if (MoveToUci(candidate) == lower) {
      m = candidate;
      return true;
    }
  }
  return false;
}

bool FindSan(const TPosition &pos, const TMoveList &legal, const std::string &key, TMove &m) {
  // The check suffix is no part of the key, so the body alone is compared.
  for (const TMove &candidate : legal) {
    if (SanKey(SanBody(pos, candidate, legal)) == key) {
      m = candidate;
      return true;
    }
  }
  return false;
}

} // namespace

bool ParseMove(const TPosition &pos, std::string_view text, TMove &m) {
  // m is zeroed first, so every failing path leaves it all zero.
  m = TMove{};
  const std::string trimmed(Trim(text));
  if (trimmed.empty())
    return false;
  TMoveList legal;
  GenerateMoves(pos, legal);

  std::string key = SanKey(trimmed);
  if (key.find('@') != std::string::npos)
    return FindDrop(legal, key, m);
  // Once SanKey has dropped '=', "e8=q" reads "e8q". A key that starts with a file and ends in a
  // lowercase b, n, q or r gets that letter capitalized, to match the SAN key "e8Q".
  if (key.size() > 2 && std::string_view("bnqr").find(key.back()) != std::string_view::npos &&
      key.front() >= 'a' && key.front() <= 'h')
    key.back() = char(std::toupper(static_cast<unsigned char>(key.back())));
  // A bishop move told apart by its rank ("B1c2") reads as a coordinate move
  // from the b-file once lower-cased, so the capital B is taken as SAN first.
  const bool bishopFirst = trimmed.front() == 'B';
  if (bishopFirst && FindSan(pos, legal, key, m))
    return true;
  // Coordinates are matched against the trimmed text, not the key.
  if (FindCoordinate(legal, trimmed, m))
    return true;
  if (!bishopFirst && FindSan(pos, legal, key, m))
    return true;
  return ParseLooseMove(pos, legal, key, m);
}

bool ParseLooseMove(const TPosition &pos, const TMoveList &legal, std::string_view s, TMove &m) {
  m = TMove{};
  std::string text(s);
  // Annotations and separators are stripped, so "exd5" becomes "ed5" and "Ng1-f3" becomes "Ng1f3".
  // "e.p." is removed before "ep" is searched for.
  EraseFirst(text, "e.p.");
  EraseFirst(text, "ep");
  EraseAll(text, 'x');
  EraseAll(text, ':');
  EraseAll(text, '-');
  if (text.empty())
    return false;

  int kind = ptPawn;
  // Only an uppercase leading letter names a piece, so "bc3" stays a pawn move from the b-file.
  // The kind is the letter's position in PNBRQK plus one.
  const auto letter = std::string_view("PNBRQK").find(text.front());
  if (letter != std::string_view::npos) {
    kind = int(letter) + 1;
    text.erase(0, 1);
  }

  int promotion = 0;
  if (text.size() >= 3) {
    const char last = char(std::toupper(static_cast<unsigned char>(text.back())));
    const char before = text[text.size() - 2];
    // The leading blank makes the index match the kind numbering above: in "e8Q", Q gives 5 and
    // the text becomes "e8". A trailing B, N, Q or R in either case counts only after a rank
    // digit.
    const auto promoted = std::string_view(" PNBRQK").find(last);
    if ((last == 'B' || last == 'N' || last == 'Q' || last == 'R') && before >= '1' &&
        before <= '8') {
      promotion = int(promoted);
      text.pop_back();
    }
  }

  if (text.size() < 2)
    return false;
  // The last two characters must form the target square.
  const TSquare target = ParseSquare(std::string_view(text).substr(text.size() - 2));
  if (target == NoSquare)
    return false;
  text.resize(text.size() - 2);
  int fileHint = -1, rankHint = -1;
  // Whatever remains may only be file or rank hints: "Nbd7" leaves "b", which limits the match to
  // knights on the b-file.
  for (char c : text) {
    if (c >= 'a' && c <= 'h')
      fileHint = c - 'a';
    else if (c >= '1' && c <= '8')
      rankHint = c - '1';
    else
      return false;
  }

  int matches = 0;
  TMove found;
  for (const TMove &candidate : legal) {
    if (candidate.To != target || (candidate.Flags & mfDrop) ||
        std::abs(pos.Board[candidate.From]) != kind || candidate.Promotion != promotion)
      continue;
    if ((fileHint >= 0 && FileOf(candidate.From) != fileHint) ||
        (rankHint >= 0 && RankOf(candidate.From) != rankHint))
      continue;
    ++matches;
    found = candidate;
  }
  // Both no match and several matches fail, so an ambiguous loose move is rejected, not guessed.
  if (matches != 1)
    return false;
  m = found;
  return true;
}
