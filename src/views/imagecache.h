#pragma once
// Scaled piece pictures and marker images, built once per size and kept until
// the cache is full: the next image then starts an empty cache. A window being
// resized therefore never piles up images.

#include <QImage>

constexpr int ImageCacheLimit = 80;

constexpr int PieceImageKey(int picture, int size) {
  return 1000000 + picture * 10000 + size;
}
constexpr int TargetDotKey(int size) {
  return 2000000 + size;
}
constexpr int CaptureMarkKey(int size) {
  return 3000000 + size;
}
constexpr int CheckGlowKey(int size) {
  return 4000000 + size;
}

// The image cached under key, or a null image.
QImage CachedImage(int key);
// Stores image under key (flushing a full cache first) and returns it.
QImage AddCachedImage(int key, QImage image);
int CachedImageCount();
void FlushImageCache();
