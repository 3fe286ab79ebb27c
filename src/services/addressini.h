#pragma once
// A server address as a settings section keeps it, in the current settings
// and in each saved server alike: the password only ever stored protected.

#include "base/serveraddress.h"
#include "services/inifile.h"

#include <string>
#include <string_view>

TServerAddress ReadServerAddress(const TIniDoc &doc, std::string_view section,
                                 const std::string &defaultHost, int32_t defaultPort);
void WriteServerAddress(TIniDoc &doc, std::string_view section, const TServerAddress &address);
