#pragma once
// The texts shown for failures of the HTTP client (libcurl) on the web bridge.

#include <string>

// The failures a user can act on get words of their own; any other code is
// named by number. `code` is a CURLcode; verifyResult is the TLS library's
// verdict on the server's certificate (an X509_V_ code, 0 when it found no
// fault) and osError the errno of a failed connect, both as libcurl reports
// them for the failed transfer.
std::string HttpErrorText(int code, long verifyResult = 0, long osError = 0);
