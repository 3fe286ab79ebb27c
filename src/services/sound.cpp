/*
 * Synthesises each sound from a table of tone segments into a cached 16-bit mono WAV and hands it
 * to a TSoundDevice. Requests collect in Pending, where the higher priority wins, and Service()
 * plays it on its next run, opening the device lazily and retrying at most every 3 s. An open
 * device gets only the tone after the header and lead-in silence; if that fails, the whole file
 * goes to the device's plain player.
 */
#include "services/sound.h"

#include "base/clock.h"
#include "services/round.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One entry per TSound in enum order: the tone segments played back to back, then the priority
// RequestSound compares.
const TSoundSpec Specs[SoundCount] = {
    {{{330, 25}, {190, 45}}, 1},
    {{{300, 25}, {170, 45}}, 1},
    {{{300, 25}, {0, 35}, {260, 25}, {150, 60}}, 3},
    {{{330, 25}, {190, 45}, {0, 60}, {280, 25}, {170, 45}}, 2},
    {{{330, 25}, {190, 45}, {0, 55}, {420, 30}, {250, 90}}, 4},
    {{{523, 70}, {0, 25}, {698, 90}}, 5},
    {{{523, 140}, {0, 30}, {392, 140}, {0, 30}, {262, 260}}, 6},
    {{{880, 18}}, 0},
    {{{660, 60}, {0, 40}, {880, 60}, {0, 40}, {660, 60}}, 5},
};

constexpr int64_t OpenRetryMs = 3000;

int32_t SegmentLength(const TToneSegment &segment) {
  // Integer division truncates: 25 ms gives 25 × 22050 / 1000 = 551 samples.
  return segment.Duration * WaveRate / 1000;
}

// Little-endian, as WAV requires; Put32 writes the low half first.
void Put16(std::vector<uint8_t> &out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void PutText(std::vector<uint8_t> &out, const char *text) {
  while (*text)
    out.push_back(static_cast<uint8_t>(*text++));
}

// k is the sample index within the segment and t its time in ms; a frequency of 0 or less gives
// silence. Below 500 Hz the tone ramps up over 1.5 ms and decays exponentially with time constant
// duration / 2.5, while higher tones are a plain sine with 5 ms linear ramps at both ends.
int16_t Sample(int32_t frequency, int32_t duration, int32_t k) {
  if (frequency <= 0)
    return 0;
  const double t = static_cast<double>(k) / WaveRate * 1000;
  const double phase = frequency * 2 * std::numbers::pi * k / WaveRate;
  double envelope;
  double wave;
  if (frequency < 500) {
    const float attack = static_cast<float>(std::min(1.0, t / 1.5));
    envelope = std::exp(-t / (duration / 2.5)) * attack;
    wave = (0.6 * std::sin(2 * phase) + std::sin(phase) + 0.35 * std::sin(3 * phase)) / 1.4;
  } else {
    envelope = static_cast<float>(std::min({1.0, (duration - t) / 5, t / 5}));
    wave = std::sin(phase);
  }
  const double s = std::clamp(wave * 0.95 * envelope, -1.0, 1.0);
  return static_cast<int16_t>(RoundHalfEven(s * 32767));
}

} // namespace

const TSoundSpec &SoundSpec(TSound sound) {
  return Specs[sound];
}

std::vector<int16_t> SegmentSamples(const TToneSegment &segment) {
  std::vector<int16_t> samples(std::max(0, SegmentLength(segment)));
  for (size_t k = 0; k < samples.size(); ++k)
    samples[k] = Sample(segment.Frequency, segment.Duration, static_cast<int32_t>(k));
  return samples;
}

std::vector<uint8_t> MakeWave(TSound sound) {
  const TSoundSpec &tone = Specs[sound];
  // For sndLowTime, whose one segment lasts 18 ms, this gives 4410 + 661 + 396 = 5467 samples, so
  // the data chunk is 10934 bytes and the RIFF size is 10970.
  uint32_t samples = WaveLeadInSamples + WaveTailSamples;
  for (const TToneSegment &segment : tone.Segments)
    samples += SegmentLength(segment);

  std::vector<uint8_t> out;
  out.reserve(WaveHeaderBytes + 2 * samples);
  PutText(out, "RIFF");
  Put32(out, 2 * samples + 36);
  PutText(out, "WAVEfmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, WaveRate);
  Put32(out, 2 * WaveRate);
  Put16(out, 2);
  Put16(out, 16);
  PutText(out, "data");
  Put32(out, 2 * samples);

  out.resize(out.size() + 2 * WaveLeadInSamples, 0);
  for (const TToneSegment &segment : tone.Segments)
    for (int16_t sample : SegmentSamples(segment))
      Put16(out, static_cast<uint16_t>(sample));
  out.resize(out.size() + 2 * WaveTailSamples, 0);
  return out;
}

void TSoundService::RequestSound(TSound sound) {
  if (!SoundOn)
    return;
  // Equal priority replaces the pending sound and a lower one is dropped, so sndMove (1) never
  // displaces a pending sndCheck (5).
  if (Pending >= 0 && Specs[sound].Priority < Specs[Pending].Priority)
    return;
  Pending = sound;
}

void TSoundService::Service() {
  // Pending is cleared whether or not the sound can play, so a sound that fails is not retried.
  const int taken = Pending;
  Pending = -1;
  if (!SoundOn) {
    CloseDevice();
    return;
  }
  // Called on every run even with nothing to play, so a device that failed to open is tried again
  // once the wait has passed.
  OpenDevice();
  if (taken >= 0)
    PlaySoundNow(static_cast<TSound>(taken));
}

bool TSoundService::OpenDevice() {
  if (IsOpen)
    return true;
  const int64_t now = TickMs();
  if (now < NextOpenTick)
    return false;
  // The wait starts before the attempt, so a failing device is tried at most once per OpenRetryMs;
  // the initial INT64_MIN lets the first attempt through.
  NextOpenTick = now + OpenRetryMs;
  if (!Device.Open())
    return false;
  // Set before StartSilence so that CloseDevice, which checks IsOpen, really closes the device on
  // failure.
  IsOpen = true;
  if (!Device.StartSilence()) {
    CloseDevice();
    return false;
  }
  return true;
}

void TSoundService::CloseDevice() {
  if (!IsOpen)
    return;
  IsOpen = false;
  Device.Close();
}

bool TSoundService::PlayOnDevice(const std::vector<uint8_t> &wave) {
  if (Device.PlaySamples(wave.data() + WaveToneOffset, wave.size() - WaveToneOffset) &&
      Device.StartSilence())
    return true;
  CloseDevice();
  return false;
}

bool TSoundService::PlaySoundNow(TSound sound) {
  std::vector<uint8_t> &wave = Waves[sound];
  if (wave.empty())
    wave = MakeWave(sound);
  if (OpenDevice() && PlayOnDevice(wave))
    return true;
  // The plain player gets the whole file, lead-in included; LastError is reset so TestSound
  // reports only this call's code.
  LastError = 0;
  return Device.PlayWaveFile(wave, LastError);
}

std::string TSoundService::TestSound(TSound sound) {
  if (PlaySoundNow(sound))
    return {};
  return "PlaySound failed, error " + std::to_string(LastError);
}
