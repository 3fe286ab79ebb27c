/*
 * Drives a UCI engine through a stream made by the factory. Start clears the line buffer and
 * options before starting the process. Send writes lines, or holds them while a TBatch lives. Poll
 * appends available output to Buffer, and ReadLine cuts complete lines from it, using BufferStart
 * and ScannedTo so that no text is searched twice. The handshakes repeat Poll and ReadLine until
 * their answer arrives, the process ends or the time runs out. Stop sends "quit", discards output
 * until the process ends or the grace time passes, then kills it. Every line sent or received is
 * logged.
 */
#include "engine/uciengine.h"

#include "base/clock.h"
#include "base/text.h"

#include <algorithm>

namespace {

// The waits look at their time-outs this often; output ends a wait at once.
constexpr int64_t HandshakeSleepMs = 5;
constexpr int64_t StopSleepMs = 10;
// Poll hands back control after this much, so an engine that floods its
// output cannot hold the caller.
constexpr size_t MaxPollBytes = 1 << 20;

std::string ProgramName(const std::string &path) {
  // With no slash, npos + 1 wraps to 0 and the whole path is kept; "/opt/engines/alpha.exe" gives
  // "alpha".
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos)
    name.erase(dot);
  return name;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

} // namespace

TEngine::TEngine(std::string logFileName)
    : LogFileName(std::move(logFileName)), StreamFactory(StartChildProcess) {}

TEngine::~TEngine() {
  Stop();
}

void TEngine::SetStreamFactory(TStreamFactory factory) {
  StreamFactory = factory ? std::move(factory) : TStreamFactory(StartChildProcess);
}

// With no descriptor there is nothing to wait on, so the full time is slept.
void TEngine::WaitForOutput(int64_t ms) {
  const int fd = OutputDescriptor();
  if (fd >= 0)
    WaitReadable({fd}, ms);
  else
    SleepMs(ms);
}

void TEngine::Log(std::string_view mark, std::string_view text) {
  LogFile.Write(TickMs() - StartTick, mark, text);
}

bool TEngine::Start(const std::string &path) {
  Stop();
  Buffer.clear();
  BufferStart = ScannedTo = 0;
  Options.clear();
  EngineName = ProgramName(path);
  StartTick = TickMs();
  if (!LogFileName.empty()) {
    (void)LogFile.Open(LogFileName); // without its log the engine still runs
    Log("#", "start " + path);
  }
  std::string error;
  Process = StreamFactory(path, error);
  if (!Process) {
    Log("#", "cannot start: " + error);
    return false;
  }
  // A process that has already ended reports false here, even though it was created.
  return Running();
}

int64_t TEngine::NextDeadlineMs() {
  if (!Process)
    return -1;
  // Polling soon is needed while written input still waits to reach the pipe, or while a live
  // process offers no descriptor that could wake the caller.
  if (Process->InputWaiting() || (Process->OutputDescriptor() < 0 && Process->Running()))
    return TickMs() + PollIntervalMs;
  return -1;
}

bool TEngine::Running() {
  return Process && Process->Running();
}

void TEngine::Send(std::string_view line) {
  // A batch asks whether the process still runs once, when it is written.
  if (BatchDepth > 0 ? !Process : !Running())
    return;
  std::string text(line);
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  Log(">", text);
  text += '\n';
  if (BatchDepth > 0)
    Batched += text;
  else
    Process->Write(text);
}

TEngine::TBatch::~TBatch() {
  if (--Engine.BatchDepth > 0 || Engine.Batched.empty())
    return;
  if (Engine.Running())
    Engine.Process->Write(Engine.Batched);
  Engine.Batched.clear();
}

void TEngine::Poll() {
  if (!Process)
    return;
  // Text before BufferStart has been handed out. It is dropped once it is at least half the
  // buffer, which keeps erase costs in proportion: with 100 bytes and BufferStart 60, 60 bytes go
  // and ScannedTo moves back by 60.
  if (BufferStart > 0 && BufferStart * 2 >= Buffer.size()) {
    Buffer.erase(0, BufferStart);
    ScannedTo -= BufferStart;
    BufferStart = 0;
  }
  Process->ReadAvailable(Buffer, MaxPollBytes);
}

bool TEngine::ReadLine(std::string &line) {
  // The search resumes at ScannedTo, because the text before it is known to hold no line feed.
  const size_t feed = Buffer.find('\n', std::max(ScannedTo, BufferStart));
  size_t end = feed;
  size_t next = feed + 1;
  if (feed == std::string::npos) {
    ScannedTo = Buffer.size();
    // A partial line shorter than MaxLineBytes waits for more output. A longer one is cut at
    // MaxLineBytes, and the rest begins the next line.
    if (Buffer.size() - BufferStart < MaxLineBytes)
      return false;
    end = next = BufferStart + MaxLineBytes;
  }
  std::string_view text(Buffer.data() + BufferStart, end - BufferStart);
  // Trailing blanks, tabs and carriage returns are dropped, so CR LF endings give the same lines;
  // a line of blanks only becomes empty.
  const size_t last = text.find_last_not_of(" \t\r");
  text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
  line.assign(text);
  BufferStart = next;
  ScannedTo = std::max(ScannedTo, BufferStart);
  // Once everything has been handed out, the buffer restarts at 0 without any erase.
  if (BufferStart == Buffer.size()) {
    Buffer.clear();
    BufferStart = ScannedTo = 0;
  }
  Log("<", line);
  return true;
}

void TEngine::Stop() {
  if (Running()) {
    Send("quit");
    const int64_t start = TickMs();
    while (true) {
      Poll();
      // Output written while the engine quits is thrown away, since nothing reads it any more.
      Buffer.clear();
      BufferStart = ScannedTo = 0;
      if (!Process->Running())
        break;
      if (TickMs() - start >= QuitGraceMs) {
        Log("#", "engine killed");
        Process->Kill();
        break;
      }
      WaitForOutput(StopSleepMs);
    }
  }
  Process.reset();
  Buffer.clear();
  BufferStart = ScannedTo = 0;
  if (LogFile.IsOpen()) {
    Log("#", "stop");
    LogFile.Close();
  }
}

void TEngine::Kill() {
  if (Running()) {
    Log("#", "engine killed");
    Process->Kill();
  }
  // After Kill, Stop finds no running process, so it skips "quit" and only releases the stream and
  // closes the log.
  Stop();
}

bool TEngine::WaitUciOk(int64_t timeoutMs) {
  Send("uci");
  const int64_t start = TickMs();
  std::string line;
  while (true) {
    Poll();
    while (ReadLine(line)) {
      if (StartsWith(line, "id name ")) {
        // The "id name" text replaces the file-derived name taken at Start.
        EngineName = std::string(Trim(std::string_view(line).substr(8)));
      } else if (StartsWith(line, "option name ")) {
        TUciOption option;
        if (ParseOptionLine(line, option))
          Options.push_back(std::move(option));
      } else if (Trim(line) == "uciok") {
        return true;
      }
    }
    // The end and time-out checks come after the lines are read, so an answer that arrived just
    // before the process ended still counts.
    if (!Running() || TickMs() - start >= timeoutMs)
      return false;
    WaitForOutput(HandshakeSleepMs);
  }
}

bool TEngine::WaitReady(int64_t timeoutMs) {
  Send("isready");
  const int64_t start = TickMs();
  std::string line;
  while (true) {
    Poll();
    while (ReadLine(line)) {
      if (Trim(line) == "readyok")
        return true;
    }
    if (!Running() || TickMs() - start >= timeoutMs)
      return false;
    WaitForOutput(HandshakeSleepMs);
  }
}

int TEngine::FindOption(std::string_view name) const {
  for (size_t i = 0; i < Options.size(); ++i) {
    if (SameTextAscii(Options[i].Name, name))
      return static_cast<int>(i);
  }
  return -1;
}

TUciOption TEngine::GetOption(int index) const {
  if (index < 0 || index >= OptionCount())
    return {};
  return Options[index];
}

void TEngine::SetOptionValue(int index, const std::string &value) {
  if (index < 0 || index >= OptionCount())
    return;
  SetOption(Options[index].Name, value);
  // The stored value changes even when no engine runs and Send drops the line.
  Options[index].Value = value;
}

void TEngine::PressButton(int index) {
  if (index < 0 || index >= OptionCount())
    return;
  // A button carries no value, so only its name is sent.
  Send("setoption name " + Options[index].Name);
}

void TEngine::SetOption(const std::string &name, const std::string &value) {
  Send("setoption name " + name + " value " + value);
}
