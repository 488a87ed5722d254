// The stream socket's waits for the station: they sleep until data, the
// stream's stop or a message arrives. A stop ends a wait for data at once
// (nothing has to come round to look), and nothing else wakes it meanwhile.
#include "engine/stream/stream_socket.h"

#include "platform/win/message_queue.h"
#include "platform/win/waitable.h"
#include "tools/icy_station/icy_stream.h"
#include "tools/icy_station/scripted_station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using icy_station::Script;
using icy_station::ScriptedStation;

constexpr int kBufferLength = 15000;

TEST(StreamSocketWait, StopOrMessageWakesAWaitForDataOnceAndOnlyThem) {
  enum class Arrival { kStop, kMessage };
  for (Arrival arrival : {Arrival::kStop, Arrival::kMessage}) {
    SCOPED_TRACE(arrival == Arrival::kStop ? "stop" : "message");
    const std::string header = icy_station::IcyHeader({{"icy-name", "Quiet"}, {"icy-br", "128"}});
    ScriptedStation station({Script().Send(header).WaitForGate().Send("late audio").Hold()});
    const win::HANDLE stop = win::CreateEvent(true, false);
    CStreamSocket socket;
    ASSERT_TRUE(socket.ConnectAndRequest("127.0.0.1", station.Port(), "/live", stop));
    std::vector<char> buffer(kBufferLength + 1);
    ASSERT_EQ(socket.ReceiveData(buffer.data(), kBufferLength, stop, true), static_cast<int>(header.size()));

    // The station falls silent; the stream thread waits for its next bytes.
    std::atomic<bool> delivered = false;
    const win::HWND window = win::CreateMessageWindow([&](win::HWND, win::UINT message, win::WPARAM, win::LPARAM) {
      if (message == win::WM_USER) {
        delivered = true;
        station.OpenGate();
      }
      return win::LRESULT{0};
    });
    const long wakeUpsBefore = socket.WaitWakeUps();
    std::thread other([&] {
      // Long enough for a wait that wakes by itself to show it.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (arrival == Arrival::kStop) win::SetEvent(stop);
      if (arrival == Arrival::kMessage) win::PostMessage(window, win::WM_USER, 0, 0);
    });
    const int received = socket.ReceiveData(buffer.data(), kBufferLength, stop, false);
    other.join();
    if (arrival == Arrival::kStop) {
      EXPECT_EQ(received, 0);
    } else {
      // The message ran inside the wait, and the wait went on to the data.
      EXPECT_TRUE(delivered);
      EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(std::max(received, 0))), "late audio");
    }
    EXPECT_EQ(socket.WaitWakeUps() - wakeUpsBefore, 1);
    win::DestroyWindow(window);
  }
}

}  // namespace
