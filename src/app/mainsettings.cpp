// The main window's settings commands: the server list, the play, engine and
// appearance settings, the password asked at login, the keys help and the
// about box. Each change reaches the core and the settings file at once.

#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/enginepanes.h"
#include "app/mainform.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/appearancedialog.h"
#include "dialogs/enginedialog.h"
#include "dialogs/keyshelp.h"
#include "dialogs/passwordbox.h"
#include "dialogs/playdialog.h"
#include "dialogs/serverdialog.h"
#include "services/sound.h"
#include "views/boardview.h"
#include "views/chatview.h"
#include "views/fonts.h"
#include "views/palette.h"
#include "views/playerbar.h"
#include "views/sideview.h"
#include "views/statusview.h"
#include "views/textconvert.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// Shared by the settings commands; a failed save is reported with its reason and the change stays
// in memory.
void TMainForm::SaveOrReport() {
  std::string error;
  if (!Core.SaveSettings(&error))
    ReportError(Q("The settings were not saved: " + error));
}

void TMainForm::DoServer() {
  TIcsSession &session = Core.Session;
  // The dialog starts from the stored server settings, but with the session's live address.
  TServerSettings current = Core.Settings.Server;
  current.Address = session.Address;
  std::string error;
  const std::vector<TServerEntry> list = LoadServerList(Core.IniPath, current, &error);
  // A list that failed to load is only noted in the status line; the dialog still opens.
  if (!error.empty())
    SetStatusMessage(error, true);
  const TServerChoice choice = ServerDialog(this, list, current.ServerName);
  if (choice.Result == TServerDialog::mrCancel)
    return;
  // A list that failed to save is reported, but the chosen server is applied all the same.
  if (!SaveServerList(Core.IniPath, choice.Items, &error))
    ReportError(Q("The server list was not saved: " + error));
  const TServerEntry &chosen = choice.Chosen;
  Core.Settings.Server.ServerName = choice.Name;
  session.Address = chosen.Address;
  Core.Settings.Server.EngineAccount = chosen.EngineAccount;
  Core.ApplyEngineAccount();
  Core.ShowStateMessage();
  SaveOrReport();
  OnSessionState();
  // Only the dialog's connect answer goes on: offline it connects; online it asks to leave games,
  // then drops and reconnects, or else keeps the current connection.
  if (choice.Result != TServerDialog::mrYes)
    return;
  if (session.State == ssOffline)
    DoConnect(false);
  else if (ConfirmLeavingGames("Connect again")) {
    session.Disconnect();
    DoConnect(false);
  }
}

bool TMainForm::OnPasswordPrompt(const std::string &prompt, std::string &password) {
  return AskPassword(this, prompt, password);
}

void TMainForm::DoPlaySettings() {
  // Edits a copy, with the bot settings taken from the live engine; only the bot settings and the
  // PGN path are copied back on OK.
  TSettings edited = Core.Settings;
  edited.Bot = Core.Bot.Settings();
  if (!PlayDialog(this, edited, Core.ProgramFile))
    return;
  Core.Settings.Bot = edited.Bot;
  Core.Settings.PgnPath = edited.PgnPath;
  Core.Bot.SetSettings(edited.Bot);
  SaveOrReport();
}

void TMainForm::DoEngineSettings() {
  // Changes come back through the callback, and each is saved at once.
  EngineSettingsDialog(this, Core.Bot, [this](TIcsBot &bot) {
    Core.Settings.Bot = bot.Settings();
    SaveOrReport();
  });
  UpdateMenus();
}

void TMainForm::DoAppearance() {
  TBoardSettings board = Core.Settings.Board;
  std::string soundError;
  const TTestSound testSound = [this](TSound sound) {
    // A test switches the sound on so it is heard; a confirmed dialog sets it again from the board
    // settings in ApplyAppearance.
    Sound->SoundOn = true;
    return Sound->TestSound(sound);
  };
  if (!AppearanceDialog(this, board, testSound, soundError))
    return;
  Core.Settings.Board = board;
  SetFontFamily(board.FontFamily);
  ApplyAppearance();
  SaveOrReport();
  if (!soundError.empty())
    SetStatusMessage("Sound: " + soundError, true);
  else
    SetStatusMessage("Options saved", false);
}

// Fonts and colours go first, then each pane's fonts and the FEN label's visibility. The regions
// are measured only after that, since their least sizes depend on fonts and on FenRoom.
void TMainForm::ApplyAppearance() {
  const TBoardSettings &board = Core.Settings.Board;
  SetFontFamily(board.FontFamily);
  SetBoardColors(board.ColorScheme);
  Sound->SoundOn = board.SoundOn;
  ApplyFont(*this, "ui", 10, ColText);
  Chats->View()->ShowTimes = board.ChatTimes;
  Chats->ApplyFonts();
  ConsolePane->ApplyFonts();
  Engines->ApplyFonts();
  ApplyFont(*lblFen, "ui", 9, ColDimText);
  lblFen->setVisible(board.ShowFen);
  // The status line's height follows its font before the regions are placed.
  pnlStatus->setFixedHeight(StatusView->PreferredHeight());
  FitRegions();
  for (QWidget *view :
       std::initializer_list<QWidget *>{StatusView, BoardView, SideView, TopBar, BottomBar})
    view->update();
}

void TMainForm::DoKeys() {
  KeysHelp(this);
}

void TMainForm::DoAbout() {
  ShowAbout(this, Q("Ostrel ICS " + VersionText()));
}
