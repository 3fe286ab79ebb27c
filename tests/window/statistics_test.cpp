// Game > Statistics over a small store beside the settings file, and the
// stored games it opens in read-only tabs.

#include "app/gametabs.h"
#include "app/mainform.h"
#include "app/tabcontrol.h"
#include "chess/game.h"
#include "chess/notation.h"
#include "chess/pgn.h"
#include "dialogs/statisticsdialog.h"
#include "formprobe.h"
#include "ics/icsgame.h"
#include "store/gamestore.h"
#include "views/assets.h"
#include "views/sideview.h"
#include "views/statusview.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Start is the store's opening time and the start time of the first stored game; each later game
// starts one second after the one before, because of `when++`.
constexpr int64_t Start = 1'800'000'000;

// One game for StoreGames to write: its opponent, whether it is rated, its pool type, its moves in
// SAN from the initial position, and how it ended.
struct TGameToStore {
  const char *Opponent;
  bool Rated;
  const char *Type;
  std::vector<std::string> Sans;
  const char *Result; // empty: left open, as by a killed program
  // Reason is used only when Result is not empty, as part of the end written by EndGame.
  const char *Reason;
};

// The account is White in each game; its PGN as the program writes it.
void StoreGames(const std::string &path, const std::vector<TGameToStore> &games) {
  // The store must open fresh at path. Each game is begun, then given all its moves in one call,
  // then ended only if it has a result, in that order.
  TGameStore store;
  QCOMPARE(store.Open(path, Start), TStoreState::Open);
  int64_t when = Start;
  for (const TGameToStore &played : games) {
    // Every game shares the server, the account, both ratings and the 180+0 control; only the
    // opponent, the rated flag, the type and the start time vary. The first game starts at
    // 1,800,000,000, the second at 1,800,000,001.
    TGameFacts facts{"FICS",      "OstrelBot", played.Opponent, 1700, 1650, played.Rated,
                     played.Type, "180+0",     "chess",         true, true, "Stockfish",
                     "",          "",          when++};
    const int64_t id = store.BeginGame(facts);
    QVERIFY(id > 0);
    TGame game;
    // The game is replayed beside the stored moves so that WritePgn can write its PGN from real
    // positions; an illegal SAN fails the test at ParseMove.
    NewGame(game, "");
    std::vector<TMoveFacts> moves;
    std::vector<std::string> comments;
    for (const std::string &san : played.Sans) {
      const int ply = int(moves.size());
      TMoveFacts move;
      move.Ply = ply;
      move.San = san;
      // Each side loses one second per full move. Plies 0 and 1 leave 179000 ms, plies 2 and 3
      // leave 178000, which are the clocks the stepping test expects after three plies.
      move.ClockMs = 180000 - 1000 * int64_t(ply / 2 + 1);
      // Even plies are White's and the account is White, so those moves are marked Mine with a 100
      // ms lag; the opponent's moves carry -1.
      move.Mine = ply % 2 == 0;
      move.LagMs = move.Mine ? 100 : -1;
      moves.push_back(move);
      // One clock comment per ply keeps the comments in step with the moves for WritePgn.
      comments.push_back(ClockComment(move.ClockMs));
      TMove m;
      QVERIFY(ParseMove(game.Pos, san, m));
      PlayMove(game, m);
    }
    QVERIFY(store.AddMoves(id, moves));
    // With no result, EndGame is skipped, so the store keeps the game begun with only its moves;
    // the Carl game depends on this.
    if (*played.Result) {
      const TPgnHeader header{"FICS rated blitz game", "freechess.org", "OstrelBot",
                              played.Opponent,         played.Result,   {{"TimeControl", "180+0"}}};
      // The stored end carries the result, the reason, an end time and the full PGN text followed
      // by a CRLF.
      QVERIFY(store.EndGame(id, {played.Result, played.Reason, when + 100,
                                 WritePgn(game, header, comments) + "\r\n"}));
    }
  }
}

// Collects a row's cell texts from left to right; each cell in the row must have an item, since
// item() is used without a check.
QStringList RowTexts(const QTableWidget *table, int row) {
  QStringList texts;
  for (int column = 0; column < table->columnCount(); ++column)
    texts << table->item(row, column)->text();
  return texts;
}

} // namespace

class TStatisticsTest : public QObject {
  Q_OBJECT

private:
  // Holds the settings file, the program's data folder and the games store for every test in the
  // class.
  QTemporaryDir Folder;
  std::unique_ptr<TMainForm> Form;

  // Removing the settings file first makes each form start from defaults, and any error the form
  // reports fails the test at once.
  TMainForm &Make() {
    QFile::remove(Folder.filePath("ostrel_ics.ini"));
    Form = std::make_unique<TMainForm>(Folder.filePath("ostrel_ics.ini").toStdString(),
                                       Folder.filePath("ostrel_ics").toStdString());
    Form->ReportError = [](const QString &text) { QFAIL(qPrintable(text)); };
    return *Form;
  }

  // Opens Game > Statistics and hands the shown form to look.
  void OpenStatistics(TMainForm &form, const std::function<void(TStatisticsDialog &)> &look) {
    // The dialog is modal, so trigger() returns only once it closes. The zero-delay timer runs
    // inside the dialog's loop, finds it as the active modal widget, hands it to look, and rejects
    // it if look left it open; seen proves the dialog appeared.
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
      auto *dialog = dynamic_cast<TStatisticsDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      seen = true;
      look(*dialog);
      if (dialog->isVisible())
        dialog->reject();
    });
    MenuItem(form, "S&tatistics...")->trigger();
    QVERIFY(seen);
  }

private slots:
  void initTestCase() {
    std::string error;
    QVERIFY2(LoadAssets(error), error.c_str());
  }
  // Each test makes its own store, so the database file is removed only after the form that used
  // it has gone.
  void cleanup() {
    Form.reset();
    QFile::remove(Folder.filePath("games.sqlite"));
  }

  void ShowsThePoolsAndSteppingThroughAStoredGame() {
    const std::string path = Folder.filePath("games.sqlite").toStdString();
    // A won and a lost rated blitz game, plus an unfinished unrated lightning game.
    StoreGames(
        path, {
                  {"Anna", true, "blitz", {"e4", "e5", "Nf3", "Nc6", "Bb5"}, "1-0", "Anna resigns"},
                  {"Bob", true, "blitz", {"d4", "d5"}, "0-1", "OstrelBot forfeits on time"},
                  {"Carl", false, "lightning", {"c4", "e5", "Nc3"}, "", ""},
              });
    TMainForm &form = Make();
    // Each entry names the opponent whose row is opened, the caption its tab must get, and how
    // many plies the opened game holds.
    struct TOpen {
      const char *Opponent;
      QString Caption;
      int Plies;
    } opens[] = {
        {"Anna", "stored OstrelBot-Anna 1-0", 5},
        // Left open by a killed run: made from its stored moves.
        {"Carl", "stored OstrelBot-Carl *", 3},
    };
    for (const TOpen &open : opens) {
      OpenStatistics(form, [&](TStatisticsDialog &dialog) {
        auto *pools = Region<QTableWidget>(dialog, "pools");
        // Rated blitz counts Anna's win and Bob's loss: two games and a 50.0 % score, with a lag
        // of 100 ms taken from the account's moves.
        QCOMPARE(pools->rowCount(), 2);
        QCOMPARE(RowTexts(pools, 0),
                 QStringList({"rated blitz", "2", "50.0 %", "1", "0", "1", "1", "100 ms", "-"}));
        // The unfinished game is played, but neither won nor lost.
        QCOMPARE(RowTexts(pools, 1),
                 QStringList({"unrated lightning", "1", "-", "0", "0", "0", "0", "100 ms", "-"}));
        auto *games = Region<QTableWidget>(dialog, "games");
        // All three games are listed, including the unfinished one.
        QCOMPARE(games->rowCount(), 3);
        for (int row = 0; row < games->rowCount(); ++row) {
          // Column 2 holds the opponent; the matching row is opened by double-clicking its first
          // cell.
          if (games->item(row, 2)->text() != open.Opponent)
            continue;
          const QRect cell = games->visualItemRect(games->item(row, 0));
          // A double click is two presses, the second one sent as a double click.
          QTest::mouseClick(games->viewport(), Qt::LeftButton, {}, cell.center());
          QTest::mouseDClick(games->viewport(), Qt::LeftButton, {}, cell.center());
        }
      });
      TGameTabs &tabs = form.GameTabs();
      // The opened game becomes the current tab; if there is none, the status line's text becomes
      // the failure message.
      TIcsGame *game = tabs.Current();
      QVERIFY2(game, qPrintable(form.StatusLine().StatusText));
      QCOMPARE(tabs.Control()->Tabs->tabText(tabs.IndexOf(game)), open.Caption);
      QCOMPARE(form.ShownModel(), game);
      QVERIFY(game->Title().starts_with("stored game"));
      QCOMPARE(game->Game.PlyCount, open.Plies);
      QCOMPARE(game->ShownPlies(), open.Plies);

      TSideView &side = form.Side();
      // At the start, White's clock shows the full 180000 ms of the 180+0 control.
      QTest::keyClick(&side, Qt::Key_Home);
      QCOMPARE(game->ShownPlies(), 0);
      QCOMPARE(game->ClockMs(TSide::White), int64_t(180000));
      QTest::keyClick(&side, Qt::Key_Right);
      QTest::keyClick(&side, Qt::Key_Right);
      QTest::keyClick(&side, Qt::Key_Right);
      QCOMPARE(game->ShownPlies(), 3);
      // The clocks as the shown move left them, not as the game ended.
      QCOMPARE(game->ClockMs(TSide::White), int64_t(178000));
      // Black's last shown move is ply 1, which left 179000 ms.
      QCOMPARE(game->ClockMs(TSide::Black), int64_t(179000));
      QTest::keyClick(&side, Qt::Key_End);
      QCOMPARE(game->ShownPlies(), open.Plies);

      // A stored game is read-only and not in play, yet its tab closes like any other.
      QVERIFY(!game->CanUserMove());
      QCOMPARE(game->Message, std::string("A stored game: no moves can be made in it"));
      QVERIFY(!game->IsPlaying());
      const int count = tabs.Count();
      QVERIFY(tabs.Close(tabs.IndexOf(game)));
      QCOMPARE(tabs.Count(), count - 1);
    }
  }

  // 2048 bytes of '#' are not a readable store, so the dialog shows only the problem line and no
  // tables.
  void AnUnreadableStoreIsSaidInOneLine() {
    QFile file(Folder.filePath("games.sqlite"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, '#'));
    file.close();
    TMainForm &form = Make();
    OpenStatistics(form, [](TStatisticsDialog &dialog) {
      auto *line = Region<QLabel>(dialog, "lblProblem");
      QVERIFY2(line->text().contains("damaged"), qPrintable(line->text()));
      QVERIFY(!dialog.findChild<QTableWidget *>());
    });
  }
};

QTEST_MAIN(TStatisticsTest)
#include "statistics_test.moc"
