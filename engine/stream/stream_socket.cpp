/*
 * Connects to a station and runs blocking receives whose waits PumpMessages cuts short. The stop
 * event, a connect limit and a silence limit each cancel the blocking call. MillisecondsUntilPump
 * tells the wait when the next limit falls due, so it wakes in time. The connect clock runs only
 * while Connect does; the silence clock starts lazily in SilenceClock and is reset whenever data
 * arrives.
 */
#include "engine/stream/stream_socket.h"

#include "engine/application/wait_with_messages.h"
#include "engine/stream/icy_header.h"
#include "platform/win/tick.h"
#include "platform/win/waitable.h"

#include <algorithm>
#include <cstring>

namespace {

// Unsigned subtraction keeps the difference right across a wrap of the tick count.
bool LongerThan(win::DWORD since, win::DWORD limit) { return win::GetTickCount() - since > limit; }

// Ms until LongerThan(since, limit) holds.
win::DWORD UntilLongerThan(win::DWORD since, win::DWORD limit) {
  const win::DWORD elapsed = win::GetTickCount() - since;
  // The +1 makes the strict > hold on waking: with a limit of 15000 and 14000 ms gone, it gives
  // 1001.
  return elapsed > limit ? 0 : limit - elapsed + 1;
}

// The tick count now, never 0 (0 marks a clock that is not running).
win::DWORD NonZeroTick() {
  const win::DWORD now = win::GetTickCount();
  return now != 0 ? now : 1;
}

}  // namespace

std::string CStreamSocket::RequestText(const std::string& path) {
  return "GET " + path +
         " HTTP/1.0\r\nUser-Agent: WinampMPEG/2.00\r\nIcy-MetaData:1\r\nAccept: */*\r\n\r\n";
}

bool CStreamSocket::ConnectAndRequest(const std::string& host, win::LONG port, const std::string& path,
                                      const win::HANDLE& stopEvent) {
  // A new connection has delivered nothing yet, so no silence limit applies until it does.
  m_bHaveData = false;
  m_dwWaitStart = 0;
  m_hStopEvent = stopEvent;
  SetWakeHandle(stopEvent);
  if (!Create()) return false;
  m_dwConnectStart = NonZeroTick();
  const bool connected = Connect(host, port);
  // Cleared at once, so the connect limit covers the connect and not the send.
  m_dwConnectStart = 0;
  if (!connected) return false;
  const std::string request = RequestText(path);
  return Send(request.data(), static_cast<int>(request.size())) == static_cast<int>(request.size());
}

int CStreamSocket::ReceiveData(char* buffer, int length, const win::HANDLE& stopEvent, bool headerMode) {
  m_hStopEvent = stopEvent;
  SetWakeHandle(stopEvent);
  const win::DWORD callStart = win::GetTickCount();
  // Unless the buffer fills, the data is followed by a zero byte, where FindHeaderEnd's search
  // stops.
  std::memset(buffer, 0, static_cast<size_t>(length));
  int total = 0;
  for (;;) {
    const int n = Receive(buffer + total, length - total);
    // A closed, failed or cancelled connection ends the call at once: every
    // further receive would only give the same answer again.
    if (n <= 0) break;
    if (!headerMode) {
      total = n;
      break;
    }
    total += n;
    if (LongerThan(callStart, kSilenceLimitMs)) break;
    if (FindHeaderEnd(buffer, static_cast<size_t>(total)) != std::string::npos) break;
    if (WaitWithMessages(m_hStopEvent, 0)) break;
    if (total >= length) break;
  }
  // Data arrived, so the next wait gets a fresh silence clock.
  if (total > 0) {
    m_dwWaitStart = 0;
    m_bHaveData = true;
  }
  return total;
}

bool CStreamSocket::PumpMessages() {
  const bool goOn = net::CSocket::PumpMessages();
  if (m_hStopEvent && win::IsSignalled(m_hStopEvent)) {
    CancelBlockingCall();
    return false;
  }
  if (m_dwConnectStart != 0 && LongerThan(m_dwConnectStart, kConnectLimitMs)) {
    CancelBlockingCall();
    return false;
  }
  const win::DWORD silenceSince = SilenceClock();
  if (silenceSince != 0 && LongerThan(silenceSince, kSilenceLimitMs)) {
    // Cleared so that the next wait starts its own clock.
    m_dwWaitStart = 0;
    CancelBlockingCall();
    return false;
  }
  return goOn;
}

int CStreamSocket::MillisecondsUntilPump() {
  // The stop and messages wake the wait by themselves; only the limits need
  // a time.
  win::DWORD until = win::INFINITE;
  if (m_dwConnectStart != 0) until = UntilLongerThan(m_dwConnectStart, kConnectLimitMs);
  if (const win::DWORD silenceSince = SilenceClock(); silenceSince != 0) {
    until = std::min(until, UntilLongerThan(silenceSince, kSilenceLimitMs));
  }
  return until == win::INFINITE ? kNoPumpDeadline : static_cast<int>(until);
}

win::DWORD CStreamSocket::SilenceClock() {
  if (!m_bHaveData) return 0;
  // The clock starts on a wait's first look, whether that comes from the pump or from the deadline
  // query.
  if (m_dwWaitStart == 0) m_dwWaitStart = NonZeroTick();
  return m_dwWaitStart;
}
