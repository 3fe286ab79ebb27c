/*
 * Finds the audio module beside the running program or in a folder relative to it, loads it with
 * dlopen and calls its OstrelOpenAudioPort entry to open a stream. The entry pointer is cached
 * after the first successful lookup, so later opens skip loading.
 */
#include "sound/audioport.h"

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace {

using TOpenAudioPort = TAudioPort *(*)(TAudioFailure *);

// The module's entry once loaded; loading is tried again after a failure, so
// a module installed later is found at the next sound.
TOpenAudioPort LoadedEntry = nullptr;

} // namespace

std::vector<std::string> AudioModulePaths() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the program's path there is nowhere to look, so the list is empty and loading reports
  // not found.
  if (error)
    return {};
  const std::filesystem::path folder = program.parent_path();
  return {(folder / OSTREL_AUDIO_MODULE).string(),
          (folder / OSTREL_AUDIO_MODULE_FROM_PROGRAM / OSTREL_AUDIO_MODULE)
              .lexically_normal()
              .string()};
}

std::unique_ptr<TAudioPort> OpenAudioModulePort(const std::vector<std::string> &paths,
                                                TAudioFailure &failure) {
  if (!LoadedEntry) {
    std::string why = "not found";
    for (const std::string &path : paths) {
      std::error_code error;
      if (!std::filesystem::exists(path, error))
        continue;
      void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      // The first path that exists decides: a load failure or a missing entry ends the search
      // instead of trying the next path.
      if (!module) {
        const char *text = dlerror();
        why = text ? text : "cannot be loaded";
        break;
      }
      LoadedEntry = reinterpret_cast<TOpenAudioPort>(dlsym(module, "OstrelOpenAudioPort"));
      if (!LoadedEntry)
        why = path + " is not the program's sound output";
      break;
    }
    if (!LoadedEntry) {
      failure = {ENODEV, "The sound output " OSTREL_AUDIO_MODULE " cannot be loaded (" + why +
                             "); sounds stay silent"};
      return nullptr;
    }
  }
  return std::unique_ptr<TAudioPort>(LoadedEntry(&failure));
}

std::unique_ptr<TAudioPort> OpenQtAudioPort(TAudioFailure &failure) {
  return OpenAudioModulePort(AudioModulePaths(), failure);
}
