// The module libostrel_audio.so: the audio stream on Qt Multimedia.

#include "sound/audioport.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <cerrno>

namespace {

void DisposeSink(QAudioSink *sink) {
  // Stopping first ends playback even when the deletion is deferred.
  sink->stop();
  // The sink's destructor runs the event loop once; inside a tick that could
  // start another handler halfway, so leave it to the loop when there is one.
  if (QThread::currentThread()->loopLevel() > 0)
    sink->deleteLater();
  else
    delete sink;
}

// Owns the sink; Stream is the push-mode device that the sink's start() returned, and writes go to
// it directly.
class TQtAudioPort : public TAudioPort {
public:
  TQtAudioPort(QAudioSink *sink, QIODevice *stream) : Sink(sink), Stream(stream) {}
  ~TQtAudioPort() override { DisposeSink(Sink); }
  int64_t BytesFree() override { return Sink->bytesFree(); }
  int64_t Write(const char *data, int64_t size) override { return Stream->write(data, size); }
  // A sink in the stopped state counts as broken whatever its error; an underrun is not treated as
  // a failure.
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

// Exported with C linkage and default visibility so dlsym finds it by its plain name. Each check
// that fails fills in an errno-style code and a text for the status line.
extern "C" __attribute__((visibility("default"))) TAudioPort *
OstrelOpenAudioPort(TAudioFailure *failure) {
  if (!QCoreApplication::instance()) {
    *failure = {ENODEV, "No audio output without a running application; sounds stay silent"};
    return nullptr;
  }
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    *failure = {ENODEV, "No audio output found; sounds stay silent"};
    return nullptr;
  }
  QAudioFormat format;
  format.setSampleRate(WaveRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) {
    *failure = {EINVAL, "The audio output \"" + device.description().toStdString() +
                            "\" cannot play 22050 Hz mono; sounds stay silent"};
    return nullptr;
  }
  auto *sink = new QAudioSink(device, format);
  // AudioBytesPerMs is 2 × 22050 / 1000 = 44, so the buffer is 40 × 44 = 1760 bytes.
  sink->setBufferSize(AudioBufferMs * AudioBytesPerMs);
  QIODevice *stream = sink->start();
  if (!stream || sink->error() != QAudio::NoError) {
    *failure = {EIO, "The audio output \"" + device.description().toStdString() +
                         "\" could not be opened; sounds stay silent"};
    DisposeSink(sink);
    return nullptr;
  }
  // The caller owns the port, and through it the sink.
  return new TQtAudioPort(sink, stream);
}
