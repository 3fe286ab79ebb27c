/*
 * Parses INI text into a vector of lines that each keep their raw text and line end, so Text()
 * rebuilds the file from them with edits in place. Lookups find the first section of a name
 * through SectionRange and scan its lines. Set and Delete change single lines, and new lines take
 * the document's line-end style. Values are quoted on writing when needed and unquoted on reading.
 */
#include "services/inifile.h"

#include "base/text.h"
#include "services/atomicfile.h"

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

std::string WithoutControls(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!IsControl(c))
      clean += c;
  return clean;
}

bool IsQuoted(std::string_view text) {
  return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// Quotes keep what trimming and unquoting on reading would otherwise take away.
std::string EncodeValue(std::string_view value) {
  std::string clean = WithoutControls(value);
  const bool edgeBlank = !clean.empty() && (Blanks.find(clean.front()) != std::string_view::npos ||
                                            Blanks.find(clean.back()) != std::string_view::npos);
  if (edgeBlank || IsQuoted(clean))
    return '"' + clean + '"';
  return clean;
}

std::string DecodeValue(std::string_view stored) {
  // Trims before unquoting, so blanks inside the quotes survive while blanks outside them do not.
  std::string_view value = TrimBlanks(stored);
  if (IsQuoted(value))
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// Matches ParseLine: an "=" would split the name early, a leading ";" or "#" reads as a comment, a
// leading "[" could read as a header, and edge blanks would be trimmed away.
bool KeyStorable(std::string_view key) {
  return !key.empty() && key.find('=') == std::string_view::npos && key.front() != ';' &&
         key.front() != '#' && key.front() != '[' && TrimBlanks(key).size() == key.size();
}

} // namespace

TIniDoc::TLine TIniDoc::ParseLine(std::string_view raw) {
  TLine line;
  line.Raw = std::string(raw);
  const std::string_view body = TrimBlanks(raw);
  if (body.empty() || body.front() == ';' || body.front() == '#')
    return line;
  // "[x" stays plain text, while "[]" gives a section with an empty name.
  if (body.front() == '[' && body.back() == ']' && body.size() >= 2) {
    line.Kind = lkSection;
    line.Name = std::string(body.substr(1, body.size() - 2));
    return line;
  }
  const size_t equals = body.find('=');
  // A line starting with "=" has no key name and stays text; an empty value is allowed.
  if (equals == std::string_view::npos || equals == 0)
    return line;
  line.Kind = lkKey;
  line.Name = std::string(TrimBlanks(body.substr(0, equals)));
  line.Value = DecodeValue(body.substr(equals + 1));
  return line;
}

TIniDoc::TLine TIniDoc::NewLine(std::string_view raw) const {
  TLine line = ParseLine(raw);
  line.Crlf = Crlf;
  return line;
}

TIniDoc TIniDoc::Parse(std::string_view text) {
  TIniDoc doc;
  if (text.substr(0, Utf8Bom.size()) == Utf8Bom) {
    doc.Bom = true;
    text.remove_prefix(Utf8Bom.size());
  }
  const size_t firstEnd = text.find('\n');
  doc.Crlf = firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r';
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // A final line without a line feed is still kept, and a trailing line feed adds no empty line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const bool crlf = !raw.empty() && raw.back() == '\r';
    if (crlf)
      raw.remove_suffix(1);
    doc.Lines.push_back(ParseLine(raw));
    doc.Lines.back().Crlf = crlf;
  }
  return doc;
}

std::string TIniDoc::Text() const {
  std::string text = Bom ? std::string(Utf8Bom) : std::string();
  for (const TLine &line : Lines) {
    text += line.Raw;
    text += line.Crlf ? "\r\n" : "\n";
  }
  return text;
}

std::pair<int, int> TIniDoc::SectionRange(std::string_view section) const {
  const int count = static_cast<int>(Lines.size());
  int begin = -1;
  // The empty name stands for the lines before the first header, starting at index 0.
  if (section.empty())
    begin = 0;
  for (int i = 0; i < count && begin < 0; ++i)
    if (Lines[i].Kind == lkSection && Lines[i].Name == section)
      begin = i + 1;
  if (begin < 0)
    return {-1, -1};
  int end = begin;
  // end stops at the next header of any name, so only the first block of a name that appears twice
  // is searched.
  while (end < count && Lines[end].Kind != lkSection)
    ++end;
  return {begin, end};
}

bool TIniDoc::HasSection(std::string_view section) const {
  return !section.empty() && SectionRange(section).first >= 0;
}

bool TIniDoc::HasKey(std::string_view section, std::string_view key) const {
  const auto [begin, end] = SectionRange(section);
  for (int i = begin; i >= 0 && i < end; ++i)
    if (Lines[i].Kind == lkKey && Lines[i].Name == key)
      return true;
  return false;
}

std::string TIniDoc::Get(std::string_view section, std::string_view key,
                         std::string_view fallback) const {
  const auto [begin, end] = SectionRange(section);
  for (int i = begin; i >= 0 && i < end; ++i)
    if (Lines[i].Kind == lkKey && Lines[i].Name == key)
      return Lines[i].Value;
  return std::string(fallback);
}

std::vector<std::string> TIniDoc::Sections() const {
  std::vector<std::string> names;
  for (const TLine &line : Lines) {
    if (line.Kind != lkSection)
      continue;
    bool seen = false;
    for (const std::string &name : names)
      seen = seen || name == line.Name;
    if (!seen)
      names.push_back(line.Name);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> TIniDoc::Pairs(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> pairs;
  const auto [begin, end] = SectionRange(section);
  for (int i = begin; i >= 0 && i < end; ++i)
    if (Lines[i].Kind == lkKey)
      pairs.emplace_back(Lines[i].Name, Lines[i].Value);
  return pairs;
}

bool TIniDoc::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sectionName = WithoutControls(section);
  const std::string keyName = WithoutControls(key);
  if (sectionName.empty() || !KeyStorable(keyName))
    return false;
  TLine line = NewLine(keyName + '=' + EncodeValue(value));

  auto [begin, end] = SectionRange(sectionName);
  if (begin < 0) {
    // A new section goes at the end, after one blank line unless the file already ends with one.
    if (!Lines.empty() && !TrimBlanks(Lines.back().Raw).empty())
      Lines.push_back(NewLine(""));
    Lines.push_back(NewLine('[' + sectionName + ']'));
    Lines.push_back(std::move(line));
    return true;
  }
  int insertAt = begin;
  for (int i = begin; i < end; ++i) {
    if (Lines[i].Kind != lkKey)
      continue;
    if (Lines[i].Name == keyName) {
      // A replaced key keeps its own line end; a new key takes the document's style.
      line.Crlf = Lines[i].Crlf;
      Lines[i] = std::move(line);
      return true;
    }
    // New keys go right after the section's last key, before any trailing comments or blank lines,
    // or right after the header when the section has no keys.
    insertAt = i + 1;
  }
  Lines.insert(Lines.begin() + insertAt, std::move(line));
  return true;
}

void TIniDoc::Delete(std::string_view section, std::string_view key) {
  auto [begin, end] = SectionRange(section);
  for (int i = begin; i >= 0 && i < end;) {
    if (Lines[i].Kind == lkKey && Lines[i].Name == key) {
      Lines.erase(Lines.begin() + i);
      // end shrinks with each erase so the range stays on this section; every copy of the key is
      // removed.
      --end;
    } else {
      ++i;
    }
  }
}

void TIniDoc::EraseSection(std::string_view section) {
  if (section.empty())
    return;
  for (;;) {
    const auto [begin, end] = SectionRange(section);
    if (begin < 0)
      return;
    // begin - 1 is the header line, so it goes too; the loop repeats until no section of that name
    // remains.
    Lines.erase(Lines.begin() + (begin - 1), Lines.begin() + end);
  }
}

bool LoadIniFile(const std::string &path, TIniDoc &doc, std::string *error) {
  std::string text;
  bool missing = false;
  if (!ReadWholeFile(path, text, &missing, error)) {
    // Only a missing file is accepted; a read error leaves doc unchanged.
    if (!missing)
      return false;
    text.clear();
  }
  doc = TIniDoc::Parse(text);
  return true;
}

bool SaveIniFile(const std::string &path, const TIniDoc &doc, std::string *error) {
  return WriteFileAtomic(path, doc.Text(), error);
}
