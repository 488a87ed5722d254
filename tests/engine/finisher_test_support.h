// What the finisher tests share: an Application with a working directory, its
// rewind cache and record folders and an event sink on the test's thread,
// real MP3 files made for the test, and a way to run finisher steps on a
// worker thread of the object (events are raised from worker threads only).
#pragma once

#include "engine/application/application.h"
#include "engine/application/application_interface.h"
#include "engine/stream/track_job.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"
#include "tests/engine/stream_test_support.h"
#include "tests/platform/media/audio_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace finisher_test {

using audio_fixtures::Segment;
using stream_test::Number;
using stream_test::Text;
using tolvarine_stream::kOnFileCached;
using tolvarine_stream::kOnFileDeleted;

class FinisherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    workingDir_ = stream_test::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    app_ = std::make_shared<Application>();
    app_->SetWorkingDirectory(workingDir_);
    workFolder_ = app_->EngineWorkFolder();
    cacheFolder_ = workingDir_ + "RewindCache/";
    recordDir_ = workingDir_ + "Music/";
    for (const std::string& folder : {workFolder_, cacheFolder_, recordDir_}) {
      std::filesystem::create_directories(folder);
    }
    sink_ = std::make_unique<stream_test::EventSink>(*app_);
  }
  void TearDown() override {
    sink_.reset();
    app_->Shutdown();
  }

  // Runs `body` on a worker thread of the object while this thread delivers
  // its events; the thread's exit code.
  win::DWORD RunOnWorker(std::function<win::DWORD()> body) {
    win::HANDLE thread = app_->StartWorkerThread(std::move(body));
    EXPECT_TRUE(thread);
    if (!thread) return 99;
    EXPECT_TRUE(sink_->PumpUntil([&] { return win::IsSignalled(thread); }, 60000));
    win::DWORD code = 99;
    win::GetExitCodeThread(thread, &code);
    win::JoinThread(thread);
    return code;
  }

  std::vector<EngineEvent> Cached() const { return sink_->Of(kOnFileCached); }
  std::vector<EngineEvent> Deleted() const { return sink_->Of(kOnFileDeleted); }

  std::string workingDir_, workFolder_, cacheFolder_, recordDir_;
  std::shared_ptr<Application> app_;
  std::unique_ptr<stream_test::EventSink> sink_;
};

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Checks an OnFileCached event of the track the tests finish: ABBA's
// "Waterloo" (genre "Pop") from "Radio One" at 128 kbit/s.
inline void ExpectCachedTrack(const EngineEvent& event, const std::string& path, win::LONG minSeconds,
                              win::LONG maxSeconds, win::LONG size) {
  ASSERT_EQ(event.arguments.size(), 8u);
  EXPECT_EQ(Text(event, 0), path);
  EXPECT_EQ(Text(event, 1), "ABBA");
  EXPECT_EQ(Text(event, 2), "Waterloo");
  EXPECT_EQ(Text(event, 3), "Pop");
  EXPECT_EQ(Text(event, 4), "Radio One");
  EXPECT_GE(Number(event, 5), minSeconds);
  EXPECT_LE(Number(event, 5), maxSeconds);
  EXPECT_EQ(Number(event, 6), 128000);
  EXPECT_EQ(Number(event, 7), size);
}

}  // namespace finisher_test
