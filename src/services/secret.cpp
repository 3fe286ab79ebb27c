/*
 * Seals passwords for the settings file in one of two ways: by handing them to the desktop keyring
 * and keeping only a marker, or by encrypting them with libsodium's secretbox under a key bound to
 * this user and machine. DeriveKey builds that key by hashing the machine id keyed with a random
 * per-user key file, creating the file on first protection, then running libsodium's KDF over the
 * result. Sealed text is the prefix plus upper-case hex of a version byte, the nonce and the box.
 * Unprotecting reverses each step and gives empty text on any failure. The key file location is
 * mutex-guarded shared state that tests can replace.
 */
#include "services/secret.h"

#include "services/atomicfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sodium.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view Prefix = "dpapi:";
constexpr std::string_view KeyringMarker = "keyring:";
// First byte of every blob; UnprotectPassword refuses any other value, so a changed blob layout
// needs a new number.
constexpr unsigned char BlobVersion = 1;
constexpr size_t KeySize = crypto_secretbox_KEYBYTES;
// Exactly crypto_kdf_CONTEXTBYTES characters plus the terminator; changing it changes every
// derived key, so passwords sealed before would no longer open.
constexpr char KdfContext[crypto_kdf_CONTEXTBYTES + 1] = "OstrelPw";

// Guards CurrentPlace, which SetSecretPlace may replace while Place copies it.
std::mutex PlaceLock;

// Built at first use; in the shown code it is only touched under PlaceLock.
TSecretPlace &CurrentPlace() {
  static TSecretPlace place = DefaultSecretPlace();
  return place;
}

// Returns a copy, so DeriveKey works with one consistent pair even if the place changes during the
// call.
TSecretPlace Place() {
  std::lock_guard lock(PlaceLock);
  return CurrentPlace();
}

// Wipes key material when it goes out of scope.
struct TKey {
  unsigned char Bytes[KeySize];
  ~TKey() { sodium_memzero(Bytes, sizeof Bytes); }
};

// Creates each parent folder, searching from index 1 to skip a leading slash; failures such as an
// existing folder are ignored. For "/a/b/key" it makes "/a", then "/a/b", and not "key".
void MakeFolders(const std::string &filePath) {
  for (size_t slash = filePath.find('/', 1); slash != std::string::npos;
       slash = filePath.find('/', slash + 1))
    mkdir(filePath.substr(0, slash).c_str(), 0700);
}

// The key file must be the user's own and closed to everyone else; a key that
// others can read protects nothing, so it is refused rather than used.
bool ReadKeyFile(const std::string &path, TKey &key) {
  // O_NOFOLLOW makes open fail on a symlink, so the checks below apply to the file itself.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat info {};
  // Needs a regular file owned by the effective user, with no group or other permission bits, and
  // exactly KeySize bytes long.
  const bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                      (info.st_mode & 077) == 0 && info.st_size == static_cast<off_t>(KeySize);
  const bool ok = usable && ReadExactly(fd, key.Bytes, KeySize);
  close(fd);
  return ok;
}

// Publishes the new key with link(), which never replaces a key that another
// instance of the program created meanwhile.
bool CreateKeyFile(const std::string &path) {
  MakeFolders(path);
  const std::string temp = path + ".new" + std::to_string(getpid());
  // Removes a leftover from an earlier run with the same pid, which O_EXCL would otherwise refuse.
  unlink(temp.c_str());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  TKey fresh;
  randombytes_buf(fresh.Bytes, KeySize);
  // fchmod sets exactly 0600 whatever the umask took from the open mode; fsync puts the key on
  // disk before its name is published.
  const bool written =
      fchmod(fd, 0600) == 0 && WriteAll(fd, fresh.Bytes, KeySize) && fsync(fd) == 0;
  close(fd);
  // EEXIST means another instance published a key first; this still counts as success, because the
  // caller reads back whatever key is at path.
  const bool linked = written && (link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
  unlink(temp.c_str());
  return linked;
}

// Reads at most 256 bytes and strips trailing newlines, carriage returns and spaces; an unreadable
// or empty file gives empty text.
std::string MachineId(const std::string &path) {
  std::string id;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return id;
  char buffer[256];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  close(fd);
  if (got > 0)
    id.assign(buffer, static_cast<size_t>(got));
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
    id.pop_back();
  return id;
}

// With create false only an existing key file is used. The master key is a generic hash of the
// machine id keyed with the file key, so the same file on another machine gives a different key.
// Subkey 1 of the master under KdfContext becomes the secretbox key.
bool DeriveKey(bool create, TKey &key) {
  if (sodium_init() < 0)
    return false;
  const TSecretPlace place = Place();
  const std::string machine = MachineId(place.MachineIdFile);
  if (machine.empty())
    return false;
  TKey fileKey;
  // After creating the file it is read back, so the key used is the published one, even when a
  // concurrent instance won the link.
  if (!ReadKeyFile(place.KeyFile, fileKey) &&
      !(create && CreateKeyFile(place.KeyFile) && ReadKeyFile(place.KeyFile, fileKey)))
    return false;
  TKey master;
  crypto_generichash(master.Bytes, KeySize, reinterpret_cast<const unsigned char *>(machine.data()),
                     machine.size(), fileKey.Bytes, KeySize);
  return crypto_kdf_derive_from_key(key.Bytes, KeySize, 1, KdfContext, master.Bytes) == 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

} // namespace

TSecretPlace DefaultSecretPlace() {
  std::string config;
  if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    config = xdg;
  } else {
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd *user = getpwuid(geteuid());
      home = user ? user->pw_dir : nullptr;
    }
    config = std::string(home ? home : "") + "/.config";
  }
  return {config + "/ostrel-ics/password.key", "/etc/machine-id"};
}

TSecretPlace SetSecretPlace(const TSecretPlace &place) {
  std::lock_guard lock(PlaceLock);
  TSecretPlace previous = CurrentPlace();
  CurrentPlace() = place;
  return previous;
}

bool IsKeyFileForm(const std::string &stored) {
  return stored.compare(0, Prefix.size(), Prefix) == 0;
}

// The keyring is tried only when the account names a server; if storing there fails, the key file
// seals the password instead. A 5-byte password gives 1+24+16+5 = 46 bytes, which is 92 hex digits
// after the prefix.
std::string ProtectPassword(const std::string &plain, const TKeyringAccount &account) {
  if (plain.empty())
    return {};
  if (!account.Server.empty() && KeyringUsable() && KeyringStore(account, plain))
    return std::string(KeyringMarker);
  TKey key;
  if (!DeriveKey(true, key))
    return {};
  std::vector<unsigned char> blob(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                  plain.size());
  blob[0] = BlobVersion;
  unsigned char *nonce = blob.data() + 1;
  // A fresh nonce for each seal, so sealing the same password twice gives different text.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char *>(plain.data()), plain.size(), nonce,
                        key.Bytes);
  // High nibble first: byte 0x3C becomes "3C".
  static const char digits[] = "0123456789ABCDEF";
  std::string stored(Prefix);
  for (unsigned char byte : blob) {
    stored += digits[byte >> 4];
    stored += digits[byte & 15];
  }
  return stored;
}

std::string UnprotectPassword(const std::string &stored, const TKeyringAccount &account) {
  // The keyring marker is checked before the key-file prefix; a missing server or keyring item
  // gives empty text.
  if (stored.compare(0, KeyringMarker.size(), KeyringMarker) == 0) {
    std::string plain;
    if (account.Server.empty() || KeyringLookup(account, plain) != kaFound)
      plain.clear();
    return plain;
  }
  if (!IsKeyFileForm(stored))
    return stored;
  const std::string_view hex = std::string_view(stored).substr(Prefix.size());
  if (hex.empty() || hex.size() % 2 != 0)
    return {};
  std::vector<unsigned char> blob(hex.size() / 2);
  for (size_t i = 0; i < blob.size(); ++i) {
    const int high = HexDigit(hex[2 * i]);
    const int low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0)
      return {};
    blob[i] = static_cast<unsigned char>(high * 16 + low);
  }
  // Shorter blobs and unknown versions are rejected before any key work.
  const size_t overhead = 1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (blob.size() < overhead || blob[0] != BlobVersion)
    return {};
  TKey key;
  // create is false because a newly made key could not open text sealed under an older one.
  if (!DeriveKey(false, key))
    return {};
  const unsigned char *nonce = blob.data() + 1;
  const unsigned char *box = nonce + crypto_secretbox_NONCEBYTES;
  std::string plain(blob.size() - overhead, '\0');
  // Fails when the MAC does not match, as with text sealed for another user or machine, or altered
  // text.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), box,
                                 blob.size() - 1 - crypto_secretbox_NONCEBYTES, nonce,
                                 key.Bytes) != 0)
    return {};
  return plain;
}
