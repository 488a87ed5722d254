// The HTTP session loads libcurl itself when the first session opens: a
// library that is missing, or lacks one of the calls, gives no calls at all,
// and then no session opens, whatever the access mode.
#include "platform/net/curl_library.h"
#include "platform/net/http_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using net::detail::CurlCalls;
using net::detail::LoadCurlCalls;

TEST(CurlLibrary, GivesEveryCallOrNone) {
  struct Case {
    const char* library;
    const char* errorNames;  // what the error must name
  } failures[] = {
      {"libtolvarine-no-such-curl.so", "libtolvarine-no-such-curl.so"},
      {"libc.so.6", "curl_global_init"},  // loads, but holds none of the calls
  };
  for (const Case& c : failures) {
    CurlCalls calls;
    std::string error;
    EXPECT_FALSE(LoadCurlCalls(c.library, &calls, &error)) << c.library;
    EXPECT_NE(error.find(c.errorNames), std::string::npos) << error;
    EXPECT_EQ(calls.globalInit, nullptr) << c.library;
    EXPECT_EQ(calls.multiCleanup, nullptr) << c.library;
  }

  CurlCalls calls;
  std::string error;
  ASSERT_TRUE(LoadCurlCalls(net::detail::kCurlLibrary, &calls, &error)) << error;
  EXPECT_NE(calls.globalInit, nullptr);
  EXPECT_NE(calls.easySetopt, nullptr);
  EXPECT_NE(calls.multiCleanup, nullptr);
}

// In a process of its own, which the missing library is left to: no session
// opens, and the reason is written once however many sessions were refused.
TEST(CurlLibraryDeathTest, WithoutTheLibraryNoSessionOpensAndTheReasonIsWrittenOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        net::detail::LoadCurlFrom("libtolvarine-no-such-curl.so");
        bool refused = !net::HttpSession::Open("Tolvarine", net::InternetAccess::Preconfig) &&
                       !net::HttpSession::Open("Tolvarine", net::InternetAccess::Direct) &&
                       !net::HttpSession::Open("Tolvarine", net::InternetAccess::Direct);
        std::exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^Tolvarine: HTTP sessions cannot open: [^\n]*libtolvarine-no-such-curl\\.so[^\n]*\n$");
}

}  // namespace
