#include "platform/net/socket_events.h"
#include "platform/net/tcp_sockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

using namespace net;

namespace {

int LocalPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A blocking client connected to 127.0.0.1:port.
int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// A listener on a free loopback port with one accepted connection.
struct Connection {
  SocketFd listener = CreateTcpSocket();
  SocketFd server = kInvalidSocketFd;
  int client = -1;
  std::string peerAddress;
  uint16_t peerPort = 0;

  Connection() {
    EXPECT_TRUE(BindLoopback(listener, 0));
    EXPECT_TRUE(ListenMax(listener));
    client = ConnectTo(LocalPort(listener));
    SocketStopEvent stop;
    unsigned reported = 0;
    EXPECT_EQ(WaitForSocketEvents(listener, kNotifyAccept, stop, 5000, &reported), SocketWait::kSocket);
    EXPECT_EQ(reported, kNotifyAccept);
    server = AcceptConnection(listener, &peerAddress, &peerPort);
    EXPECT_NE(server, kInvalidSocketFd);
  }
  ~Connection() {
    CloseSocketFd(server);
    CloseSocketFd(listener);
    if (client >= 0) close(client);
  }
};

constexpr unsigned kAll = kNotifyRead | kNotifyWrite | kNotifyClose;

}  // namespace

TEST(SocketStopEvent, SetFromAnotherThreadWakesAWaitWithoutLimitAndStaysSetUntilReset) {
  Connection c;
  SocketStopEvent stop;
  ASSERT_TRUE(stop.IsValid());
  EXPECT_FALSE(stop.IsSet());
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stop.Set();
  });
  unsigned reported = 0;
  EXPECT_EQ(WaitForSocketEvents(c.server, kNotifyRead | kNotifyClose, stop, -1, &reported), SocketWait::kStop);
  setter.join();
  EXPECT_TRUE(stop.IsSet());
  EXPECT_TRUE(stop.Wait(-1));
  // The stop is seen before a socket that has something to report.
  ASSERT_EQ(write(c.client, "x", 1), 1);
  EXPECT_EQ(WaitForSocketEvents(c.server, kAll, stop, 1000, &reported), SocketWait::kStop);
  EXPECT_TRUE(stop.Reset());
  EXPECT_FALSE(stop.IsSet());
  EXPECT_FALSE(stop.Wait(10));
}

// A wait for either of two events sleeps until one is set (from another
// thread too) and names it; the first one wins when both are set.
TEST(SocketStopEvent, WaitForEitherNamesTheEventThatWasSet) {
  SocketStopEvent stop, other;
  EXPECT_EQ(WaitForEitherEvent(stop, other, 0), -1);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    other.Set();
  });
  EXPECT_EQ(WaitForEitherEvent(stop, other, -1), 1);
  setter.join();
  stop.Set();
  EXPECT_EQ(WaitForEitherEvent(stop, other, -1), 0);
  stop.Reset();
  other.Reset();
  EXPECT_EQ(WaitForEitherEvent(stop, other, 10), -1);
}

TEST(SocketEvents, ReportsOnlyWhatWasSelectedAndHappened) {
  Connection c;
  SocketStopEvent stop;
  unsigned reported = 0;
  // Nothing to read yet: a wait for reads times out; an idle socket can send.
  EXPECT_EQ(WaitForSocketEvents(c.server, kNotifyRead | kNotifyClose, stop, 20, &reported), SocketWait::kTimeout);
  EXPECT_EQ(WaitForSocketEvents(c.server, kAll, stop, 1000, &reported), SocketWait::kSocket);
  EXPECT_EQ(reported, kNotifyWrite);

  ASSERT_EQ(write(c.client, "hello", 5), 5);
  EXPECT_EQ(WaitForSocketEvents(c.server, kNotifyRead | kNotifyClose, stop, 1000, &reported), SocketWait::kSocket);
  EXPECT_EQ(reported, kNotifyRead);
  char buffer[16];
  EXPECT_EQ(ReceiveSome(c.server, buffer, sizeof buffer), 5);

  // The peer's close comes with the data it sent last; both are reported.
  ASSERT_EQ(write(c.client, "bye", 3), 3);
  close(c.client);
  c.client = -1;
  EXPECT_EQ(WaitForSocketEvents(c.server, kNotifyRead | kNotifyClose, stop, 1000, &reported), SocketWait::kSocket);
  EXPECT_EQ(reported, kNotifyRead | kNotifyClose);
  EXPECT_EQ(ReceiveSome(c.server, buffer, sizeof buffer), 3);
  EXPECT_EQ(ReceiveSome(c.server, buffer, sizeof buffer), 0);
}

TEST(SocketEvents, AnInvalidSocketFailsTheWait) {
  SocketStopEvent stop;
  unsigned reported = 0;
  EXPECT_EQ(WaitForSocketEvents(kInvalidSocketFd, kNotifyRead, stop, 10, &reported), SocketWait::kFailed);
}

TEST(TcpSockets, TakenPortIsRefusedAndAcceptNamesThePeer) {
  Connection c;
  const SocketFd second = CreateTcpSocket();
  EXPECT_FALSE(BindLoopback(second, LocalPort(c.listener)));
  CloseSocketFd(second);

  EXPECT_EQ(c.peerAddress, "127.0.0.1");
  EXPECT_EQ(ntohs(c.peerPort), LocalPort(c.client));
}

TEST(TcpSockets, SendWouldBlockWhenThePeerDoesNotReadAndFailsQuietlyOnceItIsGone) {
  Connection c;
  const std::vector<char> block(1 << 20, 'a');
  std::size_t sent = 0;
  std::size_t total = 0;
  SendResult result = SendResult::kSent;
  while ((result = SendSome(c.server, block.data(), block.size(), &sent)) == SendResult::kSent) total += sent;
  EXPECT_EQ(result, SendResult::kWouldBlock);
  EXPECT_EQ(sent, 0u);
  EXPECT_GT(total, 0u);

  // A peer that leaves with unread data resets the connection; sending then
  // fails without a signal that would end the process.
  close(c.client);
  c.client = -1;
  SocketStopEvent stop;
  unsigned reported = 0;
  EXPECT_EQ(WaitForSocketEvents(c.server, kAll, stop, 1000, &reported), SocketWait::kSocket);
  EXPECT_TRUE(reported & kNotifyClose);
  EXPECT_EQ(SendSome(c.server, block.data(), 10, &sent), SendResult::kFailed);
}
