// Passwords in the desktop keyring. The wrapper with_keyring.sh runs the
// KeyringPresent cases on a private session bus with an unlocked GNOME
// Keyring (the locked case in a keyring of its own); the KeyringAbsent cases
// run where no session bus answers.

#include "services/inifile.h"
#include "services/keyring.h"
#include "services/secret.h"
#include "services/settings.h"
#include "test_helpers.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <thread>

namespace {

// Each test that leaves an item in the keyring for this account calls KeyringClear on it before it
// ends, so the next test starts with no item for it.
const TKeyringAccount Fics{"freechess.org", "OstrelBot"};

// A private key place (the fallback) with the keyring switched back on.
class KeyringFixture : public ::testing::Test {
protected:
  // Keyring use is switched on for every case; the second argument is the time-out, which the
  // locked and silent cases shorten to 1500 and 1000.
  void SetUp() override { SetKeyringUse(true, 10000); }
  TTempDir Dir;
  // Members are built in the order they are declared, so Dir must stay above Secrets and Path:
  // both read Dir.Path() while they are constructed.
  TScopedSecretPlace Secrets{Dir.Path()};
  std::string Path = Dir.File("ostrel_ics.ini");
};

class KeyringPresent : public KeyringFixture {
protected:
  // The skip check must come before the base SetUp, so a run without the wrapper never switches
  // the keyring on.
  void SetUp() override {
    if (std::getenv("OSTREL_TEST_KEYRING") == nullptr)
      GTEST_SKIP() << "needs the keyring of with_keyring.sh";
    KeyringFixture::SetUp();
    // A keyring that is not usable here would send every case to the key file and make its
    // expectations fail.
    ASSERT_TRUE(KeyringUsable());
  }

  // The labels of the program's items for account, read with libsecret itself.
  static std::vector<std::string> ItemLabels(const TKeyringAccount &account) {
    // The table is made without destroy functions, so it never frees the const_cast strings; the
    // handle and server strings point into account and are read only until the unref below.
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char *>("xdg:schema"),
                        const_cast<char *>("org.ostrel.ics.Password"));
    g_hash_table_insert(attributes, const_cast<char *>("server"),
                        const_cast<char *>(account.Server.c_str()));
    g_hash_table_insert(attributes, const_cast<char *>("handle"),
                        const_cast<char *>(account.Handle.c_str()));
    GError *error = nullptr;
    // The error is not looked at: a failed search gives an empty list, which reads the same as no
    // items. SECRET_SEARCH_ALL returns every matching item, so a duplicate would show up in the
    // count.
    GList *items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL,
                                              nullptr, &error);
    g_hash_table_unref(attributes);
    std::vector<std::string> labels;
    for (GList *item = items; item; item = item->next) {
      // secret_item_get_label returns a new copy, freed with g_free; a null label counts as an
      // empty string.
      gchar *label = secret_item_get_label(SECRET_ITEM(item->data));
      labels.emplace_back(label ? label : "");
      g_free(label);
    }
    // This frees the list and drops the reference to each item it holds.
    g_list_free_full(items, g_object_unref);
    if (error)
      g_error_free(error);
    return labels;
  }
};

TEST_F(KeyringPresent, PasswordLivesInTheKeyringUnderItsLogin) {
  const std::string plain = "pässwörd ♞ with blanks";
  // The stored form is only the marker "keyring:"; the password itself is filed in the keyring
  // under the pair of server and handle.
  const std::string stored = ProtectPassword(plain, Fics);
  EXPECT_EQ(stored, "keyring:");
  EXPECT_EQ(UnprotectPassword(stored, Fics), plain);
  EXPECT_EQ(ItemLabels(Fics),
            std::vector<std::string>{"Ostrel ICS password for OstrelBot on freechess.org"});

  // Storing again replaces the one item of the login; other logins are apart.
  EXPECT_EQ(ProtectPassword("second", Fics), "keyring:");
  // A second store replaces the item rather than adding one, so there is still one label.
  EXPECT_EQ(ItemLabels(Fics).size(), 1u);
  const TKeyringAccount other{"freechess.org", "OtherBot"};
  // A different handle, a different server, or no account at all each find nothing, and nothing is
  // still an empty string.
  EXPECT_EQ(UnprotectPassword("keyring:", other), "");
  EXPECT_EQ(UnprotectPassword("keyring:", {"chess.example", "OstrelBot"}), "");
  EXPECT_EQ(UnprotectPassword("keyring:"), "") << "a marker without its login";
  EXPECT_EQ(UnprotectPassword("keyring:", Fics), "second");

  // Without a server there is nothing to file it under: the key file seals it.
  EXPECT_TRUE(IsKeyFileForm(ProtectPassword("pw")));
  // After the clear, the marker no longer finds a password.
  EXPECT_TRUE(KeyringClear(Fics));
  EXPECT_EQ(UnprotectPassword("keyring:", Fics), "");
}

TEST_F(KeyringPresent, SettingsFileHoldsOnlyTheMarker) {
  TSettings settings;
  settings.Server.ServerName = "FICS";
  settings.Server.Address.Host = "freechess.org";
  settings.Server.Address.Login = "OstrelBot";
  settings.Server.Address.Password = "hunter2";
  ASSERT_TRUE(SaveSettings(Path, settings));
  // Index 1 is FICS in the built-in order Harrowgate, FICS, Brenvik that the server list tests
  // expect, so its section is "Server FICS".
  TServerEntry entry = BuiltInServers()[1];
  entry.Address.Login = "OstrelBot";
  entry.Address.Password = "hunter2";
  ASSERT_TRUE(SaveServerList(Path, {entry}));

  // Neither save may write the plain password; both sections get only the marker.
  const std::string text = ReadText(Path);
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  const TIniDoc doc = TIniDoc::Parse(text);
  EXPECT_EQ(doc.Get("Server", "Password"), "keyring:");
  EXPECT_EQ(doc.Get("Server FICS", "Password"), "keyring:");

  TSettings loaded;
  // Loading turns each marker back into the password found in the keyring.
  ASSERT_TRUE(LoadSettings(Path, loaded));
  EXPECT_EQ(loaded.Server.Address.Password, "hunter2");
  const auto list = LoadServerList(Path, loaded.Server);
  EXPECT_EQ(list.at(FindServer(list, "FICS")).Address.Password, "hunter2");
  KeyringClear(Fics);
}

TEST_F(KeyringPresent, KeyFilePasswordsMoveAtLoginWithoutLoss) {
  // Written while no keyring was there; the FICS entry holds an older password.
  SetKeyringUse(false);
  const std::string sealed = ProtectPassword("hunter2", Fics);
  const std::string stale = ProtectPassword("old-password", Fics);
  ASSERT_TRUE(IsKeyFileForm(sealed));
  // There are three sections: the current server with the good password, its own FICS section with
  // a stale one, and a different host with the good one.
  const std::string before = "[Server]\nName=FICS\nHost=freechess.org\nLogin=OstrelBot\n"
                             "Password=" +
                             sealed +
                             "\n"
                             "[Server FICS]\nHost=freechess.org\nLogin=OstrelBot\n"
                             "Password=" +
                             stale +
                             "\n"
                             "[Server Other]\nHost=other.example\nLogin=Me\n"
                             "Password=" +
                             sealed + "\n";
  WriteText(Path, before);
  SetKeyringUse(true, 10000);

  // Read as before until a login succeeds, and a refused one moves nothing.
  TSettings loaded;
  ASSERT_TRUE(LoadSettings(Path, loaded));
  EXPECT_EQ(loaded.Server.Address.Password, "hunter2");
  // The third argument is the password the login used. When it differs from the sealed one,
  // nothing moves, yet the call still returns true.
  ASSERT_TRUE(MovePasswordsToKeyring(Path, "FICS", "not-the-password"));
  EXPECT_EQ(ReadText(Path), before);

  std::string error;
  ASSERT_TRUE(MovePasswordsToKeyring(Path, "FICS", "hunter2", &error)) << error;
  const TIniDoc doc = TIniDoc::Parse(ReadText(Path));
  EXPECT_EQ(doc.Get("Server", "Password"), "keyring:");
  // Only a sealed password equal to the one that logged in is moved, so the stale FICS entry stays
  // sealed and is not turned into a marker.
  EXPECT_EQ(doc.Get("Server FICS", "Password"), stale) << "a stale password overwrote the good one";
  EXPECT_EQ(doc.Get("Server Other", "Password"), sealed) << "only the server logged in to moves";
  ASSERT_TRUE(LoadSettings(Path, loaded));
  EXPECT_EQ(loaded.Server.Address.Password, "hunter2");

  // Nothing left to move: the file stays as it is.
  const std::string after = ReadText(Path);
  // A second move finds only markers and leaves the file byte for byte as it was.
  ASSERT_TRUE(MovePasswordsToKeyring(Path, "FICS", "hunter2"));
  EXPECT_EQ(ReadText(Path), after);
  KeyringClear(Fics);
}

TEST_F(KeyringPresent, OtherThreadsNeverAskTheKeyring) {
  std::string stored;
  // The flag starts true, so the false check proves the worker itself got false.
  bool usable = true;
  std::thread worker([&] {
    usable = KeyringUsable();
    stored = ProtectPassword("pw", Fics);
  });
  worker.join();
  // On a thread other than the test's main thread the keyring counts as unusable, and storing
  // falls back to the key file, so no keyring item appears.
  EXPECT_FALSE(usable);
  EXPECT_TRUE(IsKeyFileForm(stored));
  EXPECT_EQ(UnprotectPassword(stored, Fics), "pw");
  EXPECT_TRUE(ItemLabels(Fics).empty());
}

// Runs in a keyring of its own: the test locks it.
TEST_F(KeyringPresent, LockedKeyringFallsBackAfterTheTimeOut) {
  if (std::getenv("OSTREL_TEST_KEYRING_LOCK") == nullptr)
    GTEST_SKIP() << "locks the keyring; run alone";
  // The item is stored while the collection is still unlocked, so the lookup below has an item to
  // wait on.
  ASSERT_EQ(ProtectPassword("hunter2", Fics), "keyring:");
  GError *error = nullptr;
  // This locks the default collection through libsecret directly; the references are dropped
  // before the error check so a failed assert does not leak them.
  SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_NE(service, nullptr) << (error ? error->message : "");
  SecretCollection *login = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(login, nullptr) << (error ? error->message : "");
  GList *collections = g_list_append(nullptr, login);
  secret_service_lock_sync(service, collections, nullptr, nullptr, &error);
  g_list_free(collections);
  g_object_unref(login);
  g_object_unref(service);
  ASSERT_EQ(error, nullptr) << error->message;

  // Unlocking would need the user at a prompt that nobody answers.
  SetKeyringUse(true, 1500);
  EXPECT_EQ(UnprotectPassword("keyring:", Fics), "");
  const std::string stored = ProtectPassword("hunter2", Fics);
  EXPECT_TRUE(IsKeyFileForm(stored)) << stored;
  // Once a lookup has timed out, the keyring stays unusable, so later calls go straight to the key
  // file.
  EXPECT_FALSE(KeyringUsable()) << "a keyring that refused the password is asked again";
  EXPECT_EQ(UnprotectPassword(stored, Fics), "hunter2");
}

// The service takes the calls and never answers.
class KeyringSilent : public KeyringFixture {
protected:
  // Unlike KeyringPresent, this does not assert the keyring is usable; the test checks that itself
  // before and after the time-out.
  void SetUp() override {
    if (std::getenv("OSTREL_TEST_KEYRING_SILENT") == nullptr)
      GTEST_SKIP() << "needs the silent service of with_keyring.sh --silent";
    KeyringFixture::SetUp();
  }
};

TEST_F(KeyringSilent, TimeOutFallsBackAndTheServiceIsNotAskedAgain) {
  SetKeyringUse(true, 1000);
  // The service answers as present at first; only the lookup that times out turns it unusable.
  ASSERT_TRUE(KeyringUsable());
  EXPECT_EQ(UnprotectPassword("keyring:", Fics), "");
  EXPECT_FALSE(KeyringUsable());
  const std::string stored = ProtectPassword("hunter2", Fics);
  EXPECT_TRUE(IsKeyFileForm(stored)) << stored;
  EXPECT_EQ(UnprotectPassword(stored, Fics), "hunter2");
}

// This case has no environment guard; it expects that no session bus answers.
class KeyringAbsent : public KeyringFixture {};

TEST_F(KeyringAbsent, KeyFileSchemeStaysAndReadsOldFiles) {
  const std::string stored = ProtectPassword("hunter2", Fics);
  ASSERT_TRUE(IsKeyFileForm(stored)) << stored;
  EXPECT_EQ(UnprotectPassword(stored, Fics), "hunter2");
  EXPECT_EQ(UnprotectPassword("keyring:", Fics), "") << "the keyring is gone: ask again";
  // Without a keyring, storing fails, and a lookup reports kaUnavailable.
  EXPECT_FALSE(KeyringStore(Fics, "x"));
  // The found value is set beforehand, so the check below proves the lookup clears it.
  std::string found = "stale";
  EXPECT_EQ(KeyringLookup(Fics, found), kaUnavailable);
  EXPECT_EQ(found, "");

  const std::string before = "[Server]\nName=FICS\nHost=freechess.org\nLogin=OstrelBot\n"
                             "Password=" +
                             stored + "\n";
  WriteText(Path, before);
  TSettings loaded;
  ASSERT_TRUE(LoadSettings(Path, loaded));
  EXPECT_EQ(loaded.Server.Address.Password, "hunter2");
  // With no keyring to move into, the move still returns true and leaves the file unchanged.
  ASSERT_TRUE(MovePasswordsToKeyring(Path, "FICS", "hunter2"));
  EXPECT_EQ(ReadText(Path), before);
  ASSERT_TRUE(SaveSettings(Path, loaded));
  // Saving again keeps the key file form rather than writing a marker.
  EXPECT_TRUE(IsKeyFileForm(TIniDoc::Parse(ReadText(Path)).Get("Server", "Password")));
}

} // namespace
