#pragma once
// Protection of stored passwords. With the desktop's keyring at hand the
// password of a server login lives there and the settings file holds only
// the marker "keyring:". Without one it is "dpapi:" + upper-case hex of a
// blob that only the same user on the same machine can open: a secretbox
// (random nonce inside) under a key derived from a random per-user key file
// and the machine id. Nothing here ever logs or shows a password.

#include "services/keyring.h"

#include <string>

struct TSecretPlace {
  std::string KeyFile;       // created with mode 0600 on first protection
  std::string MachineIdFile; // the machine's identity
};

// $XDG_CONFIG_HOME (or ~/.config) + "/ostrel-ics/password.key", /etc/machine-id.
TSecretPlace DefaultSecretPlace();
// Changes where the key is looked for (tests); returns the place used before.
TSecretPlace SetSecretPlace(const TSecretPlace &place);

// Empty for an empty password and when protection fails. The keyring is
// used when account names a server and holds the password afterwards;
// otherwise the key file seals it.
std::string ProtectPassword(const std::string &plain, const TKeyringAccount &account = {});
// A text without either exact prefix is a plain password and comes back as it
// is; a protected text that cannot be opened here (the keyring is absent or
// has no item for account) gives the empty text.
std::string UnprotectPassword(const std::string &stored, const TKeyringAccount &account = {});
// The stored text is sealed with the key file, not kept in the keyring.
bool IsKeyFileForm(const std::string &stored);
