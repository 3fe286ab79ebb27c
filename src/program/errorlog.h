#pragma once
// The error report: every exception that no handler caught is appended to
// the error log with its time, type, message and the code addresses of the
// stack, so that a user can send the file along with a complaint.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// One record: "yyyy-mm-dd hh:nn:ss  Class: message", then "  $" + 16
// upper-case hex digits per address, then an empty line; CR LF line ends.
std::string FormatErrorRecord(const std::string &stamp, const std::string &className,
                              const std::string &message, const std::vector<uintptr_t> &addresses);
// The local time as "yyyy-mm-dd hh:nn:ss".
std::string LocalStamp();
// The stack of the caller, innermost first.
std::vector<uintptr_t> StackAddresses();
// The readable type name of the exception being handled ("std::runtime_error").
std::string ExceptionClassName(const std::exception &error);
// Appends the record; every failure is swallowed (false tells the caller).
bool AppendErrorRecord(const std::string &path, const std::string &record);
