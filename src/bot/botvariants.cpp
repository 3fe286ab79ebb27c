// The variants the engines announce, and the game's variant told to the
// engine.

#include "bot/bot.h"
#include "chess/variantrules.h"

void TIcsBot::RememberEngineVariants() {
  TEngineVariants announced;
  const int variant = EngineProcess->FindOption("UCI_Variant");
  if (variant >= 0)
    announced.Variants = EngineProcess->GetOption(variant).Vars;
  announced.Chess960 = EngineProcess->HasOption("UCI_Chess960");
  EngineVariants[Setup().EnginePath] = std::move(announced);
  VariantSent = "chess";
  Chess960Sent = false;
}

std::string TIcsBot::EngineObjection(const TGameKind &kind) {
  const std::vector<TPool> pools = PoolsInForce(Settings);
  const TPool *pool = FindPool(pools, kind);
  const std::string path = EngineSetupOf(Settings, pool).EnginePath;
  // An engine never started has not told its variants yet: between games it
  // is started now to ask.
  if (!EngineVariants.count(path) && !Session.PlayingNow())
    SetUpEngineFor(pool);
  const auto known = EngineVariants.find(path);
  if (known == EngineVariants.end())
    return "the engine " + ShortPath(path) + " has not told which variants it plays";
  return VariantObjection(kind.Type, known->second);
}

void TIcsBot::TellVariant(const TIcsGame &game) {
  const std::string variant(VariantName(game.Rules.Variant));
  if (variant != VariantSent && EngineProcess->HasOption("UCI_Variant")) {
    EngineProcess->SetOption("UCI_Variant", variant);
    VariantSent = variant;
  }
  if (game.Rules.Chess960 != Chess960Sent && EngineProcess->HasOption("UCI_Chess960")) {
    EngineProcess->SetOption("UCI_Chess960", game.Rules.Chess960 ? "true" : "false");
    Chess960Sent = game.Rules.Chess960;
  }
}
