#pragma once
// Looking up the functions of a library opened with dlopen.

#include <dlfcn.h>
#include <string>

// Sets slot to the named function of library; the first name not found is
// kept in missing.
template <typename TFunction>
void ResolveSymbol(void *library, const char *name, TFunction &slot, std::string &missing) {
  slot = reinterpret_cast<TFunction>(dlsym(library, name));
  if (!slot && missing.empty())
    missing = name;
}
