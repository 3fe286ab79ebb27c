/*
 * Keeps images in a flat list of key/image pairs searched in order. Adding to a full list clears
 * the whole list first, so it never exceeds ImageCacheLimit entries.
 */
#include "views/imagecache.h"

#include <utility>
#include <vector>

namespace {
std::vector<std::pair<int, QImage>> Cache;
}

QImage CachedImage(int key) {
  for (const auto &[entryKey, image] : Cache)
    if (entryKey == key)
      return image;
  return {};
}

QImage AddCachedImage(int key, QImage image) {
  if (Cache.size() >= ImageCacheLimit)
    FlushImageCache();
  Cache.emplace_back(key, image);
  return image;
}

int CachedImageCount() {
  return static_cast<int>(Cache.size());
}

void FlushImageCache() {
  Cache.clear();
  Cache.shrink_to_fit();
}
