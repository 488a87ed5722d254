// The catalog exchanges hold up the program's end: its GUI thread blocks in
// the status exchange, and the refresh window waits for the download. A
// request to end the program cancels either whatever the service does: the
// check then counts as a failed one, and the download completes at once
// without leaving the part that came. A program of its own, since the "asked
// to end" event is the process's.
#include "engine/application/application_interface.h"
#include "engine/web/catalog_exchange.h"
#include "platform/win/end_request.h"
#include "platform/win/waitable.h"

#include "tests/engine/web_test_support.h"
#include "tools/icy_station/scripted_station.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using icy_station::Script;
using icy_station::ScriptedStation;

// Far below the 30 s that a dripping reply is otherwise allowed.
constexpr auto kPromptly = std::chrono::seconds(2);
// An exchange still under way this long after it started was not cancelled.
constexpr int kGiveUpMs = 8000;

// What the status exchange left in its outputs.
std::string CheckForAnUpdate() {
  std::string file = "(kept)";
  win::LONG size = -1;
  GetMenuInfo("id", "2004-01-01 12:00:00", 0, &file, &size);
  return file + " " + std::to_string(size);
}

// A download through the control: whether bytes came, whether it completed,
// and whether a file is left for the refresh window to import.
std::string DownloadTheUpdate(const std::string& folder) {
  Application app;
  app.SetWorkingDirectory(folder);
  web_test::EventRecorder recorder(app);
  app.DownloadMenuUpdate("/m.txt");
  const bool completed =
      recorder.PumpUntil([&] { return recorder.Count(tolvarine_stream::kOnMenuUpdateComplete) > 0; }, kGiveUpMs);
  return std::string(recorder.Count(tolvarine_stream::kOnReceivingMenuUpdate) > 0 ? "bytes came" : "nothing came") +
         (completed ? ", completed" : ", not completed") +
         (std::filesystem::exists(folder + "menuupdate.txt") ? ", a file left" : ", no file left");
}

TEST(CatalogExchangesAtTheEnd, AnEndRequestCancelsTheExchangeUnderWayAndEveryLaterOne) {
  for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  const std::string folder = web_test::FreshFolder("end_request_download");
  const struct {
    const char* what;
    std::string atOnce;  // then the rest drips one byte a second: never silent long enough to end the exchange
    std::function<std::string()> exchange;
    std::string underWay;  // what the exchange cut short left
    std::string later;     // what one started after the request left
  } cases[] = {
      {"the status check",
       "Tolvarine Menu UpdateFile:[/m.txt]\r\nTolvarine Menu UpdateFile Length:[77]\r\n", CheckForAnUpdate,
       "(kept) -1", "(kept) -1"},
      {"the update download", "~::~Begin Date~::~\r\n2005-06-01 00:00:00\r\n~::~End Date~::~\r\n",
       [&] { return DownloadTheUpdate(folder); }, "bytes came, completed, no file left",
       "nothing came, completed, no file left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    win::ResetEvent(win::EndRequestedEvent());
    const std::string rest(120, ' ');
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(c.atOnce.size() + rest.size()) +
                             "\r\n\r\n";
    ScriptedStation catalog({Script().Send(head + c.atOnce).SendInPieces(rest, 1, 1000).Close()});
    ::setenv("TOLVARINE_CATALOG_HOST", ("127.0.0.1:" + std::to_string(catalog.Port())).c_str(), 1);

    Clock::time_point endRequestedAt;
    std::thread ender([&] {
      ASSERT_TRUE(catalog.WaitForConnections(1, 30000));
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the first bytes are in, a byte or two more
      endRequestedAt = Clock::now();
      win::SetEvent(win::EndRequestedEvent());
    });
    EXPECT_EQ(c.exchange(), c.underWay);
    const Clock::time_point endedAt = Clock::now();
    ender.join();
    EXPECT_LT(endedAt - endRequestedAt, kPromptly);

    const Clock::time_point laterStart = Clock::now();
    EXPECT_EQ(c.exchange(), c.later);
    EXPECT_LT(Clock::now() - laterStart, kPromptly);
    ::unsetenv("TOLVARINE_CATALOG_HOST");
  }
}

}  // namespace
