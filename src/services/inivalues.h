#pragma once
// Typed values of the settings file, independent of the process locale.

#include "services/inifile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A number with a point as the decimal separator; finite values only.
[[nodiscard]] std::optional<double> ParseShare(std::string_view text);
// value with the given number of decimals and a point.
std::string FormatShare(double value, int decimals);

// Missing or not an integer: fallback.
int32_t ReadInteger(const TIniDoc &doc, std::string_view section, std::string_view key,
                    int32_t fallback);
// True exactly when the value begins with "1"; empty or missing: fallback.
bool ReadBool(const TIniDoc &doc, std::string_view section, std::string_view key, bool fallback);
// A missing key reads as defaultText; a value that does not parse gives fallback.
double ReadShare(const TIniDoc &doc, std::string_view section, std::string_view key,
                 std::string_view defaultText, double fallback);

// A coded value is stored as its number, from 0 to last. A number past either
// end reads as that end; a missing key or anything but a number as fallback.
template <typename TCoded>
TCoded ReadCoded(const TIniDoc &doc, std::string_view section, std::string_view key,
                 TCoded fallback, TCoded last) {
  const int32_t number = ReadInteger(doc, section, key, static_cast<int32_t>(fallback));
  return static_cast<TCoded>(std::clamp(number, 0, static_cast<int32_t>(last)));
}

void WriteInteger(TIniDoc &doc, std::string_view section, std::string_view key, int32_t value);
void WriteBool(TIniDoc &doc, std::string_view section, std::string_view key, bool value);
template <typename TCoded>
void WriteCoded(TIniDoc &doc, std::string_view section, std::string_view key, TCoded value) {
  WriteInteger(doc, section, key, static_cast<int32_t>(value));
}
