/*
 * Runs a private pulseaudio server in a child process. Start makes a fresh temporary folder,
 * forks, points the child's per-user folders at it and execs the server with an anonymous socket
 * there and a null sink, then polls until the socket file appears. The destructor terminates and
 * reaps the child and removes the folder.
 */
#include "null_audio_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

TNullAudioServer::~TNullAudioServer() {
  if (Pid > 0) {
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
  }
  if (!Folder.empty()) {
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }
}

bool TNullAudioServer::Start(std::string &why) {
  char folder[] = "/tmp/ostrel-audio-XXXXXX";
  if (!mkdtemp(folder)) {
    why = "cannot make a temporary folder";
    return false;
  }
  Folder = folder;
  const std::string socketPath = Folder + "/native";
  const std::string socketModule =
      "module-native-protocol-unix socket=" + socketPath + " auth-anonymous=1";
  const std::string logPath = Folder + "/server.log";

  Pid = fork();
  if (Pid < 0) {
    why = "fork failed";
    return false;
  }
  if (Pid == 0) {
    // The kernel kills the server if the test process dies first.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    setenv("HOME", Folder.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", Folder.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", Folder.c_str(), 1);
    execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
           "--use-pid-file=no", "--disable-shm=yes", "-L", socketModule.c_str(), "-L",
           "module-null-sink sink_name=ostrel_null", static_cast<char *>(nullptr));
    // Reached only when execlp fails; the parent reads exit status 127 as "not installed".
    _exit(127);
  }

  // A real-time limit: the server is a separate program on the real clock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(Pid, &status, WNOHANG) == Pid) {
      // Cleared so the destructor does not signal a child that has already been reaped.
      Pid = -1;
      why = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "pulseaudio is not installed"
                                                            : "pulseaudio stopped at once";
      return false;
    }
    // The socket file exists once the native protocol module listens, so clients can connect from
    // then on.
    if (fs::exists(socketPath))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  why = "pulseaudio did not open its socket within 10 s";
  return false;
}
