#pragma once
// Shared fixtures of the services tests: a temporary folder, a private key
// place for password protection, and a German numeric locale.

#include "services/secret.h"
#include "tempdir.h"

#include <string>

std::string ReadText(const std::string &path);
void WriteText(const std::string &path, const std::string &text);

// Password protection keyed to files inside folder (a key file and a machine
// id), with the desktop's keyring switched off.
class TScopedSecretPlace {
public:
  explicit TScopedSecretPlace(const std::string &folder, const std::string &machineId = "0123abcd");
  ~TScopedSecretPlace();
  TScopedSecretPlace(const TScopedSecretPlace &) = delete;
  TScopedSecretPlace &operator=(const TScopedSecretPlace &) = delete;
  const TSecretPlace &Place() const { return Current; }

private:
  TSecretPlace Current;
  TSecretPlace Previous;
};

// Switches the C and C++ global locales to name ("C" or "de_DE.UTF-8", whose
// decimal separator is a comma). The German locale is compiled into the build
// folder once when the system lacks it. False when the locale is unavailable.
bool UseLocale(const std::string &name);
