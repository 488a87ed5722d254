// The one request form of every engine HTTP exchange: agent "Tolvarine", the
// system's proxy settings first and a direct connection when those cannot be
// used, GET with fixed extra headers and no cache, the reply taken whatever
// its status.
#pragma once

#include "engine/web/service_address.h"
#include "platform/net/http_session.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr char kHttpVersion10[] = "HTTP/1.0";
inline constexpr char kHttpVersion11[] = "HTTP/1.1";

// Null when neither the proxy settings nor a direct connection can be used.
// Its requests give up as soon as any of `cancel` is signalled (none: never).
std::unique_ptr<net::HttpSession> OpenInternet(std::vector<win::HANDLE> cancel = {});

// Null when the address cannot be connected to, at once for a name that
// never resolves.
std::unique_ptr<net::HttpConnection> ConnectToService(const net::HttpSession& session,
                                                      const ServiceAddress& address);

// Opens a GET for `path` with `version` and sends it with the extra headers.
// Null when the request cannot be opened or sent (no reply came). Text
// fetches are limited in time as a whole; downloads only by silence.
enum class RequestKind { Text, Download };
std::unique_ptr<net::HttpRequest> SendCommonRequest(const net::HttpConnection& connection,
                                                    const std::string& path, const char* version,
                                                    RequestKind kind);

// Fetches `path` with HTTP/1.0 and gives the body as text: each block read
// contributes the bytes before its first zero byte. A failed request or read
// leaves the text read so far (possibly empty). Always true.
bool HttpGetText(const net::HttpConnection& connection, const std::string& path, std::string* text);

// Limits that keep a faulty or hostile server from holding the engine.
inline constexpr win::DWORD kConnectTimeoutMs = 10000;
inline constexpr win::DWORD kReceiveTimeoutMs = 10000;  // longest silence of a server
inline constexpr win::DWORD kTextFetchTimeoutMs = 30000;  // a whole text fetch
inline constexpr std::size_t kTextFetchLimit = 8 * 1024 * 1024;  // bytes of one text fetch
// A catalog is a few megabytes; a server that sends more is not sending one.
inline constexpr std::size_t kDownloadLimit = 64 * 1024 * 1024;  // bytes of one download
