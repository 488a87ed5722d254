// What every whole-engine run checks once the player has stopped the
// stream: no thread of the stream left, no file held open, nothing left in
// the engine's work folder, and the relay no longer listening.
#pragma once

#include "tests/e2e/support/engine_run.h"
#include "tests/e2e/support/loopback_http.h"
#include "tests/e2e/support/process_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

inline void ExpectCleanStop(const EngineRun& run, int relayPort) {
  const Leftovers left = run.WhatTheStopLeft(10000);
  EXPECT_LE(left.threadsAboveStart, 0) << "threads still running after the stop";
  EXPECT_EQ(left.openFiles, std::vector<std::string>{});
  EXPECT_EQ(left.workFiles, std::vector<std::string>{});
  // Another process may have taken the port since: only our own listener counts.
  if (relayPort > 0) {
    EXPECT_FALSE(ListensOnPort(relayPort)) << "the relay still listens";
  }
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Text(const ReceivedEvent& event, size_t i) { return std::get<std::string>(event.arguments.at(i)); }
inline win::LONG Number(const ReceivedEvent& event, size_t i) { return std::get<win::LONG>(event.arguments.at(i)); }

}  // namespace e2e
