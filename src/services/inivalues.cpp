/*
 * Converts settings values between text and numbers without the locale: from_chars and to_chars
 * always use a point, and the read helpers fall back when a key is missing or malformed.
 */
#include "services/inivalues.h"

#include "base/text.h"

#include <charconv>
#include <cmath>

std::optional<double> ParseShare(std::string_view text) {
  double value = 0;
  const char *end = text.data() + text.size();
  const auto [stop, code] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // The whole text must be used up, so "1.5x" and " 1.5" are refused; "inf" and "nan" parse but
  // fail the finite check.
  if (text.empty() || code != std::errc() || stop != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string FormatShare(double value, int decimals) {
  char buffer[64];
  const auto [stop, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // A value too long for 64 bytes, such as 1e300 in fixed form, gives "0".
  if (code != std::errc())
    return "0";
  return std::string(buffer, stop);
}

int32_t ReadInteger(const TIniDoc &doc, std::string_view section, std::string_view key,
                    int32_t fallback) {
  return ToInt(doc.Get(section, key), fallback);
}

bool ReadBool(const TIniDoc &doc, std::string_view section, std::string_view key, bool fallback) {
  const std::string value = doc.Get(section, key);
  if (value.empty())
    return fallback;
  // Only the first character counts, so "10" reads as true and "true" as false.
  return value.front() == '1';
}

double ReadShare(const TIniDoc &doc, std::string_view section, std::string_view key,
                 std::string_view defaultText, double fallback) {
  // An existing but empty key is parsed as it is and gives fallback, not defaultText.
  const std::string value =
      doc.HasKey(section, key) ? doc.Get(section, key) : std::string(defaultText);
  return ParseShare(value).value_or(fallback);
}

void WriteInteger(TIniDoc &doc, std::string_view section, std::string_view key, int32_t value) {
  doc.Set(section, key, std::to_string(value));
}

void WriteBool(TIniDoc &doc, std::string_view section, std::string_view key, bool value) {
  doc.Set(section, key, value ? "1" : "0");
}
