#pragma once
// Whole-file reads and crash-safe whole-file writes (POSIX).

#include <cstddef>
#include <string>

// Whole-buffer reads and writes on a descriptor, retried after signals.
[[nodiscard]] bool ReadExactly(int fd, void *data, size_t size);
[[nodiscard]] bool WriteAll(int fd, const void *data, size_t size);

// Reads the file into text. On failure *missing tells whether the file simply
// does not exist, and *error gives the reason.
[[nodiscard]] bool ReadWholeFile(const std::string &path, std::string &text,
                                 bool *missing = nullptr, std::string *error = nullptr);

// Writes text to a new file in the same folder, flushes it to disk and renames
// it over path, so readers and crashes see either the old or the new file.
// The old file's permissions are kept; a new file gets mode less the umask.
[[nodiscard]] bool WriteFileAtomic(const std::string &path, const std::string &text,
                                   std::string *error = nullptr, unsigned mode = 0644);
