// A fixture with a classes registry of its own per test, and helpers to run
// the test component library and the regsvr tool against it.
#pragma once

#include "tests/platform/com/test_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = FreshTestFolder("TOLVARINE_TEST_TMP");
    SetDataFolder((folder_ / "data").string());
  }

  // Where this process (and the tools it starts) keeps its classes registry.
  static void SetDataFolder(const std::string& folder) { setenv("XDG_DATA_HOME", folder.c_str(), 1); }

  struct ToolResult {
    int exitCode = -1;
    std::string output;  // standard output and error
  };

  ToolResult RunRegsvr(const std::string& arguments) const {
    const std::string log = (folder_ / "regsvr.log").string();
    const std::string command = std::string("'") + COM_REGSVR + "' " + arguments + " >'" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
  }

  static std::string ComponentPath() { return std::filesystem::canonical(COM_TEST_COMPONENT).string(); }

  std::filesystem::path folder_;
};
