#include "engine/relay/tcp_server.h"

#include "platform/net/tcp_sockets.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"

namespace {

// How long Start waits for a thread to report that it is ready, and Stop for
// the listener and the reaper to end before it calls the stop a failure.
constexpr win::DWORD kStartWaitMs = 30000;
constexpr win::DWORD kStopGraceMs = 3000;
// Cadence of Stop while it waits for client threads.
constexpr win::DWORD kClientPollMs = 100;
// Pause after a failed accept, so that a connection the system cannot hand
// over (no descriptor left) does not spin the listener.
constexpr int kAcceptRetryMs = 10;

}  // namespace

CTcpServer::CTcpServer() = default;

CTcpServer::~CTcpServer() = default;

// Starts a thread that signals the start event once it is ready. A thread
// that ends instead has failed, and that is seen at once.
bool CTcpServer::StartReadyThread(std::function<win::DWORD()> body, win::HANDLE* thread, win::DWORD* threadId) {
  *thread = win::CreateThread(std::move(body), threadId);
  if (!*thread) return false;
  const win::HANDLE waits[] = {m_hStartEvent, *thread};
  return win::WaitForMultipleObjects(2, waits, false, kStartWaitMs) == win::WAIT_OBJECT_0;
}

bool CTcpServer::Start(win::LONG basePort, win::DWORD idleTickMs) {
  if (m_bRunning) return false;
  m_nPort = basePort;
  m_dwIdleTickMs = idleTickMs;
  // Made before any thread, so that a stop can always reach every thread.
  m_stop = std::make_unique<net::SocketStopEvent>();
  m_reapQueued = std::make_unique<net::SocketStopEvent>();
  if (!m_stop->IsValid() || !m_reapQueued->IsValid()) return false;
  m_hStartEvent = win::CreateEvent(false, false);

  if (!StartReadyThread([this] { return ListenThreadProc(); }, &m_hListenThread, &m_dwListenThreadId) ||
      !StartReadyThread([this] { return ReaperThreadProc(); }, &m_hReaperThread, &m_dwReaperThreadId)) {
    AbandonStart();
    return false;
  }
  m_hStartEvent.reset();
  m_bRunning = true;
  return true;
}

void CTcpServer::AbandonStart() {
  m_stop->Set();
  for (win::HANDLE* thread : {&m_hListenThread, &m_hReaperThread}) {
    if (*thread) win::JoinThread(*thread);
    thread->reset();
  }
  // The listener may have accepted a client before the start failed.
  WaitForClientsToEnd();
  m_hStartEvent.reset();
}

bool CTcpServer::Stop() {
  if (!m_bRunning) return false;
  m_stop->Set();

  // Threads cannot be cut short here: both were woken by the stop event and
  // end by themselves; a slow end only makes the result false.
  const win::HANDLE threads[] = {m_hListenThread, m_hReaperThread};
  const bool endedInTime = win::WaitForMultipleObjects(2, threads, true, kStopGraceMs) == win::WAIT_OBJECT_0;
  win::JoinThread(m_hListenThread);
  win::JoinThread(m_hReaperThread);
  m_hListenThread.reset();
  m_hReaperThread.reset();

  // Client threads see the stop event and close themselves. Each queues its
  // handle for reaping before it leaves the client list, so once the list is
  // empty every client thread can be joined from the reap list.
  WaitForClientsToEnd();

  m_bRunning = false;
  return endedInTime;
}

void CTcpServer::WaitForClientsToEnd() {
  for (;;) {
    {
      win::Lock lock(m_csClients);
      if (m_clients.empty()) break;
    }
    win::Sleep(kClientPollMs);
  }
  ReapEndedClients();
}

win::DWORD CTcpServer::ListenThreadProc() {
  m_listenSocket = net::CreateTcpSocket();
  if (m_listenSocket == net::kInvalidSocketFd) return kThreadExitCode;

  const win::LONG basePort = m_nPort;
  bool bound = false;
  for (win::LONG offset = 0; offset < kPortRange && !bound; ++offset) {
    if (net::BindLoopback(m_listenSocket, basePort + offset)) {
      m_nPort = basePort + offset;
      bound = true;
    }
  }
  if (!bound || !net::ListenMax(m_listenSocket)) {
    CleanupListener();
    return kThreadExitCode;
  }
  win::SetEvent(m_hStartEvent);

  for (;;) {
    unsigned reported = 0;
    const net::SocketWait wait = net::WaitForSocketEvents(m_listenSocket, net::kNotifyAccept | net::kNotifyClose,
                                                          *m_stop, -1, &reported);
    if (wait != net::SocketWait::kSocket || (reported & net::kNotifyClose)) break;
    std::string address;
    std::uint16_t port = 0;
    const net::SocketFd client = net::AcceptConnection(m_listenSocket, &address, &port);
    if (client == net::kInvalidSocketFd) {
      if (m_stop->Wait(kAcceptRetryMs)) break;
      continue;
    }
    AcceptClient(client, address, port);
  }
  CleanupListener();
  return kThreadExitCode;
}

void CTcpServer::CleanupListener() {
  net::CloseSocketFd(m_listenSocket);
  m_listenSocket = net::kInvalidSocketFd;
}

void CTcpServer::AcceptClient(net::SocketFd socket, const std::string& address, int port) {
  OnAccept(address, port);
  win::Lock lock(m_csClients);
  ClientEntry entry;
  entry.hThread = win::CreateThread([this, socket] { return ClientThreadProc(socket); }, &entry.dwThreadId);
  if (!entry.hThread) {
    net::CloseSocketFd(socket);
    return;
  }
  m_clients.push_back(entry);
}

win::DWORD CTcpServer::ReaperThreadProc() {
  win::SetEvent(m_hStartEvent);
  // Asleep until a client thread has queued itself, or the stop.
  while (net::WaitForEitherEvent(*m_stop, *m_reapQueued, -1) == 1) {
    m_reapQueued->Reset();
    ReapEndedClients();
  }
  return kThreadExitCode;
}

void CTcpServer::ReapEndedClients() {
  std::list<win::HANDLE> ended;
  {
    win::Lock lock(m_csReap);
    ended.swap(m_reapList);
  }
  // A queued thread has nothing left to do but leave the client list and
  // return, so joining it is short.
  for (const win::HANDLE& thread : ended) win::JoinThread(thread);
}

void CTcpServer::CloseClient(net::SocketFd socket) {
  OnDisconnect();
  net::CloseSocketFd(socket);

  const win::DWORD self = win::GetCurrentThreadId();
  win::HANDLE handle;
  {
    win::Lock lock(m_csClients);
    for (const ClientEntry& entry : m_clients) {
      if (entry.dwThreadId == self) handle = entry.hThread;
    }
  }
  if (handle) {
    win::Lock lock(m_csReap);
    m_reapList.push_back(handle);
    m_reapQueued->Set();
  }
  win::Lock lock(m_csClients);
  m_clients.remove_if([self](const ClientEntry& entry) { return entry.dwThreadId == self; });
}
