#pragma once
// Changes the engine player's settings the way its owner does: a copy of
// them edited and set back.

#include "bot/bot.h"

template <class TChange> void ChangeBotSettings(TIcsBot &bot, TChange change) {
  TBotSettings settings = bot.Settings();
  change(settings);
  bot.SetSettings(settings);
}
