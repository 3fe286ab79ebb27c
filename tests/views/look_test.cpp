// The shared look: palette, fonts, scaled pictures, markers and their cache.

#include "views/assets.h"
#include "views/fonts.h"
#include "views/imagecache.h"
#include "views/markers.h"
#include "views/palette.h"
#include "views/pieceimages.h"
#include "views/pngcheck.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each 0xRRGGBBAA value is split most significant byte first, so Pixels holds R, G, B and A for
// each pixel in row order.
TPicture MakePicture(int width, int height, const std::vector<uint32_t> &rgba) {
  TPicture p;
  p.Width = width;
  p.Height = height;
  for (uint32_t v : rgba)
    for (int shift : {24, 16, 8, 0})
      p.Pixels.push_back(static_cast<uint8_t>(v >> shift));
  p.Loaded = true;
  return p;
}

struct TRgbaF {
  double R, G, B, A;
};

QByteArray ResourceBytes(const QString &path) {
  QFile file(path);
  // Returns an empty array when the path cannot be opened.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WholePng(const QByteArray &data) {
  return IsWholePng(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
}

// Most significant byte first, as PNG stores chunk lengths and CRCs.
void PutBigEndian32(QByteArray &data, qsizetype at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    data[at + i] = char(value >> (24 - 8 * i));
}

// A copy of png whose first IDAT chunk carries bytes that do not inflate,
// under a right CRC: whole by its structure, yet no picture.
QByteArray WithUndecodableData(QByteArray png) {
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC over type and data, so
  // the length is the four bytes just before the type. png must hold an IDAT chunk.
  const qsizetype type = png.indexOf("IDAT");
  const auto length = qsizetype(uint8_t(png[type - 4])) << 24 | uint8_t(png[type - 3]) << 16 |
                      uint8_t(png[type - 2]) << 8 | uint8_t(png[type - 1]);
  // The data starts 4 bytes after the start of the type.
  for (qsizetype i = 4; i < 4 + length; ++i)
    png[type + i] = char(0xFF);
  // Writes a new CRC over the type and the overwritten data, so the checksum still matches.
  PutBigEndian32(png, type + 4 + length,
                 Crc32(reinterpret_cast<const uint8_t *>(png.constData() + type),
                       size_t(4 + length)));
  return png;
}

TRgbaF PixelF(const QImage &image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

} // namespace

TEST(ImageCache, SizeBelowFourGivesFourPixelPieces) {
  FlushImageCache();
  // Every size at or below 4 gives 4 x 4, and all of them share one cache entry.
  for (int size : {-5, 0, 2, 3, 4}) {
    const QImage image = PieceImage(1, size);
    EXPECT_EQ(image.size(), QSize(4, 4)) << "size " << size;
  }
  EXPECT_EQ(CachedImageCount(), 1);
}

TEST(ImageCache, SameRequestIsServedFromTheCache) {
  FlushImageCache();
  // An equal cacheKey means the same image data came back. Four different requests leave four
  // entries.
  EXPECT_EQ(PieceImage(-6, 40).cacheKey(), PieceImage(-6, 40).cacheKey());
  EXPECT_EQ(TargetDotImage(40).cacheKey(), TargetDotImage(40).cacheKey());
  EXPECT_EQ(CaptureMarkImage(40).cacheKey(), CaptureMarkImage(40).cacheKey());
  EXPECT_EQ(CheckGlowImage(40).cacheKey(), CheckGlowImage(40).cacheKey());
  EXPECT_EQ(CachedImageCount(), 4);
}

TEST(ImageCache, EightyFirstImageStartsAnEmptyCache) {
  FlushImageCache();
  // Sizes 10 to 89 make 80 images, which fill the cache to ImageCacheLimit.
  for (int size = 10; size < 90; ++size)
    TargetDotImage(size);
  EXPECT_EQ(CachedImageCount(), ImageCacheLimit);
  const qint64 first = CachedImage(TargetDotKey(10)).cacheKey();
  EXPECT_NE(first, 0);
  // A new image on a full cache drops every entry, not just one, and leaves only itself.
  PieceImage(2, 50);
  EXPECT_EQ(CachedImageCount(), 1);
  EXPECT_TRUE(CachedImage(TargetDotKey(10)).isNull());
  EXPECT_FALSE(CachedImage(PieceImageKey(1, 50)).isNull());
}

TEST(PictureIndex, FollowsTheTableOrder) {
  const struct {
    int Piece, Index;
  } cases[] = {{1, 0}, {6, 5}, {-1, 6}, {-2, 7}, {-6, 11}, {0, -1}, {7, -1}, {-7, -1}};
  for (const auto &c : cases)
    EXPECT_EQ(PictureIndex(c.Piece), c.Index) << "piece " << c.Piece;
}

TEST(ScalePicture, AveragesAreasWeightedByAlpha) {
  // An alpha of 0xFF is opaque; 0x55 is a third of 255.
  constexpr uint32_t red = 0xFF0000FF, blue = 0x0000FFFF, faintBlue = 0x0000FF55, none = 0;
  // 4 x 4 to 2 x 2: each output pixel is one 2 x 2 block.
  const TPicture picture = MakePicture(4, 4,
                                       {red, none, red, faintBlue, //
                                        none, none, none, none,    //
                                        red, red, none, none,      //
                                        blue, blue, none, none});
  // Colour is averaged with each pixel weighted by its alpha, and alpha is the plain mean. Block
  // (1, 0) holds red and faint blue, so alpha is (1 + 1/3) / 4 = 1/3, red is 1 / (4/3) = 0.75 and
  // blue is (1/3) / (4/3) = 0.25.
  const QImage image = ScalePicture(picture, 2);
  ASSERT_EQ(image.size(), QSize(2, 2));
  const struct {
    int X, Y;
    TRgbaF Expected;
  } cases[] = {
      {0, 0, {1, 0, 0, 0.25}},            // one opaque pixel of four
      {1, 0, {0.75, 0, 0.25, 1.0 / 3.0}}, // the faint pixel counts a third
      {0, 1, {0.5, 0, 0.5, 1}},           // fully covered
      {1, 1, {0, 0, 0, 0}},               // nothing: transparent black
  };
  for (const auto &c : cases) {
    const TRgbaF got = PixelF(image, c.X, c.Y);
    // Stored premultiplied in 8 bits: colours of faint pixels lose a little.
    EXPECT_NEAR(got.A, c.Expected.A, 0.003) << c.X << "," << c.Y;
    if (c.Expected.A > 0) {
      EXPECT_NEAR(got.R, c.Expected.R, 0.01) << c.X << "," << c.Y;
      EXPECT_NEAR(got.B, c.Expected.B, 0.01) << c.X << "," << c.Y;
    }
  }
}

TEST(ScalePicture, FractionalFootprintsShareTheMiddleColumn) {
  // 3 columns to 2: output 0 takes column 0 fully and half of column 1.
  const TPicture picture = MakePicture(3, 3,
                                       {0x000000FF, 0xFFFFFFFF, 0xFFFFFFFF, //
                                        0x000000FF, 0xFFFFFFFF, 0xFFFFFFFF, //
                                        0x000000FF, 0xFFFFFFFF, 0xFFFFFFFF});
  // Each output column covers 1.5 input columns. Output 0 gets black with weight 1 and white with
  // weight 0.5, so red is 0.5 / 1.5 = 1/3. Output 1 is all white.
  const QImage image = ScalePicture(picture, 2);
  EXPECT_NEAR(PixelF(image, 0, 0).R, 1.0 / 3.0, 0.003);
  EXPECT_NEAR(PixelF(image, 1, 0).R, 1.0, 0.003);
  EXPECT_NEAR(PixelF(image, 0, 1).A, 1.0, 0.003);
}

TEST(ScalePicture, FullSizeKeepsTheRealPicture) {
  QFile file(":/pieces/WK");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  TPicture king;
  ASSERT_TRUE(DecodePicture(file.readAll(), king));
  ASSERT_EQ(king.Width, 256);
  // At its own size, each sampled pixel matches the decoded one within one step. Colour is
  // compared only at fully opaque pixels.
  const QImage image = ScalePicture(king, 256);
  int opaque = 0;
  // Every third pixel in both directions, 86 x 86 samples.
  for (int y = 0; y < 256; y += 3)
    for (int x = 0; x < 256; x += 3) {
      const uint8_t *src = &king.Pixels[(y * 256 + x) * 4];
      const QColor got = image.pixelColor(x, y);
      ASSERT_NEAR(got.alpha(), src[3], 1) << x << "," << y;
      if (src[3] == 255) {
        ++opaque;
        ASSERT_NEAR(got.red(), src[0], 1) << x << "," << y;
        ASSERT_NEAR(got.blue(), src[2], 1) << x << "," << y;
      }
    }
  // More than 500 opaque samples show the comparison reached the piece and not only the
  // transparent background.
  EXPECT_GT(opaque, 500);
}

TEST(IsWholePng, TakesOnlyAWholeFileWithRightChecksums) {
  const QByteArray whole = ResourceBytes(":/pieces/WQ");
  ASSERT_GT(whole.size(), 100);
  const qsizetype idat = whole.indexOf("IDAT");
  // One flipped bit inside the data breaks the IDAT checksum.
  QByteArray flipped = whole;
  flipped[idat + 40] = char(flipped[idat + 40] ^ 0x10);
  QByteArray hugeLength = whole;
  // Offset 8, just after the 8-byte signature, is the length of the first chunk.
  PutBigEndian32(hugeLength, 8, 0xFFFFFFF0u);
  QByteArray noSignature = whole;
  noSignature[1] = 'Q';
  // Cutting 12 bytes removes the closing chunk: its zero length, type and CRC. The last case shows
  // that only structure and checksums are checked, not whether the data inflates.
  const struct {
    const char *Name;
    QByteArray Data;
    bool Whole;
  } cases[] = {
      {"whole", whole, true},
      {"empty", QByteArray(), false},
      {"signature only", whole.left(8), false},
      {"cut after the header", whole.left(100), false},
      {"cut before the end chunk", whole.left(whole.size() - 12), false},
      {"last byte missing", whole.left(whole.size() - 1), false},
      {"a bit flipped in the pixel data", flipped, false},
      {"a first chunk longer than the file", hugeLength, false},
      {"not a PNG signature", noSignature, false},
      {"undecodable data under right checksums", WithUndecodableData(whole), true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WholePng(c.Data), c.Whole) << c.Name;
}

TEST(PieceImage, APictureThatFailsToDecodeBecomesADot) {
  const int queen = PictureIndex(5);
  const QByteArray original = ResourceBytes(":/pieces/WQ");
  FlushImageCache();
  // HasPicture stays true until a decode is tried. The failed decode gives a grey dot and clears
  // it.
  SetPictureData(queen, WithUndecodableData(original));
  EXPECT_TRUE(HasPicture(queen));
  EXPECT_EQ(PieceImage(5, 40).pixel(20, 20), qRgb(128, 128, 128));
  EXPECT_FALSE(HasPicture(queen));

  SetPictureData(queen, original);
  // The flush keeps the cached grey dot from being served again.
  FlushImageCache();
  EXPECT_NE(PieceImage(5, 40).pixel(20, 20), qRgb(128, 128, 128));
}

TEST(PieceImage, PrefetchedPicturesScaleAsDecodedOnes) {
  std::string error;
  // All pictures are loaded first, so the direct images come from the real data.
  ASSERT_TRUE(LoadAssets(error)) << error;
  FlushImageCache();
  std::vector<QImage> direct;
  for (int piece : {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6})
    direct.push_back(PieceImage(piece, 37));

  // The prefetch starts here. The black queen's data is replaced after that, and Finish then ends
  // the prefetch.
  TPicturePrefetch prefetch;
  // Data set after the prefetch started wins over the picture decoded from
  // the old data.
  SetPictureData(PictureIndex(-5), WithUndecodableData(ResourceBytes(":/pieces/BQ")));
  prefetch.Finish();
  // The flush makes the later calls build images from the prefetched pictures instead of the
  // cache.
  FlushImageCache();
  size_t i = 0;
  for (int piece : {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6}) {
    const QImage image = PieceImage(piece, 37);
    if (piece == -5)
      EXPECT_EQ(image.pixel(18, 18), qRgb(128, 128, 128));
    else
      EXPECT_EQ(image, direct[i]) << "piece " << piece;
    ++i;
  }
  // Restores the real data for later tests.
  ASSERT_TRUE(LoadAssets(error)) << error;
}

TEST(Markers, ShapesAndOpacities) {
  FlushImageCache();
  const QImage dot = TargetDotImage(100);
  const QImage corners = CaptureMarkImage(100);
  const QImage glow = CheckGlowImage(100);
  // The dot is 0.22 at the centre and empty 17 pixels to the right and in the corner. The corner
  // marks sit only at the corners. The glow's alpha is 0.75 × (1 − (d / 0.62)²), with d the
  // distance from the centre as a fraction of the size. Pixel (50, 0) has its centre 0.495 from
  // the middle, and the centre pixel is 0.005 from it, which gives 0.7496.
  const struct {
    const QImage *Image;
    int X, Y;
    double Alpha;
  } cases[] = {
      {&dot, 50, 50, 0.22},
      {&dot, 67, 50, 0.0},
      {&dot, 0, 0, 0.0},
      {&corners, 0, 0, 0.22},
      {&corners, 50, 50, 0},
      {&corners, 50, 2, 0.0},
      {&glow, 50, 50, 0.7496},
      {&glow, 0, 0, 0.0},
      {&glow, 50, 0, 0.75 * (1 - 0.495 * 0.495 / 0.3844)},
  };
  for (const auto &c : cases)
    EXPECT_NEAR(c.Image->pixelColor(c.X, c.Y).alphaF(), c.Alpha, 0.004)
        << (c.Image == &dot       ? "dot "
            : c.Image == &corners ? "corners "
                                  : "glow ")
        << c.X << "," << c.Y;
  EXPECT_NEAR(glow.pixelColor(50, 50).redF(), 0.85, 0.004);
  EXPECT_NEAR(dot.pixelColor(50, 50).greenF(), 0.07, 0.004);
}

TEST(Palette, SchemesLoadTheirSquareColours) {
  const struct {
    TColorScheme Scheme;
    QColor Light, Dark, LastDark;
    const char *Name;
  } cases[] = {
      {TColorScheme::Gray, {236, 233, 226}, {185, 178, 164}, {201, 188, 134}, "Gray"},
      {TColorScheme::Wood, {247, 225, 197}, {193, 149, 120}, {217, 187, 75}, "Wood"},
      {TColorScheme::GreenAndCream,
       {239, 247, 198},
       {99, 173, 74},
       {182, 204, 60},
       "Green and cream"},
      {static_cast<TColorScheme>(9),
       {239, 247, 198},
       {99, 173, 74},
       {182, 204, 60},
       "Green and cream"},
  };
  for (const auto &c : cases) {
    // SetBoardColors writes global colours. The out-of-range value 9 falls back to green and
    // cream.
    SetBoardColors(c.Scheme);
    EXPECT_EQ(ColLightSquare, c.Light) << c.Name;
    EXPECT_EQ(ColDarkSquare, c.Dark) << c.Name;
    EXPECT_EQ(ColLastDark, c.LastDark) << c.Name;
    EXPECT_STREQ(BoardSchemeName(c.Scheme), c.Name);
  }
  // Gray again, so later tests start from Gray.
  SetBoardColors(TColorScheme::Gray);
}

TEST(ApplyFont, FamilyStyleAndSize) {
  // Family 0 picks the weight through the family name (Light, SemiBold) and never sets bold.
  // Family 1 is a single family: "bold" sets the bold flag, and some sizes shrink (22 to 20, 12 to
  // 11, 9 to 8, 7 kept). An unknown style acts as regular, and family 7 acts as family 1.
  const struct {
    int Family;
    const char *Style;
    int Size;
    const char *Name;
    bool Bold;
    int Points;
  } cases[] = {
      {0, "ui", 12, "IBM Plex Mono", false, 12},
      {0, "whatever", 9, "IBM Plex Mono", false, 9},
      {0, "light", 22, "IBM Plex Mono Light", false, 22},
      {0, "bold", 18, "IBM Plex Mono SemiBold", false, 18},
      {1, "ui", 7, "Space Mono", false, 7},
      {1, "bold", 22, "Space Mono", true, 20},
      {1, "light", 12, "Space Mono", false, 11},
      {7, "ui", 9, "Space Mono", false, 8},
  };
  for (const auto &c : cases) {
    SetFontFamily(c.Family);
    QFont font;
    // Italic is set first to show that ApplyFont clears it.
    font.setItalic(true);
    ApplyFont(font, c.Style, c.Size);
    EXPECT_EQ(font.family().toStdString(), c.Name) << c.Style << " " << c.Size;
    EXPECT_EQ(font.bold(), c.Bold) << c.Style;
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(font.pointSize(), c.Points) << c.Style << " " << c.Size;
    // QFontInfo reports the family actually matched, so each name must be a registered font.
    EXPECT_EQ(QFontInfo(font).family().toStdString(), c.Name) << "registered: " << c.Name;
  }
  // The 7 was stored as 1.
  EXPECT_EQ(FontFamily(), 1);
  SetFontFamily(0);
  EXPECT_EQ(FontFamily(), 0);
}

TEST(LoadAssets, BrokenResourcesAreReportedAndShownAsDots) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Builds an asset folder: the fonts are copied except for a garbage bold file, the pieces are
  // copied except BN, and WK is cut to 100 bytes.
  QDir(dir.path()).mkpath("fonts");
  QDir(dir.path()).mkpath("pieces");
  for (const char *name :
       {"PLEXMONO_REGULAR", "PLEXMONO_LIGHT", "PLEXMONO_SEMIBOLD", "SPACEMONO_REGULAR"})
    ASSERT_TRUE(QFile::copy(QString(":/fonts/") + name, dir.filePath(QString("fonts/") + name)));
  QFile garbage(dir.filePath("fonts/SPACEMONO_BOLD"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a font at all");
  garbage.close();
  for (const char *name : {"WP", "WN", "WB", "WR", "WQ", "WK", "BP", "BB", "BR", "BQ", "BK"})
    ASSERT_TRUE(QFile::copy(QString(":/pieces/") + name, dir.filePath(QString("pieces/") + name)));
  QFile truncated(dir.filePath("pieces/WK"));
  ASSERT_TRUE(truncated.resize(100));

  std::string error;
  // Loading fails, but the one error string reports every problem and says nothing of the intact
  // WQ.
  EXPECT_FALSE(LoadAssetsFrom(dir.path(), error));
  EXPECT_NE(error.find("fonts/SPACEMONO_BOLD is not a font"), std::string::npos) << error;
  EXPECT_NE(error.find("pieces/WK is not a PNG picture"), std::string::npos) << error;
  EXPECT_NE(error.find("pieces/BN is missing"), std::string::npos) << error;
  EXPECT_EQ(error.find("WQ"), std::string::npos) << error;

  // The king, the black knight and the out-of-range 42 all draw as grey dots, while the intact
  // queen still draws its picture.
  for (int piece : {6, -2, 42}) {
    const QRgb centre = PieceImage(piece, 40).pixel(20, 20);
    EXPECT_EQ(centre, qRgb(128, 128, 128)) << "piece " << piece;
  }
  EXPECT_NE(PieceImage(5, 40).pixel(20, 20), qRgb(128, 128, 128));

  // Reloading the built-in resources restores the pictures for later tests.
  EXPECT_TRUE(LoadAssets(error)) << error;
  EXPECT_TRUE(HasPicture(PictureIndex(6)));
}
