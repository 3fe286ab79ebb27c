/*
 * Sorts parsed chat events into the session's chat windows and echoes the user's outgoing commands
 * into them. ChatKeyFor maps an event to a key ("game:N", "tell:name", "ch:N" or "shout"), and
 * GetChat finds a chat by that key, ignoring case, or creates it and reports it through
 * OnChatAdded. Kibitzes and whispers from a game's players go to the engine report instead. The
 * user's own kibitzes and whispers wait in OwnRemarks, queued by NoteOwnRemark, until
 * OwnRemarkConfirmed matches the server's confirmation. Each line carries an info value: the
 * sender name's length times 256, plus 1 when the sender is the user and 2 when the titles contain
 * "(*)".
 */
#include "base/text.h"
#include "ics/analysis.h"
#include "ics/session.h"

#include <algorithm>

namespace {

// Fewer than 10 digits, so the value always fits in an int.
bool IsNumber(std::string_view text) {
  return !text.empty() && text.size() < 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first blank-separated word and what follows it, trimmed.
void SplitFirstWord(std::string_view text, std::string &word, std::string &rest) {
  // Only a space separates: with none, the whole text is the word and rest is empty.
  const size_t blank = text.find(' ');
  word = std::string(text.substr(0, blank));
  rest = blank == std::string_view::npos ? std::string()
                                         : std::string(TrimBlanks(text.substr(blank + 1)));
}

} // namespace

void TIcsSession::ChatKeyFor(const TIcsEvent &event, std::string &key, std::string &title) {
  switch (event.ChatKind) {
  case ckSay:
  case ckKibitz:
  case ckWhisper:
    // Says, kibitzes and whispers with a game number share one chat per game; without a number
    // they fall through to the sender's private chat.
    if (event.Number >= 0) {
      key = "game:" + std::to_string(event.Number);
      title = "game " + std::to_string(event.Number);
      return;
    }
    [[fallthrough]];
  case ckTell:
    // The key is lowercased so one player always maps to one chat; the title keeps the sender's
    // spelling.
    key = "tell:" + LowerAscii(event.Player);
    title = event.Player;
    return;
  case ckChannel:
    key = "ch:" + std::to_string(event.Number);
    title = "ch " + std::to_string(event.Number);
    return;
  case ckShout:
  case ckIt:
  case ckCShout:
  case ckTShout:
    key = "shout";
    title = "Shouts";
    return;
  }
}

TIcsChat *TIcsSession::FindChat(std::string_view key) {
  for (const auto &chat : Chats)
    if (SameTextAscii(chat->Key, key))
      return chat.get();
  return nullptr;
}

TIcsChat &TIcsSession::GetChat(const std::string &key, const std::string &title) {
  if (TIcsChat *found = FindChat(key))
    return *found;
  // Chats are held by unique_ptr, so the returned reference survives later additions to Chats.
  auto chat = std::make_unique<TIcsChat>();
  chat->Key = key;
  chat->Title = title;
  Chats.push_back(std::move(chat));
  TIcsChat &added = *Chats.back();
  if (OnChatAdded)
    OnChatAdded(added);
  return added;
}

void TIcsSession::CloseChat(TIcsChat *chat) {
  // The console is never closed.
  if (!chat || chat == &Console())
    return;
  auto at = std::find_if(Chats.begin(), Chats.end(),
                         [chat](const std::unique_ptr<TIcsChat> &c) { return c.get() == chat; });
  if (at == Chats.end())
    return;
  if (ReplyChat == chat)
    ReplyChat = nullptr;
  // The chat is moved to RetiredChats instead of being destroyed, so pointers to it elsewhere stay
  // valid; ReplyChat is cleared first so it cannot name a closed chat.
  RetiredChats.push_back(std::move(*at));
  Chats.erase(at);
}

// Kibitzes and whispers of a game's players carry analysis, not talk: they
// go to the analysis reader and into no chat. The user's own remarks in a
// game of theirs are shown when the server confirms them. True when the line
// was taken.
bool TIcsSession::PlayersAnalysis(const TIcsEvent &event) {
  if ((event.ChatKind != ckKibitz && event.ChatKind != ckWhisper) || event.Number < 0)
    return false;
  TIcsGame *game = FindGame(event.Number);
  if (!game)
    return false;
  const bool fromUser = SameTextAscii(event.Player, ServerHandle);
  const bool fromPlayer =
      SameTextAscii(event.Player, game->White) || SameTextAscii(event.Player, game->Black);
  // The user's own line counts only in a game where MyColor() is set, that is, one they take part
  // in.
  if (!fromPlayer && !(game->MyColor() && fromUser))
    return false;
  // The user's own remark is taken but shown only through OwnRemarkConfirmed.
  if (fromUser)
    return true;
  if (OnEngineReport) {
    TAnalysis analysis = ParseAnalysis(game->Game, event.Message);
    // An unreadable message is still reported, as its raw text with an empty score.
    if (analysis.Line.empty())
      analysis.Line = event.Message;
    // Only the game's players get here, so a sender who is not White is Black.
    const TSide side = SameTextAscii(event.Player, game->White) ? TSide::White : TSide::Black;
    OnEngineReport(*game, side, analysis.Line, analysis.Score);
  }
  return true;
}

void TIcsSession::NoteOwnRemark(const std::string &command) {
  std::string verb, rest;
  SplitFirstWord(command, verb, rest);
  verb = LowerAscii(verb);
  // A "$kibitz" or "$whisper" command counts like the plain verb.
  if (!verb.empty() && verb[0] == '$')
    verb.erase(0, 1);
  if ((verb == "kibitz" || verb == "whisper") && !rest.empty())
    OwnRemarks.push_back({verb == "whisper", rest});
  // Only the latest few can still be waiting for their confirmation.
  if (OwnRemarks.size() > 16)
    OwnRemarks.pop_front();
}

// "kibitzed to 3." (or "whispered to 1.") confirms the oldest remark of that
// kind: it is shown in the chat of the game it went to, and the confirmation
// stays out of the console.
bool TIcsSession::OwnRemarkConfirmed(const TIcsEvent &event) {
  const std::string_view text = TrimBlanks(event.Text);
  std::string verb, rest;
  SplitFirstWord(text, verb, rest);
  const bool whisper = verb == "whispered";
  // "kibitzed to 3." gives the verb "kibitzed" and the rest "to 3."; the failed compare stops an
  // empty rest before back() is read. The number is checked for its form only.
  if ((verb != "kibitzed" && !whisper) || rest.compare(0, 3, "to ") != 0 || rest.back() != '.' ||
      !IsNumber(std::string_view(rest).substr(3, rest.size() - 4)))
    return false;
  const auto remark = std::find_if(OwnRemarks.begin(), OwnRemarks.end(),
                                   [whisper](const TOwnRemark &r) { return r.Whisper == whisper; });
  if (remark == OwnRemarks.end())
    return false;
  // The remark is used up even when no game is found, so its confirmation still stays out of the
  // console.
  const std::string said = remark->Text;
  OwnRemarks.erase(remark);
  // RemarkGame, not the number in the confirmation, picks the game whose chat shows the remark.
  TIcsGame *game = RemarkGame();
  if (!game)
    return true;
  const std::string number = std::to_string(game->GameNo);
  AddChatLine(GetChat("game:" + number, "game " + number),
              ServerHandle + (whisper ? " whispers: " : ": ") + said,
              int32_t(ServerHandle.size()) * 256 + 1);
  return true;
}

// Remarks go to the game the user plays, else to the game last observed or
// examined.
TIcsGame *TIcsSession::RemarkGame() {
  // Games are walked newest first, so the newest game being played wins, then the newest game not
  // ended.
  for (auto game = Games.rbegin(); game != Games.rend(); ++game)
    if ((*game)->IsPlaying())
      return game->get();
  for (auto game = Games.rbegin(); game != Games.rend(); ++game)
    if (!(*game)->Ended)
      return game->get();
  return nullptr;
}

void TIcsSession::ChatEvent(const TIcsEvent &event) {
  if (PlayersAnalysis(event))
    return;
  std::string key, title;
  ChatKeyFor(event, key, title);
  // A say for a game that is unknown or ended goes to the console unless its chat is already open,
  // so no chat is made for a game that is over.
  if (event.ChatKind == ckSay && event.Number >= 0) {
    TIcsGame *game = FindGame(event.Number);
    if ((!game || game->Ended) && !FindChat(key)) {
      AddLine(Console(), event.Text);
      return;
    }
  }
  TIcsChat &chat = GetChat(key, title);
  // An "it" line reads as its sender wrote it: "--> Eve waves" is "Eve waves".
  const std::string line =
      event.ChatKind == ckIt
          ? std::string(TrimBlanks(std::string_view(event.Text).substr(4)))
          : event.Player + (event.ChatKind == ckWhisper ? " whispers: " : ": ") + event.Message;
  // The name length in the high bits comes first; bit 1 marks the user and bit 2 a "(*)" title.
  int32_t info = int32_t(event.Player.size()) * 256;
  if (SameTextAscii(event.Player, ServerHandle))
    info += 1;
  if (event.Titles.find("(*)") != std::string::npos)
    info += 2;
  AddChatLine(chat, line, info);
}

void TIcsSession::SendFromChat(TIcsChat *chat, const std::string &text) {
  // With no chat or an empty key the text is a console command, sent as typed and echoed into the
  // matching chat by EchoOutgoing.
  if (!chat || chat->Key.empty()) {
    // The user's own way out: no reconnect follows, as after Disconnect.
    if (SameTextAscii(Trim(text), "quit") && State != ssOffline) {
      AddChatLine(Console(), "> " + text, 0);
      Disconnect();
      return;
    }
    SendCommand(text, true);
    EchoOutgoing(text);
    return;
  }
  const std::string key = LowerAscii(chat->Key);
  // The key keeps the target's spelling after "tell:" and "ch:", and that text is sent.
  if (key.compare(0, 5, "tell:") == 0) {
    SendCommand("tell " + chat->Key.substr(5) + " " + text, false);
    // A tell typed in the "tell:mamer" chat makes that chat the reply chat, with ReplyAlsoConsole
    // false; the same tell typed in the console sets it true in EchoOutgoing.
    if (key == "tell:mamer") {
      ReplyChat = chat;
      ReplyAlsoConsole = false;
      MarkReplyLine();
    }
  } else if (key.compare(0, 3, "ch:") == 0) {
    SendCommand("tell " + chat->Key.substr(3) + " " + text, false);
  } else if (key == "shout") {
    // "shout hi" typed in the shouts chat drops its verb, so the recursive call sends "shout hi"
    // once and shows "hi".
    if (text.size() >= 6 && SameTextAscii(std::string_view(text).substr(0, 6), "shout ")) {
      SendFromChat(chat, std::string(TrimBlanks(std::string_view(text).substr(6))));
      return;
    }
    SendCommand("shout " + text, false);
  } else if (key.compare(0, 5, "game:") == 0) {
    const std::string number = chat->Key.substr(5);
    TIcsGame *game = IsNumber(number) ? FindGame(ToInt(number, -1)) : nullptr;
    // The game chat says while the user plays the game and kibitzes otherwise, also when the game
    // is no longer known.
    SendCommand((game && game->IsPlaying() ? "say " : "kibitz ") + text, false);
  }
  AddChatLine(*chat, ServerHandle + ": " + text, int32_t(ServerHandle.size()) * 256 + 1);
}

void TIcsSession::EchoOutgoing(const std::string &command) {
  // Nothing is echoed unless the session is online.
  if (State != ssOnline)
    return;
  const std::string cmd(TrimBlanks(command));
  if (cmd.empty())
    return;
  std::string verb, rest;
  if (cmd[0] == '!') {
    // A leading '!' stands for shout.
    verb = "shout";
    rest = TrimBlanks(std::string_view(cmd).substr(1));
  } else {
    SplitFirstWord(cmd, verb, rest);
    verb = LowerAscii(verb);
  }
  if (rest.empty())
    return;
  const int32_t info = int32_t(ServerHandle.size()) * 256 + 1;
  if (verb == "shout" || verb == "cshout") {
    AddChatLine(GetChat("shout", "Shouts"), ServerHandle + ": " + rest, info);
  } else if (verb == "it") {
    // An "it" line is shown as the user wrote it, the handle followed by a blank and no colon.
    AddChatLine(GetChat("shout", "Shouts"), ServerHandle + " " + rest, info);
  } else if (verb == "say") {
    TIcsGame *chosen = nullptr;
    for (auto game = Games.rbegin(); game != Games.rend(); ++game) {
      if (!(*game)->MyColor())
        continue;
      if ((*game)->IsPlaying()) {
        chosen = game->get();
        break;
      }
      chosen = game->get(); // walking backwards, the last one kept is the oldest
    }
    if (chosen) {
      const std::string number = std::to_string(chosen->GameNo);
      AddChatLine(GetChat("game:" + number, "game " + number), ServerHandle + ": " + rest, info);
    }
  } else if (verb == "tell" || verb == "t" || verb == "xtell") {
    std::string target, message;
    SplitFirstWord(rest, target, message);
    if (target.empty() || message.empty())
      return;
    // A numeric tell target is a channel and shares the chat whose key ChatKeyFor gives channel
    // lines.
    const bool channel = IsNumber(target);
    const std::string key = channel ? "ch:" + target : "tell:" + LowerAscii(target);
    TIcsChat &chat = GetChat(key, channel ? "ch " + target : target);
    AddChatLine(chat, ServerHandle + ": " + message, info);
    if (SameTextAscii(key, "tell:mamer")) {
      ReplyChat = &chat;
      ReplyAlsoConsole = true;
      MarkReplyLine();
    }
  }
}
