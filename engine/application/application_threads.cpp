// Starting and stopping the control's threads: the stream (with the relay),
// the finishing threads it leaves behind, and the station-lookup and
// catalog-download threads, which nothing waits for until the control goes.
#include "engine/application/application.h"

#include "engine/application/wait_with_messages.h"
#include "engine/relay/relay_server.h"
#include "engine/stream/stream_thread.h"
#include "engine/web/catalog_exchange.h"
#include "engine/web/station_lookup.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The stop event of the stream whose thread is running here.
thread_local win::HANDLE t_streamStopEvent;

// Longest wait of a control that goes for its station lookups and catalog
// downloads to end.
constexpr auto kWebThreadEndLimit = std::chrono::seconds(5);

// Waits (dispatching messages) until the thread ended, then joins it. Safe
// when another stop nested in this wait joined it first.
void WaitForThreadEnd(const win::HANDLE& thread) {
  WaitWithMessages(thread, win::INFINITE);
  win::JoinThread(thread);
}

}  // namespace

win::HANDLE Application::StartWorkerThread(std::function<DWORD()> body, DWORD* threadId) {
  // Objects not made by make_shared (some tests) get no reference: their
  // owner must outlive the thread.
  std::shared_ptr<Application> self = weak_from_this().lock();
  return win::CreateThread(
      [self = std::move(self), body = std::move(body)]() mutable -> DWORD {
        const DWORD code = body();
        body = nullptr;
        self.reset();  // may end the object here, before the thread reports its end
        return code;
      },
      threadId);
}

win::HANDLE Application::StreamStopEvent() const {
  if (t_streamStopEvent) return t_streamStopEvent;
  win::Lock lock(m_cs);
  return m_hStopEvent;
}

void Application::StartStream(const std::string& url) {
  const unsigned request = NewStreamRequest();
  StopRunningStream();
  {
    win::Lock lock(m_cs);
    // A start or stop asked for during our wait (an event handler of the
    // player's) came later than this start: it decides what runs, and this
    // start starts nothing.
    if (request != m_nStreamRequests) return;
    m_bPartialTrack = 1;
  }
  // From here on nothing dispatches messages, so no call can nest any more.
  m_relay->StartRelay(this);  // the stream runs without a relay when it fails
  win::Lock lock(m_cs);
  m_strURL = url;
  // A fresh event, not a reset one: a stop that still waits for an older
  // stream (this start nested in its wait) must keep that stream's event set.
  m_hStopEvent = win::CreateEvent(true, false);
  // The thread takes m_cs before it reads anything, so it sees the handle and
  // id stored below.
  m_hStreamThread = StartWorkerThread(
      [this, stop = m_hStopEvent]() -> DWORD {
        t_streamStopEvent = stop;
        const DWORD code = StreamThreadProc(this);
        t_streamStopEvent.reset();
        return code;
      },
      &m_dwStreamThreadId);
  if (!m_hStreamThread) m_dwStreamThreadId = 0;
}

void Application::StopStream() {
  NewStreamRequest();
  StopRunningStream();
}

unsigned Application::NewStreamRequest() {
  win::Lock lock(m_cs);
  return ++m_nStreamRequests;
}

void Application::StopRunningStream() {
  m_relay->StopRelay();

  // Take this stream for ourselves: a stop nested in our wait finds nothing
  // to stop, and a start nested in it is a new stream we leave alone.
  win::HANDLE stream;
  win::HANDLE stop;
  {
    win::Lock lock(m_cs);
    stream = std::exchange(m_hStreamThread, win::HANDLE{});
    m_dwStreamThreadId = 0;
    stop = m_hStopEvent;
  }
  if (stream) win::SetEvent(stop);
  // A sink that stops us may be handling the event of a thread we are about
  // to wait for: that thread must not wait for the sink's end.
  m_events.ReleaseFiringPosters();
  if (stream) WaitForThreadEnd(stream);

  // The finishing threads listed once the stream thread has ended (it adds
  // them until then); each is removed by whoever sees it end first.
  std::vector<TrackThread> finishers;
  {
    win::Lock lock(m_cs);
    finishers.assign(m_listTrackThreads.begin(), m_listTrackThreads.end());
  }
  for (const TrackThread& finisher : finishers) {
    WaitForThreadEnd(finisher.hThread);
    win::Lock lock(m_cs);
    m_listTrackThreads.remove_if([&](const TrackThread& t) { return t.hThread == finisher.hThread; });
  }
}

void Application::RequestStationURL(const std::string& stationName, LONG bitrate) {
  // Each lookup thread gets its own copy of what to look up; a later request
  // makes the answer of an earlier one unwanted.
  const StationRequest request{stationName, bitrate, ++m_lStationRequests};
  StartWebThread([this, request] { return StationUrlThreadProc(this, request); });
}

void Application::DownloadMenuUpdate(const std::string& updateFile) {
  {
    win::Lock lock(m_cs);
    m_strUpdateFile = updateFile;
  }
  StartWebThread([this] { return MenuUpdateThreadProc(this); });
}

void Application::StartWebThread(std::function<DWORD()> body) {
  win::HANDLE thread = StartWorkerThread(std::move(body));
  if (!thread) return;
  std::list<win::HANDLE> ended;
  {
    win::Lock lock(m_cs);
    for (auto it = m_listWebThreads.begin(); it != m_listWebThreads.end();) {
      const auto next = std::next(it);
      if (win::IsSignalled(*it)) ended.splice(ended.end(), m_listWebThreads, it);
      it = next;
    }
    m_listWebThreads.push_back(std::move(thread));
  }
  // Joined outside the lock: no wait is made while m_cs is held.
  for (const win::HANDLE& done : ended) win::JoinThread(done);
}

void Application::EndWebThreads() {
  std::list<win::HANDLE> threads;
  {
    win::Lock lock(m_cs);
    threads.swap(m_listWebThreads);
  }
  // The shutdown event cut their transfers short and their events find no
  // window any more, so they end at once; the limit is for a thread the
  // system holds up (a file that cannot be written, say).
  const auto deadline = std::chrono::steady_clock::now() + kWebThreadEndLimit;
  for (const win::HANDLE& thread : threads) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const auto wait = static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    if (win::WaitForSingleObject(thread, wait) == win::WAIT_OBJECT_0) win::JoinThread(thread);
  }
}

void Application::Shutdown() {
  DetachEventWindow();
  win::SetEvent(m_hShutdownEvent);
  StopStream();
  EndWebThreads();
}
