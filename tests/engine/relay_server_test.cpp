#include "engine/application/application.h"
#include "engine/relay/relay_server.h"

#include "tests/engine/relay_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace relay_test;

namespace {

const std::string kReplyHeader =
    "ICY 200 OK\r\n"
    "icy-name: Tolvarine Stream\r\n"
    "icy-genre: Unknown\r\n"
    "icy-pub: 1\r\n"
    "icy-metaint: 0\r\n"
    "icy-br: 0\r\n"
    "icy-irc: #shoutcast\r\n"
    "icy-icq: 0\r\n"
    "icy-aim: N/A\r\n\r\n";

const std::string kRequest = "GET / HTTP/1.0\r\nUser-Agent: test\r\nIcy-MetaData: 1\r\n\r\n";

// `count` 32-bit big-endian numbers from `first`: audio whose every
// four bytes say where in the stream they belong.
std::string Numbers(uint32_t first, uint32_t count) {
  std::string bytes;
  bytes.reserve(count * 4);
  for (uint32_t n = first; n < first + count; ++n) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((n >> shift) & 0xFF));
  }
  return bytes;
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

class Relay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(relay().StartRelay(app.get()));
    app->ResetRelayRing(160000);  // ten seconds at 128 kbit/s
  }
  void TearDown() override { relay().StopRelay(); }

  CRelayServer& relay() { return *app->m_relay; }
  bool Feeding() {
    win::Lock lock(RelayRingLock());
    return app->m_bRelayFeeding != 0;
  }
  void Write(const std::string& bytes) { app->WriteRelayRing(bytes.data(), static_cast<win::LONG>(bytes.size())); }
  // Sends the request and takes the reply header; feeding has begun once it came.
  void Ask(RawClient& client) {
    ASSERT_TRUE(client.Send(kRequest));
    ASSERT_EQ(client.Receive(kReplyHeader.size()), kReplyHeader);
  }

  std::shared_ptr<Application> app = std::make_shared<Application>();
};

}  // namespace

TEST_F(Relay, AnswersWithTheExactHeaderAndRelaysOnlyAudioFromAfterTheRequest) {
  RawClient client(relay().GetServerPort());
  ASSERT_TRUE(client.connected());
  Write("before anyone asked");
  EXPECT_FALSE(Feeding());

  ASSERT_TRUE(client.Send("GET / HTTP/1.0\r\n"));
  Write("while the request is not complete");
  ASSERT_TRUE(client.Send("Icy-MetaData: 1\r\n\r\n"));
  ASSERT_EQ(client.Receive(kReplyHeader.size()), kReplyHeader);

  const std::string audio = Numbers(0, 20000);
  for (std::size_t at = 0; at < audio.size(); at += 15000) Write(audio.substr(at, 15000));
  EXPECT_TRUE(client.Receive(audio.size()) == audio);
  EXPECT_EQ(client.ReceiveFor(300), "");
}

TEST_F(Relay, ARequestWithoutABlankLineGetsNoReplyAndNoAudio) {
  RawClient client(relay().GetServerPort());
  ASSERT_TRUE(client.Send("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n"));
  std::string received;
  for (int i = 0; i < 5; ++i) {
    Write(Numbers(0, 1000));
    received += client.ReceiveFor(100);
  }
  EXPECT_EQ(received, "");
  EXPECT_FALSE(Feeding());
}

TEST_F(Relay, AfterAClientLeavesTheNextOneGetsAudioFromItsOwnRequestOn) {
  {
    RawClient first(relay().GetServerPort());
    Ask(first);
    Write(Numbers(0, 100));
    EXPECT_EQ(first.Receive(400), Numbers(0, 100));
    Write(Numbers(100, 100));  // may still be in the ring when the client goes
  }
  ASSERT_TRUE(WaitUntil([&] { return !Feeding(); }));
  Write(Numbers(200, 100));  // nobody listens

  RawClient second(relay().GetServerPort());
  Ask(second);
  Write(Numbers(300, 100));
  EXPECT_EQ(second.Receive(400), Numbers(300, 100));
}

// The media player replaces its connection after an error or a new station:
// the old one closes and a new one opens at once, its request coming just
// before or just after the close is noticed. The new listener must go on
// hearing the station every time.
TEST_F(Relay, AListenerThatReconnectsAtOnceKeepsHearingTheStation) {
  auto listener = std::make_unique<RawClient>(relay().GetServerPort());
  Ask(*listener);
  for (uint32_t round = 0; round < 16; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto next = std::make_unique<RawClient>(relay().GetServerPort());
    const bool asksBeforeTheClose = round % 2 == 0;
    if (asksBeforeTheClose) Ask(*next);
    listener.reset();
    if (!asksBeforeTheClose) Ask(*next);
    listener = std::move(next);

    // Audio keeps coming while the old connection's end is dealt with; what
    // comes once it surely was must reach the new listener.
    std::string last;
    for (uint32_t piece = 0; piece < 10; ++piece) {
      last = Numbers(round * 1000 + piece * 10, 10);
      Write(last);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    const std::string heard = listener->ReceiveFor(350);
    EXPECT_TRUE(heard.ends_with(last)) << heard.size() << " bytes heard";
    EXPECT_TRUE(Feeding());
  }
}

TEST_F(Relay, ARingResetToALargerCapacityStillDrainsWhole) {
  RawClient client(relay().GetServerPort());
  Ask(client);
  app->ResetRelayRing(1000);
  Write(Numbers(0, 250));
  EXPECT_EQ(client.Receive(1000), Numbers(0, 250));

  app->ResetRelayRing(800000);
  const std::string audio = Numbers(250, 200000);
  Write(audio);
  EXPECT_TRUE(client.Receive(audio.size()) == audio);
}

TEST_F(Relay, AClientThatNeverReadsKeepsMemoryBoundedAndStopEndsIt) {
  RawClient stalled(relay().GetServerPort());
  Ask(stalled);
  const long residentBefore = ResidentKilobytes();
  const std::string chunk = Numbers(0, 15000 / 4);
  // Far more audio than the ring and the socket can hold (about an hour at
  // 128 kbit/s), at the stream reader's pace of one receive per write.
  for (int i = 0; i < 4000; ++i) {
    Write(chunk);
    if (i % 400 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(210));
  }
  EXPECT_LT(ResidentKilobytes() - residentBefore, 16 * 1024);

  RawClient other(relay().GetServerPort());
  Ask(other);  // the server still answers

  relay().StopRelay();
  EXPECT_TRUE(stalled.WaitForServerClose());
  EXPECT_FALSE(Feeding());
}

// Both clients share the one ring: each drain takes what is there. A client
// whose send waits must still get exactly the audio it drained, while the
// other client drains on.
TEST_F(Relay, TwoClientsEachGetExactlyWhatTheyDrainedWhileOneOfThemWaits) {
  app->ResetRelayRing(16 * 1024 * 1024);
  auto ringEmpty = [&] {
    win::Lock lock(RelayRingLock());
    return TheRelayRing().nCount == 0;
  };
  RawClient stalling(relay().GetServerPort(), 4096);
  Ask(stalling);
  // More than the socket can hold, drained at once: its send has to wait
  // for it to read, and it drains nothing more meanwhile.
  const std::string first = Numbers(0, 2 * 1024 * 1024);
  Write(first);
  ASSERT_TRUE(WaitUntil(ringEmpty));

  RawClient steady(relay().GetServerPort());
  Ask(steady);
  const std::string second = Numbers(2 * 1024 * 1024, 1024 * 1024);
  for (std::size_t at = 0; at < second.size(); at += 65536) Write(second.substr(at, 65536));
  EXPECT_TRUE(steady.Receive(second.size()) == second);
  EXPECT_TRUE(ringEmpty());

  EXPECT_TRUE(stalling.Receive(first.size()) == first);
  EXPECT_EQ(stalling.ReceiveFor(300), "");
  EXPECT_EQ(steady.ReceiveFor(10), "");
}

TEST(RelayPort, ReportsTheBasePortUntilBoundAndEachRelayItsOwnPort) {
  auto app = std::make_shared<Application>();
  CRelayServer first;
  CRelayServer second;
  EXPECT_EQ(first.GetServerPort(), 16025);
  ASSERT_TRUE(first.StartRelay(app.get()));
  ASSERT_TRUE(second.StartRelay(app.get()));
  for (const CRelayServer* relay : {&first, &second}) {
    EXPECT_GE(relay->GetServerPort(), 16025);
    EXPECT_LT(relay->GetServerPort(), 16025 + 50);
  }
  EXPECT_NE(first.GetServerPort(), second.GetServerPort());
  const win::LONG bound = second.GetServerPort();
  EXPECT_TRUE(second.StopRelay());
  EXPECT_EQ(second.GetServerPort(), bound);
  EXPECT_TRUE(first.StopRelay());
}

// The ring is the process's, so two controls that stream at once (the main
// window's and the catalog dialog's) reset, fill and drain the same ring
// from their own threads. That must neither crash nor break the ring.
TEST(RelayRingShared, TwoControlsStreamingAtOnceLeaveTheRingWhole) {
  struct Control {
    std::shared_ptr<Application> app = std::make_shared<Application>();
    std::unique_ptr<RawClient> client;
  };
  std::vector<Control> controls(2);
  for (Control& control : controls) {
    ASSERT_TRUE(control.app->m_relay->StartRelay(control.app.get()));
    control.client = std::make_unique<RawClient>(control.app->m_relay->GetServerPort());
    ASSERT_TRUE(control.client->Send(kRequest));
    ASSERT_EQ(control.client->Receive(kReplyHeader.size()), kReplyHeader);
  }

  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    Application& app = *controls[i].app;
    // A stream reader: reconnects now and then to a station of another
    // bitrate (a new ring), and writes a receive at a time.
    threads.emplace_back([&app, &done, i] {
      const std::string chunk(15000, static_cast<char>('a' + i));
      for (int round = 0; !done; ++round) {
        app.ResetRelayRing(static_cast<win::LONG>(1000 + (round * 7919 + i * 104729) % 400000));
        for (int k = 0; k < 20; ++k) app.WriteRelayRing(chunk.data(), static_cast<win::LONG>(chunk.size()));
      }
    });
    // Its listener, reading whatever comes.
    threads.emplace_back([client = controls[i].client.get(), &done] {
      while (!done) client->ReceiveFor(20);
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  done = true;
  for (std::thread& thread : threads) thread.join();

  for (Control& control : controls) EXPECT_TRUE(control.app->m_relay->StopRelay());
  win::Lock lock(RelayRingLock());
  const RelayRing& ring = TheRelayRing();
  EXPECT_GE(ring.nCount, 0);
  EXPECT_LE(ring.nCount, ring.nCapacity);
}
