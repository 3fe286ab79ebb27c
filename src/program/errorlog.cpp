/*
 * Builds and appends the records of the error log: a caller takes the time stamp, the demangled
 * type name and the stack addresses, joins them with FormatErrorRecord and gives the text to
 * AppendErrorRecord, which opens the file in append mode for each record.
 */
#include "program/errorlog.h"

#include "base/text.h"

#include <cstdio>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <typeinfo>

std::string FormatErrorRecord(const std::string &stamp, const std::string &className,
                              const std::string &message, const std::vector<uintptr_t> &addresses) {
  std::string text = stamp + "  " + className + ": " + message + "\r\n";
  for (const uintptr_t address : addresses) {
    char line[32];
    // Each address is padded to 16 upper-case hex digits; the line is two blanks, "$", the 16
    // digits, CR LF and the terminator, so 22 bytes, which fits in 32.
    std::snprintf(line, sizeof line, "  $%016llX\r\n", static_cast<unsigned long long>(address));
    text += line;
  }
  return text + "\r\n";
}

std::string LocalStamp() {
  return LocalTimeText("%Y-%m-%d %H:%M:%S");
}

std::vector<uintptr_t> StackAddresses() {
  void *frames[64];
  const int count = backtrace(frames, 64);
  std::vector<uintptr_t> addresses;
  // The first frame is this function.
  for (int i = 1; i < count; ++i)
    addresses.push_back(reinterpret_cast<uintptr_t>(frames[i]));
  return addresses;
}

std::string ExceptionClassName(const std::exception &error) {
  const char *mangled = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void *)> readable(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // When demangling fails, the raw name from typeid is returned; the unique_ptr frees the buffer
  // __cxa_demangle made.
  return status == 0 && readable ? readable.get() : mangled;
}

bool AppendErrorRecord(const std::string &path, const std::string &record) {
  std::FILE *file = std::fopen(path.c_str(), "ab");
  if (!file)
    return false;
  const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
  return std::fclose(file) == 0 && written;
}
