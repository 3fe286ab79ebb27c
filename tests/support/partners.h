#pragma once
// Programs some tests play against (Stockfish, polyglot). Missing on a
// developer's machine, the test is skipped; under CI, whose set-up installs
// them, a missing partner fails the test so a broken install cannot hide.

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

inline bool UnderCi() {
  const char *ci = std::getenv("CI");
  return ci && *ci && std::string(ci) != "0" && std::string(ci) != "false";
}

} // namespace testsupport

// Ends the calling test (or SetUp) when the program at `path` is missing.
#define OSTREL_REQUIRE_PROGRAM(path)                                                               \
  do {                                                                                             \
    if (!std::filesystem::exists(path)) {                                                          \
      if (::testsupport::UnderCi())                                                                \
        FAIL() << (path) << " is missing (CI installs it with scripts/deps.sh)";                   \
      else                                                                                         \
        GTEST_SKIP() << (path) << " is not installed";                                             \
    }                                                                                              \
  } while (false)
