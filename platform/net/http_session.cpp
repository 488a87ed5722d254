/*
 * Builds HTTP requests through a session, connection and request chain. Open reads the proxy setup
 * from the environment once. Connect checks the host and copies the session's agent, proxy, bypass
 * list, timeouts and cancel handles into a connection. OpenRequest turns those copies plus a path
 * into transfer settings for MakeHttpRequest. Because a connection holds copies, later SetTimeouts
 * or SetCancelHandles calls on the session leave connections already made unchanged. Host and
 * proxy texts are checked by parsing them with the HTTP library's URL parser, reached through
 * detail::Curl().
 */
#include "platform/net/http_session.h"

#include "platform/net/curl_library.h"
#include "platform/net/http_transfer.h"

#include <cstdlib>

namespace net {
namespace {

using detail::CurlCalls;

// An unset variable and an empty one both give "", so callers treat them alike.
std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The proxy for plain HTTP as the usual variables name it. The upper-case
// HTTP_PROXY is not read: a web server may set it from a request header.
std::string ProxyFromEnvironment() {
  for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) {
    std::string value = EnvValue(name);
    if (!value.empty()) return value;
  }
  return {};
}

// A proxy text is usable when the URL parser accepts it and finds a non-empty host in it; a scheme
// is guessed when none is given, so "host:3128" passes.
bool IsUsableProxy(const CurlCalls& curl, const std::string& proxy) {
  CURLU* url = curl.url();
  if (!url) return false;
  bool ok = curl.urlSet(url, CURLUPART_URL, proxy.c_str(), CURLU_GUESS_SCHEME) == CURLUE_OK;
  char* host = nullptr;
  ok = ok && curl.urlGet(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  curl.free(host);
  curl.urlCleanup(url);
  return ok;
}

// The host is checked by setting it as the host part of a fresh parsed URL; an empty host is
// refused before the parser is asked.
bool IsValidHost(const CurlCalls& curl, const std::string& host) {
  if (host.empty()) return false;
  CURLU* url = curl.url();
  if (!url) return false;
  bool ok = curl.urlSet(url, CURLUPART_HOST, host.c_str(), 0) == CURLUE_OK;
  curl.urlCleanup(url);
  return ok;
}

// True when `host` is named by the comma-separated bypass list: "*", the host
// itself, or a domain that the host lies in. Loopback hosts always bypass.
bool BypassesProxy(const std::string& host, const std::string& bypassList) {
  if (host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0) return true;
  // Because the loop runs while start <= size, a final empty entry is visited too: "a.test," gives
  // "a.test" and then "", and an empty entry matches nothing.
  std::size_t start = 0;
  while (start <= bypassList.size()) {
    std::size_t end = bypassList.find(',', start);
    if (end == std::string::npos) end = bypassList.size();
    std::string entry = bypassList.substr(start, end - start);
    entry.erase(0, entry.find_first_not_of(" \t"));
    entry.erase(entry.find_last_not_of(" \t") + 1);
    // A leading dot is dropped, so ".b.test" and "b.test" both cover host "a.b.test", whose tail
    // "b.test" follows a '.'. Host "ab.test" is not covered.
    if (!entry.empty() && entry[0] == '.') entry.erase(0, 1);
    if (entry == "*" || entry == host) return true;
    if (!entry.empty() && host.size() > entry.size() &&
        host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
        host[host.size() - entry.size() - 1] == '.') {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Any colon marks an IPv6 address, which a URL needs in brackets: "::1" becomes "[::1]".
std::string HostForUrl(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

std::unique_ptr<HttpSession> HttpSession::Open(const std::string& agent, InternetAccess access) {
  const CurlCalls* curl = detail::Curl();
  if (!curl) return nullptr;
  std::unique_ptr<HttpSession> session(new HttpSession());
  session->agent_ = agent;
  if (access == InternetAccess::Preconfig) {
    std::string proxy = ProxyFromEnvironment();
    // A proxy variable set to something unusable fails the whole session instead of quietly going
    // direct.
    if (!proxy.empty() && !IsUsableProxy(*curl, proxy)) return nullptr;
    session->proxy_ = proxy;
    // no_proxy is read before NO_PROXY, and only with Preconfig; Direct leaves both the proxy and
    // the bypass list empty.
    session->noProxy_ = EnvValue("no_proxy");
    if (session->noProxy_.empty()) session->noProxy_ = EnvValue("NO_PROXY");
  }
  return session;
}

std::unique_ptr<HttpConnection> HttpSession::Connect(const std::string& host,
                                                     std::uint16_t port) const {
  // A session exists, so the library is loaded.
  if (port == 0 || !IsValidHost(*detail::Curl(), host)) return nullptr;
  return std::unique_ptr<HttpConnection>(new HttpConnection(*this, host, port));
}

HttpConnection::HttpConnection(const HttpSession& session, std::string host, std::uint16_t port)
    : agent_(session.agent_),
      proxy_(session.proxy_),
      noProxy_(session.noProxy_),
      timeouts_(session.timeouts_),
      cancel_(session.cancel_),
      host_(std::move(host)),
      port_(port) {}

std::unique_ptr<HttpRequest> HttpConnection::OpenRequest(const std::string& verb,
                                                         const std::string& path,
                                                         const std::string& version,
                                                         win::DWORD /*flags*/) const {
  // The flags argument is not used.
  if (verb != "GET" || (version != "HTTP/1.0" && version != "HTTP/1.1")) return nullptr;
  HttpTransferSettings settings;
  settings.host = HostForUrl(host_);
  settings.port = port_;
  settings.target = MakeRequestTargetSafe(path);
  if (!proxy_.empty() && !BypassesProxy(host_, noProxy_)) {
    // A proxy needs the whole address on the request line.
    std::string port = port_ == 80 ? "" : ":" + std::to_string(port_);
    settings.target = "http://" + settings.host + port + settings.target;
    settings.proxy = proxy_;
  }
  settings.http11 = version == "HTTP/1.1";
  settings.agent = agent_;
  settings.timeouts = timeouts_;
  settings.cancel = cancel_;
  return MakeHttpRequest(settings);
}

std::string MakeRequestTargetSafe(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string safe;
  safe.reserve(path.size());
  for (unsigned char c : path) {
    if (c <= 0x20 || c == 0x7F) {
      safe += '%';
      safe += kHex[c >> 4];
      safe += kHex[c & 0x0F];
    } else {
      safe += static_cast<char>(c);
    }
  }
  return safe;
}

}  // namespace net
