#include "ics/session.h"

#include "base/clock.h"
#include "base/text.h"
#include "base/wallclock.h"
#include "ics/classify.h"
#include "ics/protoparse.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

int64_t SecondsToMs(int64_t seconds) {
  constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 1000;
  return std::clamp(seconds, -limit, limit) * 1000;
}

// A handle the servers accept: letters only, at most 17 of them.
bool LooksLikeHandle(std::string_view name) {
  if (name.empty() || name.size() > 17)
    return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool IsLobbyNews(const TIcsEvent &event) {
  switch (event.Kind) {
  case ieSeek:
  case ieSeekRemove:
  case ieSeekClear:
  case iePrompt:
    return true;
  case ieLine:
    return TrimBlanks(event.Text).empty();
  default:
    return false;
  }
}

} // namespace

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
  return Guest ? std::string() : Address.Login;
}

std::string TIcsSession::UnregisteredNote() const {
  return "-- " + Address.Login + " is not registered on this server: logged in unregistered";
}

bool LoggedInElsewhere(std::string_view line) {
  // FICS proper, then both sides of a second login on servers of the original code.
  static constexpr std::string_view marks[] = {"logged in again from another place",
                                               " is already logged in - kicking them out.",
                                               " has arrived - you can't both be logged in."};
  for (const std::string_view mark : marks)
    if (line.find(mark) != std::string_view::npos)
      return true;
  return false;
}

std::string TIcsSession::StatusText() const {
  switch (State) {
  case ssOffline:
    return IsReconnectPending() ? "offline, connecting again soon" : "offline";
  case ssConnecting:
    return "connecting to " + Address.Host;
  case ssLoggingIn:
    return "logging in to " + Address.Host;
  case ssOnline:
    return ServerHandle + " @ " + Address.Host;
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

void TIcsSession::Alert(const std::string &text) {
  Notice("-- " + text);
  if (OnAlert)
    OnAlert(text);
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
  chat.Lines.push_back(TChatLine{text, info, WallClockMs()});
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
  PasswordAsked = false;
  GuestAnswered = false;
  NamesSent = 0;
  GuestHandle.clear();
  IgnoreNextPrompt = false;
  MsClocks = false;
  NoReconnect = false;
  KickedOut = false;
  Unregistered = false;
  ServerHandle.clear();
  if (Address.Host.find("://") != std::string::npos)
    Notice("-- connecting to " + Address.Host);
  else if (Address.Timeseal == TTimeseal::None)
    Notice("-- connecting to " + Address.Host + ":" + std::to_string(Address.Port));
  else
    Notice("-- connecting to " + Address.Host + ":" + std::to_string(Address.Port) +
           " (timeseal v" + std::to_string(static_cast<int>(Address.Timeseal)) + ")");
  SetState(ssConnecting);
  // A port outside the TCP range becomes 0, which the connection reports as an error.
  const uint16_t port = Address.Port > 0 && Address.Port <= 65535 ? uint16_t(Address.Port) : 0;
  Net.Connect(Address.Host, port, Address.Timeseal);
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
  DropUnsent();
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
      Alert("error: " + item.Text);
    } else if ((item.Kind == nkLine || item.Kind == nkPrompt) && item.Text != "[G]") {
      ClassifyLine(item.Text, event);
      if (event.Kind != iePrompt && event.Kind != ieStyle12 && event.Kind != ieSeek &&
          event.Kind != ieSeekRemove && event.Kind != ieSeekClear && event.Kind != ieHoldings)
        AddLine(Console(), event.Text);
    }
  }
}

void TIcsSession::SendCommand(const std::string &text, bool echo) {
  // Written during the login, a line would be taken as the login name or
  // the password.
  if (State == ssConnecting || State == ssLoggingIn) {
    if (echo)
      AddChatLine(Console(), "> " + text, 0);
    Held.push_back(text);
    Notice("-- held until the login is done");
    return;
  }
  if (State != ssOnline || !Net.Connected()) {
    Notice("-- not connected");
    return;
  }
  if (echo)
    AddChatLine(Console(), "> " + text, 0);
  NoteOwnRemark(text);
  Queue(text, false);
}

void TIcsSession::SendMove(const std::string &text) {
  if (State != ssOnline || !Net.Connected()) {
    Notice("-- not connected");
    return;
  }
  Queue(text, true);
}

void TIcsSession::Queue(const std::string &text, bool move, bool quiet) {
  if (move) {
    const auto firstOther = std::find_if(Outgoing.begin(), Outgoing.end(),
                                         [](const TOutgoing &line) { return !line.Move; });
    Outgoing.insert(firstOther, TOutgoing{text, true});
  } else {
    Outgoing.push_back(TOutgoing{text, false, false, quiet});
  }
  SendQueued();
}

// The line goes to the connection only now, so timeseal stamps it with the
// moment it is really written.
void TIcsSession::SendQueued() {
  if (Outgoing.empty())
    return;
  if (UnansweredAt >= 0 && TickMs() - UnansweredAt < PaceTimeoutMs)
    return;
  Net.SendLine(Outgoing.front().Text);
  if (Outgoing.front().Reply)
    ReplyLineQueued = false;
  QuietUntil = Outgoing.front().Quiet ? TickMs() + PaceTimeoutMs : -1;
  if (Outgoing.front().Fetch)
    FetchWritten();
  QuietListing = {Outgoing.front().Listing, false, Outgoing.front().ListingKind, 0};
  Outgoing.pop_front();
  UnansweredAt = TickMs();
  LastSendTick = UnansweredAt;
  GatherUntil = -1;
}

void TIcsSession::PromptArrived() {
  if (IgnoreNextPrompt) {
    IgnoreNextPrompt = false;
    return;
  }
  UnansweredAt = -1;
  QuietUntil = -1;
  if (QuietListing.Answered)
    QuietListing = {};
  SendQueued();
}

// The answer to a set-up command or to the automatic "resume" is the
// program's own business (and on the original code's servers only noise).
// The login text ends with the prompt that is passed over: its lines show.
bool TIcsSession::IsQuietAnswer(const TIcsEvent &event) const {
  return event.Kind == ieLine && !IgnoreNextPrompt && TickMs() < QuietUntil;
}

void TIcsSession::DropUnsent() {
  for (const TOutgoing &line : Outgoing)
    Notice("-- not sent: " + line.Text);
  for (const std::string &line : Held)
    Notice("-- not sent: " + line);
  Outgoing.clear();
  Held.clear();
  Fetches.clear();
  QuietListing = {};
  UnansweredAt = -1;
  QuietUntil = -1;
  ReplyLineQueued = false;
}

// The reply chat's line may still wait in the queue: the prompts that answer
// the lines before it must not end the reply.
void TIcsSession::MarkReplyLine() {
  ReplyLineQueued = !Outgoing.empty();
  if (ReplyLineQueued)
    Outgoing.back().Reply = true;
}

int64_t TIcsSession::NextDeadlineMs() const {
  int64_t next = IsReconnectPending() ? ReconnectAt : -1;
  if (!Outgoing.empty() && UnansweredAt >= 0) {
    const int64_t paced = UnansweredAt + PaceTimeoutMs;
    next = next < 0 ? paced : std::min(next, paced);
  }
  return next;
}

void TIcsSession::Poll() {
  FreeRetired();
  if (IsReconnectPending() && TickMs() >= ReconnectAt) {
    ReconnectAt = 0;
    Connect();
  }
  SendQueued();
  Net.Pump();
  TNetItem item;
  bool read = false;
  LobbyNewsOnly = true;
  while (Net.PopItem(item)) {
    read = true;
    HandleItem(item);
  }
  const bool quiet =
      State == ssOnline && Games.empty() && !EnginePlays && Outgoing.empty() && UnansweredAt < 0;
  GatherUntil = read && LobbyNewsOnly && quiet ? TickMs() + LobbyGatherMs : -1;
}

void TIcsSession::AddWakes(TWakeSet &wake) const {
  if (GatherUntil < 0) {
    Net.AddWakes(wake);
    return;
  }
  TWakeSet net;
  Net.AddWakes(net);
  for (int descriptor : net.Writable)
    wake.WatchWrite(descriptor);
  wake.Until(net.DeadlineMs);
  wake.Until(GatherUntil);
}

void TIcsSession::HandleItem(const TNetItem &item) {
  if (item.Kind != nkLine && item.Kind != nkPrompt)
    LobbyNewsOnly = false;
  switch (item.Kind) {
  case nkConnected:
    Notice("-- connected");
    break;
  case nkError:
    Alert("error: " + item.Text);
    break;
  case nkClosed:
    HandleClosed();
    break;
  case nkLine:
  case nkPrompt:
    if (item.Text == "[G]")
      break;
    if (LoggedInElsewhere(item.Text))
      NoReconnect = KickedOut = true;
    if (TakeFetchedLine(item.Text) || TakeWrappedLine(item.Text)) {
      LobbyNewsOnly = false;
      break;
    }
    {
      const bool answered = State == ssOnline && BeginsWithPrompt(item.Text);
      ClassifyLine(item.Text, Scratch);
      if (!IsLobbyNews(Scratch))
        LobbyNewsOnly = false;
      // A ping's text can follow a prompt on the same line.
      if (Scratch.Kind != ieLine || Scratch.Text != "[G]")
        HandleEvent(Scratch);
      if (answered && State == ssOnline)
        PromptArrived();
      break;
    }
  }
}

void TIcsSession::HandleClosed() {
  ReleaseWrappedLine();
  Net.Disconnect();
  DropUnsent();
  if (State != ssOffline)
    Notice("-- connection closed");
  if (KickedOut)
    Notice("-- this account logged in from another place: not connecting again");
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
  if (TakeListedLine(event)) {
    if (OnEvent)
      OnEvent(event);
    return;
  }
  switch (event.Kind) {
  case iePrompt:
    if (!ReplyLineQueued)
      ReplyChat = nullptr;
    if (State == ssLoggingIn && LoginSent)
      LoggedIn(GuestAnswered && !GuestHandle.empty() ? GuestHandle : LoginName());
    break;
  case ieLogin:
    LoginPrompt(event);
    break;
  case iePassword:
    AddChatLine(Console(), event.Text, 0);
    PasswordAsked = true;
    PasswordRule();
    break;
  case ieGuestName:
    AddChatLine(Console(), event.Text, 0);
    // Answered when asked: a server that reads one line per pass would keep
    // an answer sent ahead waiting for its next pass.
    // A name the server does not know gets the same question as "guest":
    // the login goes on unregistered, and no password is ever sent for it.
    if (State == ssLoggingIn && !GuestAnswered && !PasswordAsked) {
      GuestHandle = event.Player;
      GuestAnswered = true;
      Unregistered = !LoginName().empty() && LowerAscii(LoginName()) != "guest";
      Net.SendLine("");
      if (Unregistered)
        Notice(UnregisteredNote());
    }
    break;
  case ieSessionStart:
    AddChatLine(Console(), event.Text, 0);
    if (State != ssOnline) {
      LoggedIn(event.Player);
      IgnoreNextPrompt = true;
    }
    break;
  case ieStyle12:
    if (!MsClocks) {
      TIcsEvent scaled = event;
      scaled.Style12.WhiteTime = SecondsToMs(event.Style12.WhiteTime);
      scaled.Style12.BlackTime = SecondsToMs(event.Style12.BlackTime);
      GameEvent(scaled);
      break;
    }
    GameEvent(event);
    break;
  case ieGameStart:
  case ieGameEnd:
    GameEvent(event);
    break;
  case ieHoldings:
    HoldingsEvent(event);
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
    if (event.Text == "ms set.")
      MsClocks = true;
    if (!OwnRemarkConfirmed(event))
      DefaultRule(event);
    break;
  case ieChallenge:
  case ieOffer:
  case ieGameListed:
  case iePlayersListed:
  case ieListingEnd:
    DefaultRule(event);
    break;
  }
  if (OnEvent)
    OnEvent(event);
}

void TIcsSession::DefaultRule(const TIcsEvent &event) {
  if (ReplyChat)
    AddLine(*ReplyChat, event.Text);
  if ((!ReplyChat || ReplyAlsoConsole) && !IsQuietAnswer(event))
    AddLine(Console(), event.Text);
  GameNotices(event.Text);
}

void TIcsSession::PasswordRule() {
  const std::string key = Address.Host + '\t' + LoginName();
  // A second prompt on the same connection means the server refused what was
  // sent: sending it again would only repeat the refusal, so the user is asked.
  const bool refused = PasswordSent;
  if (refused && key == PromptPasswordKey) {
    PromptPassword.clear();
    PromptPasswordKey.clear();
  }
  std::string password = refused ? std::string() : Address.Password;
  SentTypedPassword = false;
  if (password.empty() && key == PromptPasswordKey) {
    password = PromptPassword;
    SentTypedPassword = true;
  }
  if (password.empty() && OnPasswordPrompt) {
    if (!OnPasswordPrompt("Password for " + LoginName() + " at " + Address.Host, password))
      password.clear();
    PromptPassword = password;
    PromptPasswordKey = key;
    SentTypedPassword = true;
  }
  if (!password.empty()) {
    Net.SendUnlogged(password);
    PasswordSent = true;
  } else {
    if (refused)
      Alert("the server refused the password for " + LoginName());
    Disconnect();
  }
}

void TIcsSession::LoggedIn(const std::string &handle) {
  ServerHandle = handle;
  LastSendTick = TickMs();
  ReconnectCount = 0;
  // The typed password is handed on for storage once the server accepted it;
  // it also replaces a stored one that the server refused.
  if (SentTypedPassword && !PromptPassword.empty() && Address.Password != PromptPassword &&
      Address.Host + '\t' + LoginName() == PromptPasswordKey) {
    Address.Password = PromptPassword;
    PasswordToSave = true;
  }
  SetState(ssOnline);
  UnansweredAt = -1;
  for (const char *command : SetupCommands)
    Queue(command, false, true);
  // Only a registered login has adjourned games.
  if (!LoginName().empty() && !GuestAnswered)
    Queue("resume", false, true);
  std::vector<std::string> held;
  held.swap(Held);
  for (const std::string &line : held)
    Queue(line, false);
}

void TIcsSession::LoginPrompt(const TIcsEvent &event) {
  SetState(ssLoggingIn);
  AddChatLine(Console(), event.Text, 0);
  if (LoginSent && !PasswordAsked) {
    if (NameRefused())
      Disconnect();
    return;
  }
  SendLoginName(LoginName());
}

void TIcsSession::SendLoginName(const std::string &name) {
  Net.SendLine(name.empty() ? "guest" : name);
  LoginSent = true;
  PasswordAsked = false;
  GuestAnswered = false;
  ++NamesSent;
}

// A second "login:" without a password question in between: the server
// refused the name, and sending it again would only be refused again (and
// looks like abuse to the server). True when the login is to end.
bool TIcsSession::NameRefused() {
  const std::string refused = LoginName().empty() ? "guest" : LoginName();
  if (Address.Timeseal != TTimeseal::None && NamesSent == 1 && LooksLikeHandle(refused)) {
    Alert("the server does not seem to speak timeseal: switch Timeseal off for this server");
    return true;
  }
  std::string name;
  if (!OnLoginPrompt || !OnLoginPrompt("Login name at " + Address.Host, name) ||
      Trim(name).empty()) {
    Alert("the server refused the login name \"" + refused + "\"; not sending it again");
    return true;
  }
  name = std::string(Trim(name));
  // The stored password belongs to the name it was stored for.
  if (LowerAscii(name) != LowerAscii(Address.Login))
    Address.Password.clear();
  Guest = LowerAscii(name) == "guest";
  Address.Login = Guest ? std::string() : name;
  SendLoginName(LoginName());
  return false;
}

void TIcsSession::FreeRetired() {
  RetiredGames.clear();
  RetiredChats.clear();
}
