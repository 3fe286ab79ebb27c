#pragma once
// The engine player switched on with a scripted engine that answers the
// handshake, so that a window test sees everything that shows while the
// engine plays the account.

#include "bot/bot.h"
#include "botsettings.h"
#include "script_engine.h"

#include <QDir>
#include <QFile>

inline bool ActivateScriptedEngine(TIcsBot &bot, const QDir &folder) {
  auto script = std::make_shared<fakeengine::TScript>();
  script->Reply = [](fakeengine::TScript &engine, const std::string &line) {
    if (line == "uci")
      engine.Output.push_back("id name Engine8\nuciok\n");
    else if (line == "isready")
      engine.Output.push_back("readyok\n");
  };
  bot.EngineHost().SetStreamFactory([script](const std::string &, std::string &) {
    return std::make_unique<fakeengine::TScriptStream>(script);
  });
  QFile program(folder.filePath("engine"));
  if (!program.open(QIODevice::WriteOnly))
    return false;
  ChangeBotSettings(
      bot, [&](TBotSettings &settings) { settings.EnginePath = program.fileName().toStdString(); });
  return bot.Activate();
}
