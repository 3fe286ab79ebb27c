// Any bytes parse; rewriting is stable; and a section, key and value taken
// from the input either are refused or read back without adding any other
// section or key.

#include "services/inifile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition)
    std::abort();
}

std::string WithoutControls(const std::string &text) {
  std::string clean;
  for (char c : text)
    if (!((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F))
      clean += c;
  return clean;
}

size_t KeyCount(const TIniDoc &doc) {
  size_t count = doc.Pairs("").size();
  for (const std::string &section : doc.Sections())
    count += doc.Pairs(section).size();
  return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  TIniDoc doc = TIniDoc::Parse(input);
  const std::string text = doc.Text();
  Check(TIniDoc::Parse(text).Text() == text);

  // The input's last two NUL bytes split it into section, key and value.
  const size_t second = input.rfind('\0');
  const size_t first = second == std::string_view::npos || second == 0
                           ? std::string_view::npos
                           : input.rfind('\0', second - 1);
  if (first == std::string_view::npos)
    return 0;
  const std::string section(input.substr(0, first));
  const std::string key(input.substr(first + 1, second - first - 1));
  const std::string value(input.substr(second + 1));

  TIniDoc target = TIniDoc::Parse("[Fixed]\nkey=value\n");
  if (!target.Set(section, key, value))
    return 0;
  const TIniDoc reread = TIniDoc::Parse(target.Text());
  const std::string cleanSection = WithoutControls(section);
  const std::string cleanKey = WithoutControls(key);
  Check(reread.Get(cleanSection, cleanKey) == WithoutControls(value));
  if (cleanSection != "Fixed" || cleanKey != "key")
    Check(reread.Get("Fixed", "key") == "value");
  Check(reread.Sections().size() <= 2);
  Check(KeyCount(reread) <= 2);
  return 0;
}
