#pragma once
// Certificates for TLS tests, made once per process with the openssl command
// in a temporary folder that is removed at exit: a test authority, a server
// certificate it signed for 127.0.0.1 and localhost, one it signed for
// another host name, one it signed for 127.0.0.1 that expired in 2020, and a
// self-signed one for 127.0.0.1 that no authority vouches for.

#include <string>

namespace fakebridge {

struct TCertificateFiles {
  std::string Cert;
  std::string Key;
};

struct TTestCertificates {
  bool Ok = false;
  std::string Problem;       // why making them failed
  std::string AuthorityFile; // the test authority, as a CA bundle
  TCertificateFiles Loopback;
  TCertificateFiles OtherHost;
  TCertificateFiles SelfSigned;
  TCertificateFiles Expired;
};

const TTestCertificates &TestCertificates();

} // namespace fakebridge
