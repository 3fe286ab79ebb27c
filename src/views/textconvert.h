#pragma once

#include <QString>
#include <string>

// The core speaks UTF-8 std::string, the toolkit QString: the one conversion the window uses.
inline QString Q(const std::string &text) {
  return QString::fromStdString(text);
}
