// The main window's settings commands end to end: each dialog opened from
// its menu, changed, confirmed, written to the settings file and shown again
// (also after a restart); Cancel writes nothing; connecting, as a guest,
// with the password asked, and leaving a running game only when agreed.

#include "app/mainform.h"
#include "demo/ficsscenes.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/appearancedialog.h"
#include "dialogs/enginedialog.h"
#include "engine_fixture.h"
#include "formprobe.h"
#include "modaldriver.h"
#include "views/fonts.h"
#include "views/statusview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Reads the whole file as bytes. A file that cannot be opened yields an empty string, and tests
// compare the result byte for byte.
std::string ReadFile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The condition is checked before each wait, so a condition that is already true returns at once.
// Each round runs a nested event loop for 5 ms so that sockets and timers progress. Returns false
// once more than timeoutMs have passed.
bool PumpUntil(const std::function<bool()> &done, int timeoutMs = 5000) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > timeoutMs)
      return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

class MainSettings : public ::testing::Test {
protected:
  QTemporaryDir Dir;
  // This works only because Dir is declared above Ini: members are initialised in declaration
  // order, and File reads Dir.
  std::string Ini = File("ostrel_ics.ini");
  std::unique_ptr<TMainForm> Form;
  TModalDriver Driver;
  QStringList Questions;
  bool Agree = false;
  QStringList Errors;

  std::string File(const std::string &name) const { return Dir.path().toStdString() + "/" + name; }
  void WriteIni(const std::string &text) { std::ofstream(Ini, std::ios::binary) << text; }
  // The old form is destroyed first, so a second Open acts as a restart that reads the file the
  // first one wrote. Questions are recorded and answered with Agree. Errors are collected so that
  // TearDown can fail on them.
  void Open() {
    Form.reset();
    Form = std::make_unique<TMainForm>(Ini, File("ostrel_ics"));
    Form->AskQuestion = [this](const QString &, const QString &text) {
      Questions << text;
      return Agree;
    };
    Form->ReportError = [this](const QString &text) { Errors << text; };
  }
  // Each test must have used all of its queued dialog handlers, met no unplanned dialog and
  // reported no error. The session is disconnected before the form is destroyed.
  void TearDown() override {
    EXPECT_TRUE(Driver.Unexpected.isEmpty()) << Driver.Unexpected.join(" | ").toStdString();
    EXPECT_EQ(Driver.Pending(), 0);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(" | ").toStdString();
    if (Form)
      Form->Core.Session().Disconnect();
    Form.reset();
  }
};

} // namespace

TEST_F(MainSettings, EveryDialogOfTheMenusShowsItsTextsWholeAndClosesOnEscape) {
  Open();
  QStringList stayed, cut;
  const char *const items[] = {
      "&Server settings...", "&Play settings...", "Engine &settings...", "&Appearance...", "&Keys",
      "&About Ostrel ICS..."};
  for (const char *item : items) {
    // One handler is queued before each menu item is triggered. It is consumed by the dialog that
    // item opens, records cut-off texts with the dialog's title, and presses Escape.
    Driver.Then([&stayed, &cut](QWidget *dialog) {
      for (const QString &text : CutOffTexts(dialog))
        cut << dialog->windowTitle() + ": " + text;
      PressEscape(dialog, stayed);
    });
    MenuItem(*Form, item)->trigger();
  }
  EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
  // The caption count equals the item count, so each item opened exactly one dialog.
  EXPECT_EQ(Driver.Captions.size(), qsizetype(std::size(items)));
  EXPECT_TRUE(stayed.isEmpty()) << stayed.join(", ").toStdString();
  EXPECT_TRUE(Driver.Unexpected.isEmpty()) << Driver.Unexpected.join(", ").toStdString();
}

TEST_F(MainSettings, ServerSettingsRoundTripThroughTheFile) {
  WriteIni("[Server]\nName=Local\nHost=old.example\nPort=5000\nLogin=Someone\n");
  Open();
  Driver.Then([](QWidget *dialog) {
    EXPECT_EQ(Region<QComboBox>(*dialog, "cbName")->currentText(), "Local");
    Region<QLineEdit>(*dialog, "edHost")->setText(" chess.example ");
    Region<QLineEdit>(*dialog, "edPort")->setText("5001");
    Region<QComboBox>(*dialog, "cbTimeseal")->setCurrentIndex(2);
    Region<QLineEdit>(*dialog, "edLogin")->setText("Tester");
    Region<QLineEdit>(*dialog, "edPassword")->setText("pa ss");
    Region<QCheckBox>(*dialog, "cbAccount")->setChecked(true);
    Click(dialog, "OK");
  });
  MenuItem(*Form, "&Server settings...")->trigger();
  const std::string written = ReadFile(Ini);
  // OK writes a section named after the server in the Name field.
  EXPECT_NE(written.find("[Server Local]"), std::string::npos);
  EXPECT_NE(written.find("Host=chess.example"), std::string::npos);
  EXPECT_NE(written.find("Port=5001"), std::string::npos);
  EXPECT_NE(written.find("Timeseal=2"), std::string::npos);
  EXPECT_NE(written.find("EngineAccount=1"), std::string::npos);
  EXPECT_NE(written.find("ListKnown=3"), std::string::npos);
  // The password is written with a dpapi: prefix, and its plain text never appears in the file.
  // The session still holds the plain password.
  EXPECT_NE(written.find("Password=dpapi:"), std::string::npos);
  EXPECT_EQ(written.find("pa ss"), std::string::npos);
  EXPECT_EQ(Form->Core.Session().Address.Host, "chess.example");
  EXPECT_EQ(Form->Core.Session().Address.Password, "pa ss");

  // Cancel writes nothing, whatever was changed.
  Driver.Then([](QWidget *dialog) {
    Region<QLineEdit>(*dialog, "edHost")->setText("elsewhere");
    Click(dialog, "&Delete");
    Click(dialog, "Cancel");
  });
  MenuItem(*Form, "&Server settings...")->trigger();
  EXPECT_EQ(ReadFile(Ini), written);
  EXPECT_EQ(Form->Core.Session().Address.Host, "chess.example");

  // After a restart the dialog shows what was kept, the password included.
  Open();
  Driver.Then([](QWidget *dialog) {
    EXPECT_EQ(Region<QComboBox>(*dialog, "cbName")->currentText(), "Local");
    EXPECT_EQ(Region<QLineEdit>(*dialog, "edHost")->text(), "chess.example");
    EXPECT_EQ(Region<QLineEdit>(*dialog, "edPort")->text(), "5001");
    EXPECT_EQ(Region<QComboBox>(*dialog, "cbTimeseal")->currentText(), "v2");
    EXPECT_EQ(Region<QLineEdit>(*dialog, "edLogin")->text(), "Tester");
    EXPECT_EQ(Region<QLineEdit>(*dialog, "edPassword")->text(), "pa ss");
    EXPECT_TRUE(Region<QCheckBox>(*dialog, "cbAccount")->isChecked());
    Click(dialog, "Cancel");
  });
  MenuItem(*Form, "&Server settings...")->trigger();
}

TEST_F(MainSettings, PlaySettingsRoundTripAndABadPgnPathKeepsTheOldValues) {
  WriteIni("[Server]\nName=Local\nHost=h\n");
  Open();
  const std::string pgn = File("games.pgn");
  // The handler edits and clicks OK. The queued Answer then handles the box that OK raises.
  Driver
      .Then([&](QWidget *dialog) {
        Region<QCheckBox>(*dialog, "cbRated")->setChecked(false);
        Region<QCheckBox>(*dialog, "cbPonder")->setChecked(true);
        Region<QComboBox>(*dialog, "cbKibitz")->setCurrentIndex(1);
        Region<QLineEdit>(*dialog, "edAfterGame")->setText(" rematch ");
        Region<QLineEdit>(*dialog, "edPgn")->setText(QString::fromStdString(pgn));
        Click(dialog, "OK");
      })
      .Answer("OK");
  MenuItem(*Form, "&Play settings...")->trigger();
  ASSERT_EQ(Driver.Texts.size(), 1);
  // Unchecking rated games raises this warning before anything is saved.
  EXPECT_TRUE(Driver.Texts[0].startsWith("The engine will decline the rated challenges."));
  const std::string written = ReadFile(Ini);
  // AcceptUnrated=1 was not touched in the dialog but is written too.
  for (const std::string &key :
       std::vector<std::string>{"AcceptRated=0", "AcceptUnrated=1", "Ponder=1", "Kibitz=1",
                                "AfterGame=rematch", "PGN=" + pgn})
    EXPECT_NE(written.find(key), std::string::npos) << key;
  EXPECT_FALSE(Form->Core.Bot().Settings().AcceptRated);

  Open();
  Driver
      .Then([&](QWidget *dialog) {
        EXPECT_FALSE(Region<QCheckBox>(*dialog, "cbRated")->isChecked());
        EXPECT_TRUE(Region<QCheckBox>(*dialog, "cbPonder")->isChecked());
        EXPECT_EQ(Region<QComboBox>(*dialog, "cbKibitz")->currentText(), "whisper");
        EXPECT_EQ(Region<QLineEdit>(*dialog, "edAfterGame")->text(), "rematch");
        EXPECT_EQ(Region<QLineEdit>(*dialog, "edPgn")->text().toStdString(), pgn);
        // The PGN path lies in a directory that does not exist. OK raises a "Cannot write" box,
        // answered by the queued Answer, and the dialog stays open.
        Region<QLineEdit>(*dialog, "edPgn")
            ->setText(QString::fromStdString(File("missing/games.pgn")));
        Region<QCheckBox>(*dialog, "cbPonder")->setChecked(false);
        Click(dialog, "OK"); // the message box is answered inside
        EXPECT_TRUE(dialog->isVisible());
        Click(dialog, "Cancel");
      })
      .Answer("OK");
  MenuItem(*Form, "&Play settings...")->trigger();
  ASSERT_EQ(Driver.Texts.size(), 2);
  EXPECT_TRUE(Driver.Texts[1].startsWith("Cannot write"));
  // The second round ended in Cancel, so the file is unchanged and the unchecked Ponder was never
  // applied.
  EXPECT_EQ(ReadFile(Ini), written);
  EXPECT_TRUE(Form->Core.Bot().Settings().Ponder);
}

TEST_F(MainSettings, AppearanceTakesEffectAndIsWrittenAtOnce) {
  WriteIni("[Server]\nName=Local\nHost=h\n[Board]\nFEN=1\nFont=0\nColors=1\n");
  Open();
  EXPECT_FALSE(Region(*Form, "fen")->isHidden());
  Driver.Then([](QWidget *dialog) {
    Region<QCheckBox>(*dialog, "cbFEN")->setChecked(false);
    Region<QComboBox>(*dialog, "cbFont")->setCurrentIndex(1);
    Region<QComboBox>(*dialog, "cbColors")->setCurrentIndex(0);
    Click(dialog, "OK");
  });
  MenuItem(*Form, "&Appearance...")->trigger();
  const std::string written = ReadFile(Ini);
  for (const char *key : {"FEN=0", "Font=1", "Colors=0"})
    EXPECT_NE(written.find(key), std::string::npos) << key;
  // Appearance takes effect without a restart. The FEN region hides at once, and the process-wide
  // font family changes.
  EXPECT_TRUE(Region(*Form, "fen")->isHidden());
  EXPECT_EQ(FontFamily(), 1);
  EXPECT_EQ(Form->StatusLine().StatusText.toStdString(), "Options saved");
  EXPECT_FALSE(Form->StatusLine().StatusAlert);

  Open();
  Driver.Then([](QWidget *dialog) {
    EXPECT_FALSE(Region<QCheckBox>(*dialog, "cbFEN")->isChecked());
    EXPECT_EQ(Region<QComboBox>(*dialog, "cbFont")->currentIndex(), 1);
    EXPECT_EQ(Region<QComboBox>(*dialog, "cbColors")->currentText(), "Gray");
    Region<QCheckBox>(*dialog, "cbFEN")->setChecked(true);
    Click(dialog, "Cancel");
  });
  MenuItem(*Form, "&Appearance...")->trigger();
  EXPECT_EQ(ReadFile(Ini), written);
  EXPECT_TRUE(Region(*Form, "fen")->isHidden());
  // The font family is global to the process, so it is set back to 0 for the tests that follow.
  SetFontFamily(0);
}

TEST_F(MainSettings, EngineSettingsRoundTrip) {
  WriteIni("[Server]\nName=Local\nHost=h\n[Engine]\nPath=\n");
  Open();
  const std::string engine = File("engine.sh");
  // The script runs the fake engine with "normal". owner_all gives it the execute right that the
  // program check demands.
  std::ofstream(engine) << "#!/bin/sh\nexec '" << OSTREL_FAKE_ENGINE << "' normal\n";
  std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
  Driver.Then([&](QWidget *dialog) {
    Region<QLineEdit>(*dialog, "edPath")->setText(QString::fromStdString(engine));
    Region<QLineEdit>(*dialog, "edHash")->setText("32");
    Region<QLineEdit>(*dialog, "edThreads")->setText("2");
    Region<QCheckBox>(*dialog, "cbLog")->setChecked(true);
    Click(dialog, "OK");
  });
  MenuItem(*Form, "Engine &settings...")->trigger();
  const std::string written = ReadFile(Ini);
  for (const std::string &key :
       std::vector<std::string>{"Path=" + engine, "Hash=32", "Threads=2", "LogUci=1"})
    EXPECT_NE(written.find(key), std::string::npos) << key;
  EXPECT_EQ(Form->StatusLine().StatusText.toStdString(), "Engine settings saved");

  Open();
  Driver.Then([&](QWidget *dialog) {
    EXPECT_EQ(Region<QLineEdit>(*dialog, "edPath")->text().toStdString(), engine);
    EXPECT_EQ(Region<QLineEdit>(*dialog, "edHash")->text(), "32");
    EXPECT_EQ(Region<QLineEdit>(*dialog, "edThreads")->text(), "2");
    EXPECT_TRUE(Region<QCheckBox>(*dialog, "cbLog")->isChecked());
    Region<QLineEdit>(*dialog, "edHash")->setText("64");
    Click(dialog, "Cancel");
  });
  MenuItem(*Form, "Engine &settings...")->trigger();
  EXPECT_EQ(ReadFile(Ini), written);
}

TEST_F(MainSettings, EngineSettingsOkStartsTheEngineAndOnlyEngineChangesRestartIt) {
  WriteIni("[Server]\nName=Local\nHost=h\n[Engine]\nPath=\n");
  Open();
  TEngineFixture engines;
  const std::string engine = engines.FakeEngine("normal");
  TIcsBot &bot = Form->Core.Bot();
  bot.EngineHost().SetStreamFactory(RecordingStreams(engines.Sent));
  // settle queues a handler that applies the edit and clicks OK, then opens the dialog from the
  // menu. The handler runs while the dialog is modal, so edit must not close it.
  const auto settle = [&](const std::function<void(QWidget * dialog)> &edit) {
    Driver.Then([&](QWidget *dialog) {
      edit(dialog);
      Click(dialog, "OK");
    });
    MenuItem(*Form, "Engine &settings...")->trigger();
  };
  settle([&](QWidget *dialog) {
    // The quotes are stripped before storing, as the Path= key and EnginePath show.
    Region<QLineEdit>(*dialog, "edPath")->setText("\"" + QString::fromStdString(engine) + "\"");
    EXPECT_TRUE(FindButton(dialog, "M&ore options...")->isEnabled());
  });
  EXPECT_NE(ReadFile(Ini).find("Path=" + engine), std::string::npos);
  EXPECT_EQ(bot.Settings().EnginePath, engine);
  ASSERT_NE(bot.EngineHost().Engine(), nullptr);
  EXPECT_TRUE(bot.EngineHost().Engine()->Running());
  // The engine object is kept so that a later restart shows up as a different pointer.
  const TEngine *running = bot.EngineHost().Engine();

  // One 16-byte entry is a whole entry and is in order by itself, so the book check accepts it.
  std::string sorted(16, '\0');
  std::ofstream(File("book.bin"), std::ios::binary) << sorted;
  settle([&](QWidget *dialog) {
    Region<QLineEdit>(*dialog, "edBook")->setText(QString::fromStdString(File("book.bin")));
  });
  EXPECT_EQ(bot.Settings().BookPath, File("book.bin"));
  EXPECT_EQ(bot.EngineHost().Engine(), running); // a book change does not restart

  settle([&](QWidget *dialog) { Region<QLineEdit>(*dialog, "edHash")->setText("32"); });
  EXPECT_TRUE(bot.EngineHost().Engine() && bot.EngineHost().Engine()->Running());
  // The new hash reaches the running engine as a setoption line.
  EXPECT_NE(engines.Sent->find("setoption name Hash value 32"), std::string::npos);
}

TEST_F(MainSettings, EngineMoreOptionsExplainsWhatIsMissing) {
  TEngineFixture engines;
  // The configured engine is a fake that exits when asked for its options. More options therefore
  // fails with a box and never calls ShowEngineOptions. Once the path names a working engine, the
  // next click calls it, so shown ends at one and only one box was raised.
  WriteIni("[Server]\nName=Local\nHost=h\n[Engine]\nPath=" + engines.FakeEngine("exit-on-uci") +
           "\n");
  Open();
  int shown = 0;
  Form->ShowEngineOptions = [&](QWidget *, TIcsBot &) { ++shown; };
  Driver
      .Then([&](QWidget *dialog) {
        Click(dialog, "M&ore options...");
        EXPECT_EQ(shown, 0);
        Region<QLineEdit>(*dialog, "edPath")
            ->setText(QString::fromStdString(engines.FakeEngine("normal")));
        Click(dialog, "M&ore options...");
        Click(dialog, "Cancel");
      })
      .Answer("OK");
  MenuItem(*Form, "Engine &settings...")->trigger();
  ASSERT_EQ(Driver.Texts.size(), 1);
  EXPECT_TRUE(Driver.Texts[0].contains("The engine did not start."));
  EXPECT_EQ(shown, 1);
}

// A bare name such as the default "stockfish" is looked up on PATH, as the
// engine player looks it up, not beside the program.
TEST_F(MainSettings, EngineMoreOptionsFindsABareNameOnThePath) {
  // A bin directory holding a copy of the fake engine is put first on PATH, and the old PATH is
  // put back at the end.
  TEngineFixture engines;
  std::filesystem::create_directory(engines.File("bin"));
  std::filesystem::copy_file(engines.FakeEngine("normal"), engines.File("bin/myengine"));
  const char *previous = std::getenv("PATH");
  const std::string savedPath = previous ? previous : "";
  setenv("PATH", (engines.File("bin") + ":" + savedPath).c_str(), 1);
  WriteIni("[Server]\nName=Local\nHost=h\n[Engine]\nPath=myengine\n");
  Open();
  int shown = 0;
  Form->ShowEngineOptions = [&](QWidget *, TIcsBot &) { ++shown; };
  Driver
      .Then([&](QWidget *dialog) {
        Click(dialog, "M&ore options...");
        // If the lookup failed, the box text is printed so the cause can be seen.
        EXPECT_EQ(shown, 1) << (Driver.Texts.empty() ? "" : Driver.Texts[0].toStdString());
        // A name found nowhere gives "does not exist", and it is the only box of the test.
        Region<QLineEdit>(*dialog, "edPath")->setText("nosuchengine");
        Click(dialog, "M&ore options...");
        Click(dialog, "Cancel");
      })
      .Answer("OK");
  MenuItem(*Form, "Engine &settings...")->trigger();
  ASSERT_EQ(Driver.Texts.size(), 1);
  EXPECT_TRUE(Driver.Texts[0].contains("nosuchengine does not exist"))
      << Driver.Texts[0].toStdString();
  setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(MainSettings, KeysHelpAndAboutBox) {
  WriteIni("[Server]\nName=Local\nHost=h\n");
  Open();
  // The two handlers are consumed in the order the dialogs open: Keys first, then About.
  Driver
      .Then([](QWidget *dialog) {
        EXPECT_TRUE(DialogText(dialog).contains("Ctrl+F2   disconnect"));
        Click(dialog, "OK");
      })
      .Then([](QWidget *dialog) {
        EXPECT_EQ(Region<QLabel>(*dialog, "lblTitle")->text().toStdString(),
                  "Ostrel ICS " + VersionText());
        const QString text = DialogText(dialog);
        EXPECT_TRUE(text.contains("Fonts: IBM Plex Mono and Space Mono, SIL Open Font License"));
        EXPECT_TRUE(text.contains("Pieces: Colin M.L. Burnett (cburnett), GNU GPL version 2"));
        Click(dialog, "OK");
      });
  MenuItem(*Form, "&Keys")->trigger();
  MenuItem(*Form, "&About Ostrel ICS...")->trigger();
  EXPECT_EQ(Driver.Captions, (QStringList{"Keys", "About"}));
}

class MainConnect : public MainSettings {
protected:
  fakefics::TFakeFicsServer Server;

  // Points the server section at the fake server's port with Timeseal=0. extra is appended after
  // the standard keys.
  void WriteServer(const std::string &login, const std::string &extra = {}) {
    WriteIni("[Server]\nName=Local\nHost=127.0.0.1\nPort=" + std::to_string(Server.Port()) +
             "\nTimeseal=0\nLogin=" + login + "\nListKnown=3\n" + extra);
  }
  // Online and Offline each wait up to five seconds for the session to reach that state.
  bool Online() {
    return PumpUntil([this] { return Form->Core.Session().State == ssOnline; });
  }
  bool Offline() {
    return PumpUntil([this] { return Form->Core.Session().State == ssOffline; });
  }
  // Matches whole lines received by the server, not substrings.
  bool Sent(const std::string &line) {
    for (const auto &received : Server.Received())
      if (received.Text == line)
        return true;
    return false;
  }
};

TEST_F(MainConnect, AskedPasswordLogsInAndIsKeptOnlyProtected) {
  const std::string log = File("connection.log");
  WriteServer("Tester", "Log=" + log + "\n");
  Server.ScriptLogin("Tester", "s3cret");
  Open();
  Driver.Then([](QWidget *dialog) {
    EXPECT_TRUE(DialogText(dialog).contains("Password for Tester at 127.0.0.1"));
    // keyClicks types the password key by key, as a user would.
    QTest::keyClicks(Region<QLineEdit>(*dialog, "edPassword"), "s3cret");
    Click(dialog, "OK");
  });
  MenuItem(*Form, "&Connect")->trigger();
  ASSERT_TRUE(Online());
  EXPECT_TRUE(Sent("s3cret"));
  const std::string written = ReadFile(Ini);
  EXPECT_NE(written.find("Password=dpapi:"), std::string::npos);
  EXPECT_EQ(written.find("s3cret"), std::string::npos);
  EXPECT_EQ(ReadFile(log).find("s3cret"), std::string::npos);
  // The log must not be empty, so that the password's absence from it above means something.
  EXPECT_FALSE(ReadFile(log).empty());
  // No chat line may echo the password either.
  for (const auto &chat : Form->Core.Session().Chats)
    for (const TChatLine &line : chat->Lines)
      EXPECT_EQ(line.Text.find("s3cret"), std::string::npos) << line.Text;
}

TEST_F(MainConnect, GuestThenLoginAgainWithTheStoredPassword) {
  WriteServer("Tester");
  Server.ScriptLogin("GuestQRST", "");
  Open();
  // Connecting as a guest asks for no password. The server receives "guest" and never the
  // configured login.
  MenuItem(*Form, "Connect as &guest")->trigger();
  ASSERT_TRUE(Online());
  EXPECT_TRUE(Sent("guest"));
  EXPECT_FALSE(Sent("Tester"));
  MenuItem(*Form, "&Disconnect")->trigger();
  ASSERT_TRUE(Offline());
  // Disconnecting with no game running asks no question.
  EXPECT_TRUE(Questions.isEmpty());

  Server.ScriptLogin("Tester", "pw");
  // The password is set on the session directly, so Connect needs no dialog.
  Form->Core.Session().Address.Password = "pw";
  MenuItem(*Form, "&Connect")->trigger();
  ASSERT_TRUE(Server.WaitForConnections(2));
  ASSERT_TRUE(Online());
  EXPECT_TRUE(Sent("Tester"));
}

TEST_F(MainConnect, LeavingARunningGameAsksFirst) {
  WriteServer("Anna");
  Server.ScriptLogin("Anna", "pw");
  Open();
  Form->Core.Session().Address.Password = "pw";
  MenuItem(*Form, "&Connect")->trigger();
  ASSERT_TRUE(Online());
  const auto boards = fakefics::OpeningBoards(7, fakefics::vwWhitePlayer);
  // A match start is sent so that the session has a game being played. PumpUntil waits until one
  // reports IsPlaying.
  ASSERT_TRUE(fakefics::SendBlock(Server, fakefics::MatchStart(boards[0], "1500", "1612")));
  ASSERT_TRUE(PumpUntil([this] {
    for (const auto &game : Form->Core.Session().Games)
      if (game->IsPlaying())
        return true;
    return false;
  }));

  // With Agree false, Disconnect asks once and the session stays online.
  Agree = false;
  MenuItem(*Form, "&Disconnect")->trigger();
  ASSERT_EQ(Questions.size(), 1);
  EXPECT_TRUE(Questions[0].endsWith("Disconnect anyway?"));
  EXPECT_EQ(Form->Core.Session().State, ssOnline);

  // Changing the server with "Connect Now!" keeps the settings and asks.
  Driver.Then([](QWidget *dialog) {
    Region<QLineEdit>(*dialog, "edLogin")->setText("Anna");
    Click(dialog, "Connect &Now!");
  });
  MenuItem(*Form, "&Server settings...")->trigger();
  ASSERT_EQ(Questions.size(), 2);
  EXPECT_TRUE(Questions[1].endsWith("Connect again anyway?"));
  EXPECT_EQ(Form->Core.Session().State, ssOnline);
  EXPECT_EQ(Server.Connections(), 1);
  EXPECT_NE(ReadFile(Ini).find("[Server Local]"), std::string::npos);

  // Once the question is answered yes, a second connection is made and the session comes online.
  Agree = true;
  Driver.Then([](QWidget *dialog) { Click(dialog, "Connect &Now!"); });
  MenuItem(*Form, "&Server settings...")->trigger();
  EXPECT_EQ(Questions.size(), 3);
  ASSERT_TRUE(Server.WaitForConnections(2));
  EXPECT_TRUE(Online());
}

TEST_F(MainSettings, HandWrittenSettingsAreClampedShownAndNeverLost) {
  // A one-MiB value tests values far longer than any edit can hold.
  const std::string huge(1 << 20, 'h');
  // The hand-written file has a comment line, values out of range or not numeric, a duplicated
  // [Server Other] section and an unknown [Mine] section.
  WriteIni("; kept as it is\n[Server]\nName=Local\nHost=h.example\nPort=99999\nTimeseal=7\n"
           "Login=" +
           huge +
           "\nEngineAccount=yes\n[Server Other]\nPort=abc\nTimeseal=-1\n"
           "[Server Other]\nHost=second.example\n[Board]\nColors=9\nFont=-3\nFEN=yes\n"
           "[Engine]\nKibitz=5\nHash=abc\nThreads=-4\nAcceptRated=maybe\n[Mine]\nHuge=" +
           huge + "\n");
  Open();
  Driver
      .Then([](QWidget *dialog) {
        // Timeseal=7 shows as the choice "v2". Port 99999 shows as written but is refused at OK.
        // EngineAccount=yes shows as unchecked.
        EXPECT_EQ(Region<QComboBox>(*dialog, "cbTimeseal")->currentText(), "v2");
        EXPECT_EQ(Region<QLineEdit>(*dialog, "edPort")->text(), "99999");
        EXPECT_FALSE(Region<QCheckBox>(*dialog, "cbAccount")->isChecked());
        // Other is first in the list. The count of five covers Local, Other and the three built-in
        // servers, so the duplicated section makes one entry.
        EXPECT_EQ(Region<QComboBox>(*dialog, "cbName")->findText("Other"), 0);
        EXPECT_EQ(Region<QComboBox>(*dialog, "cbName")->count(),
                  5); // and the three built-in servers
        // The login is cut to the edit's maxLength.
        EXPECT_EQ(Region<QLineEdit>(*dialog, "edLogin")->text().size(),
                  Region<QLineEdit>(*dialog, "edLogin")->maxLength());
        // The first OK raises the port box, answered by the queued Answer, and the dialog stays
        // open for the valid port.
        Click(dialog, "OK"); // the port is refused first
        Region<QLineEdit>(*dialog, "edPort")->setText("5000");
        Click(dialog, "OK");
      })
      .Answer("OK")
      .Then([](QWidget *dialog) {
        // Kibitz=5 shows as "kibitz", and AcceptRated=maybe shows as unchecked.
        EXPECT_EQ(Region<QComboBox>(*dialog, "cbKibitz")->currentText(), "kibitz");
        EXPECT_FALSE(Region<QCheckBox>(*dialog, "cbRated")->isChecked());
        Click(dialog, "OK");
      })
      .Then([](QWidget *dialog) {
        // Colors=9 shows as "Green and cream", Font=-3 as index 0, and FEN=yes as unchecked.
        EXPECT_EQ(Region<QComboBox>(*dialog, "cbColors")->currentText(), "Green and cream");
        EXPECT_EQ(Region<QComboBox>(*dialog, "cbFont")->currentIndex(), 0);
        EXPECT_FALSE(Region<QCheckBox>(*dialog, "cbFEN")->isChecked());
        Click(dialog, "OK");
      })
      .Then([](QWidget *dialog) {
        // Hash=abc shows as 256. The path is cleared so that OK has no program to check.
        EXPECT_EQ(Region<QLineEdit>(*dialog, "edHash")->text(), "256");
        Region<QLineEdit>(*dialog, "edPath")->clear();
        Click(dialog, "OK");
      });
  MenuItem(*Form, "&Server settings...")->trigger();
  ASSERT_EQ(Driver.Texts.size(), 1);
  EXPECT_TRUE(Driver.Texts[0].contains("port must be a number"));
  MenuItem(*Form, "&Play settings...")->trigger();
  MenuItem(*Form, "&Appearance...")->trigger();
  MenuItem(*Form, "Engine &settings...")->trigger();

  const std::string written = ReadFile(Ini);
  // rfind starting at position 0 can match only at the start, so the file still begins with its
  // comment.
  EXPECT_EQ(written.rfind("; kept as it is\n", 0), 0u);
  EXPECT_NE(written.find("[Mine]\nHuge=" + huge + "\n"), std::string::npos);
  // The shown choices are written back as Colors=2 and Kibitz=2. The Other entry is written with
  // an empty host, port 5000 and timeseal 0, so the host of the later duplicate section was not
  // taken.
  for (const char *key : {"Port=5000", "Timeseal=2", "Colors=2", "Font=0", "Kibitz=2",
                          "[Server Other]\nHost=\nPort=5000\nTimeseal=0"})
    EXPECT_NE(written.find(key), std::string::npos) << key;
  // A value longer than an edit holds is cut to what it showed.
  EXPECT_NE(written.find("Login=" + huge.substr(0, 32767) + "\n"), std::string::npos);
  // The settings written read back as they were shown.
  TSettings reread;
  // Reading the written file back must give the same board and bot settings the form holds.
  ASSERT_TRUE(LoadSettings(Ini, reread));
  EXPECT_EQ(reread.Board, Form->Core.Settings().Board);
  EXPECT_EQ(reread.Bot, Form->Core.Settings().Bot);
}
