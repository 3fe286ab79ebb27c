/*
 * Tests TQtSoundDevice under TSoundService with a recording port in place of a real audio stream.
 * The fixture's opener either refuses with ENODEV or returns a TRecordingPort that appends every
 * write to a TStreamLog. The log outlives the port, so byte contents, write sizes and open and
 * close counts can still be checked after the device drops its stream. A manual clock drives the
 * service's timing, and the last two tests load the real output module, with PULSE_SERVER set to a
 * socket that does not exist.
 */
#include "sound/qtsounddevice.h"
#include "base/clock.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// No audio server can be reached from these tests, whatever the machine has.
QCoreApplication &App() {
  static int argc = 1;
  static char name[] = "qtsound_tests";
  static char *argv[] = {name, nullptr};
  // Set before the static application below is first constructed; later calls set it again to the
  // same value.
  setenv("PULSE_SERVER", "unix:/nonexistent/ostrel-no-audio", 1);
  static QCoreApplication app(argc, argv);
  return app;
}

// MakeWave gives a whole WAV file; dropping the first WaveToneOffset bytes leaves only the samples
// the device writes.
std::vector<uint8_t> Tone(TSound sound) {
  const std::vector<uint8_t> wave = MakeWave(sound);
  return {wave.begin() + WaveToneOffset, wave.end()};
}

// Everything a recording stream saw, kept beyond the stream's life.
struct TStreamLog {
  int64_t Free = 882; // 20 ms
  // Refuse makes the fixture's opener fail with ENODEV; Broken makes the open port report failure
  // at its next check.
  bool Refuse = false;
  bool Broken = false;
  int Opened = 0;
  int Closed = 0;
  std::vector<uint8_t> Bytes;
  std::vector<int64_t> WriteSizes;
};

class TRecordingPort : public TAudioPort {
public:
  explicit TRecordingPort(TStreamLog &log) : Log(log) {}
  ~TRecordingPort() override { ++Log.Closed; }
  int64_t BytesFree() override { return Log.Free; }
  int64_t Write(const char *data, int64_t size) override {
    Log.Bytes.insert(Log.Bytes.end(), data, data + size);
    Log.WriteSizes.push_back(size);
    // Accepts every byte it is given, so the device's own limit taken from BytesFree decides each
    // write size.
    return size;
  }
  bool Failed() override { return Log.Broken; }

private:
  TStreamLog &Log;
};

class QtSoundDevice : public ::testing::Test {
protected:
  TManualClock Clock;
  TScopedClock ClockScope{Clock};
  TStreamLog Log;
  std::vector<std::string> Notes;
  TQtSoundDevice Device{[this](const std::string &text) { Notes.push_back(text); },
                        [this](TAudioFailure &failure) -> std::unique_ptr<TAudioPort> {
                          if (Log.Refuse) {
                            failure = {ENODEV, "No audio output found; sounds stay silent"};
                            return nullptr;
                          }
                          ++Log.Opened;
                          return std::make_unique<TRecordingPort>(Log);
                        }};
  TSoundService Service{Device};

  void SetUp() override {
    // Called for its side effect: the static application and PULSE_SERVER exist before any test
    // drives the device.
    App();
    Service.SoundOn = true;
  }
  // The bytes written since the given count, up to n of them.
  std::vector<uint8_t> Written(size_t from, size_t n) const {
    const size_t end = std::min(Log.Bytes.size(), from + n);
    return {Log.Bytes.begin() + static_cast<ptrdiff_t>(from),
            Log.Bytes.begin() + static_cast<ptrdiff_t>(end)};
  }
};

TEST_F(QtSoundDevice, TheStreamOpensAtTheFirstSoundAndItsToneIsWrittenAtOnce) {
  for (int i = 0; i < 3; ++i)
    Service.Service();
  EXPECT_EQ(Log.Opened, 0) << "no stream before the first sound";

  Service.RequestSound(sndCheck);
  Service.Service();
  ASSERT_EQ(Log.Opened, 1);
  const std::vector<uint8_t> tone = Tone(sndCheck);
  // Opening fills the stream with silence; the tone follows in the same call.
  ASSERT_EQ(Log.Bytes.size(), 2u * 882);
  EXPECT_EQ(Written(0, 882), std::vector<uint8_t>(882, 0));
  EXPECT_EQ(Written(882, 882), std::vector<uint8_t>(tone.begin(), tone.begin() + 882));
  EXPECT_EQ(Device.ToneBytesWritten(), 882);

  // Each Feed moves at most 882 more tone bytes, so the loop ends once the whole tone is out.
  while (Device.ToneBytesWritten() < static_cast<int64_t>(tone.size()))
    Device.Feed();
  EXPECT_EQ(Written(882, tone.size()), tone);
  const size_t end = Log.Bytes.size();
  Device.Feed();
  // Once the tone is done, each Feed writes a full 882 bytes of silence, which keeps the stream
  // running.
  EXPECT_EQ(Written(end, 10000), std::vector<uint8_t>(882, 0)) << "silence after the tone";
}

TEST_F(QtSoundDevice, WritesAreWholeSamplesWhateverTheStreamOffers) {
  // An odd write would shift every later sample by one byte.
  const std::vector<uint8_t> tone = Tone(sndMove);
  // The odd sizes 1, 3, 881, 883 and 4097 all have to be rounded down to an even count.
  for (const int64_t free : {int64_t{1}, int64_t{3}, int64_t{881}, int64_t{883}, int64_t{4097}}) {
    Device.Close();
    Log.WriteSizes.clear();
    Log.Free = free;
    const int64_t toneBefore = Device.ToneBytesWritten();
    ASSERT_TRUE(Device.PlaySamples(tone.data(), tone.size()));
    for (int i = 0; i < 5; ++i)
      Device.Feed();
    for (const int64_t size : Log.WriteSizes)
      ASSERT_EQ(size % 2, 0) << "free " << free;
    const int64_t toneWritten = Device.ToneBytesWritten() - toneBefore;
    // free & ~1 clears the low bit, so 883 gives 882 per fill, and six fills allow 5292 tone bytes
    // before the cap at the tone's length; free 1 gives 0, so no tone byte is written at all.
    EXPECT_EQ(toneWritten, std::min<int64_t>(6 * (free & ~1), tone.size())) << "free " << free;
  }
}

TEST_F(QtSoundDevice, ANewSoundReplacesTheRestOfTheOnePlaying) {
  Service.RequestSound(sndGameOver);
  Service.Service();
  Device.Feed();
  const size_t before = Log.Bytes.size();
  Service.RequestSound(sndMove);
  Service.Service();
  const std::vector<uint8_t> tone = Tone(sndMove);
  // The first bytes after the new request are the start of the new tone, with no remainder of the
  // old one in between.
  EXPECT_EQ(Written(before, 882), std::vector<uint8_t>(tone.begin(), tone.begin() + 882));
}

TEST_F(QtSoundDevice, SoundsOffReleasesTheStreamAndSoundsOnOpensItAgain) {
  Service.RequestSound(sndMove);
  Service.Service();
  ASSERT_TRUE(Device.StreamOpen());
  Service.SoundOn = false;
  Service.Service();
  EXPECT_FALSE(Device.StreamOpen());
  EXPECT_EQ(Log.Closed, 1);

  Service.SoundOn = true;
  Clock.Advance(3000);
  Service.Service();
  EXPECT_TRUE(Device.StreamOpen()) << "after a first sound the stream opens with the service";
  EXPECT_EQ(Log.Opened, 2);
}

TEST_F(QtSoundDevice, ABrokenStreamIsNotedOnceAndReopenedForALaterSound) {
  Service.RequestSound(sndMove);
  Service.Service();
  Log.Broken = true;
  // The Feed that sees Failed drops the stream and posts the single note.
  Device.Feed();
  EXPECT_FALSE(Device.StreamOpen());
  ASSERT_EQ(Notes.size(), 1u);
  EXPECT_EQ(Notes[0], "The audio output stopped working; sounds stay silent");

  Log.Broken = false;
  Service.RequestSound(sndCheck);
  Service.Service();
  EXPECT_EQ(Log.Opened, 2);
  EXPECT_TRUE(Device.StreamOpen());

  Log.Broken = true; // every stream from now on breaks at once
  // 100 periods of 50 ms each mean 5 s of requests against streams that keep breaking; the note
  // count staying at one shows that repeated breaks are not noted again.
  for (int period = 0; period < 100; ++period) {
    Service.RequestSound(sndMove);
    Service.Service();
    Clock.Advance(50);
  }
  EXPECT_FALSE(Device.StreamOpen());
  EXPECT_EQ(Notes.size(), 1u);
}

TEST_F(QtSoundDevice, RefusedStreamsAreRetriedEveryThreeSecondsWithOneNote) {
  Log.Refuse = true;
  // Each period requests the next sound in turn, so refusals of every sound share the one note
  // checked below.
  for (int period = 0; period < 200; ++period) { // 10 s of 50 ms service runs
    Service.RequestSound(static_cast<TSound>(period % SoundCount));
    Service.Service();
    Clock.Advance(50);
  }
  EXPECT_EQ(Notes, std::vector<std::string>{"No audio output found; sounds stay silent"});
  // TestSound reports the ENODEV code from the refused open as its error text.
  EXPECT_EQ(Service.TestSound(sndCheck), "PlaySound failed, error " + std::to_string(ENODEV));
  Log.Refuse = false;
  // Moving the clock 3000 ms past the last refusal lets the next service run try to open again.
  Clock.Advance(3000);
  Service.RequestSound(sndMove);
  Service.Service();
  EXPECT_TRUE(Device.StreamOpen()) << "an output that appears later is used";
}

// The real output of Qt Multimedia on a machine without sound.
TEST(QtSoundOutput, WithoutAnAudioOutputTheServiceRunsOnAfterOneNote) {
  App();
  TManualClock clock;
  TScopedClock scope(clock);
  std::vector<std::string> notes;
  TQtSoundDevice device([&](const std::string &text) { notes.push_back(text); },
                        [](TAudioFailure &failure) {
                          return OpenAudioModulePort({OSTREL_AUDIO_MODULE_FILE}, failure);
                        });
  TSoundService service(device);
  service.SoundOn = true;
  for (int period = 0; period < 200; ++period) {
    service.RequestSound(static_cast<TSound>(period % SoundCount));
    service.Service();
    QCoreApplication::processEvents();
    clock.Advance(50);
  }
  EXPECT_EQ(notes, std::vector<std::string>{"No audio output found; sounds stay silent"});
  EXPECT_EQ(service.TestSound(sndGameOver), "PlaySound failed, error " + std::to_string(ENODEV));
  service.SoundOn = false;
  service.Service();
  EXPECT_FALSE(service.DeviceOpen());
}

// A missing or broken sound module costs the sounds, not the program: one
// note that names the module, then silence.
TEST(QtSoundOutput, AModuleThatCannotBeLoadedLeavesTheSoundsSilent) {
  App();
  // A file with the library's name but text inside, so loading it fails in a different way from a
  // missing path.
  const std::string broken = testing::TempDir() + "libostrel_audio.so";
  {
    std::ofstream file(broken);
    file << "not a library";
  }
  struct TCase {
    std::vector<std::string> Paths;
    std::string Why;
  };
  // In the second case the note must contain the broken file's path, not only the not-found text.
  const TCase cases[] = {
      {{"/nonexistent/libostrel_audio.so"}, "(not found)"},
      {{"/nonexistent/libostrel_audio.so", broken}, broken},
  };
  for (const TCase &c : cases) {
    std::vector<std::string> notes;
    TQtSoundDevice device(
        [&](const std::string &text) { notes.push_back(text); },
        [&c](TAudioFailure &failure) { return OpenAudioModulePort(c.Paths, failure); });
    TSoundService service(device);
    service.SoundOn = true;
    for (int sound = 0; sound < SoundCount; ++sound) {
      service.RequestSound(static_cast<TSound>(sound));
      service.Service();
    }
    ASSERT_EQ(notes.size(), 1u) << c.Why;
    // rfind at position 0 checks that the note starts with this text.
    EXPECT_EQ(notes[0].rfind("The sound output libostrel_audio.so cannot be loaded (", 0), 0u)
        << notes[0];
    EXPECT_NE(notes[0].find(c.Why), std::string::npos) << notes[0];
    EXPECT_FALSE(device.StreamOpen());
  }
}

} // namespace
