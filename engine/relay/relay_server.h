// The local relay server: the player's media player plays the live station
// from it. Every client that sends a request ending in a blank line gets a
// fixed ICY reply header and then, on each idle tick, whatever audio the
// stream reader put into the relay ring since the last drain.
#pragma once

#include "engine/relay/relay_ring.h"
#include "engine/relay/tcp_server.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class Application;

class CRelayServer : public CTcpServer {
 public:
  static constexpr win::LONG kBasePort = 16025;
  static constexpr win::DWORD kIdleTickMs = 200;

  CRelayServer();
  ~CRelayServer() override;

  // Starts serving for `owner` on the first free port from 16025.
  bool StartRelay(Application* owner);
  // Ends every client (the last one to go stops the feed) and frees the
  // transfer buffers.
  bool StopRelay();
  // The bound port; when none could be bound, the port the relay last held
  // (16025 when it never bound one).
  win::LONG GetServerPort() const;

 protected:
  int OnAccept(const std::string& address, int port) override;
  int OnDisconnect() override;
  int OnSent(win::LONG bytes) override;
  bool IsRequestComplete(const std::string& request) override;
  bool HandleRequest(const std::string& request, std::string& reply) override;
  bool GetData(const char** data, win::LONG* count) override;

 private:
  Application* m_pOwner = nullptr;
  // Both guarded by RelayRingLock(). One transfer buffer per client thread
  // (by thread id), so that a client's pending send never points into a
  // buffer another client resizes.
  std::map<win::DWORD, std::vector<char>> m_transferBuffers;
  // The client threads whose request was answered. The feed stops when the
  // last of them goes, not with any one: a listener that replaces its
  // connection asks anew before its old connection's end is noticed.
  std::set<win::DWORD> m_listeners;
};
