#pragma once
// Sound output through Qt Multimedia: the program's TSoundDevice. The audio
// stream opens at the first sound and is then kept fed with silence, so a
// later sound only waits for the sink's next free bytes. Without an audio
// output the device says so once through its note and plays nothing.

#include "services/sound.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The default output of Qt Multimedia (QAudioSink in push mode, 40 ms buffer).
std::unique_ptr<TAudioPort> OpenQtAudioPort(TAudioFailure &failure);

class TQtSoundDevice : public TSoundDevice {
public:
  // onNote hears, once per device, why sounds stay silent.
  explicit TQtSoundDevice(std::function<void(const std::string &)> onNote,
                          TAudioPortOpener opener = OpenQtAudioPort);
  ~TQtSoundDevice() override;
  TQtSoundDevice(const TQtSoundDevice &) = delete;
  TQtSoundDevice &operator=(const TQtSoundDevice &) = delete;

  bool Open() override;
  void Close() override;
  bool StartSilence() override;
  bool PlaySamples(const uint8_t *samples, size_t size) override;
  // There is no second player to fall back on: fails with the reason the
  // stream could not be used.
  bool PlayWaveFile(const std::vector<uint8_t> &wave, int &errorCode) override;

  // Writes what the stream takes now: the rest of the sound, then silence.
  // A timer calls it every 10 ms while the stream is open.
  void Feed();

  bool StreamOpen() const { return Port != nullptr; }
  // Bytes of sounds handed to the stream so far.
  int64_t ToneBytesWritten() const { return ToneWritten; }

private:
  bool OpenPort();
  void ClosePort();
  void Note(const TAudioFailure &failure);

  std::function<void(const std::string &)> OnNote;
  TAudioPortOpener Opener;
  std::unique_ptr<TAudioPort> Port;
  QTimer FeedTimer;
  bool Wanted = false; // a sound was asked for: open at once from now on
  bool Noted = false;
  int LastErrorCode = 0;
  std::vector<uint8_t> Tone;
  size_t ToneAt = 0;
  int64_t ToneWritten = 0;
  std::vector<char> Silence;
};

// The window's sound device; the note is meant for its status line.
std::unique_ptr<TSoundDevice> MakeQtSoundDevice(std::function<void(const std::string &)> onNote);
