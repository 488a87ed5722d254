// The engine loads the HTTP library with its first request, not with the
// object: an engine that makes no request never maps libcurl (and the many
// libraries it pulls in), and one that cannot load it answers a lookup as it
// answers one for a directory it cannot reach. One test: the process keeps
// what it has loaded.
#include "engine/application/application_interface.h"
#include "platform/net/curl_library.h"

#include "tests/engine/mapped_files.h"
#include "tests/engine/web_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using engine_test::Mapped;
using namespace tolvarine_stream;

// Looks one station up through the local directory service with an engine
// object of its own: the station's address, "(offline)", or a description of
// anything but exactly one event. Stops everything it started before it returns.
std::string LookUpThroughLocalDirectory(const std::string& folder) {
  web_test::WriteFile(folder + "stations.tsv", "Jazz Cafe\t128\tJazz\tSmooth\tMP3\thttp://127.0.0.1:9/jazz\n");
  web_test::LocalService directory("directory_service/directory_service.py",
                                   {"--stations", folder + "stations.tsv"}, folder);
  if (directory.Port() <= 0) return "no directory service";
  ::setenv("TOLVARINE_DIRECTORY_HOST", directory.Address().c_str(), 1);
  auto app = std::make_shared<Application>();
  app->SetWorkingDirectory(folder);
  web_test::EventRecorder recorder(*app);
  app->RequestStationURL("Jazz Cafe", 128);
  recorder.PumpUntil([&] { return !recorder.Events().empty() && app.use_count() == 1; });
  win::DispatchPendingMessages();
  return web_test::LookupAnswer(recorder.Events());
}

TEST(WebLibraries, LibcurlIsLoadedByTheFirstRequestAndAMissingOneMeansOffline) {
  for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  const std::string folder = web_test::FreshFolder("web_libraries");
  {
    Application idle;
    idle.SetWorkingDirectory(folder);
    EXPECT_FALSE(Mapped("/libcurl.so"));
  }

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        net::detail::LoadCurlFrom("libtolvarine-no-such-curl.so");
        std::exit(LookUpThroughLocalDirectory(folder) == "(offline)" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "HTTP sessions cannot open: [^\n]*libtolvarine-no-such-curl\\.so");
  EXPECT_FALSE(Mapped("/libcurl.so"));

  EXPECT_EQ(LookUpThroughLocalDirectory(folder), "http://127.0.0.1:9/jazz");
  EXPECT_TRUE(Mapped("/libcurl.so"));
  ::unsetenv("TOLVARINE_DIRECTORY_HOST");
}

}  // namespace
