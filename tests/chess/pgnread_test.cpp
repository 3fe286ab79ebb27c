/*
 * Checks the PGN reader ReadPgn against the writer WritePgn and against hand-written text with
 * variations, annotations, comments and several games. Games are built by GameOf from SAN. They
 * are compared by their SAN lists, tags, per-ply comments and results. An error must name the game
 * and the move, and the games read before the fault must stay in the output. ClockOfComment turns
 * a %clk note into milliseconds.
 */
#include "chess/pgn.h"
#include "chess/pgnread.h"
#include "chess_test_util.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace {

std::vector<std::string> SansOf(const TGame &game) {
  std::vector<std::string> sans;
  for (int i = 0; i < game.PlyCount; ++i)
    sans.push_back(game.Sans[i]);
  return sans;
}

// Plays each SAN word, split on whitespace, starting from fen. A word that does not parse is
// reported through EXPECT_TRUE, and the loop goes on.
TGame GameOf(const std::string &fen, const std::string &moves) {
  TGame game;
  NewGame(game, fen);
  std::istringstream words(moves);
  std::string text;
  while (words >> text) {
    TMove m;
    EXPECT_TRUE(ParseMove(game.Pos, text, m)) << text;
    PlayMove(game, m);
  }
  return game;
}

TEST(PgnRead, ReadsBackWhatTheWriterWrites) {
  struct TCase {
    const char *Name;
    std::string Fen;
    const char *Moves;
    std::vector<std::string> Comments;
    const char *Result;
  };
  const TCase cases[] = {
      {"clocks and engine notes",
       StandardFen,
       "e4 e5 Nf3 Nc6 Bc4 Nf6 O-O Bc5",
       {"[%clk 0:04:59]", "[%clk 0:04:58] +0.31/12 1.2s", "", "[%clk 1:00:00]", "a } brace",
        "[%clk 0:04:50]", "", "[%clk 0:00:01]"},
       "1/2-1/2"},
      {"black to move from a set-up position, promotion and mate",
       "7k/1P6/8/8/8/8/8/K5R1 b - - 3 40",
       "Kh7 b8=Q Kh6 Qh8#",
       {"[%clk 0:00:09]", "", "", ""},
       "1-0"},
      {"no moves", StandardFen, "", {}, "*"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TGame written = GameOf(c.Fen, c.Moves);
    // The White name contains quotes, so the writer must escape them and the reader must undo
    // that. The two extra tags must also come back unchanged.
    const TPgnHeader header{"FICS rated blitz game",
                            "freechess.org",
                            "Alpha \"A\"",
                            "Beta",
                            c.Result,
                            {{"TimeControl", "300+0"}, {"WhiteElo", "1700"}}};
    // Two copies in one text: the second must not take anything of the first.
    const std::string text =
        WritePgn(written, header, c.Comments) + "\r\n" + WritePgn(written, header, c.Comments);
    std::vector<TPgnGame> games;
    std::string error;
    ASSERT_TRUE(ReadPgn(text, games, error)) << error << "\n" << text;
    ASSERT_EQ(games.size(), 2u);
    for (const TPgnGame &read : games) {
      EXPECT_EQ(read.Tag("White"), "Alpha \"A\"");
      EXPECT_EQ(read.Tag("Event"), "FICS rated blitz game");
      EXPECT_EQ(read.Tag("TimeControl"), "300+0");
      EXPECT_EQ(read.Tag("WhiteElo"), "1700");
      EXPECT_EQ(read.Result, c.Result);
      EXPECT_EQ(read.Game.StartFen, written.StartFen);
      EXPECT_EQ(SansOf(read.Game), SansOf(written));
      // A '}' cannot stand inside a brace comment, so the reader returns ')' in its place, as the
      // case with "a } brace" expects.
      std::vector<std::string> comments = c.Comments;
      for (std::string &comment : comments)
        std::replace(comment.begin(), comment.end(), '}', ')');
      EXPECT_EQ(read.Comments, comments);
    }
  }
}

TEST(PgnRead, FollowsTheMainLineOfAnnotatedText) {
  struct TWant {
    std::vector<std::string> Sans;
    std::vector<std::string> Comments;
    std::string Result;
  };
  // The reader skips the % line, move numbers, the NAG $1, suffixes such as !? and whole
  // variations in parentheses, including nested ones. A ; comment runs to the end of its line, two
  // brace comments after one move are joined with a space, and a comment before the first move is
  // attached to no ply.
  const std::string text = "% written by hand\n"
                           "[Event \"one\"]\n"
                           "{before the moves} 1.e4 $1 e5!? (1... c5 {Sicilian (open)} 2. Nf3 "
                           "(2. c3) d6) 2. Nf3 ; the knight\n"
                           "2... Nc6 {a} {b} 3. Bb5 0-1\n"
                           "\n"
                           "[Event \"two\"][Result \"1-0\"]\n"
                           "1. d4 d5 2. c4\n"
                           "[Event \"three\"]\n"
                           "[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n"
                           "1. 0-0 Kd7 *";
  // Comments holds one entry per ply. The third game starts from its FEN tag and reads 0-0 as O-O.
  const TWant want[] = {
      {{"e4", "e5", "Nf3", "Nc6", "Bb5"}, {"", "", "the knight", "a b", ""}, "0-1"},
      // Without its termination the game takes the Result tag.
      {{"d4", "d5", "c4"}, {"", "", ""}, "1-0"},
      {{"O-O", "Kd7"}, {"", ""}, "*"},
  };
  std::vector<TPgnGame> games;
  std::string error;
  ASSERT_TRUE(ReadPgn(text, games, error)) << error;
  ASSERT_EQ(games.size(), std::size(want));
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(games[i].Tag("Event"));
    EXPECT_EQ(SansOf(games[i].Game), want[i].Sans);
    EXPECT_EQ(games[i].Comments, want[i].Comments);
    EXPECT_EQ(games[i].Result, want[i].Result);
  }
  games.clear();
  EXPECT_TRUE(ReadPgn(" \r\n\t", games, error)) << "blank text holds no games";
  EXPECT_TRUE(games.empty());
}

TEST(PgnRead, BadInputNamesTheGameAndTheMove) {
  const std::string good = "[Event \"ok\"]\n1. e4 e5 1-0\n\n";
  struct TCase {
    std::string Text;
    const char *Error;
  };
  // Each message names the game and either the failing move, with dots after the number for a
  // Black move, or the last move played before the fault.
  const TCase cases[] = {
      {good + "1. e4 e5 2. Ke3 *", "game 2, move 2. Ke3: not a legal move"},
      {good + "1. e4 Nf6 2. e5 Nd5 3. d4 Nb4 4. c3 Nxc3 *",
       "game 2, move 4... Nxc3: not a legal move"},
      {good + "1. e4 {open comment", "game 2, after move 1. e4: a comment has no closing brace"},
      {good + "1. e4 (1. d4 d5 2. c4", "game 2, after move 1. e4: a variation has no "
                                       "closing parenthesis"},
      {good + "1. e4 e5 ) *", "game 2, after move 1... e5: an unexpected ')'"},
      {good + "[Event \"open", "game 2: the value of tag Event has no closing quote"},
      {good + "[Event \"a\" 1. e4", "game 2: tag Event has no closing bracket"},
      {good + "[\"nameless\"]", "game 2: a tag is not of the form [Name \"value\"]"},
      {good + "[FEN \"8/8/8 w - - 0 1\"] *",
       "game 2: the FEN tag is not a position: 8/8/8 w - - 0 1"},
      {good + "1. e4 -- *", "game 2, move 1... --: not a legal move"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    std::vector<TPgnGame> games;
    std::string error;
    EXPECT_FALSE(ReadPgn(c.Text, games, error));
    EXPECT_EQ(error, c.Error);
    ASSERT_EQ(games.size(), 1u) << "the game before the fault stays";
    EXPECT_EQ(games[0].Tag("Event"), "ok");
  }

  // Each repetition adds four plies that bring both knights home, so the game never ends on its
  // own. The expected message shows the reader stopping at move 513, which is the 1025th ply, one
  // past the 1024-ply limit.
  std::string endless = "1.";
  for (int i = 0; i < MaxPlies / 4 + 1; ++i)
    endless += " Nf3 Nf6 Ng1 Ng8";
  std::vector<TPgnGame> games;
  std::string error;
  EXPECT_FALSE(ReadPgn(endless, games, error));
  EXPECT_EQ(error, "game 1, move 513. Nf3: the game is longer than 1024 plies");
}

TEST(PgnRead, ClockOfComment) {
  struct TCase {
    const char *Comment;
    std::optional<int64_t> Ms;
  };
  // Results are in milliseconds. For example, 12:5:7 gives 12*3600000 + 5*60000 + 7000 = 43507000,
  // and a fraction such as .5 adds 500. Minutes of 60, an empty or missing field, a negative part,
  // a missing ']' and hours too large to hold all give nullopt.
  const TCase cases[] = {
      {"[%clk 0:04:51]", 291000},       {"[%clk 1:00:00] +0.31/12 1.2s", 3600000},
      {"book [%clk 0:00:09.5]", 9500},  {"[%clk 0:00:01.234]", 1234},
      {"[%clk 12:5:7]", 43507000},      {"+0.31/12 1.2s", std::nullopt},
      {"[%clk 0:04]", std::nullopt},    {"[%clk 0:60:00]", std::nullopt},
      {"[%clk 0::00]", std::nullopt},   {"[%clk 0:04:51", std::nullopt},
      {"[%clk 0:-4:51]", std::nullopt}, {"[%clk 99999999999:00:00]", std::nullopt},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(ClockOfComment(c.Comment), c.Ms) << c.Comment;
}

} // namespace
