#pragma once
// A UCI chess engine run as a child process: start and stop, the "uci" and
// "isready" handshakes, the engine's options, sending commands and cutting
// its output into lines without ever blocking, and the UCI log. Everything
// runs on one thread; only the handshakes and Stop wait, each bounded.

#include "engine/ucilog.h"
#include "engine/uciparse.h"
#include "engine/uciprocess.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TEngine {
public:
  using TStreamFactory =
      std::function<std::unique_ptr<TEngineStream>(const std::string &path, std::string &error)>;

  // An empty log file name writes no log.
  explicit TEngine(std::string logFileName = {});
  ~TEngine();
  TEngine(const TEngine &) = delete;
  TEngine &operator=(const TEngine &) = delete;

  // Stops a running engine first. True when the program runs afterwards.
  [[nodiscard]] bool Start(const std::string &path);
  bool Running();
  // One line to the engine (a line break inside it becomes a blank); dropped
  // when no engine runs.
  void Send(std::string_view line);
  // Lines sent while a batch lives reach the engine in one write when the
  // last batch ends, so that the engine wakes once for all of them.
  class TBatch {
  public:
    explicit TBatch(TEngine &engine) : Engine(engine) { ++Engine.BatchDepth; }
    ~TBatch();
    TBatch(const TBatch &) = delete;
    TBatch &operator=(const TBatch &) = delete;

  private:
    TEngine &Engine;
  };
  // Moves what the engine has written so far into the buffer; never waits.
  void Poll();
  // The next complete line without its line end and trailing blanks.
  bool ReadLine(std::string &line);
  // Readable when the engine has written something or ended; -1 when there
  // is none to watch.
  int OutputDescriptor() const { return Process ? Process->OutputDescriptor() : -1; }
  // When Poll should run again though the descriptor stays quiet: soon while
  // input waits for the pipe, or while a running engine has no descriptor to
  // watch; -1 when only the descriptor matters.
  int64_t NextDeadlineMs();
  // "quit", then a kill after 1500 ms; closes the log.
  void Stop();
  // Ends the engine at once, for one that no longer answers.
  void Kill();
  // The engine closed its output and can answer nothing more.
  bool OutputEnded() const { return Process && Process->OutputEnded(); }

  bool WaitUciOk(int64_t timeoutMs);
  bool WaitReady(int64_t timeoutMs);

  // The program's file name until the engine tells its "id name".
  const std::string &Name() const { return EngineName; }
  int FindOption(std::string_view name) const;
  bool HasOption(std::string_view name) const { return FindOption(name) >= 0; }
  int OptionCount() const { return static_cast<int>(Options.size()); }
  // A default option for an index out of range.
  TUciOption GetOption(int index) const;
  void SetOptionValue(int index, const std::string &value);
  void PressButton(int index);
  void SetOption(const std::string &name, const std::string &value);

  // Replaces the child process by another stream (tests).
  void SetStreamFactory(TStreamFactory factory);

  static constexpr int64_t QuitGraceMs = 1500;
  // How often an engine that cannot be watched is polled.
  static constexpr int64_t PollIntervalMs = 10;
  // A line this long without a line end is handed out as it is.
  static constexpr size_t MaxLineBytes = 1 << 20;

private:
  void Log(std::string_view mark, std::string_view text);
  // Until the engine writes (or ends), at most ms.
  void WaitForOutput(int64_t ms);

  std::unique_ptr<TEngineStream> Process;
  int BatchDepth = 0;
  std::string Batched; // lines held for the end of the batch
  std::string Buffer;
  size_t BufferStart = 0; // text before it was already handed out
  size_t ScannedTo = 0;   // no line feed between BufferStart and here
  std::string EngineName;
  std::vector<TUciOption> Options;
  std::string LogFileName;
  TUciLog LogFile;
  int64_t StartTick = 0;
  TStreamFactory StreamFactory;
};
