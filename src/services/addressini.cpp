/*
 * Maps a server address to and from the keys of one settings section, reading each field with its
 * default and writing every field back.
 */
#include "services/addressini.h"

#include "services/inivalues.h"
#include "services/secret.h"

TServerAddress ReadServerAddress(const TIniDoc &doc, std::string_view section,
                                 const std::string &defaultHost, int32_t defaultPort) {
  TServerAddress address;
  address.Host = doc.Get(section, "Host", defaultHost);
  address.Port = ReadInteger(doc, section, "Port", defaultPort);
  // Stored as a number and clamped to the range None to V2.
  address.Timeseal = ReadCoded(doc, section, "Timeseal", TTimeseal::None, TTimeseal::V2);
  address.Login = doc.Get(section, "Login");
  // The password calls get the host and login as their second argument, so those two are read
  // before it and written beside it.
  address.Password = UnprotectPassword(doc.Get(section, "Password"), {address.Host, address.Login});
  return address;
}

void WriteServerAddress(TIniDoc &doc, std::string_view section, const TServerAddress &address) {
  doc.Set(section, "Host", address.Host);
  WriteInteger(doc, section, "Port", address.Port);
  WriteCoded(doc, section, "Timeseal", address.Timeseal);
  doc.Set(section, "Login", address.Login);
  doc.Set(section, "Password", ProtectPassword(address.Password, {address.Host, address.Login}));
}
