#include "base/text.h"

#include <cstdio>

std::string FormatClock(int64_t ms) {
  if (ms < 0)
    ms = 0;
  char text[48];
  if (ms < 20'000)
    std::snprintf(text, sizeof text, "%d:%.2d.%d", int(ms / 60'000), int(ms / 1000 % 60),
                  int(ms / 100 % 10));
  else if (ms < 3'600'000)
    std::snprintf(text, sizeof text, "%d:%.2d", int(ms / 60'000), int(ms / 1000 % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%.2d:%.2d", static_cast<long long>(ms / 3'600'000),
                  int(ms / 60'000 % 60), int(ms / 1000 % 60));
  return text;
}

std::string FormatCount(int64_t n) {
  char text[48];
  if (n < 10'000)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
  else if (n < 1'000'000)
    std::snprintf(text, sizeof text, "%lldk", static_cast<long long>(n / 1000));
  else if (n < 1'000'000'000)
    std::snprintf(text, sizeof text, "%.1fM", double(float(n) / 1e6f));
  else
    std::snprintf(text, sizeof text, "%.2fG", double(float(n) / 1e9f));
  return text;
}

std::string Unquote(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
    --end;
  text = text.substr(begin, end - begin);
  if (text.size() > 1 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return std::string(text);
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return lower;
}

std::string NthWord(std::string_view text, int n) {
  size_t i = 0;
  for (int word = 1;; ++word) {
    while (i < text.size() && text[i] == ' ')
      ++i;
    if (i >= text.size())
      return {};
    const size_t start = i;
    while (i < text.size() && text[i] != ' ')
      ++i;
    if (word == n)
      return std::string(text.substr(start, i - start));
  }
}
