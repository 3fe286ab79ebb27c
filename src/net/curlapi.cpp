#include "net/curlapi.h"

#include <dlfcn.h>
#include <mutex>

namespace {

TCurlApi Api;
std::string LoadError;

template <typename TFunction>
void Resolve(void *library, const char *name, TFunction &slot, std::string &missing) {
  slot = reinterpret_cast<TFunction>(dlsym(library, name));
  if (!slot && missing.empty())
    missing = name;
}

void Load() {
  void *library = dlopen(OSTREL_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char *why = dlerror();
    LoadError = std::string("the HTTPS client " OSTREL_CURL_LIBRARY " cannot be loaded (") +
                (why ? why : "unknown reason") + ")";
    return;
  }
  TCurlApi loaded;
  CURLcode (*globalInit)(long) = nullptr;
  std::string missing;
  Resolve(library, "curl_global_init", globalInit, missing);
  Resolve(library, "curl_easy_init", loaded.EasyInit, missing);
  Resolve(library, "curl_easy_cleanup", loaded.EasyCleanup, missing);
  Resolve(library, "curl_easy_setopt", loaded.EasySetopt, missing);
  Resolve(library, "curl_easy_getinfo", loaded.EasyGetinfo, missing);
  Resolve(library, "curl_multi_init", loaded.MultiInit, missing);
  Resolve(library, "curl_multi_cleanup", loaded.MultiCleanup, missing);
  Resolve(library, "curl_multi_add_handle", loaded.MultiAddHandle, missing);
  Resolve(library, "curl_multi_remove_handle", loaded.MultiRemoveHandle, missing);
  Resolve(library, "curl_multi_perform", loaded.MultiPerform, missing);
  Resolve(library, "curl_multi_info_read", loaded.MultiInfoRead, missing);
  Resolve(library, "curl_multi_poll", loaded.MultiPoll, missing);
  Resolve(library, "curl_multi_wakeup", loaded.MultiWakeup, missing);
  Resolve(library, "curl_slist_append", loaded.SlistAppend, missing);
  Resolve(library, "curl_slist_free_all", loaded.SlistFreeAll, missing);
  if (!missing.empty()) {
    LoadError = "the HTTPS client " OSTREL_CURL_LIBRARY " is too old (it lacks " + missing + ")";
    return;
  }
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    LoadError = "the HTTPS client " OSTREL_CURL_LIBRARY " cannot start";
    return;
  }
  Api = loaded;
}

} // namespace

const TCurlApi *LoadCurl(std::string &error) {
  static std::once_flag once;
  std::call_once(once, Load);
  if (!Api.EasyInit) {
    error = LoadError;
    return nullptr;
  }
  return &Api;
}

const TCurlApi &Curl() {
  return Api;
}
