// The station lookup and the catalog exchanges end to end: real requests to
// the local directory and catalog services (or to a scripted server for
// replies no service would send), events received on the test's thread.
#include "engine/application/application_interface.h"
#include "engine/web/catalog_exchange.h"
#include "engine/web/station_lookup.h"
#include "engine/web/web_request.h"

#include "tests/engine/web_directory_fixture.h"
#include "tests/engine/web_test_support.h"
#include "tests/platform/net/http_scripted_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace tolvarine_stream;
using web_test::EventRecorder;
using web_test::LocalService;
using win::LONG;

// Every request is expected to carry these three headers, right after Host and in this order.
// ExpectedRequest appends them as they stand, so a missing, extra or reordered header makes the
// logged request differ.
const std::vector<std::string> kExpectedHeaders = {
    "Accept: */*",
    "User-Agent: Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)",
    "Connection: Keep-Alive",
};

// The lines a service logged for one request: the request line, Host, then
// exactly the extra headers of the common request form.
std::vector<std::string> ExpectedRequest(const std::string& requestLine, const LocalService& service) {
  // The service logs Host as the address the test reaches it by, so the expected Host line is
  // built from that same address.
  std::vector<std::string> lines = {requestLine, "Host: " + service.Address()};
  lines.insert(lines.end(), kExpectedHeaders.begin(), kExpectedHeaders.end());
  return lines;
}

// The announced length is kept apart from the body so that a case can promise more than it sends.
// For example, a 12000-byte body announced as 25000 gives a reply that stops short when the server
// closes.
std::string HttpReply(const std::string& status, const std::string& body, std::size_t announced) {
  return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n" + body;
}
// The usual reply: 200 OK with a Content-Length equal to the body's size.
std::string HttpReply(const std::string& body) { return HttpReply("200 OK", body, body.size()); }

// A port nothing listens on.
std::uint16_t ClosedPort() {
  // The server is destroyed when this function returns, so its port no longer has a listener.
  ScriptedHttpServer gone("");
  return gone.Port();
}

// Each test gets its own working folder named after the test, a fresh Application working in it,
// and a recorder of that object's events.
class WebExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the proxy variables cleared, requests go straight to the local services and scripted
    // servers.
    for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
    folder_ = web_test::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    app_ = std::make_shared<Application>();
    app_->SetWorkingDirectory(folder_);
    recorder_ = std::make_unique<EventRecorder>(*app_);
  }

  void TearDown() override {
    // The recorder was built from *app_, so it is released first and never outlives the object it
    // listens to.
    recorder_.reset();
    app_.reset();
    ::unsetenv("TOLVARINE_DIRECTORY_HOST");
    ::unsetenv("TOLVARINE_CATALOG_HOST");
  }

  // Lets every event in until the worker threads have ended (each holds a
  // reference to the object while it runs).
  std::vector<EngineEvent> EventsOnceIdle() {
    // A use count of one means only the fixture still holds the object, so every worker has ended.
    // Dispatching once more then delivers any event that was posted just before the last worker
    // let go.
    EXPECT_TRUE(recorder_->PumpUntil([&] { return app_.use_count() == 1; }));
    win::DispatchPendingMessages();
    return recorder_->Events();
  }

  // One lookup: the address it reported, "(offline)", or a description of
  // anything but exactly one event.
  std::string LookUp(const std::string& name, LONG bitrate) {
    // Clearing the recorder keeps events from earlier lookups in the same test out of this answer.
    recorder_->Clear();
    app_->RequestStationURL(name, bitrate);
    // The first event is enough to stop waiting. EventsOnceIdle then waits for the worker too, so
    // a second, unexpected event would still be collected and reported.
    recorder_->PumpUntil([&] { return !recorder_->Events().empty(); });
    return web_test::LookupAnswer(EventsOnceIdle());
  }

  // One download: the events in order, 'r' per progress event and 'c' for the
  // completion, which must name the working directory's "menuupdate.txt".
  std::string Download(const std::string& serverPath) {
    recorder_->Clear();
    app_->DownloadMenuUpdate(serverPath);
    // Progress events may come before the completion, so only the completion ends the wait.
    recorder_->PumpUntil([&] { return recorder_->Count(kOnMenuUpdateComplete) > 0; });
    std::string order;
    for (const EngineEvent& event : EventsOnceIdle()) {
      if (event.dispid == kOnReceivingMenuUpdate) order += 'r';
      if (event.dispid == kOnMenuUpdateComplete) {
        order += 'c';
        // The completion's first argument is the path of the saved file.
        EXPECT_EQ(std::get<std::string>(event.arguments.at(0)), UpdateFile());
      }
    }
    return order;
  }

  std::string UpdateFile() const { return folder_ + "menuupdate.txt"; }

  std::string folder_;
  // A shared pointer, so that its use count shows whether worker threads still hold the object.
  std::shared_ptr<Application> app_;
  std::unique_ptr<EventRecorder> recorder_;
};

TEST_F(WebExchangeTest, LooksStationsUpThroughTheLocalDirectory) {
  const std::string stations = folder_ + "stations.tsv";
  // The columns are name, bitrate, two genre columns, format and stream address. The Talk Radio
  // row has no address, and the cases expect the service's --stream-url default for it.
  web_test::WriteFile(stations,
                      "Jazz & Blues Cafe\t64\tJazz\tSmooth\tMP3\thttp://127.0.0.1:9/jazz-64\n"
                      "Jazz & Blues Cafe\t128\tJazz\tSmooth\tMP3\thttp://127.0.0.1:9/jazz-128\n"
                      "jazz & blues cafe\t96\tJazz\tSmooth\tMP3\thttp://127.0.0.1:9/lower-96\n"
                      "Polar Drift\t128\tElectronic\tDowntempo\tAAC\thttp://127.0.0.1:9/aac\n"
                      "Talk Radio\t32\tTalk\tNews\tmp3\n"
                      " Spaced Out \t 128 \t Jazz \t Smooth \t MP3 \t http://127.0.0.1:9/spaced \n"
                      "Capital Scheme\t128\tJazz\tSmooth\tMP3\tHTTP://127.0.0.1:9/capital\n");
  LocalService directory("directory_service/directory_service.py",
                         {"--stations", stations, "--stream-url", "http://127.0.0.1:9/default"}, folder_);
  // A port of zero or less means the directory service did not start.
  ASSERT_GT(directory.Port(), 0);
  ::setenv("TOLVARINE_DIRECTORY_HOST", directory.Address().c_str(), 1);

  EXPECT_EQ(LookUp("Jazz & Blues Cafe", 128), "http://127.0.0.1:9/jazz-128");
  auto requests = directory.Requests();
  // Exactly two requests: the search page, then the playlist taken from the matching row.
  ASSERT_EQ(requests.size(), 2u);
  // The name is percent-encoded, with spaces as %20 and "&" as %26, and 100 results are asked for.
  EXPECT_EQ(requests[0],
            ExpectedRequest("GET /directory/?s=Jazz%20%26%20Blues%20Cafe&numresult=100 HTTP/1.0", directory));
  EXPECT_EQ(requests[1], ExpectedRequest("GET /directory/playlist.pls?id=1 HTTP/1.0", directory));

  struct Case {
    std::string name;
    LONG bitrate;
    std::string outcome;
  } cases[] = {
      {"Jazz & Blues Cafe", 64, "http://127.0.0.1:9/jazz-64"},
      {"Jazz & Blues Cafe", 96, "(offline)"},  // only a name in other letter case has 96
      {"Polar Drift", 128, "(offline)"},        // not MP3
      {"Talk Radio", 32, "http://127.0.0.1:9/default"},
      {"Spaced Out", 128, "http://127.0.0.1:9/spaced"},  // spaces around every column
      {"Capital Scheme", 128, "(offline)"},             // the playlist's address needs a lower-case scheme
      {"Nobody", 128, "(offline)"},
  };
  for (const Case& c : cases) EXPECT_EQ(LookUp(c.name, c.bitrate), c.outcome) << c.name << " " << c.bitrate;
}

// An unreachable directory and a host name that cannot be resolved both end the lookup offline.
TEST_F(WebExchangeTest, ALookupEndsOfflineWhenTheDirectoryCannotBeReached) {
  ::setenv("TOLVARINE_DIRECTORY_HOST", ("127.0.0.1:" + std::to_string(ClosedPort())).c_str(), 1);
  EXPECT_EQ(LookUp("Anything", 128), "(offline)");
  ::setenv("TOLVARINE_DIRECTORY_HOST", "not a host name", 1);
  EXPECT_EQ(LookUp("Anything", 128), "(offline)");
}

TEST_F(WebExchangeTest, ServiceNamesThatNeverResolveAreNotAskedForNotEvenThroughAProxy) {
  // The proxy answers every exchange as whoever held the service names could.
  ScriptedHttpServer proxy(
      [](const std::string& head) {
        // The proxy answers the status query with update markers, a search with a page holding the
        // station, and anything else with a playlist. Any request that reached it would therefore
        // change an outcome.
        if (head.find("stationinfo.php") != std::string::npos) {
          return HttpReply("Tolvarine Menu UpdateFile:[/taken.txt]\r\nTolvarine Menu UpdateFile Length:[9]\r\n");
        }
        if (head.find("/directory/?s=") != std::string::npos) {
          return HttpReply(web_fixture::Page({{"Anything", "128", "MP3", "/taken.pls"}}));
        }
        return HttpReply("[playlist]\nFile1=http://127.0.0.1:9/taken\n");
      },
      ScriptedHttpServer::AfterReply::Close, ScriptedHttpServer::Connections::Concurrent);
  // With no_proxy cleared, the proxy would apply to every host.
  for (const char* name : {"no_proxy", "NO_PROXY"}) ::unsetenv(name);
  ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);

  // The empty entry stands for the built-in service names. The other two use the .invalid domain,
  // once in upper case and with a trailing dot.
  for (const char* host : {"", "stations.example.invalid:8701", "CATALOG.INVALID."}) {
    if (*host) {
      ::setenv("TOLVARINE_DIRECTORY_HOST", host, 1);
      ::setenv("TOLVARINE_CATALOG_HOST", host, 1);
    } else {  // the built-in names
      ::unsetenv("TOLVARINE_DIRECTORY_HOST");
      ::unsetenv("TOLVARINE_CATALOG_HOST");
    }
    EXPECT_EQ(LookUp("Anything", 128), "(offline)") << host;
    std::string file = "(kept)";
    LONG size = -1;
    GetMenuInfo("id", "2004-01-01 12:00:00", 0, &file, &size);
    EXPECT_EQ(file, "(kept)") << host;
    EXPECT_EQ(size, -1) << host;
    // "c" alone means the download completed without a single progress event.
    EXPECT_EQ(Download("/taken.txt"), "c") << host;
  }
  // Beyond the outcomes above, the proxy must not have received any request at all.
  EXPECT_EQ(proxy.Requests(), std::vector<std::string>{});
  ::unsetenv("http_proxy");
}

TEST_F(WebExchangeTest, EachRequestLooksUpItsOwnStationAndOnlyTheNewestIsAnswered) {
  // The directory holds back its page for the first station until the second
  // station's answer is in: the first answer arrives last, for a request the
  // second one replaced.
  std::atomic<bool> releaseSlow{false};
  // Concurrent connections let the quick search be answered while the slow one is still held back.
  ScriptedHttpServer directory(
      [&](const std::string& head) {
        const bool slow = head.find("s=Slow%20Station") != std::string::npos;
        const bool quick = head.find("s=Quick%20Station") != std::string::npos;
        if (slow) {
          // The wait is at most 1000 sleeps of 10 ms, so the server gives up after about ten
          // seconds if the quick answer never arrives.
          for (int waited = 0; !releaseSlow && waited < 10000; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }
        if (slow || quick) {
          const std::string id = slow ? "slow" : "quick";
          const std::string name = slow ? "Slow Station" : "Quick Station";
          return HttpReply(web_fixture::Page({{name, "128", "MP3", "/directory/playlist.pls?id=" + id}}));
        }
        // Playlist requests are told apart by the id in the link that the matching page gave.
        const std::string id = head.find("id=slow") != std::string::npos ? "slow" : "quick";
        return HttpReply("[playlist]\nFile1=http://127.0.0.1:9/" + id + "\n");
      },
      ScriptedHttpServer::AfterReply::Close, ScriptedHttpServer::Connections::Concurrent);
  ::setenv("TOLVARINE_DIRECTORY_HOST", ("127.0.0.1:" + std::to_string(directory.Port())).c_str(), 1);

  // The second request follows at once, replacing the first while its search page is still held
  // back.
  app_->RequestStationURL("Slow Station", 128);
  app_->RequestStationURL("Quick Station", 128);
  ASSERT_TRUE(recorder_->PumpUntil([&] { return recorder_->Count(kOnHaveStationURL) > 0; }));
  // The slow page is released only after the quick answer is in, so its answer arrives after the
  // one that replaced it.
  releaseSlow = true;
  const std::vector<EngineEvent> events = EventsOnceIdle();

  // The slow lookup's later answer produced no event of its own.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].dispid, kOnHaveStationURL);
  EXPECT_EQ(std::get<std::string>(events[0].arguments.at(0)), "http://127.0.0.1:9/quick");
  int slowPages = 0, quickPages = 0;
  for (const std::string& head : directory.Requests()) {
    slowPages += head.find("s=Slow%20Station") != std::string::npos;
    quickPages += head.find("s=Quick%20Station") != std::string::npos;
  }
  // Each station's page was asked for only once, so the replaced request was not repeated.
  EXPECT_EQ(slowPages, 1);
  EXPECT_EQ(quickPages, 1);
}

TEST_F(WebExchangeTest, ALookupSurvivesHugeGarbledAndCutPages) {
  using namespace web_fixture;
  const Station wanted{"Wanted", "128", "MP3", "/wanted.pls"};
  const Station filler{"Filler", "64", "MP3", "/filler.pls"};
  auto pageWithWantedAfter = [&](std::size_t bytes) {
    // Fillers alone reach the given size: the size divided by one row pair's size, plus one. The
    // wanted row comes only after them.
    std::vector<Station> rows(bytes / (Row(filler).size() + kNowPlaying.size()) + 1, filler);
    rows.push_back(wanted);
    return Page(rows);
  };
  const std::string small = Page({filler, wanted});
  // Cut just before the end row and announced at twice the page's size, so the connection closes
  // in mid-reply after the wanted row.
  const std::string cutAfterWanted = small.substr(0, small.find(kEnd));
  const std::string cutBeforeWanted = small.substr(0, small.find("Wanted"));
  std::string garbage(1 << 20, '\0');
  // A fixed pattern of bytes, the same on every run, that is not a page.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u) >> 3);
  const std::string playlist = "[playlist]\r\nFile1=http://127.0.0.1:9/found\r\n";

  struct Case {
    std::string what;
    std::string page;  // whole reply
    std::string playlist;
    std::string outcome;
  } cases[] = {
      {"5 MB page", HttpReply(pageWithWantedAfter(5u << 20)), playlist, "http://127.0.0.1:9/found"},
      {"page beyond the 8 MiB text limit", HttpReply(pageWithWantedAfter(10u << 20)), playlist, "(offline)"},
      {"binary garbage", HttpReply(garbage), playlist, "(offline)"},
      {"garbage without a status line", garbage, playlist, "(offline)"},
      {"cut after the station's row", HttpReply("200 OK", cutAfterWanted, small.size() * 2), playlist,
       "http://127.0.0.1:9/found"},
      {"cut before the station's row", HttpReply("200 OK", cutBeforeWanted, small.size()), playlist,
       "(offline)"},
      {"server error page holding the row", HttpReply("500 Oops", small, small.size()), playlist,
       "http://127.0.0.1:9/found"},
      {"playlist address on its last line without line feed", HttpReply(small),
       "[playlist]\r\nFile1=http://127.0.0.1:9/found", "(offline)"},
      {"playlist cut in the middle", HttpReply(small), HttpReply("200 OK", "File1=http://127.", 500),
       "(offline)"},
  };
  for (const Case& c : cases) {
    ScriptedHttpServer directory([&](const std::string& head) {
      // Searches get the case's page. A playlist reply that already begins with "HTTP/" is sent as
      // is; any other is wrapped in a 200 reply. Everything else gets 404.
      return head.rfind("GET /directory/?s=", 0) == 0 ? c.page
             : head.rfind("GET /wanted.pls ", 0) == 0  ? (c.playlist.rfind("HTTP/", 0) == 0 ? c.playlist
                                                                                              : HttpReply(c.playlist))
                                                        : HttpReply("404 Not Found", "", 0);
    });
    ::setenv("TOLVARINE_DIRECTORY_HOST", ("127.0.0.1:" + std::to_string(directory.Port())).c_str(), 1);
    EXPECT_EQ(LookUp("Wanted", 128), c.outcome) << c.what;
  }
}

// A catalog update file in the form the player imports, padded to `size` bytes.
std::string UpdateFileOfSize(std::size_t size) {
  std::string file =
      "~::~Begin Date~::~\r\n2005-06-01 00:00:00\r\n~::~End Date~::~\r\n"
      "~::~Begin Menu~::~\r\nRock~::~Classic Rock\r\n~::~End Menu~::~\r\n~::~Begin Stations~::~\r\n";
  // Station lines are added until the text is within 200 bytes of the size. The end marker
  // follows, then spaces pad it to exactly the size. For example, 25000 stops adding lines at
  // about 24800 bytes, then pads to 25000.
  for (int i = 0; file.size() < size - 200; ++i) {
    file += "Station " + std::to_string(i) + "~::~128~::~Rock~::~Classic Rock\r\n";
  }
  file += "~::~End Stations~::~\r\n";
  return file + std::string(size - file.size(), ' ');
}

TEST_F(WebExchangeTest, AsksTheCatalogServiceAndDownloadsTheUpdateInBlocks) {
  const std::string content = UpdateFileOfSize(25000);
  web_test::WriteFile(folder_ + "served.txt", content);
  // A space and an "&" in the path check how the download request encodes it.
  const std::string serverPath = "/updates/menu update&v=2.txt";
  LocalService catalog("catalog_service/catalog_service.py",
                       {"--update-file", folder_ + "served.txt", "--update-path", serverPath}, folder_);
  ASSERT_GT(catalog.Port(), 0);
  ::setenv("TOLVARINE_CATALOG_HOST", catalog.Address().c_str(), 1);

  std::string file;
  LONG size = 0;
  // The serial, the last update time and the maximum bitrate go into the query. The file path and
  // size come back from the reply's markers.
  GetMenuInfo("ID & 1", "2004-01-01 12:00:00", 128, &file, &size);
  EXPECT_EQ(file, serverPath);
  EXPECT_EQ(size, 25000);

  std::string unchanged = "(kept)";
  LONG unchangedSize = -1;
  // With a newer last update the service reports nothing, and both outputs keep their earlier
  // values.
  GetMenuInfo("ID & 1", "2006-01-01 00:00:00", 0, &unchanged, &unchangedSize);  // nothing newer
  EXPECT_EQ(unchanged, "(kept)");
  EXPECT_EQ(unchangedSize, -1);

  const std::string order = Download(file);
  EXPECT_GE(order.size(), 4u) << "at least three blocks of at most 10,000 bytes, then the completion";
  // Every progress event comes before the single completion.
  EXPECT_EQ(order, std::string(order.size() - 1, 'r') + "c");
  EXPECT_EQ(web_test::ReadFile(UpdateFile()), content);

  auto requests = catalog.Requests();
  // The first status query, the second status query, then the download.
  ASSERT_EQ(requests.size(), 3u);
  // In the status query, the space, "&" and ":" are encoded as %20, %26 and %3A.
  EXPECT_EQ(requests[0], ExpectedRequest("GET /stationmenu/stationinfo.php?SerialNum=ID%20%26%201"
                                         "&LastUpdate=2004-01-01%2012%3A00%3A00&MaxBitrate=128 HTTP/1.0",
                                         catalog));
  // Unlike the status query, the download encodes only the space and asks with HTTP/1.1.
  EXPECT_EQ(requests[2], ExpectedRequest("GET /updates/menu%20update&v=2.txt HTTP/1.1", catalog));
}

TEST_F(WebExchangeTest, ADownloadThatGetsNoReplyOnlyCompletesAndLeavesNoEarlierFile) {
  ScriptedHttpServer silent("");  // takes the request, then closes without a reply
  const struct {
    const char* what;
    std::string host;
  } cases[] = {
      {"nothing listens", "127.0.0.1:" + std::to_string(ClosedPort())},
      {"the server closes without a reply", "127.0.0.1:" + std::to_string(silent.Port())},
  };
  for (const auto& c : cases) {
    // An earlier run's file must not pass for this download.
    web_test::WriteFile(UpdateFile(), "~::~Begin Date~::~\r\nan earlier catalog\r\n");
    ::setenv("TOLVARINE_CATALOG_HOST", c.host.c_str(), 1);
    EXPECT_EQ(Download("/updates/menu.txt"), "c") << c.what;
    EXPECT_FALSE(std::filesystem::exists(UpdateFile())) << c.what;
  }
}

TEST_F(WebExchangeTest, ADownloadSavesWhateverReplyArrives) {
  const std::string part = UpdateFileOfSize(25000).substr(0, 12000);
  struct Case {
    std::string what;
    std::string reply;
    std::string saved;
  } cases[] = {
      {"cut in the middle", HttpReply("200 OK", part, 25000), part},
      {"error page", HttpReply("404 Not Found", "<html>no such file</html>", 25), "<html>no such file</html>"},
  };
  for (const Case& c : cases) {
    // The earlier text is longer than either reply, so leftovers would show if the file were
    // overwritten in place instead of replaced.
    web_test::WriteFile(UpdateFile(), "an earlier, longer download that must not shine through");
    ScriptedHttpServer catalog(c.reply);
    ::setenv("TOLVARINE_CATALOG_HOST", ("127.0.0.1:" + std::to_string(catalog.Port())).c_str(), 1);
    const std::string order = Download("/menu.txt");
    // At least one progress event, then the completion last.
    EXPECT_GE(order.size(), 2u) << c.what;
    EXPECT_EQ(order.back(), 'c') << c.what;
    EXPECT_EQ(web_test::ReadFile(UpdateFile()), c.saved) << c.what;
  }
}

TEST_F(WebExchangeTest, ADownloadStopsAtItsSizeLimit) {
  // One million bytes more than the limit, announced in full, so only the limit can end the
  // download.
  const std::size_t sent = kDownloadLimit + 1000000;
  ScriptedHttpServer catalog(HttpReply("200 OK", std::string(sent, 'z'), sent));
  ::setenv("TOLVARINE_CATALOG_HOST", ("127.0.0.1:" + std::to_string(catalog.Port())).c_str(), 1);
  EXPECT_EQ(Download("/endless.txt").back(), 'c');
  const auto saved = std::filesystem::file_size(UpdateFile());
  EXPECT_GE(saved, kDownloadLimit);
  // The download stops once it passes the limit, so the file holds the limit plus less than one
  // 10,000-byte block.
  EXPECT_LT(saved, kDownloadLimit + 10000);
}

TEST_F(WebExchangeTest, TheStatusRequestTakesWhatArrivesAndNeverHangsTheCaller) {
  const std::string markers = "Tolvarine Menu UpdateFile:[/m.txt]\r\nTolvarine Menu UpdateFile Length:[77]\r\n";
  struct Case {
    std::string what;
    std::string reply;
    ScriptedHttpServer::AfterReply after;
    std::string file;
    LONG size;
  } cases[] = {
      {"error page with markers", HttpReply("500 Oops", markers, markers.size()),
       ScriptedHttpServer::AfterReply::Close, "/m.txt", 77},
      {"cut after the markers", HttpReply("200 OK", markers, 5000), ScriptedHttpServer::AfterReply::Close,
       "/m.txt", 77},
      {"binary garbage", std::string(300000, '\x9c'), ScriptedHttpServer::AfterReply::Close, "(kept)", -1},
      // Accepted but never answered: the exchange gives up after the ten-second silence limit.
      {"no answer", "", ScriptedHttpServer::AfterReply::HoldOpen, "(kept)", -1},
  };
  for (const Case& c : cases) {
    ScriptedHttpServer catalog(c.reply, c.after);
    ::setenv("TOLVARINE_CATALOG_HOST", ("127.0.0.1:" + std::to_string(catalog.Port())).c_str(), 1);
    std::string file = "(kept)";
    LONG size = -1;
    // Where nothing usable arrives, both outputs keep the values set just above.
    GetMenuInfo("id", "2004-01-01 12:00:00", 0, &file, &size);
    EXPECT_EQ(file, c.file) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
  }
}

}  // namespace
