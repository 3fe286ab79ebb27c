/*
 * Keeps the UCI log file. Open moves an oversized file aside and opens the file for appending.
 * Write adds one flushed line and closes the file on any failure, after which further writes do
 * nothing.
 */
#include "engine/ucilog.h"

#include <filesystem>
#include <system_error>

namespace {

void SetAsideIfLarge(const std::string &fileName) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(fileName, error);
  if (!error && size > TUciLog::MaxBytes)
    std::filesystem::rename(fileName, fileName + ".old", error);
}

} // namespace

bool TUciLog::Open(const std::string &fileName) {
  Close();
  SetAsideIfLarge(fileName);
  // "a" appends; "e" is the GNU C library's close-on-exec flag, so a started engine does not
  // inherit the descriptor.
  File = std::fopen(fileName.c_str(), "ae");
  return File != nullptr;
}

void TUciLog::Write(int64_t elapsedMs, std::string_view mark, std::string_view text) {
  if (!File)
    return;
  const int written = std::fprintf(File, "%8lld %.*s ", static_cast<long long>(elapsedMs),
                                   static_cast<int>(mark.size()), mark.data());
  const bool ok = written >= 0 && std::fwrite(text.data(), 1, text.size(), File) == text.size() &&
                  std::fputc('\n', File) != EOF && std::fflush(File) == 0;
  if (!ok)
    Close();
}

void TUciLog::Close() {
  if (File)
    std::fclose(File);
  File = nullptr;
}
