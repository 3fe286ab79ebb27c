/*
 * These tests check the key-file sealing of passwords: ProtectPassword turns text into "dpapi:"
 * followed by uppercase hex, and UnprotectPassword reverses it. Both use a key file and a machine
 * id file found through the place that TScopedSecretPlace sets up in a temporary folder. The tests
 * cover opening on the same key, refusal with another key or machine id, malformed stored text,
 * and the file modes the key must keep.
 */
#include "services/secret.h"
#include "test_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class PasswordProtection : public ::testing::Test {
protected:
  TTempDir Dir;
  TScopedSecretPlace Secrets{Dir.Path()};

  // Some tests must prove that a call did not create the key, so the check looks at the file
  // itself.
  bool KeyFileExists() const {
    struct stat info {};
    return stat(Secrets.Place().KeyFile.c_str(), &info) == 0;
  }
};

TEST_F(PasswordProtection, RoundTripsAnyText) {
  for (const std::string &plain : std::vector<std::string>{
           "a", "hunter2", "pässwörd ♞ 象棋", " spaces ", "dpapi:nested", std::string(1000, 'x')}) {
    const std::string stored = ProtectPassword(plain);
    ASSERT_EQ(stored.rfind("dpapi:", 0), 0u) << stored;
    // The hex part starts after the six characters of "dpapi:".
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF", 6), std::string::npos) << stored;
    EXPECT_EQ(stored.substr(6).find(plain), std::string::npos);
    EXPECT_EQ(UnprotectPassword(stored), plain);
  }
  // Two seals of the same text must differ, which shows a fresh nonce each time.
  EXPECT_NE(ProtectPassword("same"), ProtectPassword("same")) << "the nonce is not random";
}

TEST_F(PasswordProtection, LowerCaseDigitsAreAccepted) {
  std::string stored = ProtectPassword("pw");
  for (size_t i = 6; i < stored.size(); ++i)
    stored[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(stored[i])));
  EXPECT_EQ(UnprotectPassword(stored), "pw");
}

TEST_F(PasswordProtection, EmptyPasswordStaysEmptyAndTouchesNothing) {
  EXPECT_EQ(ProtectPassword(""), "");
  // An empty password is stored as empty without creating a key file.
  EXPECT_FALSE(KeyFileExists());
  EXPECT_EQ(UnprotectPassword(""), "");
}

// Text without the exact lowercase prefix "dpapi:" is returned unchanged. With the prefix, bad
// hex, an odd length, a short length or any changed character gives "".
TEST_F(PasswordProtection, StoredTextsThatCannotBeOpenedGiveTheirResult) {
  const std::string good = ProtectPassword("pw");
  std::string flipped = good;
  // Changing one hex digit in the middle must make the open fail rather than return altered text.
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  struct TCase {
    std::string Stored, Expected;
  };
  const TCase cases[] = {
      {"plain", "plain"},
      {"DPAPI:0011", "DPAPI:0011"},
      {"Dpapi:", "Dpapi:"},
      {" dpapi:00", " dpapi:00"},
      {"dpapi:", ""},
      {"dpapi:0", ""},
      {good.substr(0, good.size() - 1), ""},
      {"dpapi:0G", ""},
      {"dpapi:zz" + good.substr(8), ""},
      {"dpapi:00", ""},
      {good.substr(0, good.size() - 2), ""},
      {flipped, ""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(UnprotectPassword(c.Stored), c.Expected) << c.Stored;
}

TEST_F(PasswordProtection, AnotherUserOrMachineCannotOpenIt) {
  const std::string stored = ProtectPassword("pw");

  TTempDir otherUser;
  {
    // The second argument is the machine id this place uses; the first call under it creates that
    // user's own key.
    TScopedSecretPlace other(otherUser.Path(), "0123abcd"); // same machine, own key
    ProtectPassword("creates the other key");
    EXPECT_EQ(UnprotectPassword(stored), "");
  }
  WriteText(otherUser.File("other-machine-id"), "fedc9876\n");
  // SetSecretPlace returns the place it replaced, so that place can be restored below and open the
  // password again.
  const TSecretPlace mine =
      SetSecretPlace({Secrets.Place().KeyFile, otherUser.File("other-machine-id")});
  EXPECT_EQ(UnprotectPassword(stored), "");
  SetSecretPlace(mine);
  EXPECT_EQ(UnprotectPassword(stored), "pw");
}

TEST_F(PasswordProtection, MissingKeyOrMachineIdGivesEmpty) {
  const std::string stored = ProtectPassword("pw");
  ASSERT_EQ(unlink(Secrets.Place().KeyFile.c_str()), 0);
  EXPECT_EQ(UnprotectPassword(stored), "");
  // Reading must never create a key; only ProtectPassword does.
  EXPECT_FALSE(KeyFileExists()) << "reading must not create a key";

  ASSERT_EQ(unlink(Secrets.Place().MachineIdFile.c_str()), 0);
  // Without a machine id file, nothing can be sealed and the result is "".
  EXPECT_EQ(ProtectPassword("pw"), "");
}

TEST_F(PasswordProtection, KeyFileIsPrivateAndRefusedOtherwise) {
  const std::string stored = ProtectPassword("pw");
  const std::string &key = Secrets.Place().KeyFile;
  struct stat info {};
  ASSERT_EQ(stat(key.c_str(), &info), 0);
  // The key must be 0600, and its folder must have no group or other bits.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((Dir.Path() + "/config/ostrel-ics").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "the key folder is open to others";

  // Any group or other read bit on the key makes both sealing and opening give "".
  for (mode_t open : {0644, 0640, 0604}) {
    chmod(key.c_str(), open);
    EXPECT_EQ(UnprotectPassword(stored), "") << std::oct << open;
    EXPECT_EQ(ProtectPassword("pw"), "") << std::oct << open;
  }
  chmod(key.c_str(), 0600);
  EXPECT_EQ(UnprotectPassword(stored), "pw");

  // A key reached through a symbolic link is refused, even when its target has mode 0600.
  ASSERT_EQ(rename(key.c_str(), (key + ".real").c_str()), 0);
  ASSERT_EQ(symlink((key + ".real").c_str(), key.c_str()), 0);
  EXPECT_EQ(UnprotectPassword(stored), "") << "a key reached through a link was used";
}

} // namespace
