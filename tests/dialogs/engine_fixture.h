#pragma once
// An engine player without a window, with its settings file in a fresh
// folder, and engines for it: a scripted stream, or a real program whose
// input is recorded.

#include "bot/bot.h"
#include "botsettings.h"
#include "ics/session.h"
#include "script_engine.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Passes everything through to a real engine and keeps what it was sent.
class TRecordingStream : public TEngineStream {
public:
  TRecordingStream(std::unique_ptr<TEngineStream> inner, std::shared_ptr<std::string> sent)
      : Inner(std::move(inner)), Sent(std::move(sent)) {}
  bool Write(std::string_view bytes) override {
    Sent->append(bytes);
    return Inner->Write(bytes);
  }
  void ReadAvailable(std::string &out, size_t maxBytes) override {
    Inner->ReadAvailable(out, maxBytes);
  }
  bool Running() override { return Inner->Running(); }
  void Kill() override { Inner->Kill(); }

private:
  std::unique_ptr<TEngineStream> Inner;
  std::shared_ptr<std::string> Sent;
};

// Real engine processes whose input is appended to sent.
inline TEngine::TStreamFactory RecordingStreams(std::shared_ptr<std::string> sent) {
  return [sent = std::move(sent)](const std::string &program,
                                  std::string &error) -> std::unique_ptr<TEngineStream> {
    auto inner = StartChildProcess(program, error);
    if (!inner)
      return nullptr;
    return std::make_unique<TRecordingStream>(std::move(inner), sent);
  };
}

struct TEngineFixture : TBotListener {
  QTemporaryDir Dir;
  TIcsSession Session;
  TIcsBot Bot{Session};
  std::shared_ptr<std::string> Sent = std::make_shared<std::string>();
  std::vector<std::pair<std::string, bool>> Statuses;

  TEngineFixture() {
    Bot.EngineHost().SetIniPath(File("ostrel_ics.ini"));
    Bot.EngineHost().SetProgramFile(File("ostrel_ics"));
    Bot.SetListener(this);
  }
  void OnStatus(const std::string &text, bool alert) override {
    Statuses.emplace_back(text, alert);
  }
  std::string File(const std::string &name) const { return Dir.path().toStdString() + "/" + name; }
  // An executable file the scripted engine stands in for.
  std::string Program(const std::string &name = "engine") const {
    const std::string path = File(name);
    std::ofstream(path) << "#!/bin/sh\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  // A script starting the fake engine in a mode.
  std::string FakeEngine(const std::string &mode) const {
    const std::string path = File(mode + ".sh");
    std::ofstream(path) << "#!/bin/sh\nexec '" << OSTREL_FAKE_ENGINE << "' " << mode << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  // The engine's input is recorded in Sent.
  void RecordRealEngine(const std::string &path) {
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.EnginePath = path; });
    Bot.EngineHost().SetStreamFactory(RecordingStreams(Sent));
  }
  // A scripted engine announcing these option lines.
  std::shared_ptr<fakeengine::TScript> ScriptEngine(const std::vector<std::string> &options,
                                                    const std::string &name = "Scripted") {
    auto script = std::make_shared<fakeengine::TScript>();
    script->Reply = [options, name](fakeengine::TScript &s, const std::string &line) {
      if (line == "uci") {
        std::string text = "id name " + name + "\n";
        for (const std::string &option : options)
          text += option + "\n";
        s.Output.push_back(text + "uciok\n");
      } else if (line == "isready")
        s.Output.push_back("readyok\n");
    };
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.EnginePath = Program(); });
    Bot.EngineHost().SetStreamFactory([script](const std::string &, std::string &) {
      return std::make_unique<fakeengine::TScriptStream>(script);
    });
    return script;
  }
  // The "setoption" lines among what the engine received.
  static std::vector<std::string> SetOptions(const std::string &received) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < received.size()) {
      size_t end = received.find('\n', start);
      if (end == std::string::npos)
        end = received.size();
      const std::string line = received.substr(start, end - start);
      if (line.rfind("setoption", 0) == 0)
        lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }
  std::string LastStatus() const { return Statuses.empty() ? "" : Statuses.back().first; }
};
