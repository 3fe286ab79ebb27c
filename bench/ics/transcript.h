#pragma once
// A realistic stretch of server output while following many games: mostly
// board lines, some of them behind a prompt, with chats, seeks, game notices
// and plain lines in between.

#include <string>
#include <vector>

inline std::vector<std::string> SampleTranscript() {
  const std::string boards[] = {
      "<12> rnbqkbnr pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 "
      "{G} Anna Bob 0 3 0 39 39 180000 180000 1 P/e2-e4 (0:00.000) e4 0 1 312",
      "<12> r-bqkb-r pppp-ppp --n--n-- ----p--- --B-P--- -----N-- PPPP-PPP RNBQK--R W -1 1 1 1 1 4 "
      "{G} Carla Dmitri 0 5 2 39 39 287431 291002 4 N/g8-f6 (0:03.219) Nf6 0 1 88",
      "<12> --k--r-- ppp--ppp --n-b--- ---p---- ---P---- --N--N-- PPP--PPP --KR---R B -1 0 0 0 0 "
      "2 {G} Erik Fiona 1 15 10 30 30 612044 598311 17 R/d1-e1 (0:12.500) Re1 0 1 140",
  };
  const std::string others[] = {
      "fics% ",
      "Anna tells you: are you there?",
      "Bob(1500)[{G}] kibitzes: Nf3 is best",
      "Carla(TD)(49): round 3 starts in 5 minutes",
      "<s> 8 w=Anna ti=00 rt=1500P t=3 i=0 r=u tp=blitz c=? rr=0-9999 a=t f=f",
      "<sr> 8 22",
      "{Game {G} (Anna vs. Bob) Anna resigns} 0-1",
      "Game {G}: Erik moves: Re1",
      "Erik(C) shouts: anyone for a 5 0?",
  };
  std::vector<std::string> lines;
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int i = 0; i < 4000; ++i) {
    const unsigned pick = next() % 100;
    std::string line;
    if (pick < 65)
      line = boards[next() % 3];
    else if (pick < 75)
      line = "fics% " + boards[next() % 3];
    else
      line = others[next() % 9];
    const std::string game = std::to_string(1 + next() % 400);
    for (size_t at = line.find("{G}"); at != std::string::npos; at = line.find("{G}"))
      line.replace(at, 3, game);
    lines.push_back(line);
  }
  return lines;
}

// The same lines as the server sends them: LF CR ends, bare prompts
// without newline, a ping now and then.
inline std::string SampleStream() {
  std::string stream;
  int count = 0;
  for (const std::string &line : SampleTranscript()) {
    stream += line;
    if (line != "fics% ")
      stream += "\n\r";
    if (++count % 500 == 0)
      stream += std::string("[G]\0", 4);
  }
  return stream;
}
