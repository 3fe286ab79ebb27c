/*
 * Keeps the list of known servers, their stored passwords and each engine's saved options in the
 * shared settings file. Each operation loads the file, changes only its own sections and saves it,
 * so other sections survive. Entries live in sections named "Server " plus the name. The plain
 * "Server" section describes the current server, and LoadServerList merges it into the list. A
 * ListKnown counter records how many built-in servers were already offered, so one the user
 * deleted does not return.
 */
#include "base/text.h"
#include "services/addressini.h"
#include "services/inifile.h"
#include "services/inivalues.h"
#include "services/secret.h"
#include "services/settings.h"

#include <algorithm>

namespace {

constexpr std::string_view EntryPrefix = "Server ";

// At least one character must follow the prefix; the plain "Server" section is not an entry.
bool IsEntrySection(std::string_view section) {
  return section.size() > EntryPrefix.size() &&
         section.substr(0, EntryPrefix.size()) == EntryPrefix;
}

// Passes an empty fallback host and 5000, where ReadServer passes built-in entry 2's host and 443.
TServerEntry ReadEntry(const TIniDoc &doc, const std::string &section) {
  TServerEntry entry;
  entry.Name = section.substr(EntryPrefix.size());
  entry.Address = ReadServerAddress(doc, section, "", 5000);
  entry.EngineAccount = ReadBool(doc, section, "EngineAccount", false);
  return entry;
}

} // namespace

// Linear search; the first case-insensitive match wins.
int FindServer(const std::vector<TServerEntry> &list, const std::string &name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (SameTextAscii(list[i].Name, name))
      return static_cast<int>(i);
  return -1;
}

std::vector<TServerEntry> LoadServerList(const std::string &path, const TServerSettings &current,
                                         std::string *error) {
  TIniDoc doc;
  (void)LoadIniFile(path, doc, error); // unreadable: the list is empty, error says why
  std::vector<TServerEntry> list;
  for (const std::string &section : doc.Sections())
    if (IsEntrySection(section))
      list.push_back(ReadEntry(doc, section));

  // An older file has ListMade instead, which counts as two built-ins offered, so only built-in 2
  // is added if absent. A missing counter gives 0, so every absent built-in is added. ListKnown 3
  // adds none, and negative values are raised to 0.
  const int known = std::max(0, ReadInteger(doc, "Server", "ListKnown",
                                            ReadBool(doc, "Server", "ListMade", false) ? 2 : 0));
  for (int i = known; i < BuiltInServerCount; ++i)
    if (FindServer(list, BuiltInServers()[i].Name) < 0)
      list.push_back(BuiltInServers()[i]);

  // The current server's address and engine flag overwrite its entry's values; if no entry
  // matches, one is appended under the current name.
  int index = FindServer(list, current.ServerName);
  if (index < 0) {
    list.push_back(TServerEntry{});
    list.back().Name = current.ServerName;
    index = static_cast<int>(list.size()) - 1;
  }
  TServerEntry &entry = list[index];
  entry.Address = current.Address;
  entry.EngineAccount = current.EngineAccount;
  return list;
}

bool SaveServerList(const std::string &path, const std::vector<TServerEntry> &list,
                    std::string *error) {
  TIniDoc doc;
  // Unlike loading, an unreadable file stops the save, so the file is not replaced by the list
  // alone.
  if (!LoadIniFile(path, doc, error))
    return false;
  // Every entry section is dropped and rewritten from list, so an entry removed from list leaves
  // the file.
  for (const std::string &section : doc.Sections())
    if (IsEntrySection(section))
      doc.EraseSection(section);
  for (const TServerEntry &entry : list) {
    // A nameless entry would produce the bare prefix, which is not an entry section.
    if (entry.Name.empty())
      continue;
    const std::string section = std::string(EntryPrefix) + entry.Name;
    WriteServerAddress(doc, section, entry.Address);
    WriteBool(doc, section, "EngineAccount", entry.EngineAccount);
  }
  // Replaces the old flag: ListKnown 3 marks all built-ins as offered.
  doc.Delete("Server", "ListMade");
  WriteInteger(doc, "Server", "ListKnown", 3);
  return SaveIniFile(path, doc, error);
}

bool SaveServerPassword(const std::string &path, const std::string &serverName,
                        const std::string &password, std::string *error) {
  TIniDoc doc;
  if (!LoadIniFile(path, doc, error))
    return false;
  const std::string section = std::string(EntryPrefix) + serverName;
  // No entry section for this server: there is nothing to store, and this counts as success.
  if (!doc.HasSection(section))
    return true;
  doc.Set(section, "Password",
          ProtectPassword(password, {doc.Get(section, "Host"), doc.Get(section, "Login")}));
  return SaveIniFile(path, doc, error);
}

bool MovePasswordsToKeyring(const std::string &path, const std::string &serverName,
                            const std::string &acceptedPassword, std::string *error) {
  // No accepted password or no keyring: nothing to move, and this reports success.
  if (acceptedPassword.empty() || !KeyringUsable())
    return true;
  TIniDoc doc;
  if (!LoadIniFile(path, doc, error))
    return false;
  bool moved = false;
  for (const std::string &section :
       {std::string("Server"), std::string(EntryPrefix) + serverName}) {
    const std::string stored = doc.Get(section, "Password");
    // Only key-file-sealed values move; plain text and keyring markers stay as they are.
    if (!IsKeyFileForm(stored))
      continue;
    // A stale password sealed for the same login must not replace the one
    // the server just accepted.
    const std::string plain = UnprotectPassword(stored);
    if (plain != acceptedPassword)
      continue;
    const TKeyringAccount account{
        doc.Get(section, "Host", section == "Server" ? BuiltInServers()[2].Address.Host : ""),
        doc.Get(section, "Login")};
    // The sealed text stays until the keyring is known to hold the password.
    const std::string reference = ProtectPassword(plain, account);
    // A sealed or empty result means the keyring did not take the password, so the sealed text is
    // kept.
    if (IsKeyFileForm(reference) || reference.empty())
      continue;
    doc.Set(section, "Password", reference);
    moved = true;
  }
  // The file is written only when a section changed.
  return !moved || SaveIniFile(path, doc, error);
}

std::string OptionsSection(const std::string &engineName) {
  return "Options " + engineName;
}

// Compared in lower case, so "Hash" and "HASH" are both managed.
bool IsManagedOption(const std::string &optionName) {
  static const char *const managed[] = {"hash",
                                        "threads",
                                        "multipv",
                                        "ponder",
                                        "uci_analysemode",
                                        "uci_chess960",
                                        "uci_opponent",
                                        "uci_engineabout",
                                        "uci_showcurrline",
                                        "uci_showrefutations",
                                        "uci_setpositionvalue"};
  const std::string lower = LowerAscii(optionName);
  return std::any_of(std::begin(managed), std::end(managed),
                     [&](const char *name) { return lower == name; });
}

std::vector<std::pair<std::string, std::string>> LoadEngineOptions(const std::string &path,
                                                                   const std::string &engineName) {
  TIniDoc doc;
  (void)LoadIniFile(path, doc); // unreadable: no stored options
  auto pairs = doc.Pairs(OptionsSection(engineName));
  // Managed names are dropped even when written by hand.
  std::erase_if(pairs, [](const auto &pair) { return IsManagedOption(pair.first); });
  return pairs;
}

bool SaveEngineOption(const std::string &path, const std::string &engineName,
                      const std::string &option, const std::string &value, bool isDefault,
                      std::string *error) {
  TIniDoc doc;
  if (!LoadIniFile(path, doc, error))
    return false;
  const std::string section = OptionsSection(engineName);
  if (isDefault) {
    doc.Delete(section, option);
  } else if (!doc.Set(section, option, value)) {
    if (error)
      *error = "Cannot store the option name " + option + " in " + path;
    return false;
  }
  return SaveIniFile(path, doc, error);
}
