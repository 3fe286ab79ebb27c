// Pools in the settings file: every key read, malformed pools reported by
// section and key and left out, and a pool written back as it was read.

#include "services/pools.h"
#include "services/settings.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace {

// A pool problem must not make LoadSettings fail: it only collects PoolProblems, so every file
// here is expected to load.
TSettings LoadFile(const TTempDir &dir, const std::string &text) {
  const std::string path = dir.File("ostrel_ics.ini");
  WriteText(path, "[Server]\nHost=localhost\n" + text);
  TSettings settings;
  std::string error;
  EXPECT_TRUE(LoadSettings(path, settings, &error)) << error;
  return settings;
}

TEST(Pools, EveryKeyIsReadInFileOrder) {
  TTempDir dir;
  // The Engine key must name an existing program ("Lost" below is refused), so an empty file
  // stands in the temporary folder.
  WriteText(dir.File("engine"), "");
  const TSettings settings = LoadFile(dir, "[Engine]\n"
                                           "Block=Spammer, TROLL\n"
                                           "Allow=\n"
                                           "Formula=blitz && rated\n"
                                           "[Pool Blitz]\n"
                                           "Types=blitz, Lightning\n"
                                           "Minutes=3-5\n"
                                           "Increment=2\n"
                                           "Rated=any\n"
                                           "Opponent=human\n"
                                           "RatingMin=1200\n"
                                           "RatingMax=2000\n"
                                           "RatingDiff=300\n"
                                           "Engine=./engine\n"
                                           "Book=books/fast.bin\n"
                                           "Hash=64\n"
                                           "Threads=2\n"
                                           "Ponder=yes\n"
                                           "MoveOverhead=120\n"
                                           "Kibitz=whisper\n"
                                           "Option.Skill Level=12\n"
                                           "Seek=seek 3 0 r m; seek 5 0 r m\n"
                                           "MaxGamesPerDay=20\n"
                                           "MaxRematches=3\n"
                                           "MaxAbortsPerWeek=2\n"
                                           "DrawAfterMove=40\n"
                                           "DrawScore=20\n"
                                           "AcceptDraw=no\n"
                                           "AcceptAbort=no\n"
                                           "AcceptAdjourn=yes\n"
                                           "DeclineTell=I play blitz 3-5 min only\n"
                                           "[Pool Anything]\n");
  const TBotSettings &bot = settings.Bot;
  // List keys are split on commas, trimmed and lowercased: "Spammer, TROLL" becomes spammer and
  // troll, and an empty value becomes an empty list.
  EXPECT_EQ(bot.Block, (std::vector<std::string>{"spammer", "troll"}));
  EXPECT_TRUE(bot.Allow.empty());
  EXPECT_EQ(bot.Formula, "blitz && rated");
  EXPECT_TRUE(bot.PoolProblems.empty());
  ASSERT_EQ(bot.Pools.size(), 2u);
  const TPool &blitz = bot.Pools[0];
  EXPECT_EQ(blitz.Name, "Blitz");
  EXPECT_EQ(blitz.Types, (std::vector<std::string>{"blitz", "lightning"}));
  // A range "3-5" gives {3, 5}, while a single number "2" gives the range {2, 2}.
  EXPECT_EQ(blitz.Minutes, (TRange{3, 5}));
  EXPECT_EQ(blitz.Increment, (TRange{2, 2}));
  EXPECT_EQ(blitz.Rated, TRatedChoice::Any);
  EXPECT_EQ(blitz.Opponent, TOpponentKind::Human);
  EXPECT_EQ(blitz.RatingMin, 1200);
  EXPECT_EQ(blitz.RatingMax, 2000);
  EXPECT_EQ(blitz.RatingDiff, 300);
  // EnginePath keeps the text as written, "./engine", not a path resolved against the folder.
  EXPECT_EQ(blitz.EnginePath, "./engine");
  EXPECT_EQ(blitz.BookPath, "books/fast.bin");
  EXPECT_EQ(blitz.Hash, 64);
  EXPECT_EQ(blitz.Threads, 2);
  EXPECT_EQ(blitz.Ponder, true);
  EXPECT_EQ(blitz.MoveOverhead, 120);
  EXPECT_EQ(blitz.Kibitz, TKibitz::Whisper);
  // Each "Option.<name>" key becomes a name and value pair with the prefix removed.
  EXPECT_EQ(blitz.Options,
            (std::vector<std::pair<std::string, std::string>>{{"Skill Level", "12"}}));
  // Seek is split on "; " into the separate seek commands.
  EXPECT_EQ(blitz.Seeks, (std::vector<std::string>{"seek 3 0 r m", "seek 5 0 r m"}));
  EXPECT_EQ(blitz.MaxGamesPerDay, 20);
  EXPECT_EQ(blitz.MaxRematches, 3);
  EXPECT_EQ(blitz.MaxAbortsPerWeek, 2);
  EXPECT_EQ(blitz.DrawAfterMove, 40);
  EXPECT_EQ(blitz.DrawScore, 20);
  EXPECT_FALSE(blitz.AcceptDraw);
  EXPECT_FALSE(blitz.AcceptAbort);
  EXPECT_TRUE(blitz.AcceptAdjourn);
  EXPECT_EQ(blitz.DeclineTell, "I play blitz 3-5 min only");
  // A pool without keys plays every plain game with the engine settings.
  TPool anything;
  anything.Name = "Anything";
  EXPECT_EQ(bot.Pools[1], anything);

  std::string problem;
  // PoolKeys turns a pool back into key and value pairs, and ParsePool of those pairs must give an
  // equal pool; the folder is passed so the engine path can be checked.
  EXPECT_EQ(ParsePool("Blitz", PoolKeys(blitz), dir.Path(), problem), blitz) << problem;
}

// Each bad pool is left out, and the good ones keep file order, so Fast and Slow remain. Problems
// appear in file order, as "[Pool <name>] <key>: <reason>: the pool is left out".
TEST(Pools, AMalformedPoolIsReportedByKeyAndLeftOut) {
  TTempDir dir;
  const TSettings settings = LoadFile(dir, "[Pool Fast]\nMinutes=1-2\n"
                                           "[Pool Upside]\nMinutes=5-3\n"
                                           "[Pool Typo]\nMinute=3\n"
                                           "[Pool Lost]\nEngine=/no/such/engine\n"
                                           "[Pool Words]\nRated=sometimes\n"
                                           "[Pool Kinds]\nTypes=blitz,atomic\n"
                                           "[Pool Bounds]\nRatingMin=2000\nRatingMax=1500\n"
                                           "[Pool Count]\nHash=lots\n"
                                           "[Pool Slow]\nTypes=standard\n");
  std::vector<std::string> names;
  for (const TPool &pool : settings.Bot.Pools)
    names.push_back(pool.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Fast", "Slow"}));
  EXPECT_EQ(settings.Bot.PoolProblems,
            (std::vector<std::string>{
                "[Pool Upside] Minutes: the lowest is above the highest: the pool is left out",
                "[Pool Typo] Minute: unknown key: the pool is left out",
                "[Pool Lost] Engine: no such engine program: the pool is left out",
                "[Pool Words] Rated: not yes, no or any: the pool is left out",
                "[Pool Kinds] Types: not a list of lightning, blitz, standard, bullet or untimed: "
                "the pool is left out",
                "[Pool Bounds] RatingMin: above RatingMax: the pool is left out",
                "[Pool Count] Hash: not a number: the pool is left out",
            }));
}

TEST(Pools, AFileWithoutPoolsHasNoneAndKeepsItsKeysWhenSaved) {
  TTempDir dir;
  TSettings settings = LoadFile(dir, "[Engine]\nHash=64\n");
  EXPECT_TRUE(settings.Bot.Pools.empty());
  EXPECT_TRUE(settings.Bot.PoolProblems.empty());
  std::string error;
  ASSERT_TRUE(SaveSettings(dir.File("ostrel_ics.ini"), settings, &error)) << error;
  const std::string saved = ReadText(dir.File("ostrel_ics.ini"));
  // Saving a file that never had bot keys must not add Block, Formula or NoPoolTell with their
  // default values.
  EXPECT_EQ(saved.find("Block="), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Formula="), std::string::npos) << saved;
  EXPECT_EQ(saved.find("NoPoolTell="), std::string::npos) << saved;
  // The default tell keeps its {minutes} and {increment} placeholders as literal text.
  EXPECT_EQ(settings.Bot.NoPoolTell, "No pool plays {minutes} {increment} games.");

  settings.Bot.Block = {"bob", "carl"};
  settings.Bot.Formula = "rated";
  // An empty tell must be written, so that reading it back gives "" rather than the default.
  settings.Bot.NoPoolTell = "";
  ASSERT_TRUE(SaveSettings(dir.File("ostrel_ics.ini"), settings, &error)) << error;
  TSettings reread;
  ASSERT_TRUE(LoadSettings(dir.File("ostrel_ics.ini"), reread, &error)) << error;
  EXPECT_EQ(reread.Bot.Block, settings.Bot.Block);
  EXPECT_EQ(reread.Bot.Formula, "rated");
  EXPECT_EQ(reread.Bot.NoPoolTell, "") << "an empty tell stays empty, not the default";
}

TEST(Pools, SavingRewritesPoolsOnlyWhenTheyChangedAndKeepsMalformedOnes) {
  TTempDir dir;
  const std::string path = dir.File("ostrel_ics.ini");
  // The comment in Blitz survives a save while the pool is unchanged. Broken is left out of Pools,
  // so Pools holds Blitz and Slow only.
  TSettings settings = LoadFile(dir, "[Pool Blitz]\n; my favourite\nTypes=blitz\n"
                                     "[Pool Broken]\nMinutes=9-1\n"
                                     "[Pool Slow]\nTypes=standard\nOption.Skill Level=5\n");
  std::string error;
  ASSERT_TRUE(SaveSettings(path, settings, &error)) << error;
  EXPECT_NE(ReadText(path).find("; my favourite"), std::string::npos);

  settings.Bot.Pools[0].Minutes = {3, 5};
  settings.Bot.Pools[0].Seeks = {"seek 3 0 r", "seek 5 0 r"};
  // After the change and swap, Pools is Slow, Blitz, then the new Bots, and the reread list must
  // come back in that order.
  std::swap(settings.Bot.Pools[0], settings.Bot.Pools[1]);
  TPool bots;
  bots.Name = "Bots";
  bots.Opponent = TOpponentKind::Computer;
  settings.Bot.Pools.push_back(bots);
  ASSERT_TRUE(SaveSettings(path, settings, &error)) << error;
  TSettings reread;
  ASSERT_TRUE(LoadSettings(path, reread, &error)) << error;
  EXPECT_EQ(reread.Bot.Pools, settings.Bot.Pools);
  // The malformed Broken section is kept as written and still reported, even though it is not in
  // Pools.
  EXPECT_EQ(reread.Bot.PoolProblems.size(), 1u);
  EXPECT_NE(ReadText(path).find("[Pool Broken]\nMinutes=9-1\n"), std::string::npos);
  // A changed pool is rewritten from its fields, so its comment is gone and its keys follow the
  // order Types, Minutes, Seek.
  EXPECT_NE(ReadText(path).find("[Pool Blitz]\nTypes=blitz\nMinutes=3-5\n"
                                "Seek=seek 3 0 r; seek 5 0 r\n"),
            std::string::npos)
      << ReadText(path);
}

// Keys left at their defaults match anything. "blitz 5 12" rated against a computer falls in Blitz
// because it sets only Types and Minutes; "blitz 6" is outside 3-5 and falls through to Rated.
TEST(Pools, TheFirstMatchingPoolIsTheGamesPool) {
  TPool blitz;
  blitz.Name = "Blitz";
  blitz.Types = {"blitz"};
  blitz.Minutes = {3, 5};
  TPool rated;
  rated.Name = "Rated";
  rated.Rated = TRatedChoice::Yes;
  TPool bots;
  bots.Name = "Bots";
  bots.Opponent = TOpponentKind::Computer;
  const std::vector<TPool> pools = {blitz, rated, bots};
  struct Case {
    std::string type;
    int minutes, increment;
    bool rated, computer;
    std::string pool; // empty: none
  } cases[] = {
      {"blitz", 3, 0, false, false, "Blitz"}, {"blitz", 5, 12, true, true, "Blitz"},
      {"blitz", 6, 0, true, false, "Rated"},  {"lightning", 1, 0, false, true, "Bots"},
      {"standard", 15, 0, false, false, ""},  {"crazyhouse", 3, 0, true, true, ""},
  };
  for (const Case &c : cases) {
    // FindPool returns the first pool in list order whose limits the game fits, or null when none
    // does.
    const TPool *pool = FindPool(pools, {c.type, c.minutes, c.increment, c.rated, c.computer});
    EXPECT_EQ(pool ? pool->Name : "", c.pool) << c.type << " " << c.minutes;
  }
}

TEST(Pools, VariantPoolsPlayTheirVariantsOnly) {
  std::string problem;
  const std::optional<TPool> variants =
      ParsePool("Zh", {{"Variants", "Crazyhouse, suicide,wild/fr"}}, "", problem);
  ASSERT_TRUE(variants) << problem;
  EXPECT_EQ(variants->Variants, (std::vector<std::string>{"crazyhouse", "suicide", "wild/fr"}));
  EXPECT_EQ(ParsePool("Zh", PoolKeys(*variants), "", problem), variants);
  // A plain type such as blitz is refused in Variants. The problem from ParsePool has no "[Pool
  // ...]" prefix and no "left out" ending.
  EXPECT_FALSE(ParsePool("Zh", {{"Variants", "crazyhouse,blitz"}}, "", problem));
  EXPECT_EQ(problem, "Variants: a plain chess type belongs in Types");

  // Mixed takes both its variant losers and the plain type blitz. Plain has no keys, so it takes
  // standard, while atomic is in no list and matches nothing.
  TPool mixed = *variants;
  mixed.Name = "Mixed";
  mixed.Variants = {"losers"};
  mixed.Types = {"blitz"};
  TPool plain;
  plain.Name = "Plain";
  const std::vector<TPool> pools = {*variants, mixed, plain};
  const struct {
    const char *Type;
    const char *Pool; // empty: none
  } cases[] = {
      {"crazyhouse", "Zh"}, {"wild/fr", "Zh"},     {"losers", "Mixed"},
      {"blitz", "Mixed"},   {"standard", "Plain"}, {"atomic", ""},
  };
  for (const auto &c : cases) {
    // Every case is 3 0, rated, against a human, so only the type decides the pool.
    const TPool *pool = FindPool(pools, {c.Type, 3, 0, true, false});
    EXPECT_EQ(pool ? pool->Name : "", c.Pool) << c.Type;
  }
}

} // namespace
