// The demonstration's server: the fake FICS server on a loopback port with a
// sparring partner that challenges the account and plays one game against
// it (with --idle it only logs the account in, to watch it idle). Prints
// "port <n>" once it listens, "quit" when the account sends "quit" and
// "result <closing line>" when the game is over, then exits when the account has logged out (or
// after a time limit).
#include "base/text.h"
#include "demo/sparring.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
  sparring::TSparringOptions options;
  int64_t limitMs = 300000;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--idle") {
      options.Challenge = false;
      continue;
    }
    if (key == "--original") {
      options.OriginalServer = true;
      continue;
    }
    const bool known =
        key == "--account" || key == "--password" || key == "--seconds" || key == "--limit";
    if (!known || i + 1 >= argc) {
      std::fprintf(stderr,
                   "usage: %s [--account NAME] [--password TEXT] [--seconds N] "
                   "[--limit SECONDS] [--idle] [--original]\n",
                   argv[0]);
      return 2;
    }
    const std::string value = argv[++i];
    const int64_t seconds = ToInt64(value, -1);
    if ((key == "--seconds" || key == "--limit") && (seconds < 1 || seconds > 86400)) {
      std::fprintf(stderr, "%s: %s takes whole seconds from 1 to 86400, not \"%s\"\n", argv[0],
                   key.c_str(), value.c_str());
      return 2;
    }
    if (key == "--account")
      options.Account = value;
    else if (key == "--password")
      options.Password = value;
    else if (key == "--seconds")
      options.StartMs = seconds * 1000;
    else
      limitMs = seconds * 1000;
  }
  options.Minutes = int((options.StartMs + 59999) / 60000);
  fakefics::TFakeFicsServer server;
  sparring::TSparringPartner partner(server, options);
  partner.SetTrace([](const std::string &line) {
    if (line == "> quit") {
      std::printf("quit\n");
      std::fflush(stdout);
    }
  });
  std::printf("port %u\n", unsigned(server.Port()));
  std::fflush(stdout);
  if (!partner.WaitForGameEnd(limitMs)) {
    std::fprintf(stderr, "demo server: no result within %lld s\n", (long long)(limitMs / 1000));
    return 1;
  }
  // The script stops the account once it sees the result; the server stays
  // until the account has logged out.
  std::printf("result %s\n", partner.EndText().c_str());
  std::fflush(stdout);
  server.WaitForClientGone(30000);
  return 0;
}
