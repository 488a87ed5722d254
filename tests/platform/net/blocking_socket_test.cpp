// The blocking socket against real peers on 127.0.0.1: what its calls give,
// and how its hook and a cancel end a wait.
#include "platform/net/blocking_socket.h"

#include "platform/win/message_queue.h"
#include "platform/win/waitable.h"
#include "tools/icy_station/scripted_station.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using icy_station::Script;
using icy_station::ScriptedStation;

// A port on which nothing listens.
int ClosedPort() {
  ScriptedStation station({Script()});
  const int port = station.Port();
  station.Stop();
  return port;
}

// Receives until the peer closes, or kSocketError.
std::string ReceiveAll(net::CSocket& socket) {
  std::string received;
  char buffer[4096];
  for (;;) {
    const int n = socket.Receive(buffer, sizeof buffer);
    if (n < 0) return "<error>";
    if (n == 0) return received;
    received.append(buffer, static_cast<size_t>(n));
  }
}

bool Request(net::CSocket& socket, int port, const std::string& host = "127.0.0.1") {
  const std::string request = "GET / HTTP/1.0\r\n\r\n";
  return socket.Create() && socket.Connect(host, port) &&
         socket.Send(request.data(), static_cast<int>(request.size())) == static_cast<int>(request.size());
}

class HookedSocket : public net::CSocket {
 public:
  std::function<bool()> hook;
  std::atomic<int> pumps{0};
  // The hook's own time between runs while nothing arrives.
  int pumpEveryMs = 20;

 protected:
  bool PumpMessages() override {
    ++pumps;
    const bool base = net::CSocket::PumpMessages();
    return hook ? hook() : base;
  }
  int MillisecondsUntilPump() override { return pumpEveryMs; }
};

TEST(BlockingSocket, SendsAndReceivesUntilOrderlyClose) {
  const std::string reply(300000, 'r');  // more than one receive
  ScriptedStation peer({Script().SendInPieces(reply, 100000, 10).Close()});
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    net::CSocket socket;
    ASSERT_TRUE(Request(socket, peer.Port(), host));
    EXPECT_EQ(ReceiveAll(socket), reply);
    EXPECT_EQ(socket.Receive(nullptr, 0), 0);
  }
  EXPECT_EQ(peer.Request(0), "GET / HTTP/1.0\r\n\r\n");
}

TEST(BlockingSocket, SendGoesOnUntilEveryByteIsOut) {
  // The peer starts reading only later: the kernel buffers fill and the send
  // has to wait for room, running its hook meanwhile.
  ScriptedStation peer({Script().Pause(300).ReadUntilClientCloses()});
  HookedSocket socket;
  ASSERT_TRUE(socket.Create());
  ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port()));
  const std::string request = "GET / HTTP/1.0\r\n\r\n";
  const std::string body(16 << 20, 'x');
  const std::string all = request + body;
  EXPECT_EQ(socket.Send(all.data(), static_cast<int>(all.size())), static_cast<int>(all.size()));
  EXPECT_GT(socket.pumps, 0);
  ASSERT_TRUE(socket.ShutDown(net::CSocket::kSends));
  ASSERT_TRUE(peer.WaitForClientCloses(1, 10000));
  EXPECT_EQ(peer.BytesFromClient(0), body.size());
}

TEST(BlockingSocket, ConnectFailures) {
  net::CSocket socket;
  ASSERT_TRUE(socket.Create());
  EXPECT_FALSE(socket.Connect("127.0.0.1", ClosedPort()));
  for (int port : {0, -1, 65536}) {
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect("127.0.0.1", port)) << port;
  }
  net::CSocket notCreated;
  EXPECT_FALSE(notCreated.Connect("127.0.0.1", 80));
  EXPECT_EQ(notCreated.Receive(nullptr, 1), net::CSocket::kSocketError);
}

TEST(BlockingSocket, HookRunsWhileWaitingAndCancelsWhenItSaysSo) {
  ScriptedStation peer({Script().Hold()});
  HookedSocket socket;
  ASSERT_TRUE(Request(socket, peer.Port()));
  socket.hook = [&] { return socket.pumps < 5; };
  char buffer[16];
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer), net::CSocket::kSocketError);
  EXPECT_EQ(socket.GetLastError(), net::CSocket::kCancelledError);
  EXPECT_EQ(socket.pumps, 5);

  // The cancel belonged to that call: the next wait goes on normally.
  socket.pumps = 0;
  socket.hook = [&] {
    if (socket.pumps < 3) return true;
    socket.CancelBlockingCall();  // a hook may also cancel through the call
    return false;
  };
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer), net::CSocket::kSocketError);
  EXPECT_EQ(socket.pumps, 3);
}

TEST(BlockingSocket, CancelFromAnotherThreadEndsTheWait) {
  ScriptedStation peer({Script().Hold()});
  net::CSocket socket;
  ASSERT_TRUE(Request(socket, peer.Port()));
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    socket.CancelBlockingCall();
  });
  char buffer[16];
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer), net::CSocket::kSocketError);
  EXPECT_EQ(socket.GetLastError(), net::CSocket::kCancelledError);
  canceller.join();
}

TEST(BlockingSocket, WaitDispatchesTheThreadsMessages) {
  ScriptedStation peer({Script().WaitForGate().Send("late").Close()});
  net::CSocket socket;
  ASSERT_TRUE(Request(socket, peer.Port()));
  std::atomic<bool> delivered = false;
  const win::HWND window = win::CreateMessageWindow([&](win::HWND, win::UINT message, win::WPARAM, win::LPARAM) {
    if (message == win::WM_USER) {
      delivered = true;
      peer.OpenGate();
    }
    return win::LRESULT{0};
  });
  std::thread poster([&] { win::PostMessage(window, win::WM_USER, 0, 0); });
  // The data comes only after the message ran inside the receive's wait.
  EXPECT_EQ(ReceiveAll(socket), "late");
  EXPECT_TRUE(delivered);
  poster.join();
  win::DestroyWindow(window);
}

// A wait that asks for no time of its own sleeps until something arrives: a
// message posted to the waiting thread or the wake handle, set now or already
// before the wait. It wakes once for it, and the hook decides at once.
TEST(BlockingSocket, WaitSleepsUntilAMessageOrTheWakeHandleArrives) {
  enum class Arrival { kMessage, kHandleLater, kHandleBefore };
  for (Arrival arrival : {Arrival::kMessage, Arrival::kHandleLater, Arrival::kHandleBefore}) {
    SCOPED_TRACE(static_cast<int>(arrival));
    ScriptedStation peer({Script().Hold()});
    HookedSocket socket;
    socket.pumpEveryMs = net::CSocket::kNoPumpDeadline;
    ASSERT_TRUE(Request(socket, peer.Port()));
    const win::HANDLE stop = win::CreateEvent(true, arrival == Arrival::kHandleBefore);
    socket.SetWakeHandle(stop);
    std::atomic<bool> delivered = false;
    const win::HWND window = win::CreateMessageWindow([&](win::HWND, win::UINT message, win::WPARAM, win::LPARAM) {
      if (message == win::WM_USER) delivered = true;
      return win::LRESULT{0};
    });
    // The base hook has dispatched the message when this one looks.
    socket.hook = [&] { return !delivered && !win::IsSignalled(stop); };
    std::thread sender([&] {
      // Long enough for a wait that wakes by itself to show it.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (arrival == Arrival::kMessage) win::PostMessage(window, win::WM_USER, 0, 0);
      if (arrival == Arrival::kHandleLater) win::SetEvent(stop);
    });
    char buffer[16];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), net::CSocket::kSocketError);
    EXPECT_EQ(socket.GetLastError(), net::CSocket::kCancelledError);
    EXPECT_EQ(socket.pumps, 1);
    EXPECT_EQ(socket.WaitWakeUps(), 1);
    EXPECT_EQ(delivered, arrival == Arrival::kMessage);
    sender.join();
    win::DestroyWindow(window);
  }
}

// Posts to other threads and other handles leave the wait asleep, and the
// descriptor is let go once the wait ends.
TEST(BlockingSocket, WaitIgnoresWhatIsNotItsOwn) {
  ScriptedStation peer({Script().WaitForGate().Send("late").Close()});
  HookedSocket socket;
  socket.pumpEveryMs = net::CSocket::kNoPumpDeadline;
  ASSERT_TRUE(Request(socket, peer.Port()));
  const win::HANDLE stop = win::CreateEvent(true, false);
  const win::HANDLE other = win::CreateEvent(true, false);
  socket.SetWakeHandle(stop);
  std::thread elsewhere([&] {
    const win::HWND window =
        win::CreateMessageWindow([](win::HWND, win::UINT, win::WPARAM, win::LPARAM) { return win::LRESULT{0}; });
    win::PostMessage(window, win::WM_USER, 0, 0);
    win::SetEvent(other);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    peer.OpenGate();
    win::DestroyWindow(window);
  });
  EXPECT_EQ(ReceiveAll(socket), "late");
  elsewhere.join();
  EXPECT_EQ(socket.pumps, 0);
  EXPECT_EQ(socket.WaitWakeUps(), 0);
}

TEST(BlockingSocket, DestructionShutsTheConnectionDown) {
  ScriptedStation peer({Script().ReadUntilClientCloses()});
  {
    net::CSocket socket;
    ASSERT_TRUE(Request(socket, peer.Port()));
  }
  EXPECT_TRUE(peer.WaitForClientCloses(1, 5000));
}

}  // namespace
