// The toolkit or the X library may call exit() from the GUI thread while
// engine threads run. busy_program does that with one thread busy in the
// platform or engine code; built with AddressSanitizer, it must end with the
// status it gave exit(), report nothing, and never hang. Each job runs a few
// times, as such a fault depends on where the busy thread just is.
#include "tests/e2e/support/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kExitStatus = 3;  // what busy_program gives exit()
constexpr int kRuns = 3;
// Far longer than a run takes, even on a loaded machine: a run still going
// then hangs in exit().
constexpr int kHangLimitMs = 120000;

std::string Folder(const std::string& job) {
  const char* base = std::getenv("TOLVARINE_TEST_TMP");
  const std::filesystem::path folder = std::filesystem::path(base ? base : "/tmp") / ("exit-while-busy-" + job);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::string TextOf(const std::string& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExitWhileBusy : public ::testing::TestWithParam<const char*> {};

TEST_P(ExitWhileBusy, EndsWithItsStatusReportingNothing) {
  const std::string job = GetParam();
  const std::string folder = Folder(job);
  for (int run = 1; run <= kRuns; ++run) {
    const std::string log = folder + "/run-" + std::to_string(run) + ".log";
    e2e::ChildProcess program;
    ASSERT_TRUE(program.Start({BUSY_PROGRAM, job, folder}, log));
    ASSERT_TRUE(program.WaitForExit(kHangLimitMs)) << "run " << run << " hangs in exit()\n" << TextOf(log);
    const std::string output = TextOf(log);
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << "run " << run << ":\n" << output;
    ASSERT_EQ(program.ExitCode(), kExitStatus) << "run " << run << ":\n" << output;
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, ExitWhileBusy,
                         ::testing::Values("watch", "queue", "wait", "tags", "work-files", "relay-ring"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
