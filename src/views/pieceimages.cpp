#include "views/pieceimages.h"

#include "views/imagecache.h"
#include "views/markers.h"

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <utility>

namespace {

std::array<QByteArray, PictureCount> &PictureData() {
  static std::array<QByteArray, PictureCount> data;
  return data;
}

bool ValidIndex(int index) {
  return index >= 0 && index < PictureCount;
}

// Pictures decoded ahead and not yet scaled. A slot's generation changes
// with its data, so a picture decoded from data replaced meanwhile is dropped.
struct TPrefetched {
  std::mutex Lock;
  std::array<TPicture, PictureCount> Pictures;
  std::array<unsigned, PictureCount> Generation{};
};

TPrefetched &Prefetched() {
  static TPrefetched prefetched;
  return prefetched;
}

// The prefetched picture index, taken out; false when there is none (yet).
bool TakePrefetched(int index, TPicture &picture) {
  TPrefetched &prefetched = Prefetched();
  const std::lock_guard lock(prefetched.Lock);
  picture = std::exchange(prefetched.Pictures[size_t(index)], TPicture());
  return picture.Loaded;
}

void Decode(const std::stop_token &stop, const std::array<QByteArray, PictureCount> &data,
            const std::array<unsigned, PictureCount> &generation) {
  TPrefetched &prefetched = Prefetched();
  for (size_t p = 0; p < data.size() && !stop.stop_requested(); ++p) {
    TPicture picture;
    if (data[p].isEmpty() || !DecodePicture(data[p], picture))
      continue;
    const std::lock_guard lock(prefetched.Lock);
    if (prefetched.Generation[p] == generation[p])
      prefetched.Pictures[p] = std::move(picture);
  }
}

// Back to the normal policy, so that a caller waiting for the thread does
// not wait for idle time as well.
void RunNormally(std::jthread &thread) {
  if (!thread.joinable())
    return;
  const sched_param normal{};
  pthread_setschedparam(thread.native_handle(), SCHED_OTHER, &normal);
}

} // namespace

void SetPictureData(int index, const QByteArray &png) {
  if (!ValidIndex(index))
    return;
  PictureData()[size_t(index)] = png;
  TPrefetched &prefetched = Prefetched();
  const std::lock_guard lock(prefetched.Lock);
  ++prefetched.Generation[size_t(index)];
  prefetched.Pictures[size_t(index)] = TPicture();
}

TPicturePrefetch::TPicturePrefetch() {
  std::array<unsigned, PictureCount> generation;
  {
    const std::lock_guard lock(Prefetched().Lock);
    generation = Prefetched().Generation;
  }
  // The thread holds its own references to the data.
  Worker = std::jthread([data = PictureData(), generation](const std::stop_token &stop) {
    // Only on time no other thread wants: building and showing the window
    // go first.
    const sched_param idle{};
    sched_setscheduler(0, SCHED_IDLE, &idle);
    Decode(stop, data, generation);
  });
}

TPicturePrefetch::~TPicturePrefetch() {
  RunNormally(Worker);
  Worker.request_stop();
}

void TPicturePrefetch::Finish() {
  RunNormally(Worker);
  Worker.join();
}

bool HasPicture(int index) {
  return ValidIndex(index) && !PictureData()[size_t(index)].isEmpty();
}

int PictureIndex(int piece) {
  if (piece >= 1 && piece <= 6)
    return piece - 1;
  if (piece <= -1 && piece >= -6)
    return 5 - piece;
  return -1;
}

bool DecodePicture(const QByteArray &png, TPicture &picture) {
  // Read as PNG only: probing the content would load every image-format
  // plugin (and Qt Svg with them) at start.
  QBuffer buffer;
  buffer.setData(png);
  QImageReader reader(&buffer, "png");
  reader.setAutoDetectImageFormat(false);
  QImage image;
  if (!reader.read(&image) || image.isNull())
    return false;
  TPicture decoded;
  decoded.Width = image.width();
  decoded.Height = image.height();
  decoded.Pixels.resize(static_cast<size_t>(decoded.Width) * decoded.Height * 4);
  uint8_t *out = decoded.Pixels.data();
  if (image.depth() == 64) {
    // Deep pictures keep the upper byte of each channel.
    image.convertTo(QImage::Format_RGBA64);
    for (int y = 0; y < decoded.Height; ++y) {
      const auto *row = reinterpret_cast<const QRgba64 *>(image.constScanLine(y));
      for (int x = 0; x < decoded.Width; ++x) {
        *out++ = static_cast<uint8_t>(row[x].red() >> 8);
        *out++ = static_cast<uint8_t>(row[x].green() >> 8);
        *out++ = static_cast<uint8_t>(row[x].blue() >> 8);
        *out++ = static_cast<uint8_t>(row[x].alpha() >> 8);
      }
    }
  } else {
    image.convertTo(QImage::Format_RGBA8888);
    for (int y = 0; y < decoded.Height; ++y) {
      const uint8_t *row = image.constScanLine(y);
      out = std::copy(row, row + decoded.Width * 4, out);
    }
  }
  decoded.Loaded = true;
  picture = std::move(decoded);
  return true;
}

namespace {

// Source cells covering output cell k and the share of each.
struct TFootprint {
  int First = 0;
  std::vector<double> Weights;
};

TFootprint Footprint(int k, double scale, int sourceSize) {
  TFootprint f;
  const double start = k * scale;
  const double end = (k + 1) * scale;
  f.First = std::min(static_cast<int>(start), sourceSize - 1);
  const int last =
      std::max(f.First, std::min(static_cast<int>(std::ceil(end)) - 1, sourceSize - 1));
  for (int i = f.First; i <= last; ++i) {
    const double overlap = std::min<double>(i + 1, end) - std::max<double>(i, start);
    f.Weights.push_back(std::max(0.0, overlap) / scale);
  }
  return f;
}

} // namespace

QImage ScalePicture(const TPicture &picture, int n) {
  n = std::max(n, 1);
  QImage image(n, n, QImage::Format_RGBA64_Premultiplied);
  image.fill(Qt::transparent);
  if (picture.Width <= 0 || picture.Height <= 0)
    return image;
  const double scale = static_cast<double>(picture.Width) / n;
  std::vector<TFootprint> columns, rows;
  for (int k = 0; k < n; ++k) {
    columns.push_back(Footprint(k, scale, picture.Width));
    rows.push_back(Footprint(k, scale, picture.Height));
  }
  for (int oy = 0; oy < n; ++oy) {
    auto *line = reinterpret_cast<QRgba64 *>(image.scanLine(oy));
    for (int ox = 0; ox < n; ++ox) {
      // Sums of 255 times the weights and 255 x 255 times the weighted
      // colours, divided once at the end: the divisions per source pixel
      // were most of the time the scaling took at start.
      double red = 0, green = 0, blue = 0, weight = 0;
      const TFootprint &row = rows[oy];
      const TFootprint &column = columns[ox];
      for (size_t ry = 0; ry < row.Weights.size(); ++ry) {
        const uint8_t *source =
            &picture
                 .Pixels[(static_cast<size_t>(row.First + ry) * picture.Width + column.First) * 4];
        const double rowWeight = row.Weights[ry];
        for (size_t cx = 0; cx < column.Weights.size(); ++cx, source += 4) {
          const uint8_t a = source[3];
          if (a == 0)
            continue;
          const double w = rowWeight * column.Weights[cx] * a;
          red += source[0] * w;
          green += source[1] * w;
          blue += source[2] * w;
          weight += w;
        }
      }
      weight /= 255.0;
      red /= 255.0 * 255.0;
      green /= 255.0 * 255.0;
      blue /= 255.0 * 255.0;
      if (weight <= 0.0001)
        red = green = blue = 0;
      else {
        red /= weight;
        green /= weight;
        blue /= weight;
      }
      const double alpha = std::clamp(weight, 0.0, 1.0);
      const auto channel = [alpha](double c) {
        return static_cast<quint16>(std::lround(std::clamp(c, 0.0, 1.0) * alpha * 65535.0));
      };
      line[ox] = QRgba64::fromRgba64(channel(red), channel(green), channel(blue),
                                     static_cast<quint16>(std::lround(alpha * 65535.0)));
    }
  }
  // Kept in the format the painter blends natively: drawing a deep image
  // costs some twenty times more on every paint.
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  return image;
}

QImage PieceImage(int piece, int size) {
  const int s = std::max(size, 4);
  const int p = PictureIndex(piece);
  const int key = PieceImageKey(p, s);
  const QImage cached = CachedImage(key);
  if (!cached.isNull())
    return cached;
  if (HasPicture(p)) {
    TPicture picture;
    if (TakePrefetched(p, picture) || DecodePicture(PictureData()[size_t(p)], picture))
      return AddCachedImage(key, ScalePicture(picture, s));
    // Damaged past what the check at start sees: a dot from now on.
    PictureData()[size_t(p)].clear();
  }
  return AddCachedImage(key, MakeDiscImage(s, 0.5, 0.5, 0.5, 1.0));
}
