#pragma once
// libcurl, loaded at the first web-bridge connection: a program that only
// speaks plain TCP never maps the HTTP and TLS libraries, which are the
// larger part of its start-up and of its memory.

#include <curl/curl.h>
#include <string>

// The libcurl calls the web bridge makes.
struct TCurlApi {
  CURL *(*EasyInit)() = nullptr;
  void (*EasyCleanup)(CURL *) = nullptr;
  CURLcode (*EasySetopt)(CURL *, CURLoption, ...) = nullptr;
  CURLcode (*EasyGetinfo)(CURL *, CURLINFO, ...) = nullptr;
  CURLM *(*MultiInit)() = nullptr;
  CURLMcode (*MultiCleanup)(CURLM *) = nullptr;
  CURLMcode (*MultiAddHandle)(CURLM *, CURL *) = nullptr;
  CURLMcode (*MultiRemoveHandle)(CURLM *, CURL *) = nullptr;
  CURLMcode (*MultiSetopt)(CURLM *, CURLMoption, ...) = nullptr;
  CURLMcode (*MultiSocketAction)(CURLM *, curl_socket_t, int, int *) = nullptr;
  CURLMsg *(*MultiInfoRead)(CURLM *, int *) = nullptr;
  curl_slist *(*SlistAppend)(curl_slist *, const char *) = nullptr;
  void (*SlistFreeAll)(curl_slist *) = nullptr;
};

// Loads the library once (any thread) and initialises it; null when it
// cannot be loaded, with the reason in error. The library stays loaded.
const TCurlApi *LoadCurl(std::string &error);
// The loaded library; only valid after LoadCurl succeeded.
const TCurlApi &Curl();
