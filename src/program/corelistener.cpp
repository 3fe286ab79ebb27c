/*
 * Gives every listener hook an empty default, so a front overrides only what it shows. Both
 * prompts answer false, meaning nothing to answer with. ShowsRunningClock is false, so the 50 ms
 * gate is not kept open for a clock. IsSelectedGame is true, so without tabs every game counts as
 * selected.
 */
#include "program/corelistener.h"

void TCoreListener::OnStatusMessage(const std::string &, bool) {}
void TCoreListener::OnStatusLine(const std::string &) {}
void TCoreListener::OnChatLine(TIcsChat &, const std::string &) {}
void TCoreListener::OnChatAdded(TIcsChat &) {}
void TCoreListener::OnServerEvent(const TIcsEvent &) {}
void TCoreListener::OnEngineLine(const std::string &, const std::string &) {}
void TCoreListener::OnGameUpdate(TIcsGame &) {}
void TCoreListener::OnGameEnded(TIcsGame &) {}
void TCoreListener::OnGameGone(TIcsGame &) {}
void TCoreListener::OnHistoryAdded(TIcsGame &, int) {}
void TCoreListener::OnEngineReport(TIcsGame &, TSide, const std::string &, const std::string &) {}
// Returning false leaves password untouched, and the caller is told there is no answer.
bool TCoreListener::OnPasswordPrompt(const std::string &, std::string &) {
  return false;
}
bool TCoreListener::OnLoginPrompt(const std::string &, std::string &) {
  return false;
}
void TCoreListener::OnStateShown() {}
void TCoreListener::OnStateMessage(const std::string &) {}
void TCoreListener::OnOfferArrived(const TPendingOffer &) {}
void TCoreListener::OnOffersChanged() {}
void TCoreListener::OnAnalysisLine(const std::string &, const std::string &) {}
void TCoreListener::OnEvaluation(int32_t) {}
void TCoreListener::OnAnalysisStopped(const std::string &) {}
void TCoreListener::OnBusy(bool) {}
bool TCoreListener::ShowsRunningClock() const {
  return false;
}
bool TCoreListener::IsSelectedGame(const TIcsGame &) const {
  // A front without tabs treats every game as the one shown.
  return true;
}
