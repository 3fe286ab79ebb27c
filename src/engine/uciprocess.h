#pragma once
// The byte stream between the engine object and the engine program. The real
// one is a child process; tests may put a scripted stream in its place.

#include <memory>
#include <string>
#include <string_view>

class TEngineStream {
public:
  virtual ~TEngineStream() = default;
  // Hands bytes to the engine's input. Never waits: what the pipe does not
  // take now is kept and written by later calls. False once the engine can
  // no longer receive anything.
  virtual bool Write(std::string_view bytes) = 0;
  // Appends to out what the engine has written so far, at most maxBytes,
  // without waiting.
  virtual void ReadAvailable(std::string &out, size_t maxBytes) = 0;
  // The engine has not exited. Collects an exited child, so none is left
  // behind as a zombie.
  virtual bool Running() = 0;
  // Ends the engine at once and waits until it is gone.
  virtual void Kill() = 0;
  // Readable when output (or the end of it) has arrived; -1 when the stream
  // has no such descriptor and must be polled.
  virtual int OutputDescriptor() const { return -1; }
  // Bytes wait for the engine's input to take them.
  virtual bool InputWaiting() const { return false; }
  // The engine closed its output: whether alive or not, it can tell nothing more.
  virtual bool OutputEnded() const { return false; }
};

// Starts the program at path as a child process: its standard input and
// output are pipes, standard error goes to the output pipe, the working
// directory is the program's folder, no other descriptor is inherited, and
// the child is killed when the thread that started it ends (the program's
// GUI thread, so in effect with the program, even when it is killed). A path
// without a folder is looked up in PATH and the games folders. On failure: nullptr and the system's
// reason in error.
[[nodiscard]] std::unique_ptr<TEngineStream> StartChildProcess(const std::string &path,
                                                               std::string &error);
