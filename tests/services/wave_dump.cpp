// Writes what the sound synthesis makes, for the reference check in
// wave_reference.py:
//   wave_dump <folder>              the WAV file of every sound, <n>.wav
//   wave_dump <folder> f:d f:d ...  the samples of those segments, segments.raw

#include "services/sound.h"

#include <cstdio>
#include <string>

namespace {

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *file = std::fopen(path.c_str(), "wb");
  const bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file && std::fclose(file) != 0)
    return false;
  if (!ok)
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [frequency:duration ...]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  if (argc == 2) {
    for (int sound = 0; sound < SoundCount; ++sound)
      if (!WriteFile(folder + "/" + std::to_string(sound) + ".wav",
                     MakeWave(static_cast<TSound>(sound))))
        return 1;
    return 0;
  }
  std::vector<uint8_t> raw;
  for (int i = 2; i < argc; ++i) {
    TToneSegment segment{};
    if (std::sscanf(argv[i], "%d:%d", &segment.Frequency, &segment.Duration) != 2) {
      std::fprintf(stderr, "not a segment: %s\n", argv[i]);
      return 2;
    }
    for (int16_t sample : SegmentSamples(segment)) {
      raw.push_back(static_cast<uint8_t>(sample));
      raw.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
  }
  return WriteFile(folder + "/segments.raw", raw) ? 0 : 1;
}
