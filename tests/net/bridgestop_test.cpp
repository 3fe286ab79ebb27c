// Disconnect returns within a second however the web bridge behaves.

#include "net/connection.h"
#include "netitems.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Accepts a connection within five seconds; -1 when none came.
int AcceptWithin(int listener) {
  pollfd waiting{listener, POLLIN, 0};
  return ::poll(&waiting, 1, 5000) > 0 ? ::accept(listener, nullptr, nullptr) : -1;
}

TEST(WebBridgeStop, DisconnectBreaksOffAPostTheBridgeNeverAnswers) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  TIcsNet net;
  net.Connect(url, 0, TTimeseal::None);
  // The stream answers and names the connection; the post that follows is
  // taken in and never answered.
  const int stream = AcceptWithin(listener);
  ASSERT_GE(stream, 0);
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n"
                           "event: id\ndata: c1\n\ndata: ready\n\n";
  ASSERT_EQ(::send(stream, head.data(), head.size(), MSG_NOSIGNAL), ssize_t(head.size()));
  // Events arrive in order: once this one is in, the id is known.
  const testsupport::TItems items = testsupport::CollectUntilKind(net, nkLine);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back(), std::make_pair(nkLine, std::string("ready")));
  net.SendLine("finger");
  const int post = AcceptWithin(listener);
  ASSERT_GE(post, 0);

  const auto began = SteadyClock::now();
  net.Disconnect();
  EXPECT_LT(SteadyClock::now() - began, std::chrono::seconds(1));
  EXPECT_FALSE(net.Connected());
  ::close(post);
  ::close(stream);
  ::close(listener);
}

} // namespace
