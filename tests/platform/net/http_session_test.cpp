/*
 * Tests the HTTP session against a scripted server on the loopback address. Most tests open a
 * session with short timeouts through the fixture, then run one GET through Get, which connects,
 * opens the request, sends it with fixed extra headers and reads the body in blocks. Each test
 * then checks either the request head the server recorded or the status, body and way the exchange
 * ended. The cases cover the request line and headers, encoding of the path, bodies of any status
 * and size, cut, stalled and missing servers, cancelling from another thread, an environment proxy
 * and refused arguments.
 */
#include "platform/net/http_session.h"

#include "platform/win/thread.h"
#include "platform/win/waitable.h"
#include "tests/platform/net/http_scripted_server.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Sent with every Get; its User-Agent line must take the place of the session's agent name, not
// appear beside it.
const char kExtraHeaders[] =
    "Accept: */*\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)\r\n"
    "Connection: Keep-Alive\r\n";

// Proxy variables of the machine running the tests must not steer these tests.
class HttpSessionTest : public ::testing::Test {
 protected:
  // Runs again in TearDown, so a test that sets http_proxy leaves nothing set for the next one.
  void SetUp() override {
    for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      ::unsetenv(name);
    }
  }
  void TearDown() override { SetUp(); }

  // Returns null when the session cannot open (for instance an unusable proxy setting with
  // Preconfig); timeouts are then skipped and callers get the null.
  static std::unique_ptr<net::HttpSession> Session(
      net::InternetAccess access = net::InternetAccess::Preconfig) {
    auto session = net::HttpSession::Open("Tolvarine", access);
    if (session) {
      net::HttpTimeouts timeouts;
      timeouts.connectMs = 2000;
      // Bounds a read on a server that holds the connection open without sending, so such tests
      // end in well under a second.
      timeouts.receiveMs = 300;
      session->SetTimeouts(timeouts);
    }
    return session;
  }
};

// Stays at its defaults when Connect or OpenRequest fails: sent false, status 0, empty body.
struct Exchange {
  bool sent = false;
  long status = 0;
  std::string body;
  bool endedCleanly = false;  // the last read reported the end, not a failure
  std::size_t largestBlock = 0;
};

// The loop ends either on a failed Read (endedCleanly false) or on a successful Read of 0 bytes
// (endedCleanly true); largestBlock lets a test check that no single read exceeded blockSize.
Exchange Get(const net::HttpSession& session, const std::string& host, std::uint16_t port,
             const std::string& path, const std::string& version = "HTTP/1.0",
             win::DWORD blockSize = 1000) {
  Exchange result;
  auto connection = session.Connect(host, port);
  if (!connection) return result;
  auto request = connection->OpenRequest("GET", path, version, net::kHttpFlagDontCache);
  if (!request) return result;
  result.sent = request->Send(kExtraHeaders);
  result.status = request->StatusCode();
  std::string block(blockSize, '\0');
  win::DWORD read = 0;
  while ((result.endedCleanly = request->Read(block.data(), blockSize, &read)) && read > 0) {
    result.body.append(block.data(), read);
    result.largestBlock = std::max<std::size_t>(result.largestBlock, read);
  }
  return result;
}

// For example Reply("HTTP/1.0 200 OK", "x") gives "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx".
std::string Reply(const std::string& statusLine, const std::string& body) {
  return statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(HttpSessionTest, SendsTheRequestLineVersionAndExtraHeadersAsGiven) {
  // The version passed to OpenRequest must reach the request line as given, even though the server
  // replies with HTTP/1.1.
  for (const std::string version : {"HTTP/1.0", "HTTP/1.1"}) {
    ScriptedHttpServer server(Reply("HTTP/1.1 200 OK", "x"));
    auto session = Session();
    Exchange exchange = Get(*session, "127.0.0.1", server.Port(), "/directory/?s=a%20b&n=1", version);
    ASSERT_TRUE(exchange.sent);
    auto lines = server.FirstRequestLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "GET /directory/?s=a%20b&n=1 " + version);
    // Requires exactly one match, so a header sent twice fails as well as one left out.
    auto has = [&](const std::string& line) {
      return std::count(lines.begin(), lines.end(), line) == 1;
    };
    EXPECT_TRUE(has("Host: 127.0.0.1:" + std::to_string(server.Port())));
    EXPECT_TRUE(has("Accept: */*"));
    EXPECT_TRUE(has("User-Agent: Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)"));
    EXPECT_TRUE(has("Connection: Keep-Alive"));
    long userAgents = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("User-Agent:", 0) == 0;
    });
    EXPECT_EQ(userAgents, 1) << "the extra header replaces the agent name";
  }
}

TEST_F(HttpSessionTest, TheAgentNameIsSentWhenNoExtraHeaderNamesOne) {
  ScriptedHttpServer server(Reply("HTTP/1.0 200 OK", ""));
  auto session = Session();
  // With flags 0 and no extra headers, the name given to Open is sent as the User-Agent.
  auto request = session->Connect("127.0.0.1", server.Port())->OpenRequest("GET", "/", "HTTP/1.0", 0);
  ASSERT_TRUE(request->Send(""));
  auto lines = server.FirstRequestLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "User-Agent: Tolvarine"), lines.end());
}

TEST_F(HttpSessionTest, BytesThatCannotStandInARequestLineAreEncoded) {
  ScriptedHttpServer server(Reply("HTTP/1.0 200 OK", ""));
  auto session = Session();
  Get(*session, "127.0.0.1", server.Port(), "/menu file.txt\r\nX-Injected: 1&a#b");
  auto lines = server.FirstRequestLines();
  ASSERT_FALSE(lines.empty());
  // Space, CR and LF become %20, %0D and %0A, so the would-be header stays inside the request
  // line; '&' and '#' pass unchanged.
  EXPECT_EQ(lines[0], "GET /menu%20file.txt%0D%0AX-Injected:%201&a#b HTTP/1.0");
}

TEST_F(HttpSessionTest, TheBodyIsReadInBlocksWhateverTheStatus) {
  const std::string body(25000, 'b');
  struct Case {
    std::string reply;
    long status;
    std::string body;
  } cases[] = {
      {Reply("HTTP/1.1 200 OK", body), 200, body},
      // Larger than what the session holds between reads: the transfer pauses and resumes.
      {Reply("HTTP/1.1 200 OK", std::string(300000, 'L')), 200, std::string(300000, 'L')},
      {Reply("HTTP/1.0 404 Not Found", "<html>gone</html>"), 404, "<html>gone</html>"},
      {Reply("HTTP/1.1 500 Oops", body), 500, body},
      // A stream server's status line counts as success, its header lines stay out of the body.
      {"ICY 200 OK\r\nicy-name: Test\r\n\r\n" + body, 200, body},
      // A reply with no status line at all is all body.
      {"\x01\x02garbage\xff\r\nmore", 0, "\x01\x02garbage\xff\r\nmore"},
  };
  // A new server and session per case; blocks of 10000 bytes, so the 25000-byte body needs at
  // least three reads.
  for (const Case& c : cases) {
    ScriptedHttpServer server(c.reply);
    auto session = Session();
    Exchange exchange = Get(*session, "127.0.0.1", server.Port(), "/", "HTTP/1.1", 10000);
    EXPECT_TRUE(exchange.sent) << c.reply.substr(0, 20);
    // A status of 0 marks the reply with no status line, whose status is left unchecked.
    if (c.status) {
      EXPECT_EQ(exchange.status, c.status);
    }
    EXPECT_EQ(exchange.body, c.body);
    EXPECT_TRUE(exchange.endedCleanly);
    EXPECT_LE(exchange.largestBlock, 10000u);
  }
}

TEST_F(HttpSessionTest, AReplyCutInTheMiddleGivesWhatArrivedThenAFailedRead) {
  // The header promises 50000 bytes but the server closes after 3000.
  ScriptedHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + std::string(3000, 'c'));
  auto session = Session();
  Exchange exchange = Get(*session, "127.0.0.1", server.Port(), "/");
  EXPECT_TRUE(exchange.sent);
  EXPECT_EQ(exchange.body, std::string(3000, 'c'));
  EXPECT_FALSE(exchange.endedCleanly);
}

TEST_F(HttpSessionTest, SilentAndMissingServersEndTheExchangeInsteadOfHanging) {
  // Held open after the header: the body never comes.
  ScriptedHttpServer stalls("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
                            ScriptedHttpServer::AfterReply::HoldOpen);
  auto session = Session();
  // Three of the ten promised bytes arrive; the 300 ms receive timeout then ends the read as a
  // failure.
  Exchange stalled = Get(*session, "127.0.0.1", stalls.Port(), "/");
  EXPECT_TRUE(stalled.sent);
  EXPECT_EQ(stalled.body, "abc");
  EXPECT_FALSE(stalled.endedCleanly);

  ScriptedHttpServer silent("", ScriptedHttpServer::AfterReply::HoldOpen);
  // Nothing at all comes back, so Send itself fails.
  EXPECT_FALSE(Get(*session, "127.0.0.1", silent.Port(), "/").sent);

  std::uint16_t closedPort;
  {
    // The destructor closes the listener, so later connections to this port find nothing
    // listening.
    ScriptedHttpServer gone("");
    closedPort = gone.Port();
  }
  EXPECT_FALSE(Get(*session, "127.0.0.1", closedPort, "/").sent);
}

// The owner of a session (a control that goes) signals its cancel handle:
// an exchange waiting on a server that takes its time gives up at once,
// however long its timeouts, and one not yet sent sends nothing.
TEST_F(HttpSessionTest, TheCancelHandleEndsAnExchangeThatWaitsOnItsServer) {
  struct Case {
    const char* what;
    std::string reply;  // held open after it
    bool cancelFirst;
    bool sent;
    const char* body;
  };
  // In the first case the request arrives but no reply follows; in the second the header and three
  // body bytes arrive; in the third the event is already signalled when the exchange starts.
  const Case cases[] = {
      {"waiting for the reply", "", false, false, ""},
      {"waiting for the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false, true, "abc"},
      {"cancelled before sending", "", true, false, ""},
  };
  // Far longer than a cancelled exchange takes: one still waiting then was
  // not cancelled.
  constexpr win::DWORD kHangLimitMs = 60000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHttpServer server(c.reply, ScriptedHttpServer::AfterReply::HoldOpen);
    // The exchanging thread holds what it uses: a test that fails leaves it
    // nothing destroyed under it.
    std::shared_ptr<net::HttpSession> session = Session();
    net::HttpTimeouts patient;
    // Ten minutes, so only the cancel event can end a wait within kHangLimitMs.
    patient.receiveMs = 600000;
    session->SetTimeouts(patient);
    // The second argument is c.cancelFirst, so in the third case the event is signalled before the
    // thread starts.
    const win::HANDLE cancel = win::CreateEvent(true, c.cancelFirst);
    session->SetCancelHandles({cancel});
    auto exchange = std::make_shared<Exchange>();
    const win::HANDLE exchanging = win::CreateThread([session, exchange, port = server.Port()] {
      *exchange = Get(*session, "127.0.0.1", port, "/");
      return win::DWORD{0};
    });
    if (!c.cancelFirst) {
      while (server.Requests().empty()) win::Sleep(5);
      win::SetEvent(cancel);
    }
    ASSERT_EQ(win::WaitForSingleObject(exchanging, kHangLimitMs), win::WAIT_OBJECT_0);
    win::JoinThread(exchanging);
    EXPECT_EQ(exchange->sent, c.sent);
    EXPECT_EQ(exchange->body, c.body);
    EXPECT_FALSE(exchange->endedCleanly);
    // The server records a request only when the cancel did not come first.
    EXPECT_EQ(server.Requests().empty(), c.cancelFirst);
  }
}

TEST_F(HttpSessionTest, TheProxyOfTheEnvironmentCarriesRequestsExceptToLoopbackHosts) {
  ScriptedHttpServer proxy(Reply("HTTP/1.0 200 OK", "via proxy"));
  ScriptedHttpServer local(Reply("HTTP/1.0 200 OK", "direct"));
  ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);

  auto session = Session();
  ASSERT_TRUE(session);
  // The proxy resolves the name, so nothing here leaves the machine.
  EXPECT_EQ(Get(*session, "catalog.invalid", 80, "/a b?x=1").body, "via proxy");
  EXPECT_EQ(Get(*session, "catalog.invalid", 8080, "/").body, "via proxy");
  // Loopback hosts bypass the proxy, which is why the proxy sees exactly two requests.
  EXPECT_EQ(Get(*session, "127.0.0.1", local.Port(), "/").body, "direct");
  auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
            "GET http://catalog.invalid/a%20b?x=1 HTTP/1.0");
  EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")),
            "GET http://catalog.invalid:8080/ HTTP/1.0");
}

TEST_F(HttpSessionTest, AnUnusableProxySettingFailsThePreconfiguredOpenOnly) {
  ::setenv("http_proxy", "http://", 1);
  EXPECT_FALSE(net::HttpSession::Open("Tolvarine", net::InternetAccess::Preconfig));
  EXPECT_TRUE(net::HttpSession::Open("Tolvarine", net::InternetAccess::Direct));
}

TEST_F(HttpSessionTest, RefusesWhatItCannotSend) {
  auto session = Session();
  // Empty hosts, hosts with a space or slash, and port 0 are refused at Connect.
  EXPECT_FALSE(session->Connect("", 80));
  EXPECT_FALSE(session->Connect("bad host/name", 80));
  EXPECT_FALSE(session->Connect("127.0.0.1", 0));
  auto connection = session->Connect("127.0.0.1", 80);
  ASSERT_TRUE(connection);
  // Only GET is accepted as a method, and HTTP/2 is refused as a version.
  EXPECT_FALSE(connection->OpenRequest("POST", "/", "HTTP/1.0", 0));
  EXPECT_FALSE(connection->OpenRequest("GET", "/", "HTTP/2", 0));
}

}  // namespace
