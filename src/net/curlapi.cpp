/*
 * Loads libcurl at run time with dlopen and fills a table of its entry points. LoadCurl runs Load
 * once under std::call_once and treats a set Api.EasyInit as success. A failure leaves Api all
 * null with its reason in LoadError, and later calls do not retry it. Curl hands out the same
 * table without checking it.
 */
#include "net/curlapi.h"

#include "base/symbols.h"

#include <dlfcn.h>
#include <mutex>

namespace {

TCurlApi Api;
std::string LoadError;

void Load() {
  // RTLD_NOW resolves the library's own symbols at load, so a broken install fails here rather
  // than at a later call; RTLD_LOCAL keeps its symbols away from libraries loaded afterwards.
  void *library = dlopen(OSTREL_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char *why = dlerror();
    LoadError = std::string("the HTTPS client " OSTREL_CURL_LIBRARY " cannot be loaded (") +
                (why ? why : "unknown reason") + ")";
    return;
  }
  // The table is filled locally and copied to Api only after every step has succeeded, so a
  // partial load never reads as loaded.
  TCurlApi loaded;
  CURLcode (*globalInit)(long) = nullptr;
  std::string missing;
  ResolveSymbol(library, "curl_global_init", globalInit, missing);
  ResolveSymbol(library, "curl_easy_init", loaded.EasyInit, missing);
  ResolveSymbol(library, "curl_easy_cleanup", loaded.EasyCleanup, missing);
  ResolveSymbol(library, "curl_easy_setopt", loaded.EasySetopt, missing);
  ResolveSymbol(library, "curl_easy_getinfo", loaded.EasyGetinfo, missing);
  ResolveSymbol(library, "curl_multi_init", loaded.MultiInit, missing);
  ResolveSymbol(library, "curl_multi_cleanup", loaded.MultiCleanup, missing);
  ResolveSymbol(library, "curl_multi_add_handle", loaded.MultiAddHandle, missing);
  ResolveSymbol(library, "curl_multi_remove_handle", loaded.MultiRemoveHandle, missing);
  ResolveSymbol(library, "curl_multi_setopt", loaded.MultiSetopt, missing);
  ResolveSymbol(library, "curl_multi_socket_action", loaded.MultiSocketAction, missing);
  ResolveSymbol(library, "curl_multi_info_read", loaded.MultiInfoRead, missing);
  ResolveSymbol(library, "curl_slist_append", loaded.SlistAppend, missing);
  ResolveSymbol(library, "curl_slist_free_all", loaded.SlistFreeAll, missing);
  // A non-empty list of names is taken to mean an older library.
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
