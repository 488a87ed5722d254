// An empty folder for the running test, below the folder an environment
// variable of the test program names.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

inline std::filesystem::path FreshTestFolder(const char* variable) {
  const char* base = std::getenv(variable);
  if (!base) throw std::runtime_error(std::string(variable) + " is not set");
  const auto folder = std::filesystem::path(base) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}
