#pragma once
// Protection of stored passwords: "dpapi:" + upper-case hex of a blob that
// only the same user on the same machine can open. The blob is a secretbox
// (random nonce inside) under a key derived from a random per-user key file
// and the machine id. Nothing here ever logs or shows a password.

#include <string>

struct TSecretPlace {
  std::string KeyFile;       // created with mode 0600 on first protection
  std::string MachineIdFile; // the machine's identity
};

// $XDG_CONFIG_HOME (or ~/.config) + "/ostrel-ics/password.key", /etc/machine-id.
TSecretPlace DefaultSecretPlace();
// Changes where the key is looked for (tests); returns the place used before.
TSecretPlace SetSecretPlace(const TSecretPlace &place);

// Empty for an empty password and when protection fails.
std::string ProtectPassword(const std::string &plain);
// A text without the exact prefix is a plain password and comes back as it is;
// a protected text that cannot be opened here gives the empty text.
std::string UnprotectPassword(const std::string &stored);
