#pragma once
// The settings file format: an INI text of "[Section]" lines and "Key=Value"
// lines. TIniDoc holds one file in memory line by line, so comments, blank
// lines, unknown sections and keys and the line-end style survive a rewrite.
// Section and key names are matched exactly, case included: the program
// always writes them in one spelling, and "Server " entries depend on it.
//
// Names and values never carry line breaks into the file: control characters
// (all below 0x20 except tab, and 0x7F) are removed from what is written. A key
// name that still could not be read back as written ("=" in it, a leading
// ";", "#" or "[", blanks at either end, empty) is refused.
//
// LoadIniFile and SaveIniFile open the file afresh on each call; SaveIniFile
// writes a temporary file next to it, flushes it to disk and renames it over
// the old one, so a crash or a full disk leaves either file whole.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIniDoc {
public:
  // Never fails: lines that are neither sections nor keys are kept as text.
  static TIniDoc Parse(std::string_view text);
  std::string Text() const;

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  // The first value of the key in the first section of that name.
  std::string Get(std::string_view section, std::string_view key,
                  std::string_view fallback = {}) const;
  // Sections in file order, each name once.
  std::vector<std::string> Sections() const;
  // The key/value pairs of the first section of that name, in file order.
  std::vector<std::pair<std::string, std::string>> Pairs(std::string_view section) const;

  // False when the section or key name cannot be stored (see above).
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  void Delete(std::string_view section, std::string_view key);
  // Removes every section of that name with all its lines.
  void EraseSection(std::string_view section);

private:
  enum TLineKind { lkText, lkSection, lkKey };
  struct TLine {
    TLineKind Kind = lkText;
    std::string Raw;   // the line as in the file, without its line end
    bool Crlf = false; // the line ended with CR LF
    std::string Name;  // section name or key name
    std::string Value;
  };
  std::vector<TLine> Lines;
  bool Crlf = false; // the style for new lines: that of the first line
  bool Bom = false;

  static TLine ParseLine(std::string_view raw);
  TLine NewLine(std::string_view raw) const;
  // [begin, end) of the lines inside the first section of that name (header excluded);
  // begin is -1 when there is no such section.
  std::pair<int, int> SectionRange(std::string_view section) const;
};

// A missing file reads as an empty document. False (and the reason) when the
// file exists but cannot be read.
[[nodiscard]] bool LoadIniFile(const std::string &path, TIniDoc &doc, std::string *error = nullptr);
// Replaces the file as a whole; on failure the old file is left untouched.
[[nodiscard]] bool SaveIniFile(const std::string &path, const TIniDoc &doc,
                               std::string *error = nullptr);
