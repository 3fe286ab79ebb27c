#pragma once
// The desktop's Secret Service (GNOME Keyring, KWallet) through libsecret:
// one item per server login, found by the server and the handle. Every call
// runs on the main thread only and waits a bounded time; a service that is
// absent, locked past the time-out or asked from another thread counts as
// unavailable, and after a time-out it is not asked again in this run.

#include <string>

struct TKeyringAccount {
  std::string Server; // host name or web-bridge URL
  std::string Handle; // the login; empty for the guest account
};

enum TKeyringAnswer { kaFound, kaNotFound, kaUnavailable };

// A session bus is there, the service has not failed in this run, and the
// caller is the main thread. Does not talk to the bus.
bool KeyringUsable();
// Stores the password and reads it back; true only when the keyring now
// holds exactly it.
bool KeyringStore(const TKeyringAccount &account, const std::string &password);
TKeyringAnswer KeyringLookup(const TKeyringAccount &account, std::string &password);
// Removes the item; true when none is left.
bool KeyringClear(const TKeyringAccount &account);

// Switches the keyring off or on and sets the longest wait of one call
// (tests). Forgets an earlier failure.
void SetKeyringUse(bool enabled, int timeoutMs = 3000);
