/*
 * Creates TLS test files once per process by running the openssl command through the shell inside
 * a fresh temporary folder. The files are an authority, server certificates it signed, an expired
 * one and a self-signed one. Make writes the helper files and then runs each step in order, and
 * the first failure records the failed command in Problem and stops. TestCertificates keeps the
 * result, and a static TFolder deletes the folder when the process exits.
 */
#include "test_certificates.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fakebridge {

namespace {

// Each key is a new, unencrypted elliptic-curve key on the P-256 curve.
const char KeyOptions[] = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

// Quotes a string for a POSIX shell, turning each single quote into '\''. For example, a'b becomes
// 'a'\''b'.
std::string Quote(const std::string &text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Output is discarded, and only an exit status of 0 counts as success. A failure names the command
// in problem.
bool Run(const std::string &command, std::string &problem) {
  const std::string full = command + " >/dev/null 2>&1";
  if (std::system(full.c_str()) == 0)
    return true;
  problem = "failed: " + command;
  return false;
}

// Returns false when the file cannot be opened or the write fails.
bool WriteText(const std::string &name, const std::string &text) {
  std::ofstream file(name);
  file << text;
  return bool(file);
}

// Removes the folder when the process ends.
struct TFolder {
  std::string Path;
  // An empty Path means no folder was made, so there is nothing to remove.
  ~TFolder() {
    if (!Path.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(Path, ignored);
    }
  }
};

bool Make(TTestCertificates &out, TFolder &folder) {
  // mkdtemp replaces the X's in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/ostrel_certs_XXXXXX";
  if (!::mkdtemp(pattern)) {
    out.Problem = "cannot make a temporary folder";
    return false;
  }
  folder.Path = pattern;
  const std::string dir = folder.Path + "/";
  auto file = [&](const char *name) { return dir + name; };

  // The paths are filled in before any file exists, so after a failure they may name files that
  // were never made.
  out.AuthorityFile = file("ca.pem");
  out.Loopback = {file("loopback.pem"), file("loopback.key")};
  out.OtherHost = {file("other.pem"), file("other.key")};
  out.SelfSigned = {file("self.pem"), file("self.key")};
  out.Expired = {file("expired.pem"), file("expired.key")};

  if (!WriteText(file("loopback.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                       "basicConstraints=CA:FALSE\n"
                                       "extendedKeyUsage=serverAuth\n") ||
      !WriteText(file("other.ext"), "subjectAltName=DNS:other.example\n"
                                    "basicConstraints=CA:FALSE\n"
                                    "extendedKeyUsage=serverAuth\n") ||
      // "openssl x509" cannot backdate a certificate; "openssl ca" with its
      // minimal configuration can.
      !WriteText(file("ca.cnf"), "[ca]\ndefault_ca=test\n[test]\ndatabase=" + dir +
                                     "index.txt\nnew_certs_dir=" + dir + "\nserial=" + dir +
                                     "serial\ndefault_md=sha256\npolicy=any\n"
                                     "unique_subject=no\n[any]\ncommonName=supplied\n") ||
      !WriteText(file("index.txt"), "") || !WriteText(file("serial"), "1000\n")) {
    out.Problem = "cannot write the extension files";
    return false;
  }
  std::string &problem = out.Problem;
  // Both values are already quoted for the shell.
  const std::string ca = Quote(out.AuthorityFile), caKey = Quote(file("ca.key"));
  // The authority is self-signed and marked as a critical CA that may sign certificates, and it is
  // valid for two days.
  if (!Run("openssl req -x509 " + std::string(KeyOptions) + " -keyout " + caKey + " -out " + ca +
               " -days 2 -subj '/CN=Ostrel Test Authority'"
               " -addext basicConstraints=critical,CA:TRUE"
               " -addext keyUsage=critical,keyCertSign,cRLSign",
           problem))
    return false;
  // Makes a new key and signing request, then signs the request with the authority, taking the
  // extensions from the given file. -CAcreateserial creates the serial file it needs.
  auto signedBy = [&](const TCertificateFiles &files, const char *subject, const char *ext) {
    const std::string request = Quote(files.Cert + ".csr");
    return Run("openssl req " + std::string(KeyOptions) + " -keyout " + Quote(files.Key) +
                   " -out " + request + " -subj " + subject,
               problem) &&
           Run("openssl x509 -req -in " + request + " -CA " + ca + " -CAkey " + caKey +
                   " -CAcreateserial -days 2 -out " + Quote(files.Cert) + " -extfile " +
                   Quote(file(ext)),
               problem);
  };
  if (!signedBy(out.Loopback, "/CN=127.0.0.1", "loopback.ext") ||
      !signedBy(out.OtherHost, "/CN=other.example", "other.ext"))
    return false;
  // Fixed start and end dates far in the past need "openssl ca" with the configuration written
  // above.
  const std::string expiredRequest = Quote(out.Expired.Cert + ".csr");
  if (!Run("openssl req " + std::string(KeyOptions) + " -keyout " + Quote(out.Expired.Key) +
               " -out " + expiredRequest + " -subj /CN=127.0.0.1",
           problem) ||
      !Run("openssl ca -batch -notext -config " + Quote(file("ca.cnf")) + " -cert " + ca +
               " -keyfile " + caKey + " -in " + expiredRequest + " -out " +
               Quote(out.Expired.Cert) +
               " -startdate 20200101000000Z -enddate 20200102000000Z -extfile " +
               Quote(file("loopback.ext")),
           problem))
    return false;
  // Carries the same names as the loopback certificate, but no authority signed it.
  return Run("openssl req -x509 " + std::string(KeyOptions) + " -keyout " +
                 Quote(out.SelfSigned.Key) + " -out " + Quote(out.SelfSigned.Cert) +
                 " -days 2 -subj /CN=127.0.0.1"
                 " -addext subjectAltName=IP:127.0.0.1,DNS:localhost",
             problem);
}

} // namespace

// folder is constructed before certificates and so is destroyed after it. The initialisation runs
// once, and a failure is kept for the rest of the process without being retried.
const TTestCertificates &TestCertificates() {
  static TFolder folder;
  static const TTestCertificates certificates = [] {
    TTestCertificates made;
    made.Ok = Make(made, folder);
    return made;
  }();
  return certificates;
}

} // namespace fakebridge
