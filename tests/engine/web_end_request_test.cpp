// The catalog status exchange runs on the program's GUI thread, which blocks
// in it: a request to end the program cancels it whatever the service does,
// and the check then counts as a failed one. A program of its own, since the
// "asked to end" event is the process's and is never reset.
#include "engine/web/catalog_exchange.h"
#include "platform/win/end_request.h"
#include "platform/win/waitable.h"

#include "tools/icy_station/scripted_station.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using icy_station::Script;
using icy_station::ScriptedStation;

// Far below the 30 s that a dripping reply is otherwise allowed.
constexpr auto kPromptly = std::chrono::seconds(2);

TEST(CatalogStatusAtTheEnd, AnEndRequestCancelsTheExchangeUnderWayAndEveryLaterOne) {
  for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  // The markers come at once, then the rest of the body drips one byte a
  // second: never silent long enough for the silence limit to end it.
  const std::string markers = "Tolvarine Menu UpdateFile:[/m.txt]\r\nTolvarine Menu UpdateFile Length:[77]\r\n";
  const std::string rest(120, ' ');
  const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(markers.size() + rest.size()) +
                           "\r\n\r\n";
  ScriptedStation catalog({Script().Send(head + markers).SendInPieces(rest, 1, 1000).Close()});
  ::setenv("TOLVARINE_CATALOG_HOST", ("127.0.0.1:" + std::to_string(catalog.Port())).c_str(), 1);

  Clock::time_point endRequestedAt;
  std::thread ender([&] {
    ASSERT_TRUE(catalog.WaitForConnections(1, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the markers are in, a byte or two more
    endRequestedAt = Clock::now();
    win::SetEvent(win::EndRequestedEvent());
  });
  std::string file = "(kept)";
  win::LONG size = -1;
  GetMenuInfo("id", "2004-01-01 12:00:00", 0, &file, &size);
  const Clock::time_point returnedAt = Clock::now();
  ender.join();
  EXPECT_LT(returnedAt - endRequestedAt, kPromptly);
  EXPECT_EQ(file, "(kept)");
  EXPECT_EQ(size, -1);

  const Clock::time_point laterStart = Clock::now();
  GetMenuInfo("id", "2004-01-01 12:00:00", 0, &file, &size);
  EXPECT_LT(Clock::now() - laterStart, kPromptly);
  EXPECT_EQ(file, "(kept)");
  EXPECT_EQ(size, -1);
  ::unsetenv("TOLVARINE_CATALOG_HOST");
}

}  // namespace
