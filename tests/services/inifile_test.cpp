/*
 * Tests the INI document and the file layer beneath it. Parsing keeps unknown lines, remarks, each
 * line's own ending and a leading byte order mark, so Text reproduces the file. Set rewrites a key
 * in place or adds it after its section's last key, and a new section goes at the end. Control
 * characters are stripped from written values, and names that would not read back are refused.
 * Files that are missing read as empty; unreadable ones are errors. Saving keeps the file's mode
 * and links, and a failed write leaves the old file whole.
 */
#include "services/inifile.h"
#include "test_helpers.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Get trims the spaces around Host, but rewriting it drops them. Port goes after the section's
// last key line, ahead of the line that is no key. The new Board section is added at the end after
// a blank line. Keys before any section are read under the empty section name.
TEST(IniDoc, HandEditedFileKeepsEverythingItDoesNotKnow) {
  const std::string original = "; written by hand\r\n"
                               "loose=before any section\r\n"
                               "\r\n"
                               "[Server]\r\n"
                               "  Host = example.org  \r\n"
                               "# a remark\r\n"
                               "Favourite=yes\r\n"
                               "this line is no key\r\n"
                               "\r\n"
                               "[Mine]\r\n"
                               "Colour=blue\r\n";
  TIniDoc doc = TIniDoc::Parse(original);
  EXPECT_EQ(doc.Get("Server", "Host"), "example.org");
  EXPECT_EQ(doc.Get("", "loose"), "before any section");
  ASSERT_TRUE(doc.Set("Server", "Host", "other.org"));
  ASSERT_TRUE(doc.Set("Server", "Port", "5000"));
  ASSERT_TRUE(doc.Set("Board", "Sound", "1"));
  EXPECT_EQ(doc.Text(), "; written by hand\r\n"
                        "loose=before any section\r\n"
                        "\r\n"
                        "[Server]\r\n"
                        "Host=other.org\r\n"
                        "# a remark\r\n"
                        "Favourite=yes\r\n"
                        "Port=5000\r\n"
                        "this line is no key\r\n"
                        "\r\n"
                        "[Mine]\r\n"
                        "Colour=blue\r\n"
                        "\r\n"
                        "[Board]\r\n"
                        "Sound=1\r\n");
}

// The last line gets an ending before n=1 is added. Both follow the file's plain LF ending, and
// the byte order mark stays at the front.
TEST(IniDoc, ByteOrderMarkAndMissingLastLineEndAreHandled) {
  TIniDoc doc = TIniDoc::Parse("\xEF\xBB\xBF[A]\nk=v");
  EXPECT_EQ(doc.Get("A", "k"), "v");
  doc.Set("A", "n", "1");
  EXPECT_EQ(doc.Text(), "\xEF\xBB\xBF[A]\nk=v\nn=1\n");
}

// The unchanged text is identical to the input. After the edits, k keeps its CR LF, the stray line
// keeps CR CR LF, and the new key is added after m=2 with LF.
TEST(IniDoc, MixedLineEndsAreKeptLineByLine) {
  const std::string original = "[A]\nk=1\r\nstray\r\r\nm=2\n";
  TIniDoc doc = TIniDoc::Parse(original);
  EXPECT_EQ(doc.Text(), original);
  doc.Set("A", "k", "3");
  doc.Set("A", "n", "4");
  EXPECT_EQ(doc.Text(), "[A]\nk=3\r\nstray\r\r\nm=2\nn=4\n");
}

// The default "missing" separates an empty stored value from an absent key. Spaces, quotes, '=',
// ';', brackets and non-ASCII text must all read back unchanged.
TEST(IniDoc, ValuesComeBackExactlyAsWritten) {
  const std::string values[] = {
      "",      "plain",           "  leading",   "trailing\t",      "\"quoted\"", "\"",
      "a=b=c", "; not a comment", "Grüße, 象棋", "[not a section]", " \"both\" "};
  TIniDoc doc;
  for (const std::string &value : values) {
    ASSERT_TRUE(doc.Set("S", "Key", value));
    EXPECT_EQ(TIniDoc::Parse(doc.Text()).Get("S", "Key", "missing"), value) << doc.Text();
  }
}

// Line breaks, NUL and DEL are removed from values rather than refused. For example, "nul", NUL,
// "byte", DEL is stored as nulbyte. Control characters in the section or key still leave exactly
// one section and one pair, with no Evil section.
TEST(IniDoc, ControlCharactersCannotInjectKeysOrSections) {
  struct TCase {
    std::string Section, Key, Value, Stored;
  };
  const TCase cases[] = {
      {"S", "Key", "a\nEvil=1", "aEvil=1"},
      {"S", "Key", "x\r\n[Evil]\r\nEvil=1", "x[Evil]Evil=1"},
      {"S", "Key", std::string("nul\0byte\x7F", 9), "nulbyte"},
      {"S\n[Evil]", "Key", "v", "v"},
      {"S", "Ke\ny", "v", "v"},
  };
  for (const TCase &c : cases) {
    TIniDoc doc;
    ASSERT_TRUE(doc.Set(c.Section, c.Key, c.Value));
    const TIniDoc reread = TIniDoc::Parse(doc.Text());
    EXPECT_EQ(reread.Sections().size(), 1u) << doc.Text();
    EXPECT_FALSE(reread.HasSection("Evil"));
    EXPECT_EQ(reread.Pairs(reread.Sections()[0]).size(), 1u) << doc.Text();
    EXPECT_EQ(reread.Pairs(reread.Sections()[0])[0].second, c.Stored);
  }
}

TEST(IniDoc, NamesThatCannotBeReadBackAreRefused) {
  // Each of these keys would read back differently or not at all, so Set returns false and the
  // text is left unchanged.
  for (const std::string key : {"a=b", ";k", "#k", "[k", " k", "k ", "", "\n"}) {
    TIniDoc doc = TIniDoc::Parse("[S]\nk=1\n");
    EXPECT_FALSE(doc.Set("S", key, "v")) << key;
    EXPECT_EQ(doc.Text(), "[S]\nk=1\n");
  }
  TIniDoc doc;
  // Keys before any section can be read under the empty name but not written there. A section made
  // only of a line break is refused in the same way.
  EXPECT_FALSE(doc.Set("", "k", "v"));
  EXPECT_FALSE(doc.Set("\r\n", "k", "v"));
  EXPECT_EQ(doc.Text(), "");
}

// Sections and keys are matched case-sensitively, and the first of several equal keys wins. The
// repeated section Server X is listed once.
TEST(IniDoc, NamesAreMatchedExactlyAndDuplicatesHandled) {
  TIniDoc doc = TIniDoc::Parse("[Server]\nHost=a\nhost=b\nHost=c\n"
                               "[server]\nHost=lower\n"
                               "[Server X]\nk=1\n[Keep]\nk=2\n[Server X]\nk=3\n");
  EXPECT_EQ(doc.Get("Server", "Host"), "a");
  EXPECT_EQ(doc.Get("Server", "host"), "b");
  EXPECT_EQ(doc.Get("server", "Host"), "lower");
  EXPECT_EQ(doc.Sections(), (std::vector<std::string>{"Server", "server", "Server X", "Keep"}));

  // Delete removes both Host lines in Server, so HasKey is false, while host, which differs only
  // in case, stays.
  doc.Delete("Server", "Host");
  EXPECT_FALSE(doc.HasKey("Server", "Host"));
  EXPECT_EQ(doc.Get("Server", "host"), "b");

  // Both blocks named Server X are erased, along with their keys.
  doc.EraseSection("Server X");
  EXPECT_EQ(doc.Text(), "[Server]\nhost=b\n[server]\nHost=lower\n[Keep]\nk=2\n");
}

// A missing file loads successfully as an empty document.
TEST(IniFile, MissingFileReadsEmptyAndSaveCreatesIt) {
  TTempDir dir;
  TIniDoc doc;
  ASSERT_TRUE(LoadIniFile(dir.File("a.ini"), doc));
  EXPECT_TRUE(doc.Sections().empty());
  doc.Set("A", "k", "v");
  std::string error;
  ASSERT_TRUE(SaveIniFile(dir.File("a.ini"), doc, &error)) << error;
  EXPECT_EQ(ReadText(dir.File("a.ini")), "[A]\nk=v\n");
}

// A directory in place of the file makes the load fail, with the path named in the error.
TEST(IniFile, UnreadableFileIsAnErrorNotAnEmptyFile) {
  TTempDir dir;
  mkdir(dir.File("folder.ini").c_str(), 0700);
  TIniDoc doc;
  std::string error;
  EXPECT_FALSE(LoadIniFile(dir.File("folder.ini"), doc, &error));
  EXPECT_NE(error.find("folder.ini"), std::string::npos);
}

// Saving through the symlink writes its target. The link stays a link, and the target keeps its
// 0640 mode.
TEST(IniFile, SaveKeepsPermissionsAndLinks) {
  TTempDir dir;
  WriteText(dir.File("real.ini"), "[A]\nk=1\n");
  chmod(dir.File("real.ini").c_str(), 0640);
  ASSERT_EQ(symlink("real.ini", dir.File("link.ini").c_str()), 0);
  TIniDoc doc = TIniDoc::Parse(ReadText(dir.File("link.ini")));
  doc.Set("A", "k", "2");
  ASSERT_TRUE(SaveIniFile(dir.File("link.ini"), doc));

  struct stat info {};
  ASSERT_EQ(lstat(dir.File("link.ini").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat(dir.File("real.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadText(dir.File("real.ini")), "[A]\nk=2\n");
}

// A file-size limit makes every write beyond it fail as on a full disk.
TEST(IniFile, FullDiskLeavesTheOldFileWhole) {
  TTempDir dir;
  const std::string path = dir.File("s.ini");
  const std::string old = "[A]\nk=old\n";
  WriteText(path, old);
  // The size limit is set in a child process so the test process can still write files.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    // A limit of 64 bytes holds the 10-byte old file but not the 1000-character value.
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    TIniDoc doc = TIniDoc::Parse(old);
    doc.Set("A", "k", std::string(1000, 'x'));
    // The child exits with 0 when the save failed and 1 when it claimed success. _exit skips the
    // test runner's exit handlers in the child.
    _exit(SaveIniFile(path, doc) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
  EXPECT_EQ(ReadText(path), old);
  // Only s.ini may remain in the directory after the failed save.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1)
      << "the temporary file was left behind";
}

} // namespace
