/*
 * Loads the program's fonts and piece pictures from a folder, by default the Qt resources under
 * ":". Each distinct font's data is registered with Qt's font database only once. Each picture
 * must pass a whole-PNG check before it goes to SetPictureData. The image cache is then flushed so
 * that drawing uses the new data. Problems are gathered one sentence per line in error, and
 * loading carries on past them.
 */
#include "views/assets.h"

#include "views/imagecache.h"
#include "views/palette.h"
#include "views/pieceimages.h"
#include "views/pngcheck.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QResource>

namespace {

const char *const FontNames[] = {"PLEXMONO_REGULAR", "PLEXMONO_LIGHT", "PLEXMONO_SEMIBOLD",
                                 "SPACEMONO_REGULAR", "SPACEMONO_BOLD"};
const char *const PictureNames[PictureCount] = {"WP", "WN", "WB", "WR", "WQ", "WK",
                                                "BP", "BN", "BB", "BR", "BQ", "BK"};

// Font data already registered, so a second load does not add a font twice.
QHash<QByteArray, int> &RegisteredFonts() {
  // Keyed by the font's whole byte content, with the id Qt gave it.
  static QHash<QByteArray, int> fonts;
  return fonts;
}

bool ReadResource(const QString &path, QByteArray &data, std::string &error) {
  // The program's own resources are used in place: the fonts stay registered
  // for the whole run, and a copy of them would be 600 kB of memory more.
  const QResource resource(path);
  if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression &&
      resource.data()) {
    // fromRawData does not copy, so the bytes must stay where the resource keeps them. A
    // compressed resource falls back to QFile, which returns the data uncompressed.
    data = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                   static_cast<qsizetype>(resource.size()));
    return true;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error += "The resource " + path.toStdString() + " is missing.\n";
    return false;
  }
  data = file.readAll();
  return true;
}

void Note(std::string &error, const QString &path, const char *what) {
  error += "The resource " + path.toStdString() + " " + what + ".\n";
}

} // namespace

bool LoadAssetsFrom(const QString &folder, std::string &error) {
  error.clear();
  // Every load starts from the gray board colors.
  SetBoardColors(TColorScheme::Gray);
  for (const char *name : FontNames) {
    const QString path = folder + "/fonts/" + name;
    QByteArray data;
    if (!ReadResource(path, data, error))
      continue;
    // Identical bytes are skipped, so loading the same fonts again adds nothing. Fonts with
    // different bytes from another folder are added.
    if (RegisteredFonts().contains(data))
      continue;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0)
      Note(error, path, "is not a font");
    else
      RegisteredFonts().insert(data, id);
  }
  for (int p = 0; p < PictureCount; ++p) {
    const QString path = folder + "/pieces/" + PictureNames[p];
    QByteArray data;
    if (ReadResource(path, data, error) &&
        !IsWholePng(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()))) {
      Note(error, path, "is not a PNG picture");
      // A picture that failed the check is passed on empty, as one that could not be read already
      // is.
      data.clear();
    }
    SetPictureData(p, data);
  }
  FlushImageCache();
  // Drops the final newline, so the message ends without one.
  if (!error.empty())
    error.pop_back();
  return error.empty();
}

bool LoadAssets(std::string &error) {
  return LoadAssetsFrom(QStringLiteral(":"), error);
}

void FreeAssets() {
  // Only the image cache is flushed; registered fonts stay in Qt's font database.
  FlushImageCache();
}
