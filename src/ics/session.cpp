#include "ics/session.h"

#include "base/clock.h"
#include "ics/classify.h"

#include <algorithm>
#include <cstdio>

TIcsSession::TIcsSession() {
  auto console = std::make_unique<TIcsChat>();
  console->Title = "Console";
  Chats.push_back(std::move(console));
}

TIcsSession::~TIcsSession() {
  Net.Disconnect();
}

TIcsChat &TIcsSession::Console() {
  return *Chats[0];
}

bool TIcsSession::IsReconnectPending() const {
  return State == ssOffline && ReconnectAt != 0;
}

std::string TIcsSession::LoginName() const {
  return Guest ? std::string() : Login;
}

std::string TIcsSession::StatusText() const {
  switch (State) {
  case ssOffline:
    return IsReconnectPending() ? "offline, connecting again soon" : "offline";
  case ssConnecting:
    return "connecting to " + Host;
  case ssLoggingIn:
    return "logging in to " + Host;
  case ssOnline:
    return ServerHandle + " @ " + Host;
  }
  return {};
}

void TIcsSession::SetState(TSessionState state) {
  if (state == State)
    return;
  State = state;
  if (OnStateChange)
    OnStateChange();
}

void TIcsSession::Notice(const std::string &text) {
  AddChatLine(Console(), text, 0);
}

void TIcsSession::AddLine(TIcsChat &chat, const std::string &text) {
  if (text.empty() && (chat.Lines.empty() || chat.Lines.back().Text.empty()))
    return;
  AddChatLine(chat, text, 0);
}

void TIcsSession::AddChatLine(TIcsChat &chat, const std::string &text, int32_t info) {
  // A flood from the server must not grow a chat without bound.
  if (chat.Lines.size() >= MaxChatLines)
    chat.Lines.erase(chat.Lines.begin(), chat.Lines.begin() + ChatLinesDropped);
  chat.Lines.push_back(TChatLine{text, info});
  ++chat.Unread;
  if (OnChatLine)
    OnChatLine(chat, text);
}

bool TIcsSession::SetLogFile(const std::string &fileName, std::string *error) {
  return Net.SetLogFile(fileName, error);
}

void TIcsSession::ConnectNow() {
  ReconnectAt = 0;
  ReconnectCount = 0;
  Connect();
}

void TIcsSession::Connect() {
  if (State != ssOffline)
    return;
  LoginSent = false;
  PasswordSent = false;
  SentTypedPassword = false;
  NoReconnect = false;
  ServerHandle.clear();
  if (Host.find("://") != std::string::npos)
    Notice("-- connecting to " + Host);
  else if (Timeseal < 1)
    Notice("-- connecting to " + Host + ":" + std::to_string(Port));
  else
    Notice("-- connecting to " + Host + ":" + std::to_string(Port) + " (timeseal v" +
           std::to_string(Timeseal) + ")");
  SetState(ssConnecting);
  // A port outside the TCP range becomes 0, which the connection reports as an error.
  const uint16_t port = Port > 0 && Port <= 65535 ? uint16_t(Port) : 0;
  Net.Connect(Host, port, Timeseal);
}

void TIcsSession::Disconnect() {
  if (IsReconnectPending()) {
    ReconnectAt = 0;
    Notice("-- not connecting again");
    if (OnStateChange)
      OnStateChange();
  }
  ReconnectAt = 0;
  if (State == ssOffline)
    return;
  // The user asked to stop: an attempt of a reconnect series that is cut
  // short here must not schedule the next one.
  ReconnectCount = 0;
  if (Net.Connected())
    Net.SendLine("quit");
  Net.Disconnect();
  ShowLeftovers();
  Notice("-- disconnected");
  SetState(ssOffline);
}

// What the closed connection still had queued belongs to it alone: its
// lines are shown, its close is not acted on (so a later connection is not
// taken for the one that ended).
void TIcsSession::ShowLeftovers() {
  TNetItem item;
  TIcsEvent event;
  while (Net.PopItem(item)) {
    if (item.Kind == nkError) {
      Notice("-- error: " + item.Text);
    } else if ((item.Kind == nkLine || item.Kind == nkPrompt) && item.Text != "[G]") {
      ClassifyLine(item.Text, event);
      if (event.Kind != iePrompt && event.Kind != ieStyle12 && event.Kind != ieSeek &&
          event.Kind != ieSeekRemove && event.Kind != ieSeekClear)
        AddLine(Console(), event.Text);
    }
  }
}

void TIcsSession::SendCommand(const std::string &text, bool echo) {
  if (!Net.Connected()) {
    Notice("-- not connected");
    return;
  }
  if (echo)
    AddChatLine(Console(), "> " + text, 0);
  Net.SendLine(text);
  LastSendTick = TickMs();
}

void TIcsSession::Poll() {
  FreeRetired();
  if (IsReconnectPending() && TickMs() >= ReconnectAt) {
    ReconnectAt = 0;
    Connect();
  }
  TNetItem item;
  while (Net.PopItem(item))
    HandleItem(item);
}

void TIcsSession::HandleItem(const TNetItem &item) {
  switch (item.Kind) {
  case nkConnected:
    Notice("-- connected");
    break;
  case nkError:
    Notice("-- error: " + item.Text);
    break;
  case nkClosed:
    HandleClosed();
    break;
  case nkLine:
  case nkPrompt:
    if (item.Text == "[G]")
      break;
    if (item.Text.find("logged in again from another place") != std::string::npos)
      NoReconnect = true;
    ClassifyLine(item.Text, Scratch);
    HandleEvent(Scratch);
    break;
  }
}

void TIcsSession::HandleClosed() {
  Net.Disconnect();
  if (State != ssOffline)
    Notice("-- connection closed");
  if ((State == ssOnline || ReconnectCount > 0) && !NoReconnect) {
    const int delay = ReconnectDelays[std::min(ReconnectCount, 4)];
    ++ReconnectCount;
    ReconnectAt = TickMs() + int64_t(delay) * 1000;
    // Tick 0 means "none scheduled".
    if (ReconnectAt == 0)
      ReconnectAt = 1;
    char text[64];
    std::snprintf(text, sizeof text, "-- connecting again in %d s (Disconnect: not to)", delay);
    Notice(text);
  }
  if (State == ssOffline) {
    if (OnStateChange)
      OnStateChange();
  } else {
    SetState(ssOffline);
  }
}

void TIcsSession::HandleEvent(const TIcsEvent &event) {
  switch (event.Kind) {
  case iePrompt:
    ReplyChat = nullptr;
    if (State == ssLoggingIn && LoginSent)
      LoggedIn(LoginName());
    break;
  case ieLogin:
    SetState(ssLoggingIn);
    if (LoginName().empty()) {
      Net.SendLine("guest");
      Net.SendLine("");
    } else {
      Net.SendLine(LoginName());
    }
    LoginSent = true;
    AddChatLine(Console(), event.Text, 0);
    break;
  case iePassword:
    AddChatLine(Console(), event.Text, 0);
    PasswordRule();
    break;
  case ieGuestName:
    AddChatLine(Console(), event.Text, 0);
    break;
  case ieSessionStart:
    AddChatLine(Console(), event.Text, 0);
    if (State != ssOnline)
      LoggedIn(event.Player);
    break;
  case ieStyle12:
  case ieGameStart:
  case ieGameEnd:
    GameEvent(event);
    break;
  case ieCreating:
    PendingCreate = event;
    AddChatLine(Console(), event.Text, 0);
    break;
  case ieChat:
    ChatEvent(event);
    break;
  case ieSeek:
  case ieSeekRemove:
  case ieSeekClear:
    break;
  case ieLine:
  case ieChallenge:
  case ieOffer:
    DefaultRule(event);
    break;
  }
  if (OnEvent)
    OnEvent(event);
}

void TIcsSession::DefaultRule(const TIcsEvent &event) {
  if (ReplyChat)
    AddLine(*ReplyChat, event.Text);
  if (!ReplyChat || ReplyAlsoConsole)
    AddLine(Console(), event.Text);
  GameNotices(event.Text);
}

void TIcsSession::PasswordRule() {
  const std::string key = Host + '\t' + LoginName();
  // A second prompt on the same connection means the server refused what was
  // sent: sending it again would only repeat the refusal, so the user is asked.
  const bool refused = PasswordSent;
  if (refused && key == PromptPasswordKey) {
    PromptPassword.clear();
    PromptPasswordKey.clear();
  }
  std::string password = refused ? std::string() : Password;
  SentTypedPassword = false;
  if (password.empty() && key == PromptPasswordKey) {
    password = PromptPassword;
    SentTypedPassword = true;
  }
  if (password.empty() && OnPasswordPrompt) {
    if (!OnPasswordPrompt("Password for " + LoginName() + " at " + Host, password))
      password.clear();
    PromptPassword = password;
    PromptPasswordKey = key;
    SentTypedPassword = true;
  }
  if (!password.empty()) {
    Net.SendUnlogged(password);
    PasswordSent = true;
  } else {
    Disconnect();
  }
}

void TIcsSession::LoggedIn(const std::string &handle) {
  ServerHandle = handle;
  LastSendTick = TickMs();
  ReconnectCount = 0;
  // The typed password is handed on for storage once the server accepted it;
  // it also replaces a stored one that the server refused.
  if (SentTypedPassword && !PromptPassword.empty() && Password != PromptPassword &&
      Host + '\t' + LoginName() == PromptPasswordKey) {
    Password = PromptPassword;
    PasswordToSave = true;
  }
  SetState(ssOnline);
  for (const char *command : SetupCommands)
    Net.SendLine(command);
  if (!LoginName().empty())
    Net.SendLine("resume");
}

void TIcsSession::FreeRetired() {
  RetiredGames.clear();
  RetiredChats.clear();
}
