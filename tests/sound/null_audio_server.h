#pragma once
// A private PulseAudio server with one null sink, so the sound output can be
// exercised end to end on machines without sound hardware. It listens on a
// socket in a fresh temporary folder (nothing else on the machine sees it) and
// dies with the process that started it.

#include <string>
#include <sys/types.h>

class TNullAudioServer {
public:
  TNullAudioServer() = default;
  ~TNullAudioServer();
  TNullAudioServer(const TNullAudioServer &) = delete;
  TNullAudioServer &operator=(const TNullAudioServer &) = delete;

  // False (with the reason) when pulseaudio is not installed or did not come
  // up within 10 s.
  bool Start(std::string &why);
  // For PULSE_SERVER: "unix:<folder>/native".
  std::string Address() const { return "unix:" + Folder + "/native"; }

private:
  pid_t Pid = -1;
  std::string Folder;
};
