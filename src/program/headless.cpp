/*
 * Runs the program without a window. THeadless listens to the core and prints what it reports
 * (moves, chat, engine lines and status) to stdout, alerts and prompts to stderr, and sends typed
 * lines to the server console. Run loads settings and connects, then ticks the core and sleeps on
 * the wake set until a stop, the end of a drain or the session going offline. A first stop during
 * a game drains: the bot stops after this game, with a deadline; a second stop leaves at once. In
 * a self-test the self-test drives the ticks and the listener stays quiet.
 */
#include "program/headless.h"

#include "base/clock.h"
#include "base/text.h"
#include "program/appcore.h"
#include "program/errorlog.h"
#include "program/selftest.h"
#include "program/servicestatus.h"
#include "program/stopsignal.h"
#include "program/terminal.h"
#include "program/wakeup.h"

#include <cstdio>
#include <exception>
#include <map>
#include <unistd.h>

namespace {

// Flushed once per tick, after the tick's work: a move goes out before the
// lines that tell about it.
void Out(const std::string &line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void Err(const std::string &line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  // stderr is flushed at once, so an alert shows before the lines stdout holds until the end of
  // the tick.
  std::fflush(stderr);
}

std::string MoveLabel(const TGame &game, int ply) {
  // White's plies read "N. san", Black's "N... san".
  const bool white = SideOfPly(game, ply) == TSide::White;
  return std::to_string(MoveNumberOfPly(game, ply)) + (white ? ". " : "... ") +
         game.Sans[size_t(ply)];
}

// Score and variation of an analysis line ("T: ..  D: ..  S: +0.35  nps: ..
// pv"): lines that only deepen the same result are not repeated.
std::string AnalysisGist(const std::string &text) {
  const size_t score = text.find("S: ");
  const size_t nps = text.find("  nps: ");
  // Text without both markers in this order is compared whole.
  if (score == std::string::npos || nps == std::string::npos || nps < score)
    return text;
  const size_t pv = text.find("  ", nps + 7);
  // E.g. "T: 5  D: 12  S: +0.35  nps: 900000  e4 e5" gives "S: +0.35  e4 e5": time, depth and
  // speed are left out.
  return text.substr(score, nps - score) + (pv == std::string::npos ? "" : text.substr(pv));
}

class THeadless : private TCoreListener {
public:
  THeadless(const TCommandLine &commandLine, const std::string &programFile)
      : CommandLine(commandLine),
        Core(commandLine.IniPath.empty() ? SiblingFile(programFile, ".ini") : commandLine.IniPath,
             commandLine.IniPath.empty() ? programFile : SiblingFile(commandLine.IniPath, ""),
             this),
        SelfTest(Core, Out) {}

  int Run();

private:
  void OnStatusMessage(const std::string &text, bool alert) override;
  void OnStatusLine(const std::string &line) override;
  void OnChatLine(TIcsChat &chat, const std::string &text) override;
  void OnEngineLine(const std::string &text, const std::string &score) override;
  void OnGameUpdate(TIcsGame &game) override;
  void OnHistoryAdded(TIcsGame &game, int plies) override;
  void OnGameEnded(TIcsGame &game) override;
  bool OnPasswordPrompt(const std::string &prompt, std::string &password) override;
  bool OnLoginPrompt(const std::string &prompt, std::string &name) override;
  void OnStateShown() override;
  bool Quiet() const { return CommandLine.SelfTest; }
  void ShowMoves(TIcsGame &game);
  void Report(const std::exception &error);
  // What the loop sleeps on until the next tick.
  TWakeSet NextWake() const;
  void Stop();
  // A stop signal or a typed "quit": true while the program finishes the
  // account's games first, false when it is to leave now.
  bool FinishFirst();
  // The typed line was taken as a stop.
  bool TakeTypedQuit(const std::string &line, bool &running);
  bool DrainDone() const;

  static constexpr int64_t FaultPauseMs = 10;

  const TCommandLine &CommandLine;
  TAppCore Core;
  TSelfTest SelfTest;
  TTerminalInput Input;
  std::map<int32_t, int32_t> ShownPlies; // game serial → plies printed
  bool WasOnline = false;
  std::string LastGist;
  TServiceStatus Service;
  int StopsSeen = 0;
  bool Draining = false;
  int64_t DrainDeadline = -1;
};

void THeadless::OnStatusMessage(const std::string &text, bool alert) {
  if (alert)
    Err("! " + text);
  else if (!Quiet())
    Out("* " + text);
}

void THeadless::OnStatusLine(const std::string &line) {
  if (!Quiet())
    Out("[status] " + line);
}

void THeadless::OnChatLine(TIcsChat &chat, const std::string &text) {
  // Chat counts as read at once: the terminal shows each line as it comes.
  chat.Unread = 0;
  if (Quiet())
    return;
  Out(chat.Key.empty() ? text : "[" + chat.Key + "] " + text);
}

void THeadless::OnEngineLine(const std::string &text, const std::string &) {
  std::string gist = AnalysisGist(text);
  // A line with the same score and variation is not printed again; when quiet the gist is not even
  // kept.
  if (Quiet() || gist == LastGist)
    return;
  LastGist = std::move(gist);
  Out("[engine] " + text);
}

void THeadless::OnGameUpdate(TIcsGame &game) {
  ShowMoves(game);
}

// The earlier moves are not printed: the terminal shows the game from where it was joined.
void THeadless::OnHistoryAdded(TIcsGame &game, int plies) {
  // Counting the added plies as printed keeps ShowMoves from printing them.
  ShownPlies[game.Serial] += plies;
}

void THeadless::OnGameEnded(TIcsGame &game) {
  if (!Quiet())
    Out("[game " + std::to_string(game.GameNo) + "] " + game.White + " - " + game.Black + " " +
        game.ResultCode() + " (" + game.ResultText() + ")");
}

bool THeadless::OnPasswordPrompt(const std::string &prompt, std::string &password) {
  // With no terminal, or in a self-test, nobody can be asked: the prompt is refused with a line on
  // stderr.
  if (Quiet() || !Input.IsTerminal()) {
    Err("! " + prompt +
        ": no password stored and no terminal to ask on (run once from a "
        "terminal to store it)");
    return false;
  }
  std::fflush(stdout); // what led to the question comes before it
  const auto typed = Input.ReadSecret(prompt + ": ");
  password = typed.value_or("");
  // An empty or missing answer counts as no password.
  return !password.empty();
}

bool THeadless::OnLoginPrompt(const std::string &prompt, std::string &name) {
  if (Quiet() || !Input.IsTerminal())
    return false;
  name = Input.ReadAnswer(prompt + ": ").value_or("");
  return !name.empty();
}

void THeadless::OnStateShown() {
  if (Core.Session().State == ssOnline)
    WasOnline = true;
}

void THeadless::ShowMoves(TIcsGame &game) {
  int32_t &shown = ShownPlies[game.Serial];
  const TGame &record = game.Game;
  // After a take-back the count drops to the record's length, so the moves played again are
  // printed again.
  if (record.PlyCount < shown)
    shown = record.PlyCount;
  if (Quiet())
    return;
  for (; shown < record.PlyCount; ++shown)
    Out("[game " + std::to_string(game.GameNo) + "] " + MoveLabel(record, shown));
}

void THeadless::Report(const std::exception &error) {
  const std::string className = ExceptionClassName(error);
  AppendErrorRecord(SiblingFile(Core.ProgramFile(), "_error.log"),
                    FormatErrorRecord(LocalStamp(), className, error.what(), StackAddresses()));
  // In a self-test any exception ends the process with exit code 1 at once, stdout flushed first,
  // since _Exit skips the usual cleanup.
  if (CommandLine.SelfTest) {
    Out("EXCEPTION " + className + ": " + error.what());
    std::fflush(nullptr);
    std::_Exit(1);
  }
  Err("! " + std::string(error.what()) + "  (written to " +
      SiblingFile(Core.ProgramFile(), "_error.log") + ")");
}

TWakeSet THeadless::NextWake() const {
  TWakeSet wake = Core.WakeSet();
  // In a self-test the loop wakes for its next deadline instead of watching typed input.
  if (CommandLine.SelfTest)
    wake.Until(SelfTest.NextDeadlineMs());
  else if (Input.Active())
    wake.Watch(STDIN_FILENO);
  wake.Watch(StopSignalDescriptor());
  wake.Until(Service.NextDeadlineMs());
  // While draining, the loop also wakes at the drain deadline with nothing else due.
  if (Draining)
    wake.Until(DrainDeadline);
  return wake;
}

bool THeadless::FinishFirst() {
  // No drain while one runs already (a second stop), in a self-test, or with no game in play:
  // false means leave now.
  if (Draining || CommandLine.SelfTest || !Core.Session().PlayingNow())
    return false;
  Draining = true;
  AllowSecondStop();
  Core.Bot().StopAfterThisGame();
  // E.g. DrainMinutes 5 puts the deadline 300000 ms after now.
  DrainDeadline = TickMs() + int64_t(Core.Bot().Settings().DrainMinutes) * 60'000;
  Service.Update(Core, Draining);
  Service.Stopping();
  Out("-- " + AccountStateText(Core, true) + " before quitting (quit again to leave now)");
  return true;
}

bool THeadless::TakeTypedQuit(const std::string &line, bool &running) {
  // Only "quit", in any case and with blanks around it, is taken; other lines go to the console.
  if (LowerAscii(std::string(TrimBlanks(line))) != "quit")
    return false;
  if (Draining || Core.Session().PlayingNow()) {
    running = FinishFirst();
    return true;
  }
  // Nothing to finish: the server ends the session, as it always did.
  return false;
}

bool THeadless::DrainDone() const {
  // The drain ends when no game is in play or the deadline has passed; without a drain it is never
  // done.
  return Draining && (!Core.Session().PlayingNow() || TickMs() >= DrainDeadline);
}

void THeadless::Stop() {
  Service.Stopping();
  Core.Session().Disconnect();
  Core.Bot().EngineHost().Stop();
}

int THeadless::Run() {
  InstallStopSignals();
  std::string error;
  if (!Core.LoadSettings(&error))
    Err("! " + error);
  // A self-test does not connect; otherwise a missing server ends the run with exit code 2.
  if (!CommandLine.SelfTest && !Core.DoConnect()) {
    Err("! No server in " + Core.IniPath() + ": set Host and Port under [Server]");
    return 2;
  }
  bool running = true;
  while (running) {
    // Signals are counted; comparing the count with StopsSeen handles a burst between two ticks as
    // one stop.
    if (StopRequests() > StopsSeen) {
      StopsSeen = StopRequests();
      if (!FinishFirst())
        break;
    }
    bool failed = false;
    try {
      if (CommandLine.SelfTest && !SelfTest.Step())
        break;
      Core.Tick();
      if (!CommandLine.SelfTest)
        while (auto line = Input.NextLine())
          if (!TakeTypedQuit(*line, running))
            Core.Session().SendFromChat(&Core.Session().Console(), *line);
      if (!CommandLine.SelfTest)
        Service.Update(Core, Draining);
      if (DrainDone()) {
        if (Core.Session().PlayingNow())
          Err("! " + std::to_string(Core.Bot().Settings().DrainMinutes) +
              " minutes passed: leaving the game unfinished");
        running = false;
      }
      // Offline with nothing scheduled: the server ended the session, or
      // the login was refused.
      if (!CommandLine.SelfTest && Core.Session().State == ssOffline &&
          !Core.Session().IsReconnectPending())
        running = false;
    } catch (const std::exception &caught) {
      Report(caught);
      failed = true;
    }
    std::fflush(stdout);
    if (!running)
      break;
    // A fault that repeats on every tick must not spin the processor.
    if (failed)
      SleepMs(FaultPauseMs);
    WaitForWake(NextWake());
  }
  // On every way out of the loop the service status hears of the stop, the session disconnects and
  // the engine stops.
  Stop();
  if (CommandLine.SelfTest)
    return SelfTest.Passed() ? 0 : 1;
  // Outside a self-test: 0 after a stop request or once online at any time, else 1.
  return StopRequested() || WasOnline ? 0 : 1;
}

} // namespace

int RunHeadless(const TCommandLine &commandLine, const std::string &programFile) {
  THeadless runner(commandLine, programFile);
  return runner.Run();
}
