#pragma once
// Where and as whom the program logs in: one value that the settings, the
// server list and the session hand to each other whole.

#include <cstdint>
#include <string>

// The timeseal framing a server gets; the numbers are the settings file's.
enum class TTimeseal : int32_t { None = 0, V1 = 1, V2 = 2 };

struct TServerAddress {
  std::string Host; // host name, address or web-bridge URL
  int32_t Port = 5000;
  TTimeseal Timeseal = TTimeseal::None;
  std::string Login;
  std::string Password; // plain, in memory only

  bool operator==(const TServerAddress &) const = default;
};
