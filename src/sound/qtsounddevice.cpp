/*
 * Keeps one Qt audio stream open from the first sound on, with a 10 ms timer topping it up with
 * the rest of the current tone and then silence. Failures close the stream and record their errno
 * in LastErrorCode, and they reach the note callback only the first time. The next PlaySamples
 * then tries a new stream.
 */
#include "sound/qtsounddevice.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr int FeedIntervalMs = 10;
const TAudioFailure StoppedWorking{EIO, "The audio output stopped working; sounds stay silent"};

} // namespace

// Silence is one buffer's worth of zeros, 1760 bytes, and is the largest chunk Feed writes at
// once.
TQtSoundDevice::TQtSoundDevice(std::function<void(const std::string &)> onNote,
                               TAudioPortOpener opener)
    : OnNote(std::move(onNote)), Opener(std::move(opener)),
      Silence(static_cast<size_t>(AudioBufferMs * AudioBytesPerMs), 0) {
  FeedTimer.setTimerType(Qt::PreciseTimer);
  FeedTimer.setInterval(FeedIntervalMs);
  QObject::connect(&FeedTimer, &QTimer::timeout, [this] { Feed(); });
}

TQtSoundDevice::~TQtSoundDevice() {
  ClosePort();
}

bool TQtSoundDevice::Open() {
  // Nothing is opened before the first sound: a program that never sounds
  // never holds the audio device.
  return !Wanted || OpenPort();
}

void TQtSoundDevice::Close() {
  ClosePort();
}

bool TQtSoundDevice::StartSilence() {
  // Feed() writes silence whenever no sound is left, so the silence only
  // needs a stream that still works.
  return !Port || !Port->Failed();
}

// An odd size loses its last byte, so 10935 becomes 10934; the assigned tone replaces whatever was
// still playing.
bool TQtSoundDevice::PlaySamples(const uint8_t *samples, size_t size) {
  Wanted = true;
  if (!OpenPort())
    return false;
  // Whole samples only: half a sample would shift every later one.
  Tone.assign(samples, samples + (size & ~size_t{1}));
  ToneAt = 0;
  Feed();
  return Port && !Port->Failed();
}

bool TQtSoundDevice::PlayWaveFile(const std::vector<uint8_t> &, int &errorCode) {
  errorCode = LastErrorCode ? LastErrorCode : EIO;
  return false;
}

void TQtSoundDevice::Feed() {
  if (!Port)
    return;
  if (Port->Failed()) {
    // A later sound tries a fresh stream.
    Note(StoppedWorking);
    ClosePort();
    return;
  }
  // Rounded down to whole samples; the loop writes until the stream takes no more.
  int64_t room = Port->BytesFree() & ~int64_t{1};
  while (room > 0) {
    const bool tone = ToneAt < Tone.size();
    const char *data = tone ? reinterpret_cast<const char *>(Tone.data() + ToneAt) : Silence.data();
    const int64_t left =
        tone ? static_cast<int64_t>(Tone.size() - ToneAt) : static_cast<int64_t>(Silence.size());
    const int64_t written = Port->Write(data, std::min(room, left)) & ~int64_t{1};
    // A stream that accepts nothing ends this round, and the timer tries again.
    if (written <= 0)
      break;
    room -= written;
    if (tone) {
      ToneAt += static_cast<size_t>(written);
      ToneWritten += written;
      // Clearing the finished tone makes the next pass of the loop write silence.
      if (ToneAt == Tone.size()) {
        Tone.clear();
        ToneAt = 0;
      }
    }
  }
}

bool TQtSoundDevice::OpenPort() {
  if (Port && Port->Failed()) {
    Note(StoppedWorking);
    ClosePort();
  }
  if (Port)
    return true;
  TAudioFailure failure;
  Port = Opener(failure);
  if (!Port) {
    Note(failure);
    return false;
  }
  // A working stream clears the stored error code. The immediate Feed fills its buffer and may
  // itself close a stream that has already failed, hence the final check.
  LastErrorCode = 0;
  FeedTimer.start();
  Feed();
  return Port != nullptr;
}

void TQtSoundDevice::ClosePort() {
  FeedTimer.stop();
  Port.reset();
  Tone.clear();
  ToneAt = 0;
}

void TQtSoundDevice::Note(const TAudioFailure &failure) {
  // The code is kept on every failure for PlayWaveFile, though the text is passed on only once.
  LastErrorCode = failure.Code;
  if (Noted)
    return;
  Noted = true;
  if (OnNote)
    OnNote(failure.Text);
}

std::unique_ptr<TSoundDevice> MakeQtSoundDevice(std::function<void(const std::string &)> onNote) {
  return std::make_unique<TQtSoundDevice>(std::move(onNote));
}
