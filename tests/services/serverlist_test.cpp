/*
 * These tests cover the server list in the settings file: each "[Server <name>]" section is an
 * entry, and LoadServerList merges them with the built-in servers and the current server.
 * SaveServerList rewrites those sections and records ListKnown. SaveServerPassword fills in one
 * existing entry. IsManagedOption, LoadEngineOptions and SaveEngineOption handle the per-engine
 * "[Options <engine>]" sections.
 */
#include "services/inifile.h"
#include "services/settings.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace {

class ServerList : public ::testing::Test {
protected:
  TTempDir Dir;
  TScopedSecretPlace Secrets{Dir.Path()};
  std::string Path = Dir.File("ostrel_ics.ini");

  static std::vector<std::string> Names(const std::vector<TServerEntry> &list) {
    std::vector<std::string> names;
    for (const TServerEntry &entry : list)
      names.push_back(entry.Name);
    return names;
  }
};

// Every value differs from the file's values, so a test can see whether an entry took them from
// the current server.
TServerSettings Current(const std::string &name) {
  TServerSettings current;
  current.ServerName = name;
  current.Address.Host = "current.example.org";
  current.Address.Port = 5555;
  current.Address.Timeseal = TTimeseal::V1;
  current.Address.Login = "me";
  current.Address.Password = "secret";
  current.EngineAccount = true;
  return current;
}

TEST_F(ServerList, BuiltInEntriesAreOfferedOnceByListKnown) {
  struct TCase {
    std::string File, CurrentName;
    std::vector<std::string> Expected;
  };
  // The cases show ListKnown as the number of built-ins already offered: 1 adds FICS and Brenvik,
  // 3 adds none. A negative or non-numeric value offers all three, and ListMade=1 alone adds only
  // Brenvik. A current server not in the list goes last.
  const TCase cases[] = {
      {"[Server]\nHost=x\n", "Brenvik", {"Harrowgate", "FICS", "Brenvik"}},
      {"[Server]\nListMade=1\n[Server Mine]\nHost=m\n", "Mine", {"Mine", "Brenvik"}},
      {"[Server]\nListMade=1\nListKnown=1\n", "FICS", {"FICS", "Brenvik"}},
      {"[Server]\nListKnown=3\n[Server Mine]\n", "Mine", {"Mine"}},
      {"[Server]\nListKnown=-4\n", "Other", {"Harrowgate", "FICS", "Brenvik", "Other"}},
      {"[Server]\nListKnown=x\nListMade=yes\n", "FICS", {"Harrowgate", "FICS", "Brenvik"}},
      {"[server lower]\nHost=l\n[Server ]\nHost=blank\n[Server fics]\nHost=f\n"
       "[Serverless]\n[Server Harrowgate]\n",
       "Harrowgate",
       {"fics", "Harrowgate", "Brenvik"}},
      {"[Server  two blanks]\n",
       "Other",
       {" two blanks", "Harrowgate", "FICS", "Brenvik", "Other"}},
  };
  for (const TCase &c : cases) {
    WriteText(Path, c.File);
    EXPECT_EQ(Names(LoadServerList(Path, Current(c.CurrentName))), c.Expected) << c.File;
  }
}

TEST_F(ServerList, CurrentServerTakesTheValuesOfTheServerSection) {
  WriteText(Path, "[Server]\nListKnown=3\n[Server Mine]\nHost=old\nPort=23\nTimeseal=9\n"
                  "Login=old\n[Server Bare]\n");
  // The name matches case-insensitively, so "MINE" takes the current values, yet the entry keeps
  // its section spelling "Mine".
  const std::vector<TServerEntry> list = LoadServerList(Path, Current("MINE"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(
      list[0],
      (TServerEntry{"Mine", {"current.example.org", 5555, TTimeseal::V1, "me", "secret"}, true}));
  // A section without keys gets port 5000, no timeseal and empty texts.
  EXPECT_EQ(list[1], (TServerEntry{"Bare", {"", 5000, TTimeseal::None, "", ""}, false}));

  WriteText(Path, "[Server]\nListKnown=3\n[Server Clamped]\nTimeseal=9\n");
  // A Timeseal value above the known range becomes V2.
  EXPECT_EQ(LoadServerList(Path, Current("Other"))[0].Address.Timeseal, TTimeseal::V2);
}

TEST_F(ServerList, WritingReplacesEveryEntrySectionAndMarksTheListKnown) {
  // Every "Server X" section goes, including both Gone sections. Sections of another case or name
  // stay, and the new entries are appended last.
  WriteText(Path, "[Server]\nHost=h\nListMade=1\n[Server Gone]\nHost=g\n[server kept]\nHost=k\n"
                  "[Other]\nk=v\n[Server Gone]\nPort=1\n");
  const std::vector<TServerEntry> list = {
      {"First", {"first.org", 5000, TTimeseal::V2, "alice", "pw ä"}, false},
      {"Second", {"https://bridge.example", 443, TTimeseal::None, "", ""}, true},
  };
  std::string error;
  ASSERT_TRUE(SaveServerList(Path, list, &error)) << error;
  const TIniDoc doc = TIniDoc::Parse(ReadText(Path));
  EXPECT_EQ(doc.Sections(), (std::vector<std::string>{"Server", "server kept", "Other",
                                                      "Server First", "Server Second"}));
  // ListMade is dropped and ListKnown becomes 3. The other keys of Server, such as Host, are kept.
  EXPECT_FALSE(doc.HasKey("Server", "ListMade"));
  EXPECT_EQ(doc.Get("Server", "ListKnown"), "3");
  EXPECT_EQ(doc.Get("Server", "Host"), "h");
  EXPECT_EQ(doc.Get("Server Second", "Password"), "");
  // The non-empty password is written sealed, never as plain text, while an empty one stays empty.
  EXPECT_EQ(ReadText(Path).find("pw ä"), std::string::npos);

  TServerSettings current = Current("Second");
  current.Address = list[1].Address;
  current.EngineAccount = list[1].EngineAccount;
  EXPECT_EQ(LoadServerList(Path, current), list);
}

TEST_F(ServerList, AcceptedPasswordGoesToTheServersOwnSectionOnly) {
  WriteText(Path, "[Server]\n[Server Mine]\nHost=m\n");
  ASSERT_TRUE(SaveServerPassword(Path, "Mine", "typed"));
  // A server without a section gets no new section, yet the call still returns true.
  ASSERT_TRUE(SaveServerPassword(Path, "Absent", "typed"));
  const TIniDoc doc = TIniDoc::Parse(ReadText(Path));
  EXPECT_FALSE(doc.HasSection("Server Absent"));
  EXPECT_EQ(LoadServerList(Path, Current("Other"))[0].Address.Password, "typed");
}

// Managed names match in any case, while a near name such as Hash2 and the empty name do not.
TEST(EngineOptions, ManagedNamesAreIgnoredWhateverTheirCase) {
  for (const char *name :
       {"Hash", "THREADS", "MultiPV", "Ponder", "UCI_AnalyseMode", "UCI_Chess960", "UCI_Opponent",
        "UCI_EngineAbout", "UCI_ShowCurrLine", "UCI_ShowRefutations", "UCI_SetPositionValue"})
    EXPECT_TRUE(IsManagedOption(name)) << name;
  for (const char *name : {"Skill Level", "UCI_Elo", "Hash2", "SyzygyPath", ""})
    EXPECT_FALSE(IsManagedOption(name)) << name;
}

TEST(EngineOptions, SavedOptionsLoadInFileOrderAndDefaultsAreDeleted) {
  TTempDir dir;
  const std::string path = dir.File("s.ini");
  WriteText(path, "[Options Stockfish 16]\nhash=64\nSkill Level=5\nThreads=8\nMove Overhead=30\n");
  // On load, managed names such as hash and Threads are skipped; the rest keep file order.
  EXPECT_EQ(LoadEngineOptions(path, "Stockfish 16"),
            (std::vector<std::pair<std::string, std::string>>{{"Skill Level", "5"},
                                                              {"Move Overhead", "30"}}));
  // With the last argument true, the option is removed; with false, it is saved and appended after
  // the existing ones.
  ASSERT_TRUE(SaveEngineOption(path, "Stockfish 16", "Skill Level", "20", true));
  ASSERT_TRUE(SaveEngineOption(path, "Stockfish 16", "SyzygyPath", "/tb", false));
  ASSERT_TRUE(SaveEngineOption(path, "Other", "UCI_Elo", "1500", false));
  EXPECT_EQ(LoadEngineOptions(path, "Stockfish 16"),
            (std::vector<std::pair<std::string, std::string>>{{"Move Overhead", "30"},
                                                              {"SyzygyPath", "/tb"}}));
  EXPECT_EQ(LoadEngineOptions(path, "Other").size(), 1u);
  EXPECT_TRUE(LoadEngineOptions(path, "Missing").empty());

  std::string error;
  // An option name containing "=" is refused, and the error text is filled in.
  EXPECT_FALSE(SaveEngineOption(path, "Other", "a=b", "1", false, &error));
  EXPECT_FALSE(error.empty());
}

} // namespace
