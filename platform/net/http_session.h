// An HTTP client in the shape of the platform's internet library: open a
// session with an agent name and an access mode, connect to a host and port,
// open a request (verb, path, version, flags), send it with extra header
// lines, read the reply body in blocks whatever its status, close.
//
// Every blocking call runs on the caller's thread and ends within the
// session's timeouts, so nothing hangs for ever on a silent server, or at
// once when the session's cancel handle is signalled.
#pragma once

#include "platform/win/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace net {

enum class InternetAccess {
  // The proxy named by the usual environment variables (http_proxy, then
  // all_proxy / ALL_PROXY; no_proxy / NO_PROXY list the hosts that bypass it;
  // loopback addresses always bypass it). No variable set means direct.
  Preconfig,
  // Always a direct connection.
  Direct,
};

// The request may not be answered from or stored in a cache. Nothing here
// caches, so the flag only documents the caller's wish.
constexpr win::DWORD kHttpFlagDontCache = 0x04000000;

// Loads and initialises the HTTP library ahead of the first session, from
// any thread: a program that knows it will soon make a request does it
// beside other work, and the session that opens later finds it done. When
// the library cannot be loaded, the reason is said once and sessions fail.
void LoadHttpLibraryAhead();

struct HttpTimeouts {
  // Longest time to establish the connection.
  win::DWORD connectMs = 10000;
  // Longest silence of the server while a caller waits for the reply header
  // or for body bytes.
  win::DWORD receiveMs = 10000;
  // Longest time for the whole exchange, 0 = no limit.
  win::DWORD totalMs = 0;
};

class HttpConnection;
class HttpRequest;
struct HttpTransferSettings;
std::unique_ptr<HttpRequest> MakeHttpRequest(const HttpTransferSettings& settings);

class HttpSession {
 public:
  // Null when the access mode cannot be set up: with Preconfig, a proxy
  // variable that does not hold a usable proxy address; with either, an HTTP
  // library that cannot be loaded (it is loaded by the first Open).
  static std::unique_ptr<HttpSession> Open(const std::string& agent, InternetAccess access);

  void SetTimeouts(const HttpTimeouts& timeouts) { timeouts_ = timeouts; }
  const HttpTimeouts& Timeouts() const { return timeouts_; }

  // The requests of this session give up as soon as any of `cancel` is
  // signalled (at once when one already is): they fail as a timeout would.
  // None: never.
  void SetCancelHandles(std::vector<win::HANDLE> cancel) { cancel_ = std::move(cancel); }

  // Null when the host name is not a valid host or the port is 0. Nothing is
  // sent yet: the connection is made when a request is sent.
  std::unique_ptr<HttpConnection> Connect(const std::string& host, std::uint16_t port) const;

 private:
  HttpSession() = default;
  friend class HttpConnection;
  std::string agent_;
  std::string proxy_;    // empty: direct
  std::string noProxy_;  // hosts that bypass the proxy
  HttpTimeouts timeouts_;
  std::vector<win::HANDLE> cancel_;
};

class HttpConnection {
 public:
  // Null for a verb other than "GET" or a version other than "HTTP/1.0" or
  // "HTTP/1.1". The path goes on the request line as it is, except that bytes
  // that cannot stand in a request line (controls and spaces) are
  // percent-encoded.
  std::unique_ptr<HttpRequest> OpenRequest(const std::string& verb, const std::string& path,
                                           const std::string& version, win::DWORD flags) const;

  const std::string& Host() const { return host_; }
  std::uint16_t Port() const { return port_; }

 private:
  friend class HttpSession;
  HttpConnection(const HttpSession& session, std::string host, std::uint16_t port);
  std::string agent_, proxy_, noProxy_;
  HttpTimeouts timeouts_;
  std::vector<win::HANDLE> cancel_;
  std::string host_;
  std::uint16_t port_;
};

class HttpRequest {
 public:
  ~HttpRequest();  // closes the request and its connection
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Replaces the timeouts this request took from its session; before Send.
  void SetTimeouts(const HttpTimeouts& timeouts);

  // Sends the request with `extraHeaders` (header lines, each ending in CR LF;
  // a header named here replaces the one the client would send itself) and
  // waits for the reply header. False when no reply came: no connection, a
  // timeout, a refused request. A reply starting "ICY 200 OK" is taken as
  // "200 OK", and a reply without any status line is all body.
  bool Send(const std::string& extraHeaders);

  // Waits for body bytes and copies at most `toRead` of them. True with
  // *read > 0 for data, true with *read == 0 at the end of the body, false
  // when the exchange failed (cut reply, timeout) after the bytes that did
  // arrive were read.
  bool Read(char* buffer, win::DWORD toRead, win::DWORD* read);

  // The reply's status code, 0 before a reply header arrived.
  long StatusCode() const;

 private:
  friend std::unique_ptr<HttpRequest> MakeHttpRequest(const HttpTransferSettings& settings);
  struct Transfer;
  explicit HttpRequest(std::unique_ptr<Transfer> transfer);
  std::unique_ptr<Transfer> transfer_;
};

}  // namespace net
