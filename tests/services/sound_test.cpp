/*
 * Tests the synthesis of sound waves and the service that plays them. MakeWave builds a mono
 * 16-bit 22050 Hz PCM WAV: a 44-byte header, 4410 silent lead-in samples, one run of samples for
 * each tone segment of SoundSpec, then 661 silent tail samples; Read32 and SampleAt decode its
 * little-endian fields. TSoundService is driven through a TRecordingDevice that logs each call and
 * can be told to fail, with a manual clock for retry timing. The service keeps the most important
 * pending request, plays it from Service, keeps the open device running silence and falls back to
 * playing the whole file.
 */
#include "base/clock.h"
#include "services/round.h"
#include "services/sound.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The top byte is widened to uint32_t first, because a uint8_t is promoted to int, and shifting
// that int left by 24 could overflow it.
uint32_t Read32(const std::vector<uint8_t> &wave, size_t at) {
  return wave[at] | wave[at + 1] << 8 | wave[at + 2] << 16 |
         static_cast<uint32_t>(wave[at + 3]) << 24;
}

// Index counts 16-bit samples after the header, each stored low byte first.
int16_t SampleAt(const std::vector<uint8_t> &wave, size_t index) {
  const size_t at = WaveHeaderBytes + 2 * index;
  return static_cast<int16_t>(wave[at] | wave[at + 1] << 8);
}

// Ties go to the even neighbour, so 2.5 gives 2 and 32766.5 gives 32766, while -32767.5 gives
// -32768, which is still within int16_t.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, double> cases[] = {
      {0.5, 0},    {1.5, 2},    {2.5, 2},         {-0.5, 0},          {-1.5, -2}, {-2.5, -2},
      {2.4999, 2}, {2.5001, 3}, {32766.5, 32766}, {-32767.5, -32768}, {7.0, 7},   {-0.49, 0},
  };
  for (const auto &[value, expected] : cases)
    EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(MakeWave, MoveSoundHasTheDocumentedLayout) {
  const std::vector<uint8_t> wave = MakeWave(sndMove);
  ASSERT_EQ(wave.size(), 44u + 2 * 6614);
  EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
  // The RIFF size is the file size minus 8: 44 + 13228 − 8 = 13264. The data size 13228 is 2 ×
  // 6614 samples.
  EXPECT_EQ(Read32(wave, 4), 13264u);
  EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Read32(wave, 16), 16u);
  EXPECT_EQ(Read32(wave, 20), 1u | 1u << 16); // PCM, one channel
  EXPECT_EQ(Read32(wave, 24), 22050u);
  EXPECT_EQ(Read32(wave, 28), 44100u);
  EXPECT_EQ(Read32(wave, 32), 2u | 16u << 16); // block align 2, 16 bits
  EXPECT_EQ(std::string(wave.begin() + 36, wave.begin() + 40), "data");
  EXPECT_EQ(Read32(wave, 40), 13228u);
  for (size_t i = 0; i < 4410; ++i)
    ASSERT_EQ(SampleAt(wave, i), 0) << "lead-in sample " << i;
  for (size_t i = 6614 - 661; i < 6614; ++i)
    ASSERT_EQ(SampleAt(wave, i), 0) << "tail sample " << i;
  // Sample 4410 begins the first segment and must be zero, so 4411 is the first sample that has to
  // sound; it lies at byte 44 + 2 × 4411 = 8866, just after the 8864 named in the message.
  EXPECT_NE(SampleAt(wave, 4411), 0) << "the tone does not begin at byte 8864";
}

TEST(MakeWave, SampleCountsFollowTheSegments) {
  struct TCase {
    TSound Sound;
    size_t Samples; // 4410 + 661 + each segment's duration × 22050 div 1000
  };
  // For example, the move's segments give 551 and 992 samples, because integer division drops the
  // fractions of 551.25 and 992.25.
  const TCase cases[] = {
      {sndMove, 4410 + 661 + 551 + 992},
      {sndCapture, 4410 + 661 + 551 + 771 + 551 + 1323},
      {sndCheck, 4410 + 661 + 1543 + 551 + 1984},
      {sndGameOver, 4410 + 661 + 3087 + 661 + 3087 + 661 + 5733},
  };
  for (const TCase &c : cases) {
    const std::vector<uint8_t> wave = MakeWave(c.Sound);
    EXPECT_EQ(wave.size(), 44 + 2 * c.Samples) << c.Sound;
    EXPECT_EQ(Read32(wave, 4), 2 * c.Samples + 36) << c.Sound;
  }
}

TEST(MakeWave, EverySegmentStartsAtZeroAndClearTonesFadeOut) {
  for (int sound = 0; sound < SoundCount; ++sound) {
    const std::vector<uint8_t> wave = MakeWave(static_cast<TSound>(sound));
    size_t start = WaveLeadInSamples;
    for (const TToneSegment &segment : SoundSpec(static_cast<TSound>(sound)).Segments) {
      // Uses the same integer division that MakeWave applies to each segment, so start lands
      // exactly on each segment's first sample.
      const size_t count = segment.Duration * 22050 / 1000;
      EXPECT_EQ(SampleAt(wave, start), 0) << "sound " << sound << " segment at " << start;
      // A segment at or above 500 Hz must reach a peak above 25000 and end below 2% of that peak,
      // so it fades out rather than stopping with a click.
      if (segment.Frequency >= 500) {
        int peak = 0;
        for (size_t i = start; i < start + count; ++i)
          peak = std::max(peak, std::abs(SampleAt(wave, i)));
        EXPECT_GT(peak, 25000);
        EXPECT_LT(std::abs(SampleAt(wave, start + count - 1)), peak / 50) << "sound " << sound;
      }
      start += count;
    }
  }
}

// Records what the service asks of the output device.
class TRecordingDevice : public TSoundDevice {
public:
  std::vector<std::string> Calls;
  std::vector<std::vector<uint8_t>> Played; // samples given to the device
  // Each flag lets a test make one step fail, so the service's fallbacks can be checked.
  bool OpenWorks = true, SilenceWorks = true, PlayWorks = true, FileWorks = true;
  int FileError = 0;

  bool Open() override {
    Calls.push_back("open");
    return OpenWorks;
  }
  void Close() override { Calls.push_back("close"); }
  bool StartSilence() override {
    Calls.push_back("silence");
    return SilenceWorks;
  }
  bool PlaySamples(const uint8_t *samples, size_t size) override {
    Calls.push_back("play");
    Played.emplace_back(samples, samples + size);
    return PlayWorks;
  }
  // The fallback receives the whole WAV, header included, whereas PlaySamples gets raw samples
  // only.
  bool PlayWaveFile(const std::vector<uint8_t> &wave, int &errorCode) override {
    Calls.push_back("file");
    Played.push_back(wave);
    errorCode = FileError;
    return FileWorks;
  }
};

class SoundService : public ::testing::Test {
protected:
  TManualClock Clock;
  TScopedClock ClockScope{Clock};
  TRecordingDevice Device;
  // Service holds Device, so Device must be declared before it.
  TSoundService Service{Device};

  void SetUp() override { Service.SoundOn = true; }
  static std::vector<uint8_t> Tone(TSound sound) {
    const std::vector<uint8_t> wave = MakeWave(sound);
    // Cuts off the header and the lead-in (44 + 2 × 4410 = 8864 bytes), leaving exactly what the
    // service passes to PlaySamples on an open device.
    return {wave.begin() + 8864, wave.end()};
  }
};

TEST_F(SoundService, TheMostImportantRequestOfAPeriodIsPlayedOnce) {
  struct TCase {
    std::vector<TSound> Requests;
    TSound Played;
  };
  // Game over outranks move, castle outranks move and engine move, and check outranks promotion
  // and capture.
  const TCase cases[] = {
      {{sndMove, sndGameOver}, sndGameOver},
      {{sndGameOver, sndMove}, sndGameOver},
      {{sndMove, sndMove}, sndMove},
      {{sndCastle, sndMove, sndEngineMove}, sndCastle},
      {{sndMove, sndEngineMove}, sndEngineMove}, // equal priority: the newer one
      {{sndCheck, sndPromotion, sndCapture}, sndCheck},
  };
  for (const TCase &c : cases) {
    Device.Played.clear();
    for (TSound sound : c.Requests)
      Service.RequestSound(sound);
    // The second Service call must play nothing, so a request is consumed once it has played.
    Service.Service();
    Service.Service();
    ASSERT_EQ(Device.Played.size(), 1u);
    EXPECT_EQ(Device.Played[0], Tone(c.Played)) << "expected sound " << c.Played;
  }
}

TEST_F(SoundService, DeviceStaysOpenWithSilenceAroundEachSound) {
  Service.Service();
  EXPECT_EQ(Device.Calls, (std::vector<std::string>{"open", "silence"}));
  Service.RequestSound(sndCheck);
  Service.Service();
  // Silence restarts after each sound, so the device stays open between requests.
  EXPECT_EQ(Device.Calls, (std::vector<std::string>{"open", "silence", "play", "silence"}));
  EXPECT_TRUE(Service.DeviceOpen());
}

TEST_F(SoundService, SoundsOffDropsRequestsAndReleasesTheDevice) {
  Service.Service();
  Service.SoundOn = false;
  Service.RequestSound(sndGameOver);
  EXPECT_FALSE(Service.HasPending());
  Service.Service();
  EXPECT_FALSE(Service.DeviceOpen());
  Service.Service();
  EXPECT_EQ(Device.Calls, (std::vector<std::string>{"open", "silence", "close"}));

  // A request made while sound is off is dropped too, so switching sound back on plays nothing.
  Service.RequestSound(sndMove);
  Service.SoundOn = true;
  Service.Service();
  EXPECT_TRUE(Device.Played.empty());
}

TEST_F(SoundService, MissingDeviceFallsBackAndIsRetriedEveryThreeSeconds) {
  Device.OpenWorks = false;
  Service.RequestSound(sndMove);
  Service.Service();
  EXPECT_EQ(Device.Calls, (std::vector<std::string>{"open", "file"}));
  ASSERT_EQ(Device.Played.size(), 1u);
  // Without an open device, the request goes to the fallback as a full WAV file.
  EXPECT_EQ(Device.Played[0], MakeWave(sndMove)) << "the fallback needs the whole file";

  // At 2999 ms no new open is tried. At 3000 ms the open is retried, and once it succeeds silence
  // starts at once.
  Clock.Advance(2999);
  Service.Service();
  EXPECT_EQ(Device.Calls.size(), 2u);
  Clock.Advance(1);
  Device.OpenWorks = true;
  Service.Service();
  EXPECT_EQ(Device.Calls.back(), "silence");
  EXPECT_TRUE(Service.DeviceOpen());
}

TEST_F(SoundService, FailedPlayClosesTheDeviceAndFallsBack) {
  Service.Service();
  Device.PlayWorks = false;
  // PlaySoundNow still returns true because the file fallback worked after the failed play closed
  // the device.
  EXPECT_TRUE(Service.PlaySoundNow(sndCapture));
  EXPECT_EQ(Device.Calls, (std::vector<std::string>{"open", "silence", "play", "close", "file"}));
  EXPECT_FALSE(Service.DeviceOpen());
}

TEST_F(SoundService, SilenceThatWillNotStartClosesTheDevice) {
  Device.SilenceWorks = false;
  Service.Service();
  EXPECT_EQ(Device.Calls, (std::vector<std::string>{"open", "silence", "close"}));
  EXPECT_FALSE(Service.DeviceOpen());
}

// While the fallback plays, TestSound returns an empty string. Only when the fallback fails as
// well does it report the device's error code.
TEST_F(SoundService, TestSoundReportsOnlyWhenTheFallbackFailsToo) {
  Device.OpenWorks = false;
  EXPECT_EQ(Service.TestSound(sndCheck), "");
  Device.FileWorks = false;
  Device.FileError = 259;
  EXPECT_EQ(Service.TestSound(sndCheck), "PlaySound failed, error 259");
}

} // namespace
