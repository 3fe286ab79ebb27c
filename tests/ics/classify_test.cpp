/*
 * Checks ClassifyLine, which turns one raw server line into a typed TIcsEvent, along with its
 * helpers StripPrompts and ParseHandle. Describe renders an event as its kind name followed by
 * every field that differs from an empty event. Each expected string therefore lists exactly the
 * fields a line must set, and a stray field from another format fails the row. One event object is
 * reused across the big table, so every row also checks that classifying resets all fields.
 * Accepted lines sit beside near misses that must fall back to plain ieLine.
 */
#include "ics/classify.h"
#include "ics/events.h"
#include "ics/style12.h"

#include <gtest/gtest.h>

namespace {

// Names are indexed by the enum value, so this relies on the kinds being numbered from 0 in
// exactly this order.
const char *KindName(TIcsEventKind kind) {
  static const char *const names[] = {
      "ieLine",         "iePrompt",   "ieLogin",      "iePassword",      "ieGuestName",
      "ieSessionStart", "ieStyle12",  "ieGameStart",  "ieGameEnd",       "ieCreating",
      "ieChallenge",    "ieOffer",    "ieChat",       "ieSeek",          "ieSeekRemove",
      "ieSeekClear",    "ieHoldings", "ieGameListed", "iePlayersListed", "ieListingEnd"};
  // Adding a kind after ieListingEnd fails the build until its name is appended here.
  static_assert(std::size(names) == ieListingEnd + 1, "a name for every kind");
  return names[kind];
}

// The kind and every field that differs from an empty event; Text only when
// it differs from the line.
std::string Describe(const TIcsEvent &e, const std::string &line) {
  std::string out = KindName(e.Kind);
  auto text = [&](const char *name, const std::string &value) {
    if (!value.empty())
      out += std::string(" ") + name + "=" + value;
  };
  auto number = [&](const char *name, long long value) {
    if (value != 0)
      out += std::string(" ") + name + "=" + std::to_string(value);
  };
  // Text is shown only when the event rewrote the line, for example after a prompt was stripped.
  if (e.Text != line)
    out += " Text=" + e.Text;
  // Board events are compared through their FEN, so the expected strings test the converted
  // position rather than the raw fields.
  if (e.Kind == ieStyle12)
    out += " Fen=" + Style12ToFen(e.Style12);
  number("GameNo", e.GameNo);
  text("White", e.White);
  text("Black", e.Black);
  text("WhiteRating", e.WhiteRating);
  text("BlackRating", e.BlackRating);
  if (e.Rated)
    out += " Rated";
  text("GameType", e.GameType);
  number("Time", e.Time);
  number("Increment", e.Increment);
  text("Message", e.Message);
  text("Result", e.Result);
  text("Player", e.Player);
  text("Titles", e.Titles);
  // For chats ChatKind and Number are always printed, because 0 and -1 are meaningful values
  // there. Other kinds print Number only when it is non-zero.
  if (e.Kind == ieChat)
    out += " ChatKind=" + std::to_string(e.ChatKind) + " Number=" + std::to_string(e.Number);
  else
    number("Number", e.Number);
  // OfferKind is printed even when 0, which the draw-offer row needs.
  if (e.Kind == ieOffer)
    out += " OfferKind=" + std::to_string(e.OfferKind);
  text("Color", e.Color);
  number("SeekIndex", e.SeekIndex);
  for (int removed : e.Removed)
    out += " Removed=" + std::to_string(removed);
  for (const TListedPlayer &player : e.Players)
    out += " [" + player.Rating + player.Status + player.Handle + player.Titles + "]";
  // The listing kind is printed only for end-of-listing events.
  if (e.Kind == ieListingEnd)
    out += e.Listing == lkGames ? " Listing=games" : " Listing=players";
  return out;
}

// A board line for game 12 after 1.e4, shared by the table and the reuse test.
const char *const StartLine =
    "<12> rnbqkbnr pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 "
    "12 Anna Bob 1 3 0 39 39 180000 180000 1 P/e2-e4 (0:00.000) e4 0 1 0";

// Each row gives a server line and its full expected description. In chats, a handle must start
// with a letter, and every parenthesised group after it goes into Titles, ratings included. A
// rating that is not a number, a message that is empty or not preceded by a blank, and a channel
// number that is absent or too large each reject the line. A game number too large to parse keeps
// the kibitz but sets Number to -1.
TEST(ClassifyLine, RealServerLines) {
  const std::string board = StartLine;
  // Every accepted board row in the table must convert to this FEN, en-passant square included.
  const std::string fenAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  // Leading prompts are stripped before the rest is classified, so "fics% " followed by a board
  // line is still ieStyle12, with the prompt gone from Text. Prompt matching is case-sensitive. A
  // game or seek number too large to parse leaves GameNo at 0 or Removed at -1 without rejecting
  // the line. Rating padding is dropped, so "( 958)" gives 958. A games-listing row with an
  // unknown side letter (X), type field (bx) or extra word is rejected, and a who row gives one
  // bracketed entry per player.
  const std::pair<std::string, std::string> cases[] = {
      // prompts
      {"fics% ", "iePrompt Text="},
      {"fics%", "iePrompt Text="},
      {"fics% fics% ", "iePrompt Text="},
      {"fics% \r", "iePrompt Text="},
      {"fics% " + board, "ieStyle12 Text=" + board + " Fen=" + fenAfterE4 + " GameNo=12"},
      {"fics% fics% Anna tells you: hi",
       "ieChat Text=Anna tells you: hi Message=hi Player=Anna ChatKind=0 Number=-1"},
      {"Fics% ", "ieLine"},
      {"", "ieLine"},
      {"   ", "ieLine"},
      // login
      {"login: ", "ieLogin"},
      {"password: ", "iePassword"},
      {"  password:", "iePassword"},
      {"Press return to enter the server as \"GuestQWRT\":", "ieGuestName Player=GuestQWRT"},
      {"Press return to enter the FICS as \"guest\":", "ieGuestName Player=guest"},
      {"Press return to enter as \"x\":", "ieLine"},
      {"**** Starting FICS session as GuestQWRT(U) ****", "ieSessionStart Player=GuestQWRT"},
      {"**** Starting FICS session as Anna ****", "ieSessionStart Player=Anna"},
      {"**** Starting FICS session for Anna ****", "ieLine"},
      // board lines
      {board, "ieStyle12 Fen=" + fenAfterE4 + " GameNo=12"},
      {"<12> rnbqkbnr pppppppp", "ieLine"},
      {"<12> rnbqkbn pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 "
       "12 Anna Bob 1 3 0 39 39 180000 180000 1 P/e2-e4 (0:00.000) e4 0 1 0",
       "ieLine"},
      // games
      {"{Game 12 (A vs. B) Creating rated blitz match.}",
       "ieGameStart GameNo=12 White=A Black=B Message=Creating rated blitz match."},
      {"{Game 7 (Anna vs. Bob) Continuing unrated blitz match.}",
       "ieGameStart GameNo=7 White=Anna Black=Bob Message=Continuing unrated blitz match."},
      {"{Game 12 (A vs. B) A resigns} 0-1",
       "ieGameEnd GameNo=12 White=A Black=B Message=A resigns Result=0-1"},
      {"{Game 3 (A vs. B) Game drawn by repetition} 1/2-1/2",
       "ieGameEnd GameNo=3 White=A Black=B Message=Game drawn by repetition Result=1/2-1/2"},
      {"{Game 3 (A vs. B) Game adjourned by mutual agreement} *",
       "ieGameEnd GameNo=3 White=A Black=B Message=Game adjourned by mutual agreement Result=*"},
      {"{Game 12 (A vs. B) A resigns} maybe", "ieLine"},
      {"{Game 12 (A versus B) A resigns} 0-1", "ieLine"},
      {"{Game 12 (A vs. B)} 0-1", "ieLine"},
      {"{Game 99999999999 (A vs. B) A resigns} 1-0",
       "ieGameEnd White=A Black=B Message=A resigns Result=1-0"},
      // matches
      {"Creating: A (1500) B (1612) rated blitz 5 0",
       "ieCreating White=A Black=B WhiteRating=1500 BlackRating=1612 Rated GameType=blitz Time=5"},
      {"Challenge: A (----) [black] B (1612) unrated lightning 1 0.",
       "ieChallenge White=A Black=B WhiteRating=---- BlackRating=1612 GameType=lightning Time=1 "
       "Color=black"},
      {"Challenge: A (++++) B (1612) rated standard 15 5.",
       "ieChallenge White=A Black=B WhiteRating=++++ BlackRating=1612 Rated GameType=standard "
       "Time=15 Increment=5"},
      // A rating under 1000 is padded with a blank.
      {"Challenge: MiloBot ( 958) GuestYYPT (----) unrated blitz 2 12.",
       "ieChallenge White=MiloBot Black=GuestYYPT WhiteRating=958 BlackRating=---- "
       "GameType=blitz Time=2 Increment=12"},
      // The original code's wild board, its continuation line joined on.
      {"Challenge: bob (----) alice (----) unrated wild 2 0 Loaded from wild/1.",
       "ieChallenge White=bob Black=alice WhiteRating=---- BlackRating=---- GameType=wild/1 "
       "Time=2"},
      {"Challenge: bob (----) alice (----) unrated wild 2 0 Loaded from",
       "ieChallenge White=bob Black=alice WhiteRating=---- BlackRating=---- GameType=wild Time=2"},
      {"Challenge: bob (----) alice (----) unrated blitz 2 0 Loaded from wild/1.",
       "ieChallenge White=bob Black=alice WhiteRating=---- BlackRating=---- GameType=blitz "
       "Time=2"},
      {"Creating: A (1500) B (  95) rated blitz 5 0",
       "ieCreating White=A Black=B WhiteRating=1500 BlackRating=95 Rated GameType=blitz Time=5"},
      {"Creating: A (1500) B (1612) rated blitz", "ieLine"},
      {"Creating: A (1500) B (1612) rated blitz x 0", "ieLine"},
      {"Creating: A (1500) B (1612) rated blitz 99999999999 0", "ieLine"},
      // seeks
      {"<sc>", "ieSeekClear"},
      {"<sr> 8 22", "ieSeekRemove Removed=8 Removed=22"},
      {"<sr> 8 x 99999999999", "ieSeekRemove Removed=8 Removed=-1 Removed=-1"},
      {"<sr>", "ieLine"},
      {"<s> 8 w=Anna ti=00 rt=1500P t=3 i=0 r=u tp=blitz c=? rr=0-9999 a=t f=f",
       "ieSeek WhiteRating=1500P GameType=blitz Time=3 Player=Anna Titles=00 Color=? SeekIndex=8"},
      // the original code pads a plain rating with a blank
      {"<s> 12 w=MiloBot ti=02 rt=958  t=2 i=12 r=r tp=lightning c=B rr=0-9999 a=f f=t",
       "ieSeek WhiteRating=958 Rated GameType=lightning Time=2 Increment=12 Player=MiloBot "
       "Titles=02 Color=B SeekIndex=12"},
      {"<s> 9 w=Bob rt=1800 t=15 i=10 r=r tp=standard c=W",
       "ieSeek WhiteRating=1800 Rated GameType=standard Time=15 Increment=10 Player=Bob Color=W "
       "SeekIndex=9"},
      {"<s>", "ieLine"},
      {"<b>bold</b>", "ieLine"},
      // the "games" listing: played, examined and set-up games, FICS proper and the original code
      {" 12 1795 Pachy       1650 PoCk       [ br  3   0]   2:52 -  2:51 (39-39) W:  3",
       "ieGameListed GameNo=12 White=Pachy Black=PoCk WhiteRating=1795 BlackRating=1650 Rated "
       "GameType=b Time=3 Number=3 Color=W"},
      {"135 ++++ GuestABCD   1402E Kasparek   [psu120  12]  1:02:03 - 59:59 ( 9-10) B: 41",
       "ieGameListed GameNo=135 White=GuestABCD Black=Kasparek WhiteRating=++++ "
       "BlackRating=1402E GameType=s Time=120 Increment=12 Number=41 Color=B"},
      {"  2 (Exam.    0 LectureBot     0 LectureBot) [ uu  0   0] W:  1",
       "ieGameListed GameNo=2 White=LectureBot Black=LectureBot WhiteRating=0 BlackRating=0 "
       "GameType=u Message=Exam. Number=1 Color=W"},
      {" 99 (Setup 2003 MAd         2128 Someone   ) [ wr  5   5] B: 14",
       "ieGameListed GameNo=99 White=MAd Black=Someone WhiteRating=2003 BlackRating=2128 Rated "
       "GameType=w Time=5 Increment=5 Message=Setup Number=14 Color=B"},
      {" 12 1795 Pachy       1650 PoCk       [ br  3   0]   2:52 -  2:51 (39-39) X:  3", "ieLine"},
      {" 12 1795 Pachy       1650 PoCk       [ bx  3   0]   2:52 -  2:51 (39-39) W:  3", "ieLine"},
      {" 12 1795 Pachy       1650 PoCk Extra [ br  3   0]   2:52 -  2:51 (39-39) W:  3", "ieLine"},
      {" 12 (Think 0 A 0 B) [ uu  0   0] W:  1", "ieLine"},
      {"3 players [ br 3 0] W: 1", "ieLine"},
      {"  47 games displayed (of 504).", "ieListingEnd Number=47 Listing=games"},
      {"  2 games displayed (of 23 in progress).", "ieListingEnd Number=2 Listing=games"},
      {"  1 game displayed.", "ieListingEnd Number=1 Listing=games"},
      {"There are no games in progress.", "ieListingEnd Listing=games"},
      {"No matching games were found (of 12 in progress).", "ieListingEnd Listing=games"},
      // the "who" listing, several players to a line
      {"2985.BigMomma(C)                 ++++ xcx(U)",
       "iePlayersListed [2985.BigMomma(C)] [++++ xcx(U)]"},
      {" 875 skeckler       ---- floare         ----.petpet         ++++ GuestKBSJ(U)",
       "iePlayersListed [875 skeckler] [---- floare] [----.petpet] [++++ GuestKBSJ(U)]"},
      {"1123^littledul  2204#Anna(*)(TD)  1500E&Tom  1720~Simul  1650:Closed",
       "iePlayersListed [1123^littledul] [2204#Anna(*)(TD)] [1500E&Tom] [1720~Simul] "
       "[1650:Closed]"},
      {" 1055 players displayed (of 1055). (*) indicates system administrator.",
       "ieListingEnd Number=1055 Listing=players"},
      {" 1 player displayed (of 3).", "ieListingEnd Number=1 Listing=players"},
      {"1500 9Anna", "ieLine"},
      {"1500!Anna", "ieLine"},
      {"1500^Anna(TOOLONG)", "ieLine"},
      {"1500^Anna, 1400^Bob", "ieLine"},
      {"12345^Anna", "ieLine"},
      {"  7 things displayed.", "ieLine"},
      // offers
      {"GuestX offers you a draw.", "ieOffer Player=GuestX OfferKind=0"},
      {"GuestX(U) would like to abort the game; type \"abort\" to accept.",
       "ieOffer Player=GuestX OfferKind=1"},
      {"Anna would like to adjourn the game; type \"adjourn\" to accept.",
       "ieOffer Player=Anna OfferKind=2"},
      {"Anna would like to take back 1 half move(s).", "ieOffer Player=Anna OfferKind=3"},
      {"Anna would like to pause the game.", "ieOffer Player=Anna OfferKind=4"},
      {"9Anna offers you a draw.", "ieLine"},
      {"_Anna offers you a draw.", "ieLine"},
      // chats
      {"Anna tells you: hello there",
       "ieChat Message=hello there Player=Anna ChatKind=0 Number=-1"},
      {"Anna(*)(TM) tells you: x",
       "ieChat Message=x Player=Anna Titles=(*)(TM) ChatKind=0 Number=-1"},
      {"Anna[12] says: good game", "ieChat Message=good game Player=Anna ChatKind=1 Number=12"},
      {"Anna(TD)(49): hello", "ieChat Message=hello Player=Anna Titles=(TD) ChatKind=2 Number=49"},
      {"Name(1): x", "ieChat Message=x Player=Name ChatKind=2 Number=1"},
      {"Name(49): x", "ieChat Message=x Player=Name ChatKind=2 Number=49"},
      {"Name(C): x", "ieLine"},
      {"Name(99999999999): x", "ieLine"},
      {"Name(): x", "ieLine"},
      {"Anna shouts: hi all", "ieChat Message=hi all Player=Anna ChatKind=3 Number=-1"},
      {"--> Anna waves  ", "ieChat Message=waves Player=Anna ChatKind=4 Number=0"},
      {"--> Anna(TD) waves", "ieChat Message=waves Player=Anna Titles=(TD) ChatKind=4 Number=0"},
      {"Anna c-shouts: hi", "ieChat Message=hi Player=Anna ChatKind=5 Number=-1"},
      {"--> MAd> (ics-auto-salutes 'Mekk)",
       "ieChat Message=> (ics-auto-salutes 'Mekk) Player=MAd ChatKind=4 Number=0"},
      {":mamer(TD) t-shouts: Tourney #8 starts",
       "ieChat Message=Tourney #8 starts Player=mamer Titles=(TD) ChatKind=8 Number=-1"},
      {":mamer(TD)[3] t-shouts: x", "ieLine"},
      {":mamer tells you: x", "ieLine"},
      {"MiloBot(C)( 958)[235] whispers: Hello from Crafty v22.7 !",
       "ieChat Message=Hello from Crafty v22.7 ! Player=MiloBot Titles=(C)( 958) ChatKind=7 "
       "Number=235"},
      {"GuestYYPT(U)[386] says: hello",
       "ieChat Message=hello Player=GuestYYPT Titles=(U) ChatKind=1 Number=386"},
      {"puzzlebot(TD)(----)[127] kibitzes: This is mate problem number [00655]",
       "ieChat Message=This is mate problem number [00655] Player=puzzlebot Titles=(TD)(----) "
       "ChatKind=6 Number=127"},
      {"Bob( x)[1] kibitzes: y", "ieLine"},
      {"Bob(  )[1] kibitzes: y", "ieLine"},
      {"Bob(1500)[117] kibitzes: Nf3 is best",
       "ieChat Message=Nf3 is best Player=Bob Titles=(1500) ChatKind=6 Number=117"},
      {"Bob(1500)[99999999999] whispers: x",
       "ieChat Message=x Player=Bob Titles=(1500) ChatKind=7 Number=-1"},
      {"Bob(1500)[117] kibitzes:", "ieLine"},
      {"Anna tells you:x", "ieLine"},
      {"9Anna tells you: hi", "ieLine"},
      {"Anna moves: e4", "ieLine"},
      {"Game 12: Anna moves: e4", "ieLine"},
  };
  // One event serves every row, so a field left over from the previous line would show up in the
  // next description.
  TIcsEvent event;
  for (const auto &[line, expected] : cases) {
    ClassifyLine(line, event);
    EXPECT_EQ(Describe(event, line), expected) << line;
  }
}

// A kibitz leaves names, titles and a number, and a board line leaves Style12 data. The next
// classification must clear both, down to Style12.GameNo returning to 0 for a plain line.
TEST(ClassifyLine, ReusedEventKeepsNothingOfTheLastLine) {
  TIcsEvent event;
  ClassifyLine("Bob(1500)[117] kibitzes: Nf3 is best", event);
  ClassifyLine("<sr> 8", event);
  EXPECT_EQ(Describe(event, "<sr> 8"), "ieSeekRemove Removed=8");
  ClassifyLine(StartLine, event);
  ClassifyLine("Anna moves", event);
  EXPECT_EQ(Describe(event, "Anna moves"), "ieLine");
  EXPECT_EQ(event.Style12.GameNo, 0);
}

// Only "fics%" and "aics%" prompts at the very start are removed, and each must be followed by a
// blank or the end of the text. "fics%x", "FICS% x" and a prompt after other text are left alone.
// The result says whether anything was removed, and the string is edited in place.
TEST(StripPrompts, RemovesLeadingPromptsOnly) {
  const std::tuple<std::string, bool, std::string> cases[] = {
      {"fics% ", true, ""},
      {"fics% fics% x", true, "x"},
      {"fics%", true, ""},
      {"aics% <12> x", true, "<12> x"},
      {"x fics% ", false, "x fics% "},
      {"FICS% x", false, "FICS% x"},
      {"% x", false, "% x"},
      {"fics%x", false, "fics%x"},
  };
  for (const auto &[input, removed, rest] : cases) {
    // Copied because StripPrompts rewrites its argument.
    std::string text = input;
    EXPECT_EQ(StripPrompts(text), removed) << input;
    EXPECT_EQ(text, rest) << input;
  }
}

// The handle must start with a letter at pos, and a start past the end fails. Simple parenthesised
// titles after the name are consumed. A bracketed number right after them becomes Number, and
// otherwise Number is -1. pos ends after the last group consumed, so "Bob(1500)[117]" ends at 14.
// A channel number followed by ":", a title with a blank, or a bracket holding no digits is left
// unread, ending at 4 for "Anna".
TEST(ParseHandle, TakesNameTitlesAndBracketNumber) {
  struct TCase {
    std::string Text;
    size_t Start;
    bool Ok;
    std::string Name;
    int Number;
    size_t End;
  };
  const TCase cases[] = {
      {"Anna(TD)(C) says", 0, true, "Anna", -1, 11},
      {"Bob(1500)[117] kibitzes", 0, true, "Bob", 117, 14},
      {"Anna(49): hi", 0, true, "Anna", -1, 4},
      {"Anna(T D) x", 0, true, "Anna", -1, 4},
      {"Anna[x] hi", 0, true, "Anna", -1, 4},
      {"Anna[] hi", 0, true, "Anna", -1, 4},
      {"--> Anna_2 waves", 4, true, "Anna_2", -1, 10},
      {"2Anna says", 0, false, "", -1, 0},
      {"", 0, false, "", -1, 0},
      {"Anna", 10, false, "", -1, 10},
  };
  for (const TCase &c : cases) {
    size_t pos = c.Start;
    std::string name;
    // Starting at 0 proves that ParseHandle itself writes the -1.
    int number = 0;
    EXPECT_EQ(ParseHandle(c.Text, pos, name, number), c.Ok) << c.Text;
    // On failure pos must come back unchanged, so the caller can try another format from the same
    // place.
    if (!c.Ok) {
      EXPECT_EQ(pos, c.Start) << c.Text;
      continue;
    }
    EXPECT_EQ(name, c.Name) << c.Text;
    EXPECT_EQ(number, c.Number) << c.Text;
    EXPECT_EQ(pos, c.End) << c.Text;
  }
}

} // namespace
