#pragma once
// The audio stream the sound device writes to, and how one is opened. The
// Qt Multimedia stream lives in a module of its own (libostrel_audio.so)
// that is loaded at the first sound, so a program that never sounds never
// maps Qt Multimedia and the audio libraries behind it.

#include "services/sound.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The stream's buffer, which is also the silence written at a time.
constexpr int AudioBufferMs = 40;
constexpr int64_t AudioBytesPerMs = 2 * WaveRate / 1000;

// One open output stream of 22050 Hz mono 16-bit samples.
class TAudioPort {
public:
  virtual ~TAudioPort() = default;
  // How many bytes the stream takes now without waiting.
  virtual int64_t BytesFree() = 0;
  virtual int64_t Write(const char *data, int64_t size) = 0;
  // The stream broke (device gone, server lost) and must be reopened.
  virtual bool Failed() = 0;
};

struct TAudioFailure {
  int Code = 0; // an errno value, shown by TestSound
  std::string Text;
};

// Opens a stream, or gives null and says why.
using TAudioPortOpener = std::function<std::unique_ptr<TAudioPort>(TAudioFailure &failure)>;

// The entry of the module: the default output of Qt Multimedia (QAudioSink in
// push mode, 40 ms buffer), or null with the failure filled in.
extern "C" TAudioPort *OstrelOpenAudioPort(TAudioFailure *failure);

// Where the module is looked for: beside the program (a build), then in the
// installed library folder.
std::vector<std::string> AudioModulePaths();
// Loads the first module of the list that exists (once; it stays loaded) and
// opens its stream.
std::unique_ptr<TAudioPort> OpenAudioModulePort(const std::vector<std::string> &paths,
                                                TAudioFailure &failure);
// The same from AudioModulePaths(): the sound device's default opener.
std::unique_ptr<TAudioPort> OpenQtAudioPort(TAudioFailure &failure);
