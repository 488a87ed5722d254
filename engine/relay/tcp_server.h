// A small TCP server: one listener thread accepts connections on the first
// free loopback port of a range, one thread serves each client, and a reaper
// thread joins client threads that have ended. What is exchanged is left to a
// derived class, through six operations: when a request is complete, what the
// reply is, and which data to push to the client on each idle tick.
#pragma once

#include "platform/net/socket_events.h"
#include "platform/win/critical_section.h"
#include "platform/win/types.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>

class CTcpServer {
 public:
  // The listener tries the base port and the next ones, this many in all.
  static constexpr win::LONG kPortRange = 50;
  // A request longer than this (without completing) ends its connection.
  static constexpr std::size_t kMaxRequestBytes = 100000;
  // A send pass hands the socket at most this many bytes at once.
  static constexpr win::LONG kMaxSendPiece = 200000;
  // Exit code of the server's threads.
  static constexpr win::DWORD kThreadExitCode = 0x1234;

  CTcpServer();
  // Does not stop the server: a derived class stops it in its own destructor,
  // while its operations can still be called.
  virtual ~CTcpServer();
  CTcpServer(const CTcpServer&) = delete;
  CTcpServer& operator=(const CTcpServer&) = delete;

  // Binds the first free port of base..base+49 on the loopback interface and
  // starts the listener and the reaper. False when already running, when no
  // port could be bound (reported as soon as the listener gives up) or when a
  // thread could not start; a failed start leaves no thread running.
  bool Start(win::LONG basePort, win::DWORD idleTickMs);
  // Ends the listener, the reaper and every client thread, and returns once
  // all of them have ended. True when the listener and the reaper ended within
  // their grace time. Must not be called from a client thread or from inside
  // one of the operations below.
  bool Stop();

  bool IsRunning() const { return m_bRunning; }
  // The base port given to Start; once a port was bound, that port.
  win::LONG Port() const { return m_nPort; }

 protected:
  // A client connected (listener thread, before its client thread starts).
  // `port` is in network byte order, as the socket address holds it.
  virtual int OnAccept(const std::string& address, int port) = 0;
  // The client is gone (its own thread, as it ends).
  virtual int OnDisconnect() = 0;
  // A send pass completed with this many bytes.
  virtual int OnSent(win::LONG bytes) = 0;
  virtual bool IsRequestComplete(const std::string& request) = 0;
  // Builds the reply; false ends the connection.
  virtual bool HandleRequest(const std::string& request, std::string& reply) = 0;
  // Data to push on an idle tick (count 0 = nothing now); false ends the
  // connection. The data must stay valid until this client's next call.
  virtual bool GetData(const char** data, win::LONG* count) = 0;

 private:
  struct ClientEntry {
    win::HANDLE hThread;
    win::DWORD dwThreadId = 0;
  };
  struct ClientState;

  win::DWORD ListenThreadProc();
  win::DWORD ReaperThreadProc();
  win::DWORD ClientThreadProc(net::SocketFd socket);
  void AcceptClient(net::SocketFd socket, const std::string& address, int port);
  void CloseClient(net::SocketFd socket);
  void CleanupListener();

  // Client thread steps.
  void ServeClient(ClientState& client);
  bool ReceiveRequest(ClientState& client, bool* complete);
  void SendPass(ClientState& client, bool writable);

  bool StartReadyThread(std::function<win::DWORD()> body, win::HANDLE* thread, win::DWORD* threadId);
  // Joins every client thread queued for reaping.
  void ReapEndedClients();
  // Returns once every client thread has ended and was joined.
  void WaitForClientsToEnd();
  // Ends whichever of the listener and reaper runs, for a failed start.
  void AbandonStart();

  std::atomic<win::LONG> m_nPort{0};
  std::atomic<bool> m_bRunning{false};
  win::DWORD m_dwIdleTickMs = 0;
  win::CriticalSection m_csClients;
  win::CriticalSection m_csReap;
  win::HANDLE m_hStartEvent;
  std::unique_ptr<net::SocketStopEvent> m_stop;
  std::unique_ptr<net::SocketStopEvent> m_reapQueued;  // set when a client thread queued itself for reaping
  std::list<ClientEntry> m_clients;
  std::list<win::HANDLE> m_reapList;
  win::HANDLE m_hListenThread;
  win::DWORD m_dwListenThreadId = 0;
  win::HANDLE m_hReaperThread;
  win::DWORD m_dwReaperThreadId = 0;
  net::SocketFd m_listenSocket = net::kInvalidSocketFd;
};
