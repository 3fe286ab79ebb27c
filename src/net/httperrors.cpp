/*
 * Maps libcurl result codes, together with the certificate verdict and the connect errno that
 * libcurl reports, to short texts for the user.
 */
#include "net/httperrors.h"

#include <cerrno>
#include <curl/curl.h>
#include <openssl/x509_vfy.h>

namespace {

std::string CertificateText(long verifyResult) {
  switch (verifyResult) {
  // libcurl checks the host name itself, before it records the library's
  // verdict: until then the verdict reads 1 (its "not verified").
  case X509_V_OK:
  case X509_V_ERR_UNSPECIFIED:
  case X509_V_ERR_HOSTNAME_MISMATCH:
  case X509_V_ERR_IP_ADDRESS_MISMATCH:
    return "the server's certificate is for another host name";
  case X509_V_ERR_CERT_HAS_EXPIRED:
    return "the server's certificate has expired";
  case X509_V_ERR_CERT_NOT_YET_VALID:
    return "the server's certificate is not valid yet";
  // Any other verdict, such as an unknown issuer, gets the hint that names the bundle variable.
  default:
    return "the server's certificate is not trusted; a private authority's bundle can be "
           "named in OSTREL_CA_BUNDLE";
  }
}

} // namespace

std::string HttpErrorText(int code, long verifyResult, long osError) {
  // The code arrives as an int and is cast. A value with no case here, such as 3, falls to the
  // default and reads "HTTP client error 3".
  switch (static_cast<CURLcode>(code)) {
  case CURLE_OPERATION_TIMEDOUT:
    return "the server does not answer (timeout)";
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
    return "host name not found";
  case CURLE_COULDNT_CONNECT:
    // Only a refused connect gets its own text; a connect that fails with any other errno reads
    // "cannot connect".
    return osError == ECONNREFUSED ? "the server refused the connection" : "cannot connect";
  // Each of these codes, a transfer cut short, reads as a closed connection.
  case CURLE_SEND_ERROR:
  case CURLE_RECV_ERROR:
  case CURLE_GOT_NOTHING:
  case CURLE_PARTIAL_FILE:
  case CURLE_HTTP2_STREAM:
    return "connection closed";
  case CURLE_PEER_FAILED_VERIFICATION:
    return CertificateText(verifyResult);
  case CURLE_SSL_CACERT_BADFILE:
    return "the certificate authorities' bundle cannot be read";
  // TLS failures other than a failed verification or an unreadable bundle share one text.
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CIPHER:
  case CURLE_SSL_ENGINE_NOTFOUND:
  case CURLE_SSL_ENGINE_SETFAILED:
  case CURLE_SSL_ENGINE_INITFAILED:
  case CURLE_SSL_CRL_BADFILE:
  case CURLE_SSL_ISSUER_ERROR:
  case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
  case CURLE_SSL_INVALIDCERTSTATUS:
  case CURLE_SSL_SHUTDOWN_FAILED:
  case CURLE_USE_SSL_FAILED:
    return "secure connection failed";
  default:
    return "HTTP client error " + std::to_string(code);
  }
}
