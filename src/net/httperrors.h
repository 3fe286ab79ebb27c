#pragma once
// The texts shown for failures of the HTTP client (libcurl) on the web bridge.

#include <string>

// The five failures a user can act on get words of their own; any other
// code is named by number. `code` is a CURLcode.
std::string HttpErrorText(int code);
