#pragma once
// A session logged in as a guest on its own fake server, for tests that send
// it server answers and read its console.

#include "demo/fakefics.h"
#include "ics/session.h"
#include "wait.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

struct TGuestSession {
  explicit TGuestSession(bool originalServer = false) {
    if (originalServer)
      Server.SetOriginalServer(true, 20);
    Server.ScriptLogin("GuestAnna", "");
    Session.Address.Host = "127.0.0.1";
    Session.Address.Port = Server.Port();
    Server.Reply("date", "Settled.\n\rfics% ");
    Session.ConnectNow();
    EXPECT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
  }
  bool PollUntil(const std::function<bool()> &done) {
    return testsupport::WaitUntil(done, [this] { Session.Poll(); });
  }
  int ConsoleCount(const std::string &part) const {
    const auto &lines = Session.Chats[0]->Lines;
    return int(std::count_if(lines.begin(), lines.end(), [&](const TChatLine &line) {
      return line.Text.find(part) != std::string::npos;
    }));
  }
  bool ConsoleHas(const std::string &part) const { return ConsoleCount(part) > 0; }
  // How often the session sent this command.
  int Sent(const std::string &command) const {
    const auto received = Server.Received();
    return int(std::count_if(received.begin(), received.end(),
                             [&](const auto &line) { return line.Text == command; }));
  }
  // Polls until the server has answered everything sent so far.
  void Settle() {
    const int settled = ConsoleCount("Settled.");
    Session.SendCommand("date", false);
    ASSERT_TRUE(PollUntil([&] { return ConsoleCount("Settled.") > settled; }));
  }

  fakefics::TFakeFicsServer Server;
  TIcsSession Session;
};
