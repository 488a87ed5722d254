#include "engine/web/catalog_reply.h"
#include "engine/web/service_address.h"
#include "engine/web/web_paths.h"
#include "engine/web/web_request.h"

#include "tests/platform/net/http_scripted_server.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using win::LONG;

TEST(WebPaths, QueryValuesAreEncodedAndTheUpdatePathOnlyHasItsSpacesReplaced) {
  EXPECT_EQ(DirectoryLookupPath("Jazz & Blues+ #1"),
            "/directory/?s=Jazz%20%26%20Blues%2B%20%231&numresult=100");
  // Letters, digits, "_", "." and "~" stay as they are; each byte of a UTF-8 character is encoded
  // on its own, so "é" becomes %C3%A9.
  EXPECT_EQ(DirectoryLookupPath("Caf\xC3\xA9_1.fm~"), "/directory/?s=Caf%C3%A9_1.fm~&numresult=100");
  EXPECT_EQ(MenuStatusPath("AB 12&x=1", "2004-01-01 12:00:00", 56),
            "/stationmenu/stationinfo.php?SerialNum=AB%2012%26x%3D1"
            "&LastUpdate=2004-01-01%2012%3A00%3A00&MaxBitrate=56");
  EXPECT_EQ(MenuStatusPath("", "", 0), "/stationmenu/stationinfo.php?SerialNum=&LastUpdate=&MaxBitrate=0");
  // The update path keeps "&", "=" and "#" as they are; only each space becomes %20, so two spaces
  // give %20%20.
  EXPECT_EQ(UpdateFileRequestPath("/updates/menu  update&v=2#x.txt"), "/updates/menu%20%20update&v=2#x.txt");
}

TEST(ServiceAddresses, AreBuiltInOrTakenFromTheEnvironmentAsHostOrHostAndPort) {
  struct Case {
    std::string text;
    std::string host;
    std::uint16_t port;
  } cases[] = {
      {"catalog.example", "catalog.example", 80},
      {"127.0.0.1:8702", "127.0.0.1", 8702},
      {"host:65535", "host", 65535},
      {"host:0", "host:0", 80},  // no usable port: the whole text stays the host and fails to connect
      {"host:70000", "host:70000", 80},
      {"host:8a", "host:8a", 80},
      {"host:", "host:", 80},
  };
  for (const Case& c : cases) {
    ServiceAddress address = ParseServiceAddress(c.text);
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
  }
  ::unsetenv("TOLVARINE_DIRECTORY_HOST");
  ::setenv("TOLVARINE_CATALOG_HOST", "127.0.0.1:9999", 1);
  // With TOLVARINE_DIRECTORY_HOST unset, the directory falls back to a built-in host that never
  // resolves, on port 80, while the catalog takes host and port from TOLVARINE_CATALOG_HOST.
  EXPECT_TRUE(NeverResolves(DirectoryServiceAddress())) << DirectoryServiceAddress().host;
  EXPECT_EQ(DirectoryServiceAddress().port, 80);
  EXPECT_EQ(CatalogServiceAddress().host, "127.0.0.1");
  EXPECT_EQ(CatalogServiceAddress().port, 9999);
  ::unsetenv("TOLVARINE_CATALOG_HOST");
  // Once the variable is gone, the catalog also falls back to a built-in host that never resolves.
  EXPECT_TRUE(NeverResolves(CatalogServiceAddress())) << CatalogServiceAddress().host;
}

TEST(ServiceAddresses, OnlyNamesUnderTheReservedInvalidNameNeverResolve) {
  struct Case {
    std::string host;
    bool never;
  } cases[] = {
      {"invalid", true},
      {"stations.example.invalid", true},
      {"Stations.Example.INVALID.", true},
      {"notinvalid", false},
      {"invalid.example", false},
      {"example.invalid.com", false},
      {"127.0.0.1", false},
      {"", false},
  };
  // Only a host whose last label is "invalid" matches, in any letter case and with or without a
  // trailing dot; the empty host does not match.
  for (const Case& c : cases) EXPECT_EQ(NeverResolves({c.host, 80}), c.never) << c.host;
}

TEST(MenuStatusReply, HandsBackOnlyWhatHasItsMarkerAndBothBrackets) {
  const std::string kFile = "Tolvarine Menu UpdateFile:";
  const std::string kLength = "Tolvarine Menu UpdateFile Length:";
  struct Case {
    std::string reply;
    std::string file;
    LONG size;
  } cases[] = {
      {"<html>" + kFile + " [/menu/update 1.txt]<br>" + kLength + " [ 25000]</html>", "/menu/update 1.txt", 25000},
      {kFile + "[/only/path.txt]", "/only/path.txt", -7},
      {kLength + "[123]", "(kept)", -7},  // no path marker: the length is not looked for
      {kFile + "[]" + kLength + "[]", "", 0},
      {kFile + "] [/after.txt]" + kLength + "][9]", "/after.txt", 9},  // "]" before "[" is passed over
      {kFile + "] [/never-closed" + kLength + "] [12", "/never-closed" + kLength, -7},
      {kFile + "]" + kLength + "]", "(kept)", -7},
      {kFile + "[x]" + kLength + "[-5]", "x", -5},
      {kFile + "[x]" + kLength + "[99999999999]", "x", 2147483647},
      {kFile + "[x]" + kLength + "[abc]", "x", 0},
      {"tolvarine menu updatefile:[x]", "(kept)", -7},
      {"", "(kept)", -7},
  };
  // Each case starts from "(kept)" and -7, so the test sees which outputs ReadMenuStatusReply
  // wrote; a length beyond LONG saturates at 2147483647, non-digits give 0, and the markers match
  // only in their exact letter case.
  for (const Case& c : cases) {
    std::string file = "(kept)";
    LONG size = -7;
    ReadMenuStatusReply(c.reply, &file, &size);
    EXPECT_EQ(file, c.file) << c.reply;
    EXPECT_EQ(size, c.size) << c.reply;
  }
}

class HttpGetTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ::unsetenv("http_proxy"); ::unsetenv("all_proxy"); ::unsetenv("ALL_PROXY"); }

  // Fetch seeds the text with "left over" so that a test sees HttpGetText replace it rather than
  // append to it.
  std::string Fetch(const ScriptedHttpServer& server, const std::string& path = "/page") {
    auto session = OpenInternet();
    auto connection = ConnectToService(*session, {"127.0.0.1", server.Port()});
    std::string text = "left over";
    EXPECT_TRUE(HttpGetText(*connection, path, &text));
    return text;
  }
};

// The announced Content-Length may differ from the body, so a test can announce more bytes than it
// sends.
std::string Reply(const std::string& body, std::size_t announcedLength) {
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(announcedLength) + "\r\n\r\n" + body;
}

TEST_F(HttpGetTextTest, GivesTheBodyOfAnyReplyAsTextSentWithHttp10) {
  ScriptedHttpServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here!");
  EXPECT_EQ(Fetch(server, "/directory/?s=a%20b&numresult=100"), "not here!");
  auto lines = server.FirstRequestLines();
  ASSERT_FALSE(lines.empty());
  // The path goes out unchanged on an HTTP/1.0 request line, and the body of a 404 reply is still
  // returned as text.
  EXPECT_EQ(lines[0], "GET /directory/?s=a%20b&numresult=100 HTTP/1.0");
}

TEST_F(HttpGetTextTest, AZeroByteEndsTheContributionOfItsBlock) {
  // Reads take 5,000 bytes; a small reply over loopback arrives in one piece,
  // so the first block is the first 5,000 bytes and the zero byte hides the rest of it.
  std::string body = "head" + std::string(1, '\0') + std::string(4995, 'x') + "second block";
  ScriptedHttpServer server(Reply(body, body.size()));
  EXPECT_EQ(Fetch(server), "headsecond block");
}

TEST_F(HttpGetTextTest, KeepsWhatArrivedOfACutOrEndlessReplyWithinItsLimit) {
  // The reply announces 90,000 bytes but sends 20,000; those 20,000 are still returned.
  ScriptedHttpServer cut(Reply(std::string(20000, 'c'), 90000));
  EXPECT_EQ(Fetch(cut), std::string(20000, 'c'));

  ScriptedHttpServer huge(Reply(std::string(kTextFetchLimit + 3000000, 'h'), kTextFetchLimit + 3000000));
  // A body 3,000,000 bytes longer than kTextFetchLimit comes back cut to exactly kTextFetchLimit.
  EXPECT_EQ(Fetch(huge).size(), kTextFetchLimit);

  std::uint16_t closedPort;
  {
    // The server is destroyed at the end of this block, so closedPort has nothing listening on it;
    // HttpGetText still returns true, with empty text.
    ScriptedHttpServer gone("");
    closedPort = gone.Port();
  }
  auto session = OpenInternet();
  auto connection = ConnectToService(*session, {"127.0.0.1", closedPort});
  std::string text = "left over";
  EXPECT_TRUE(HttpGetText(*connection, "/", &text));
  EXPECT_EQ(text, "");
}

}  // namespace
