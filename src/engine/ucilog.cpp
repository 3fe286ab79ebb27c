#include "engine/ucilog.h"

bool TUciLog::Open(const std::string &fileName) {
  Close();
  File = std::fopen(fileName.c_str(), "we");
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
