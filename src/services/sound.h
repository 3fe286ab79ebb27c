#pragma once
// Synthesised sounds: the sound table, the WAV synthesis, and the service
// that plays the most important request of each 50 ms period. Playback goes
// through TSoundDevice so the program can plug in its audio output and tests
// a recording fake.

#include <cstdint>
#include <string>
#include <vector>

enum TSound {
  sndMove,
  sndEngineMove,
  sndCapture,
  sndCastle,
  sndPromotion,
  sndCheck,
  sndGameOver,
  sndLowTime,
  sndChallenge,
};
constexpr int SoundCount = 9;

struct TToneSegment {
  int32_t Frequency; // Hz; 0 is a pause
  int32_t Duration;  // ms
};

struct TSoundSpec {
  std::vector<TToneSegment> Segments;
  int32_t Priority;
};

const TSoundSpec &SoundSpec(TSound sound);

constexpr int32_t WaveRate = 22050;
constexpr int32_t WaveHeaderBytes = 44;
constexpr int32_t WaveLeadInSamples = 4410; // 200 ms
constexpr int32_t WaveTailSamples = 661;    // 30 ms
// Where the tone begins: the device is fed the WAV from here on, since its
// silence loop already keeps it running.
constexpr int32_t WaveToneOffset = WaveHeaderBytes + 2 * WaveLeadInSamples;

// The samples of one segment: duration × 22050 div 1000 of them.
std::vector<int16_t> SegmentSamples(const TToneSegment &segment);

// The WAV file of a sound: 16-bit signed mono PCM at 22050 Hz.
std::vector<uint8_t> MakeWave(TSound sound);

// An audio output for 22050 Hz mono 16-bit PCM that stays open between sounds.
class TSoundDevice {
public:
  virtual ~TSoundDevice() = default;
  [[nodiscard]] virtual bool Open() = 0;
  virtual void Close() = 0;
  // Loops silence so a sound written later starts at once.
  [[nodiscard]] virtual bool StartSilence() = 0;
  // Stops whatever plays and plays samples (raw PCM); the caller restarts the silence.
  virtual bool PlaySamples(const uint8_t *samples, size_t size) = 0;
  // The system's plain player, given the whole WAV; waits until it has played.
  // On failure errorCode is the system's error number.
  virtual bool PlayWaveFile(const std::vector<uint8_t> &wave, int &errorCode) = 0;
};

class TSoundService {
public:
  explicit TSoundService(TSoundDevice &device) : Device(device) {}
  ~TSoundService() { CloseDevice(); }
  TSoundService(const TSoundService &) = delete;
  TSoundService &operator=(const TSoundService &) = delete;

  bool SoundOn = false;

  // Kept for the next service run unless a more important request is pending.
  void RequestSound(TSound sound);
  // Plays the pending request; run every 50 ms.
  void Service();
  bool PlaySoundNow(TSound sound);
  // Empty on success, otherwise the reason.
  std::string TestSound(TSound sound);

  bool HasPending() const { return Pending >= 0; }
  TSound PendingSound() const { return static_cast<TSound>(Pending); }
  bool DeviceOpen() const { return IsOpen; }

private:
  TSoundDevice &Device;
  bool IsOpen = false;
  int64_t NextOpenTick = INT64_MIN;
  int Pending = -1;
  int LastError = 0;
  std::vector<uint8_t> Waves[SoundCount];

  bool OpenDevice();
  void CloseDevice();
  bool PlayOnDevice(const std::vector<uint8_t> &wave);
};
