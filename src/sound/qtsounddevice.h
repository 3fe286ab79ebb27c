#pragma once
// Sound output through Qt Multimedia: the program's TSoundDevice. The audio
// stream (and with it the Qt Multimedia module) opens at the first sound and is then kept fed with
// silence, so a later sound only waits for the sink's next free bytes. Without an audio output the
// device says so once through its note and plays nothing.

#include "sound/audioport.h"
#include "services/sound.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
