// Mouse and keyboard input on the board, and the move that reaches the model.

#include "chess/position.h"
#include "testmodel.h"
#include "views/boardview.h"
#include "views/sideview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace {

// Drives a 480 x 400 board (squares of 50, the board from x = 40) with a
// small script: "click e2", "rclick e2", "drag e2 e4", "drag e2 off",
// "press e2", "moveby 3 0", "release e2", "key Enter", "choose 1".
class TBoardDriver {
public:
  // Flipped and Allowed are set, and the view is sized, before the first UpdatePosition and
  // RenderBuffer, so the first frame and every SquareRect reflect the 480 x 400 geometry and the
  // chosen orientation.
  TBoardDriver(const std::string &fen, bool flipped, bool allowed)
      : Model(fen), View(nullptr, &Model) {
    Model.Flipped = flipped;
    Model.Allowed = allowed;
    View.resize(480, 400);
    View.UpdatePosition();
    View.RenderBuffer();
  }

  // "off" gives a point in the left margin, outside every square. Any other name goes through
  // SquareRect, so a flipped board needs no extra handling here: the same name lands on the
  // mirrored pixel.
  QPoint Centre(const std::string &square) {
    if (square == "off")
      return {10, 200};
    return View.SquareRect(ParseSquare(square)).center();
  }

  // Synthesises one mouse event and keeps track of the buttons held. The event carries both the
  // widget point and its global point from mapToGlobal.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // A release reports no buttons held and a press reports only its own button. A move repeats
    // the buttons kept from the last event, so a move during "drag" carries LeftButton and a move
    // after a finished click carries none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove        ? Buttons
                                                                     : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(View.mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&View, &event);
    // Buttons and Pointer persist between steps, so "moveby" and "release" continue from wherever
    // the last event left the pointer.
    Buttons = held;
    Pointer = at;
    View.RenderBuffer();
  }

  void Key(const std::string &name) {
    // keys.at throws on a name missing from the table, so a misspelt key in a script stops the
    // test instead of being skipped.
    static const std::map<std::string, int> keys = {
        {"Enter", Qt::Key_Return}, {"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape},
        {"Left", Qt::Key_Left},    {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},    {"Q", Qt::Key_Q},         {"N", Qt::Key_N},
        {"R", Qt::Key_R},          {"B", Qt::Key_B},         {"X", Qt::Key_X},
        {"K", Qt::Key_K},          {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
        {"PageUp", Qt::Key_PageUp}};
    QKeyEvent event(QEvent::KeyPress, keys.at(name), Qt::NoModifier);
    QApplication::sendEvent(&View, &event);
    View.RenderBuffer();
  }

  // Steps are split on ';' and each is read as a verb plus up to two words. Missing words stay
  // empty and a leading blank after ';' is skipped by >>, so "click e2; click e4" yields two click
  // steps.
  void Run(const std::string &script) {
    std::istringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
      std::istringstream words(step);
      std::string verb, a, b;
      words >> verb >> a >> b;
      if (verb == "click") {
        Mouse(QEvent::MouseButtonPress, Centre(a), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, Centre(a), Qt::LeftButton);
      } else if (verb == "rclick") {
        Mouse(QEvent::MouseButtonPress, Centre(a), Qt::RightButton);
        Mouse(QEvent::MouseButtonRelease, Centre(a), Qt::RightButton);
      } else if (verb == "drag") {
        // The drag is four equal moves. For e2 to e4, 100 pixels apart, each move is 25 pixels, so
        // the first move already passes the four-pixel drag threshold.
        const QPoint from = Centre(a), to = Centre(b);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
          Mouse(QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton);
      } else if (verb == "press") {
        // Leaves the left button held, so later "moveby" and "release" steps can probe the drag
        // threshold.
        Mouse(QEvent::MouseButtonPress, Centre(a), Qt::LeftButton);
      } else if (verb == "moveby") {
        // The offset is relative to the last pointer position, not to a square's centre.
        Mouse(QEvent::MouseMove, Pointer + QPoint(std::stoi(a), std::stoi(b)), Qt::NoButton);
      } else if (verb == "release") {
        Mouse(QEvent::MouseButtonRelease, Pointer, Qt::LeftButton);
      } else if (verb == "key") {
        Key(a);
      } else if (verb == "choose") {
        // Index a picks a chooser cell. The cells hold queen, knight, rook and bishop in that
        // order, with a fifth cell for the king only in suicide chess, as the chooser tests check.
        Mouse(QEvent::MouseButtonPress, View.ChoiceRect(std::stoi(a)).center(), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, View.ChoiceRect(std::stoi(a)).center(), Qt::LeftButton);
      } else {
        // Records a failure but keeps running the remaining steps.
        ADD_FAILURE() << "unknown step " << step;
      }
    }
  }

  // Joins the submitted moves with single blanks. It gives an empty string when nothing was
  // submitted, which is what the cases with a blank Move compare against.
  std::string Submitted() const {
    std::string all;
    for (const std::string &m : Model.Submitted)
      all += (all.empty() ? "" : " ") + m;
    return all;
  }

  // Model is declared before View, so it is constructed first and &Model is usable when the
  // initializer list builds View.
  TTestModel Model;
  TBoardView View;
  Qt::MouseButtons Buttons;
  QPoint Pointer;
};

const std::string Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// A white pawn on b7 and a black pawn on g2, one step from promotion, with White to move.
// PromoteBlack is the same position with Black to move.
const std::string Promote = "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1";
const std::string PromoteBlack = "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1";
// The castling field names the rook files G and B. With the king on f1, both castling moves are
// written king to rook (f1g1, f1b1), and the c7 pawn can promote by taking the rook on b8.
const std::string Promote960 = "1r2k3/2P5/8/8/8/8/8/1R3KR1 w GB - 0 1";

struct TInputCase {
  const char *Name;
  // Fen is a reference to one of the namespace-scope strings above, which outlive the table.
  const std::string &Fen;
  bool Flipped;
  bool Allowed;
  const char *Script;
  const char *Move;     // what reached SubmitMove, blank-separated
  const char *Selected; // square still picked up, or "-"
};

// In the keyboard cases the first key only shows the cursor, on e2. In "keyboard path", Enter
// shows it, Left reaches d2, Enter lifts d2, Up Up reaches d4 and Enter plays d2d4. In the flipped
// case Right moves toward the a-file and Down toward rank 8, giving d2d3.
const TInputCase InputCases[] = {
    {"click-click", Start, false, true, "click e2; click e4", "e2e4", "-"},
    {"click-click flipped", Start, true, true, "click g1; click f3", "g1f3", "-"},
    {"drag", Start, false, true, "drag e2 e4", "e2e4", "-"},
    {"drag flipped", Start, true, true, "drag d2 d3", "d2d3", "-"},
    {"drop off the board", Start, false, true, "drag e2 off", "", "-"},
    {"drop on an illegal square", Start, false, true, "drag e2 e5", "", "-"},
    {"drop back on its square keeps it", Start, false, true, "drag e2 e2", "", "e2"},
    {"drag of 3 pixels is a click", Start, false, true, "press e2; moveby 3 3; release", "", "e2"},
    {"drag of 4 pixels is a drag", Start, false, true, "press e2; moveby 4 0; release", "", "e2"},
    {"second click puts it down", Start, false, true, "click e2; click e2", "", "-"},
    {"click on another own piece", Start, false, true, "click e2; click d2; click d4", "d2d4", "-"},
    {"click on an empty square drops", Start, false, true, "click e2; click e5", "", "-"},
    {"click outside drops", Start, false, true, "click e2; click off", "", "-"},
    {"right button drops", Start, false, true, "click e2; rclick e4", "", "-"},
    {"piece of the side not to move", Start, false, true, "click e7; click e5", "", "-"},
    {"piece without moves", Start, false, true, "click a1", "", "-"},
    {"refused when the user may not move", Start, false, false, "click e2; click e4", "", "-"},
    {"refused drag", Start, false, false, "drag e2 e4", "", "-"},
    {"keyboard path", Start, false, true,
     "key Enter; key Left; key Enter; key Up; key Up; key Enter", "d2d4", "-"},
    {"keyboard flipped", Start, true, true, "key Right; key Right; key Enter; key Down; key Enter",
     "d2d3", "-"},
    {"space picks up too", Start, false, true, "key Space; key Space; key Up; key Space", "e2e3",
     "-"},
    {"escape drops", Start, false, true, "key Enter; key Enter; key Escape; key Up; key Enter", "",
     "-"},
    {"promotion chooser queen", Promote, false, true, "click b7; click b8; choose 0", "b7b8q", "-"},
    {"promotion chooser knight", Promote, false, true, "click b7; click b8; choose 1", "b7b8n",
     "-"},
    {"promotion by drag and key", Promote, false, true, "drag b7 b8; key B", "b7b8b", "-"},
    {"promotion by enter", Promote, false, true, "click b7; click b8; key Enter", "b7b8q", "-"},
    {"promotion flipped", Promote, true, true, "click b7; click b8; choose 2", "b7b8r", "-"},
    {"black promotion", PromoteBlack, false, true, "click g2; click g1; choose 3", "g2g1b", "-"},
    {"chooser closed by escape keeps the pawn", Promote, false, true,
     "click b7; click b8; key Escape", "", "b7"},
    {"escape twice drops the pawn", Promote, false, true,
     "click b7; click b8; key Escape; key Escape", "", "-"},
    {"chooser closed by the right button", Promote, false, true, "click b7; click b8; rclick b8",
     "", "b7"},
    {"chooser closed by a click outside", Promote, false, true, "click b7; click b8; click h1", "",
     "b7"},
    {"other keys leave the chooser", Promote, false, true, "click b7; click b8; key X; choose 1",
     "b7b8n", "-"},
    {"chess960 promotion by capture", Promote960, false, true, "click c7; click b8; choose 0",
     "c7b8q", "-"},
    {"chess960 castling king to rook", Promote960, false, true, "click f1; click g1", "f1g1", "-"},
    {"chess960 castling by drag", Promote960, false, true, "drag f1 b1", "f1b1", "-"},
};

} // namespace

TEST(BoardInput, ScriptedInputReachesTheModel) {
  for (const TInputCase &c : InputCases) {
    // A fresh driver per case, so no selection, cursor or submission carries over from the
    // previous script.
    TBoardDriver driver(c.Fen, c.Flipped, c.Allowed);
    driver.Run(c.Script);
    EXPECT_EQ(driver.Submitted(), c.Move) << c.Name;
    // The leftover selection is compared by name, or "-" when nothing is held.
    EXPECT_EQ(driver.View.SelectedSquare() == NoSquare ? "-"
                                                       : SquareName(driver.View.SelectedSquare()),
              c.Selected)
        << c.Name;
    // Every move in these scripts comes from the board, so none may be flagged as the engine's.
    EXPECT_FALSE(driver.Model.SubmittedByEngine) << c.Name;
  }
}

TEST(BoardInput, MessagesFromPickingUp) {
  TBoardDriver driver(Start, false, true);
  // The a1 rook is shut in by its own pieces, so lifting it is refused with an alerting message.
  // Lifting the e2 pawn afterwards clears both the text and the alert.
  driver.Run("click a1");
  EXPECT_EQ(driver.Model.Message, "No legal moves");
  EXPECT_TRUE(driver.Model.MessageAlert);
  driver.Run("click e2");
  EXPECT_EQ(driver.Model.Message, "");
  EXPECT_FALSE(driver.Model.MessageAlert);

  // Allowed false makes the model refuse the user's moves: the click leaves a message and no
  // selection.
  TBoardDriver refused(Start, false, false);
  refused.Run("click e2");
  EXPECT_EQ(refused.Model.Message, "Not your move");
  EXPECT_EQ(refused.View.SelectedSquare(), NoSquare);
}

TEST(BoardInput, APieceInHandIsNoPieceOnTheSquareOfItsKind) {
  // A drop keeps its piece kind where a move keeps its square: the knight in
  // hand (kind 2) must not make the shut-in bishop on c1 (square 2) movable.
  TBoardDriver driver(Start, false, true);
  // The game is replaced with a Crazyhouse position holding a knight in hand. UpdatePosition tells
  // the view of the new game, which it would otherwise not read before the clicks.
  NewGame(driver.Model.Game, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[N] w KQkq - 0 1",
          TVariant::Crazyhouse);
  driver.View.UpdatePosition();
  driver.Run("click c1");
  EXPECT_EQ(driver.Model.Message, "No legal moves");
  EXPECT_EQ(driver.View.SelectedSquare(), NoSquare);
  // The blank after ';' is optional, because >> skips leading whitespace.
  driver.Run("click b1;click c3");
  EXPECT_EQ(driver.Submitted(), "b1c3");
}

TEST(BoardInput, ChooserCellsRunFromThePromotionSquare) {
  const struct {
    const std::string &Fen;
    bool Flipped;
    const char *Pawn, *Target;
    // Step is +1 when the promotion square is at the top of the screen, so the cells run downward
    // from it, and -1 when it is at the bottom. For example, unflipped b8 sits at y = 0 and cell i
    // at y = 50 * i, while flipped b8 sits at y = 350 and cell 3 at y = 200.
    int Step; // +1 downwards, -1 upwards
  } cases[] = {
      {Promote, false, "b7", "b8", +1},
      {Promote, true, "b7", "b8", -1},
      {PromoteBlack, false, "g2", "g1", -1},
      {PromoteBlack, true, "g2", "g1", +1},
  };
  for (const auto &c : cases) {
    TBoardDriver driver(c.Fen, c.Flipped, true);
    driver.Run(std::string("click ") + c.Pawn + "; click " + c.Target);
    const std::vector<TMove> choices = driver.View.OpenChoices();
    ASSERT_EQ(choices.size(), 4u);
    const QRect target = driver.View.SquareRect(ParseSquare(c.Target));
    // The fixed order of the choices, matching the indices that "choose" uses.
    const int order[4] = {ptQueen, ptKnight, ptRook, ptBishop};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(driver.View.ChoiceRect(i), target.translated(0, c.Step * i * 50)) << i;
      EXPECT_EQ(choices[i].Promotion, order[i]);
    }
  }
}

// Where the king is an ordinary piece a pawn may become one, so the chooser
// offers it there, last, and the K key takes it; elsewhere it never does.
TEST(BoardInput, TheChooserOffersTheKingOnlyInSuicide) {
  const struct {
    TVariant Variant;
    size_t Choices;
    const char *ByKey; // the move after "key K", or ""
  } cases[] = {
      {TVariant::Standard, 4, ""},
      {TVariant::Crazyhouse, 4, ""},
      {TVariant::Losers, 4, ""},
      {TVariant::Suicide, 5, "b7b8k"},
  };
  for (const auto &c : cases) {
    // The same position is replayed under each variant by NewGame. Only suicide adds a fifth
    // choice with the king last, and only there does the K key submit a move.
    TBoardDriver driver(Promote, false, true);
    NewGame(driver.Model.Game, Promote, c.Variant);
    driver.View.UpdatePosition();
    driver.Run("click b7; click b8");
    const std::vector<TMove> choices = driver.View.OpenChoices();
    ASSERT_EQ(choices.size(), c.Choices) << int(c.Variant);
    EXPECT_EQ(choices.back().Promotion, c.Choices == 5 ? ptKing : ptBishop);
    driver.Run("key K");
    // In the other variants K matches no choice and nothing is submitted.
    EXPECT_EQ(driver.Submitted(), c.ByKey) << int(c.Variant);
  }
  TBoardDriver chosen(Promote, false, true);
  NewGame(chosen.Model.Game, Promote, TVariant::Suicide);
  chosen.View.UpdatePosition();
  chosen.Run("click b7; click b8");
  // Rendered at ratio 1, so image pixels line up with ChoiceRect's logical coordinates.
  const QImage frame = chosen.View.RenderBuffer(1);
  const QRect cell = chosen.View.ChoiceRect(4);
  int drawn = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      drawn += frame.pixelColor(x, y) != Qt::white ? 1 : 0;
  // More than a tenth of the cell must be non-white; for a 50 x 50 cell that means more than 250
  // pixels.
  EXPECT_GT(drawn, cell.width() * cell.height() / 10) << "the king is drawn in its cell";
  chosen.Run("choose 4");
  EXPECT_EQ(chosen.Submitted(), "b7b8k");
}

TEST(BoardInput, UpdatePositionKeepsSelectionOnlyWhenUnchanged) {
  TBoardDriver driver(Start, false, true);
  driver.Run("click e2");
  // The position has not changed, so the e2 selection survives the update.
  driver.View.UpdatePosition();
  EXPECT_EQ(driver.View.SelectedSquare(), ParseSquare("e2"));
  driver.Model.Play({"e2e4"});
  // After the model plays e2e4 the position differs, and the update drops the selection together
  // with its targets.
  driver.View.UpdatePosition();
  EXPECT_EQ(driver.View.SelectedSquare(), NoSquare);
  driver.Run("click e4");
  EXPECT_EQ(driver.Submitted(), "") << "the old targets went with the selection";
}

TEST(BoardInput, KeyboardCursorStaysOnTheBoard) {
  // From any start square, ten Left-plus-Down pairs reach the bottom-left corner of the screen,
  // which is a1 normally and h8 when flipped. The test therefore shows that the cursor stops at
  // the edge instead of leaving the board.
  for (bool flipped : {false, true}) {
    TBoardDriver driver(Start, flipped, true);
    driver.Run("key Left");
    EXPECT_TRUE(driver.View.CursorVisible());
    for (int i = 0; i < 10; ++i)
      driver.Run("key Left; key Down");
    EXPECT_EQ(SquareName(driver.View.Cursor()), flipped ? "h8" : "a1");
    driver.Run("click e2");
    EXPECT_FALSE(driver.View.CursorVisible()) << "a press hides the cursor";
    driver.Run("click e4");
    EXPECT_EQ(SquareName(driver.View.Cursor()), "e4") << "the cursor follows the move";
    // Setting the same model again puts the cursor back on e2.
    driver.View.SetModel(&driver.Model);
    EXPECT_EQ(SquareName(driver.View.Cursor()), "e2");
  }
}

TEST(BoardInput, DragStartsAfterFourPixelsOnOneAxis) {
  const struct {
    int Dx, Dy;
    bool Drags;
  } cases[] = {{3, 3, false}, {-3, 0, false}, {4, 0, true}, {0, -4, true}, {3, 4, true}};
  for (const auto &c : cases) {
    TBoardDriver driver(Start, false, true);
    driver.Run("press e2; moveby " + std::to_string(c.Dx) + " " + std::to_string(c.Dy));
    EXPECT_EQ(driver.View.IsDragging(), c.Drags) << c.Dx << "," << c.Dy;
    EXPECT_EQ(driver.View.SelectedSquare(), ParseSquare("e2"));
  }
}

TEST(BoardInput, PastPositionTakesNoMoveAndEndReturns) {
  TBoardDriver driver(Start, false, true);
  // Four plies are played, then two PageUp presses show the position after ply 2, Black's e5,
  // numbered "1…".
  driver.Model.Play({"e2e4", "e7e5", "g1f3", "b8c6"});
  int stepped = 0;
  driver.View.OnStepped = [&] { ++stepped; };
  driver.Run("key PageUp; key PageUp");
  EXPECT_EQ(driver.Model.ShownPlies(), 2);
  EXPECT_EQ(SteppedBackNote(driver.Model).toStdString(), "1\u2026 e5 \u2014 End returns");
  // On an earlier position, neither clicks nor drags submit anything; they leave no selection and
  // raise an alert.
  driver.Run("click g1; click f3; drag d2 d4");
  EXPECT_EQ(driver.Submitted(), "") << "no move on an earlier position";
  EXPECT_EQ(driver.View.SelectedSquare(), NoSquare);
  EXPECT_TRUE(driver.Model.MessageAlert);
  driver.Run("key Home");
  EXPECT_EQ(driver.Model.ShownPlies(), 0);
  driver.Run("key End");
  EXPECT_FALSE(driver.Model.SteppedBack());
  EXPECT_EQ(SteppedBackNote(driver.Model), "");
  // OnStepped fired four times: once for each PageUp, once for Home and once for End.
  EXPECT_EQ(stepped, 4);
  driver.Run("click d2; click d4");
  EXPECT_EQ(driver.Submitted(), "d2d4") << "at the game's position moves go again";
}

// The note of an earlier position numbers the moves as players do; the
// board under it is painted as if the game stood there.
TEST(BoardInput, AnEarlierPositionIsNamedByItsMoveAndLeavesTheBoardUncovered) {
  const struct {
    const char *Fen;
    int Shown;
    const char *Note;
  } cases[] = {
      {"", 5, "3. Bc4 \u2014 End returns"},
      {"", 4, "2\u2026 Nc6 \u2014 End returns"},
      {"", 0, "the start \u2014 End returns"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3", 1,
       "3\u2026 e5 \u2014 End returns"},
  };
  for (const auto &c : cases) {
    // *c.Fen is false only for the empty string, which selects the start position.
    const std::string fen = *c.Fen ? c.Fen : Start;
    for (const bool flipped : {false, true}) {
      TBoardDriver stepped(fen, flipped, true);
      if (*c.Fen)
        stepped.Model.Play({"e7e5", "g1f3"});
      else
        stepped.Model.Play({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"});
      stepped.Model.StepTo(c.Shown);
      EXPECT_EQ(SteppedBackNote(stepped.Model).toStdString(), c.Note) << c.Shown;
      // A second board plays the same first c.Shown plies forward from scratch. Its render must
      // equal the stepped-back one pixel for pixel, so nothing marks that the first board is
      // showing the past.
      TBoardDriver there(fen, flipped, true);
      for (int ply = 0; ply < c.Shown; ++ply)
        PlayMove(there.Model.Game, stepped.Model.Game.Moves[size_t(ply)]);
      stepped.View.UpdatePosition();
      there.View.UpdatePosition();
      EXPECT_EQ(stepped.View.RenderBuffer(), there.View.RenderBuffer())
          << c.Note << (flipped ? " flipped" : "");
    }
  }
}

TEST(BoardInput, PremoveWhileTheOpponentIsToMove) {
  // The user plays Black; White is to move.
  const struct {
    const char *Name;
    const std::string &Fen;
    bool PremoveAllowed;
    const char *Script;
    const char *Premove; // the model's premove afterwards, or ""
  } cases[] = {
      {"click-click", Start, true, "click e7; click e5", "e7e5"},
      {"drag", Start, true, "drag g8 f6", "g8f6"},
      {"path blocked now", Start, true, "click c8; click g4", "c8g4"},
      {"a second premove replaces the first", Start, true, "click e7; click e5; drag d7 d5",
       "d7d5"},
      {"right click cancels", Start, true, "click e7; click e5; rclick a1", ""},
      {"escape cancels", Start, true, "drag e7 e5; key Escape", ""},
      {"the opponent's pieces stay put", Start, true, "click e2; click e4", ""},
      {"off the piece's reach", Start, true, "click g8; click g5", ""},
      {"promotion chooser", Promote, true, "click g2; click g1; choose 1", "g2g1n"},
      {"not offered", Start, false, "click e7; click e5", ""},
  };
  for (const auto &c : cases) {
    // Flipped with Allowed false: the user sits on Black's side while White is to move, so any
    // move made goes to the model's Premove rather than SubmitMove.
    TBoardDriver driver(c.Fen, true, false);
    driver.Model.PremoveAllowed = c.PremoveAllowed;
    driver.Run(c.Script);
    // The premove as UCI text, or "" when none is set.
    EXPECT_EQ(driver.Model.Premove ? MoveToUci(*driver.Model.Premove) : "", c.Premove) << c.Name;
    EXPECT_EQ(driver.Submitted(), "") << c.Name << ": nothing goes to the server yet";
    // Whether a premove was stored, replaced or cancelled, no piece stays lifted afterwards.
    EXPECT_EQ(driver.View.SelectedSquare(), NoSquare) << c.Name;
  }
}

TEST(BoardInput, PremoveSquaresAreMarked) {
  TBoardDriver driver(Start, true, false);
  driver.Model.PremoveAllowed = true;
  // Samples a pixel in the middle of the square's width, three pixels below its top edge.
  const auto colourAt = [&](const char *square) {
    const QRect r = driver.View.SquareRect(ParseSquare(square));
    return driver.View.RenderBuffer().pixel(r.left() + r.width() / 2, r.top() + 3);
  };
  // Baselines taken before any premove, for the from square, the to square and an unrelated
  // square.
  const QRgb e5 = colourAt("e5"), e7 = colourAt("e7"), d5 = colourAt("d5");
  driver.Run("click e7; click e5");
  EXPECT_NE(colourAt("e5"), e5);
  EXPECT_NE(colourAt("e7"), e7);
  EXPECT_EQ(colourAt("d5"), d5);
  // A right click on the board cancels the premove, and its marks disappear with it.
  driver.Run("rclick e5");
  EXPECT_EQ(colourAt("e5"), e5) << "a cancelled premove leaves no mark";
}

TEST(BoardInput, PremoveMarksHideWhileSteppedBack) {
  TBoardDriver driver(Start, true, false);
  driver.Model.PremoveAllowed = true;
  driver.Model.Play({"e2e4", "e7e5"});
  const auto colourAt = [&](const char *square) {
    const QRect r = driver.View.SquareRect(ParseSquare(square));
    return driver.View.RenderBuffer().pixel(r.left() + r.width() / 2, r.top() + 3);
  };
  const QRgb d6 = colourAt("d6"), d7 = colourAt("d7");
  // The premove d7d6 is made first, then PageUp steps back one ply.
  driver.Run("click d7; click d6; key PageUp");
  ASSERT_TRUE(driver.Model.SteppedBack());
  EXPECT_EQ(colourAt("d6"), d6) << "no mark on an earlier position";
  EXPECT_EQ(colourAt("d7"), d7);
  ASSERT_TRUE(driver.Model.Premove) << "stepping back keeps the premove";
  EXPECT_EQ(MoveToUci(*driver.Model.Premove), "d7d6");
  // Returning to the last move shows the premove marks again, since the premove itself was kept.
  driver.Run("key End");
  EXPECT_NE(colourAt("d6"), d6) << "the marks come back at the last move";
  EXPECT_NE(colourAt("d7"), d7);
}
