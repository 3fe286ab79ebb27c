// Runs the dialog tests inside an application on the off-screen platform,
// with the program's own fonts and passwords protected by a key of the test
// run's own.

#include "services/secret.h"
#include "views/assets.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  std::string assetError;
  if (!LoadAssets(assetError)) {
    std::fprintf(stderr, "%s\n", assetError.c_str());
    return 1;
  }
  QTemporaryDir keys;
  const std::string folder = keys.path().toStdString();
  {
    FILE *id = std::fopen((folder + "/machine-id").c_str(), "w");
    std::fputs("0123456789abcdef\n", id);
    std::fclose(id);
  }
  SetSecretPlace({folder + "/password.key", folder + "/machine-id"});
  return RUN_ALL_TESTS();
}
