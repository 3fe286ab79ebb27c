/*
 * Builds the board's marker images at a given pixel size and caches each one under its own key per
 * size. The disc and the capture corners share a supersampled renderer that tests squared distance
 * from the centre. The check glow is a smooth radial fade computed once per pixel.
 */
#include "views/markers.h"

#include "views/imagecache.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace {

QImage NewImage(int size) {
  // A size below 1 still yields a 1 x 1 image.
  QImage image(std::max(size, 1), std::max(size, 1), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void SetPixel(QImage &image, int x, int y, double red, double green, double blue, double alpha) {
  // Alpha is clamped to 0..1 before it is stored.
  alpha = std::clamp(alpha, 0.0, 1.0);
  image.setPixelColor(x, y,
                      QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                                       static_cast<float>(blue), static_cast<float>(alpha)));
}

// 4 x 4 samples per pixel; inside(d2) tells whether a sample at squared
// distance d2 from the centre belongs to the shape.
template <class TInside>
QImage SampledShape(int size, double red, double green, double blue, double opacity,
                    TInside inside) {
  QImage image = NewImage(size);
  const int n = image.width();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      int hits = 0;
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) {
          // Sample coordinates are normalised to 0..1 across the image, with the centre at 0.5.
          // Shapes therefore scale with the size.
          const double u = ((l + 0.5) * 0.25 + j) / n;
          const double v = ((k + 0.5) * 0.25 + i) / n;
          const double d2 = (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5);
          hits += inside(d2) ? 1 : 0;
        }
      // Coverage becomes alpha. For example, 10 of 16 samples inside gives 0.625 times the
      // opacity.
      SetPixel(image, j, i, red, green, blue, hits / 16.0 * opacity);
    }
  return image;
}

} // namespace

QImage MakeDiscImage(int size, double red, double green, double blue, double opacity) {
  // A squared distance of 0.0225 is a radius of 0.15, so the disc spans 30% of the square.
  return SampledShape(size, red, green, blue, opacity, [](double d2) { return d2 <= 0.0225; });
}

QImage TargetDotImage(int size) {
  const QImage cached = CachedImage(TargetDotKey(size));
  if (!cached.isNull())
    return cached;
  return AddCachedImage(TargetDotKey(size), MakeDiscImage(size, 0.08, 0.07, 0.05, 0.22));
}

QImage CaptureMarkImage(int size) {
  const QImage cached = CachedImage(CaptureMarkKey(size));
  if (!cached.isNull())
    return cached;
  return AddCachedImage(CaptureMarkKey(size), SampledShape(size, 0.08, 0.07, 0.05, 0.22,
                                                           [](double d2) { return d2 >= 0.3136; }));
}

QImage CheckGlowImage(int size) {
  const QImage cached = CachedImage(CheckGlowKey(size));
  if (!cached.isNull())
    return cached;
  QImage image = NewImage(size);
  const int n = image.width();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = (i + 0.5) / n - 0.5;
      const double y = (j + 0.5) / n - 0.5;
      // Distance is scaled so the glow ends 0.62 from the centre, reaching just past the square's
      // edge midpoints.
      const double r = std::sqrt(x * x + y * y) / 0.62;
      // Alpha falls from 0.75 at the centre as 1 - r², reaching zero at r = 1. For example, r =
      // 0.5 gives 0.5625.
      SetPixel(image, j, i, 0.85, 0.16, 0.10, r > 1 ? 0.0 : (1 - r * r) * 0.75);
    }
  return AddCachedImage(CheckGlowKey(size), image);
}
