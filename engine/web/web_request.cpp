/*
 * Every engine HTTP exchange runs through these steps in order: OpenInternet gives a session with
 * timeouts and cancel handles, and ConnectToService gives a connection. SendCommonRequest then
 * gives a sent GET, and HttpGetText reads a text body from it under a size cap.
 */
#include "engine/web/web_request.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char kAgentName[] = "Tolvarine";
constexpr char kExtraHeaders[] =
    "Accept: */*\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)\r\n"
    "Connection: Keep-Alive\r\n";
constexpr win::DWORD kTextBlock = 5000;

}  // namespace

std::unique_ptr<net::HttpSession> OpenInternet(std::vector<win::HANDLE> cancel) {
  auto session = net::HttpSession::Open(kAgentName, net::InternetAccess::Preconfig);
  // This is tried only when the system's proxy settings cannot be used; either way, the session's
  // timeouts then apply to every request it makes.
  if (!session) session = net::HttpSession::Open(kAgentName, net::InternetAccess::Direct);
  if (session) {
    net::HttpTimeouts timeouts;
    timeouts.connectMs = kConnectTimeoutMs;
    timeouts.receiveMs = kReceiveTimeoutMs;
    session->SetTimeouts(timeouts);
    session->SetCancelHandles(std::move(cancel));
  }
  return session;
}

std::unique_ptr<net::HttpConnection> ConnectToService(const net::HttpSession& session,
                                                      const ServiceAddress& address) {
  // Without this, the name would go to the resolver or to a proxy from the
  // environment, which would answer for a service that does not exist.
  if (NeverResolves(address)) return nullptr;
  return session.Connect(address.host, address.port);
}

std::unique_ptr<net::HttpRequest> SendCommonRequest(const net::HttpConnection& connection,
                                                    const std::string& path, const char* version,
                                                    RequestKind kind) {
  auto request = connection.OpenRequest("GET", path, version, net::kHttpFlagDontCache);
  if (!request) return nullptr;
  // Download requests keep only the session's connect and receive limits, so a long but steady
  // download is not cut off.
  if (kind == RequestKind::Text) {
    net::HttpTimeouts timeouts;
    timeouts.connectMs = kConnectTimeoutMs;
    timeouts.receiveMs = kReceiveTimeoutMs;
    timeouts.totalMs = kTextFetchTimeoutMs;
    request->SetTimeouts(timeouts);
  }
  if (!request->Send(kExtraHeaders)) return nullptr;
  return request;
}

bool HttpGetText(const net::HttpConnection& connection, const std::string& path, std::string* text) {
  text->clear();
  auto request = SendCommonRequest(connection, path, kHttpVersion10, RequestKind::Text);
  // A request that could not be opened or sent still returns true, with the text left empty.
  if (!request) return true;
  char block[kTextBlock];
  win::DWORD read = 0;
  // The loop stops once kTextFetchLimit bytes are held. With 100 bytes left and a full 5000-byte
  // block read, the min appends just 100 and the loop ends.
  while (text->size() < kTextFetchLimit && request->Read(block, sizeof block, &read) && read > 0) {
    std::size_t usable = 0;
    while (usable < read && block[usable] != '\0') ++usable;
    text->append(block, std::min(usable, kTextFetchLimit - text->size()));
  }
  return true;
}
