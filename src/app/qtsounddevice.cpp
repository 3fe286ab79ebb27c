/*
 * Plays sounds through Qt Multimedia's default output as 22050 Hz mono 16-bit samples.
 * OpenQtAudioPort needs a running application, a default device that supports the format, and a
 * QAudioSink that starts in push mode with a 40 ms buffer; it wraps the sink as a TAudioPort.
 * TQtSoundDevice opens a port only when a sound is played, then a 10 ms precise timer calls Feed,
 * which fills the sink's free room with the rest of the current tone and then with silence. A
 * failed port is closed and its reason goes to the note callback at most once per device; the next
 * sound tries a fresh port.
 */
#include "app/qtsounddevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <cerrno>

namespace {

constexpr int BufferMs = 40;
constexpr int FeedIntervalMs = 10;
// Two bytes per mono sample: 2 * 22050 / 1000 is 44 bytes per ms after integer division, so the
// buffer is 40 * 44 = 1760 bytes.
constexpr int64_t BytesPerMs = 2 * WaveRate / 1000;
const TAudioFailure StoppedWorking{EIO, "The audio output stopped working; sounds stay silent"};

void DisposeSink(QAudioSink *sink) {
  sink->stop();
  // The sink's destructor runs the event loop once; inside a tick that could
  // start another handler halfway, so leave it to the loop when there is one.
  if (QThread::currentThread()->loopLevel() > 0)
    sink->deleteLater();
  else
    delete sink;
}

class TQtAudioPort : public TAudioPort {
public:
  TQtAudioPort(QAudioSink *sink, QIODevice *stream) : Sink(sink), Stream(stream) {}
  ~TQtAudioPort() override { DisposeSink(Sink); }
  int64_t BytesFree() override { return Sink->bytesFree(); }
  int64_t Write(const char *data, int64_t size) override { return Stream->write(data, size); }
  // Any stop counts as failure, not only the listed errors; an idle sink is not treated as failed.
  bool Failed() override {
    const QAudio::Error error = Sink->error();
    return Sink->state() == QAudio::StoppedState || error == QAudio::OpenError ||
           error == QAudio::IOError || error == QAudio::FatalError;
  }

private:
  QAudioSink *Sink;
  QIODevice *Stream;
};

} // namespace

std::unique_ptr<TAudioPort> OpenQtAudioPort(TAudioFailure &failure) {
  if (!QCoreApplication::instance()) {
    failure = {ENODEV, "No audio output without a running application; sounds stay silent"};
    return nullptr;
  }
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    failure = {ENODEV, "No audio output found; sounds stay silent"};
    return nullptr;
  }
  QAudioFormat format;
  format.setSampleRate(WaveRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) {
    failure = {EINVAL, "The audio output \"" + device.description().toStdString() +
                           "\" cannot play 22050 Hz mono; sounds stay silent"};
    return nullptr;
  }
  auto *sink = new QAudioSink(device, format);
  // Set before start, since the sink takes its buffer size then.
  sink->setBufferSize(BufferMs * BytesPerMs);
  QIODevice *stream = sink->start();
  if (!stream || sink->error() != QAudio::NoError) {
    failure = {EIO, "The audio output \"" + device.description().toStdString() +
                        "\" could not be opened; sounds stay silent"};
    // The failed sink is disposed of like a working one.
    DisposeSink(sink);
    return nullptr;
  }
  return std::make_unique<TQtAudioPort>(sink, stream);
}

TQtSoundDevice::TQtSoundDevice(std::function<void(const std::string &)> onNote,
                               TAudioPortOpener opener)
    : OnNote(std::move(onNote)), Opener(std::move(opener)),
      Silence(static_cast<size_t>(BufferMs * BytesPerMs), 0) {
  FeedTimer.setTimerType(Qt::PreciseTimer);
  FeedTimer.setInterval(FeedIntervalMs);
  QObject::connect(&FeedTimer, &QTimer::timeout, [this] { Feed(); });
}

TQtSoundDevice::~TQtSoundDevice() {
  ClosePort();
}

// Once a sound has been asked for, Open reopens the port at once; before that it succeeds without
// touching the device.
bool TQtSoundDevice::Open() {
  // Nothing is opened before the first sound: a program that never sounds
  // never holds the audio device.
  return !Wanted || OpenPort();
}

void TQtSoundDevice::Close() {
  ClosePort();
}

// True with no port at all, since the port only opens when a sound is played.
bool TQtSoundDevice::StartSilence() {
  // Feed() writes silence whenever no sound is left, so the silence only
  // needs a stream that still works.
  return !Port || !Port->Failed();
}

// Replaces any tone still playing: its remaining bytes are dropped and the new one starts at once
// through Feed. An odd size loses its last byte, e.g. 5 bytes play as 4.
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
  // The errno of the last noted failure, or EIO when none was noted since the last successful
  // open.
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
  // The room and every write are rounded down to even counts so a sample is never split between
  // writes. Silence goes out in chunks of up to the buffer size; a write of zero or less ends the
  // pass and the rest waits for the next tick.
  int64_t room = Port->BytesFree() & ~int64_t{1};
  while (room > 0) {
    const bool tone = ToneAt < Tone.size();
    const char *data = tone ? reinterpret_cast<const char *>(Tone.data() + ToneAt) : Silence.data();
    const int64_t left =
        tone ? static_cast<int64_t>(Tone.size() - ToneAt) : static_cast<int64_t>(Silence.size());
    const int64_t written = Port->Write(data, std::min(room, left)) & ~int64_t{1};
    if (written <= 0)
      break;
    room -= written;
    if (tone) {
      ToneAt += static_cast<size_t>(written);
      ToneWritten += written;
      // A finished tone is dropped so later passes write silence.
      if (ToneAt == Tone.size()) {
        Tone.clear();
        ToneAt = 0;
      }
    }
  }
}

// A failed port is reported and replaced here; a working one is kept as it is. A successful open
// resets LastErrorCode, starts the timer and feeds at once; Feed may close the port again, hence
// the last check.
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
  LastErrorCode = 0;
  FeedTimer.start();
  Feed();
  return Port != nullptr;
}

// Any tone in progress goes with the port; the port's destructor disposes of the sink.
void TQtSoundDevice::ClosePort() {
  FeedTimer.stop();
  Port.reset();
  Tone.clear();
  ToneAt = 0;
}

// The errno is kept on every failure for PlayWaveFile, but only the first failure reaches OnNote.
void TQtSoundDevice::Note(const TAudioFailure &failure) {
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
