/*
 * Tests CTcpServer through EchoServer, which counts accepts, disconnects, handled requests and
 * sent bytes and answers each request ending in a blank line with "OK <length>\n". Each test
 * starts the server on a range from FreePortBase and drives it with RawClient sockets. Between
 * them they cover the choice of port, a request joined from several reads, an oversized request, a
 * send resumed after blocking, disconnects and the threads ended by Stop. Tick data goes out only
 * while dataTicks stays above zero.
 */
#include "engine/relay/tcp_server.h"

#include "tests/engine/relay_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace relay_test;

namespace {

// Answers every request ending in a blank line with "OK <length>\n" and,
// while `dataTicks` lasts, hands out `block` on each idle tick.
class EchoServer : public CTcpServer {
 public:
  // Stop runs in the destructor body, so the server's threads, which call these overrides, end
  // while the fields below still exist.
  ~EchoServer() override { Stop(); }

  std::string block;
  std::atomic<int> dataTicks{0};
  std::atomic<int> accepts{0};
  std::atomic<int> disconnects{0};
  std::atomic<int> requests{0};
  std::atomic<long> sentBytes{0};
  std::mutex mutex;
  std::vector<std::string> peers;

 protected:
  int OnAccept(const std::string& address, int port) override {
    std::lock_guard lock(mutex);
    peers.push_back(address + ":" + std::to_string(ntohs(static_cast<uint16_t>(port))));
    ++accepts;
    return 0;
  }
  int OnDisconnect() override { return ++disconnects; }
  // Returns the running total cut down to int.
  int OnSent(win::LONG bytes) override { return static_cast<int>(sentBytes += bytes); }
  bool IsRequestComplete(const std::string& request) override { return request.ends_with("\r\n\r\n"); }
  bool HandleRequest(const std::string& request, std::string& reply) override {
    ++requests;
    reply = "OK " + std::to_string(request.size()) + "\n";
    return true;
  }
  bool GetData(const char** data, win::LONG* count) override {
    *count = 0;
    // fetch_sub yields the value before the decrement: with dataTicks = 3, ticks see 3, 2 and 1
    // and send the block, then 0 and below send nothing, and the counter keeps falling.
    if (dataTicks.fetch_sub(1) > 0) {
      *data = block.data();
      *count = static_cast<win::LONG>(block.size());
    }
    return true;
  }
};

// A block of `size` bytes in which every position is told apart from its
// neighbours, so a byte sent twice or lost shows.
std::string CountingBlock(std::size_t size) {
  std::string block(size, '\0');
  // i * 7 alone repeats every 256 bytes; the i / 251 term shifts the pattern, so a chunk repeated
  // or lost at a multiple of 256 still changes the content.
  for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return block;
}

}  // namespace

TEST(TcpServer, BindsTheFirstFreePortOfItsRangeAndRefusesASecondStart) {
  const int base = FreePortBase(CTcpServer::kPortRange);
  // Holding base and base + 1 makes the server skip both, so it should bind base + 2.
  const int taken[] = {OccupyPort(base), OccupyPort(base + 1)};
  EchoServer server;
  ASSERT_TRUE(server.Start(base, 50));
  EXPECT_EQ(server.Port(), base + 2);
  // A start while running fails and keeps the port and the 50 ms tick of the first start.
  EXPECT_FALSE(server.Start(base + 10, 1000));
  EXPECT_EQ(server.Port(), base + 2);

  // The first start's tick still runs: data comes at 50 ms cadence.
  server.block = "tick";
  server.dataTicks = 3;
  RawClient client(server.Port());
  // Twelve bytes are three "tick" blocks, one per remaining dataTicks.
  EXPECT_EQ(client.Receive(12), "tickticktick");

  // A restart binds anew from the base.
  EXPECT_TRUE(server.Stop());
  // Stop returns false when nothing is running.
  EXPECT_FALSE(server.Stop());
  close(taken[0]);
  // With base freed, the new start searches from base again; a tick of 0 is used here.
  ASSERT_TRUE(server.Start(base, 0));
  EXPECT_EQ(server.Port(), base);
  close(taken[1]);
}

TEST(TcpServer, WithEveryPortTakenStartFailsAndLeavesNoThread) {
  const int base = FreePortBase(CTcpServer::kPortRange);
  std::vector<int> taken;
  for (int port = base; port < base + CTcpServer::kPortRange; ++port) taken.push_back(OccupyPort(port));
  const int threadsBefore = ThreadCount();
  EchoServer server;
  EXPECT_FALSE(server.Start(base, 200));
  // After a failed start, Port reports the base it was given.
  EXPECT_EQ(server.Port(), base);
  EXPECT_FALSE(server.IsRunning());
  EXPECT_EQ(ThreadCount(), threadsBefore);
  EXPECT_FALSE(server.Stop());
  for (int fd : taken) close(fd);
}

TEST(TcpServer, ARequestInTwoReadsIsAnsweredOnceAndTheClientIsNamed) {
  EchoServer server;
  ASSERT_TRUE(server.Start(FreePortBase(CTcpServer::kPortRange), 0));
  RawClient client(server.Port());
  ASSERT_TRUE(client.Send("GET / HTTP/1.0\r\n"));
  ASSERT_TRUE(WaitUntil([&] { return server.accepts == 1; }));
  // The pause makes the first line arrive as a read of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(client.Send("Host: x\r\n\r\n"));
  // 27 is the 16 bytes of the first send plus the 11 of the second, answered as one request.
  EXPECT_EQ(client.Receive(6), "OK 27\n");
  EXPECT_EQ(server.requests, 1);
  std::lock_guard lock(server.mutex);
  ASSERT_EQ(server.peers.size(), 1u);
  EXPECT_TRUE(server.peers[0].starts_with("127.0.0.1:"));
}

TEST(TcpServer, AClientThatNeverEndsItsRequestStillGetsTickDataAndTheServerServesOthers) {
  EchoServer server;
  server.block = "data";
  // Large enough that tick data never runs out in this test.
  server.dataTicks = 1 << 30;
  ASSERT_TRUE(server.Start(FreePortBase(CTcpServer::kPortRange), 20));
  RawClient talker(server.Port());
  std::string received;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(talker.Send("X-Never-Ending: yes\r\n"));
    received += talker.ReceiveFor(10);
  }
  EXPECT_NE(received.find("datadata"), std::string::npos);
  EXPECT_EQ(server.requests, 0);

  RawClient other(server.Port());
  ASSERT_TRUE(other.Send("\r\n\r\n"));
  // "\r\n\r\n" is 4 bytes; find is used because tick data may come before the reply.
  EXPECT_NE(other.Receive(64, 2000).find("OK 4\n"), std::string::npos);
}

TEST(TcpServer, ARequestBeyondTheLimitEndsOnlyItsConnection) {
  EchoServer server;
  ASSERT_TRUE(server.Start(FreePortBase(CTcpServer::kPortRange), 0));
  {
    RawClient flood(server.Port());
    const std::string chunk(64 * 1024, 'A');
    // Up to 512 KiB with no blank line; the loop stops early once the server has closed and Send
    // fails.
    for (int i = 0; i < 8 && flood.Send(chunk); ++i) {
    }
    EXPECT_TRUE(flood.WaitForServerClose());
  }
  EXPECT_TRUE(WaitUntil([&] { return server.disconnects == 1; }));
  EXPECT_EQ(server.requests, 0);

  RawClient next(server.Port());
  ASSERT_TRUE(next.Send("hello\r\n\r\n"));
  // "hello\r\n\r\n" is 9 bytes.
  EXPECT_EQ(next.Receive(5), "OK 9\n");
}

TEST(TcpServer, ABlockedSendResumesWhereItStoppedWithNoByteTwice) {
  EchoServer server;
  server.block = CountingBlock(6 * 1024 * 1024);
  server.dataTicks = 1;
  ASSERT_TRUE(server.Start(FreePortBase(CTcpServer::kPortRange), 20));
  RawClient client(server.Port());
  // Not reading at first fills the socket buffers, so the send must wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string received = client.Receive(server.block.size());
  ASSERT_EQ(received.size(), server.block.size());
  EXPECT_TRUE(received == server.block);
  // Nothing follows the block, so the resumed send repeated no byte and the single tick is spent.
  EXPECT_EQ(client.ReceiveFor(100), "");
  EXPECT_TRUE(WaitUntil([&] { return server.sentBytes == static_cast<long>(server.block.size()); }));
}

TEST(TcpServer, DisconnectsEndClientThreadsOnceEachAndTheirThreadsAreReaped) {
  EchoServer server;
  server.block = CountingBlock(4 * 1024 * 1024);
  server.dataTicks = 1 << 30;
  ASSERT_TRUE(server.Start(FreePortBase(CTcpServer::kPortRange), 20));
  // Taken after Start, so the count includes the server's own threads but no client thread.
  const int threadsRunning = ThreadCount();
  {
    RawClient quiet(server.Port());
    RawClient midSend(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return server.accepts == 2; }));
    // Reads 100000 bytes of a 4 MiB block, then the scope closes both sockets.
    EXPECT_GT(midSend.Receive(100000).size(), 0u);  // leaves in the middle of a block
  }
  EXPECT_TRUE(WaitUntil([&] { return server.disconnects == 2; }));
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threadsRunning; }));
  // The extra wait would show a second OnDisconnect for the same client.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.disconnects, 2);

  RawClient after(server.Port());
  ASSERT_TRUE(after.Send("\r\n\r\n"));
  EXPECT_FALSE(after.Receive(1000).empty());
}

TEST(TcpServer, StopEndsEveryClientIncludingOnesThatNeverReadAndJoinsAllThreads) {
  const int threadsBefore = ThreadCount();
  EchoServer server;
  server.block = CountingBlock(1024 * 1024);
  server.dataTicks = 1 << 30;
  ASSERT_TRUE(server.Start(FreePortBase(CTcpServer::kPortRange), 10));
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 50; ++i) clients.push_back(std::make_unique<RawClient>(server.Port()));
  ASSERT_TRUE(WaitUntil([&] { return server.accepts == 50; }));
  // Half of them ask and read their reply, the rest never read a byte.
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(clients[i]->Send("\r\n\r\n"));
  }
  // No client has closed yet, so no disconnect is expected.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(server.disconnects, 0);

  EXPECT_TRUE(server.Stop());
  // Checked right after Stop returns, with no wait: all 50 disconnects were reported within Stop.
  EXPECT_EQ(server.disconnects, 50);
  EXPECT_EQ(ThreadCount(), threadsBefore);
  for (auto& client : clients) EXPECT_TRUE(client->WaitForServerClose());
}
