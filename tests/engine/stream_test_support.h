// What the stream tests watch an Application through: a small event sink on
// the test's thread (a message window, as a container gives the control),
// and a stand-in finishing thread that keeps each handed-over TrackJob with
// the content its work file had.
#pragma once

#include "engine/application/application.h"
#include "engine/application/application_interface.h"
#include "engine/application/wait_with_messages.h"
#include "engine/application/work_files.h"
#include "engine/finisher/track_finisher.h"
#include "engine/stream/track_hand_off.h"
#include "engine/stream/track_job.h"
#include "platform/win/message_queue.h"
#include "platform/win/waitable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace stream_test {

using tolvarine_stream::kOnConnectionDropped;
using tolvarine_stream::kOnNewMedia;
using tolvarine_stream::kOnNewStation;
using tolvarine_stream::kOnStationOffline;

inline std::string Text(const EngineEvent& event, size_t i) { return std::get<std::string>(event.arguments.at(i)); }
inline win::LONG Number(const EngineEvent& event, size_t i) { return std::get<win::LONG>(event.arguments.at(i)); }

// Receives the object's events on the calling thread while it pumps.
class EventSink {
 public:
  explicit EventSink(Application& app) : app_(app) {
    window_ = win::CreateMessageWindow([this](win::HWND, win::UINT message, win::WPARAM, win::LPARAM) {
      app_.HandleEventMessage(message);
      return win::LRESULT{0};
    });
    app_.AttachEventWindow([window = window_] { return window; },
                           [this](const EngineEvent& event) { events_.push_back(event); });
  }
  ~EventSink() {
    app_.DetachEventWindow();
    win::DestroyWindow(window_);
  }
  EventSink(const EventSink&) = delete;
  EventSink& operator=(const EventSink&) = delete;

  // Dispatches this thread's messages until `done` holds; false when it did
  // not within `timeoutMs`.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const win::HANDLE never = win::CreateEvent(true, false);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      WaitWithMessages(never, 5);
    }
    return true;
  }
  void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
  }

  std::vector<EngineEvent> Of(win::LONG dispid) const {
    std::vector<EngineEvent> chosen;
    for (const EngineEvent& event : events_) {
      if (event.dispid == dispid) chosen.push_back(event);
    }
    return chosen;
  }
  size_t Count(win::LONG dispid) const { return Of(dispid).size(); }
  const std::vector<EngineEvent>& All() const { return events_; }

 private:
  Application& app_;
  win::HWND window_ = 0;
  std::vector<EngineEvent> events_;  // only touched on the sink's thread
};

// One handed-over track as its finishing thread saw it.
struct HandedTrack {
  TrackJob job;
  std::string content;  // the work file's bytes at the hand-over
};

// Takes the finisher's place for as long as it lives: keeps each job with
// its work file's content, then deletes the file, or, with `passOn`, hands
// the job on to the real finisher.
class TrackCollector {
 public:
  explicit TrackCollector(bool passOn = false) {
    SetTrackFinishBodyForTests([this, passOn](TrackJob* job) -> win::DWORD {
      HandedTrack handed{*job, {}};
      std::ifstream file(handed.job.strFile, std::ios::binary);
      handed.content.assign(std::istreambuf_iterator<char>(file), {});
      {
        std::lock_guard lock(mutex_);
        tracks_.push_back(handed);
      }
      if (passOn) return TrackFinishThreadProc(job);
      delete job;
      ::unlink(handed.job.strFile.c_str());
      ReleaseWorkFile(handed.job.strFile);
      return 0;
    });
  }
  ~TrackCollector() { SetTrackFinishBodyForTests({}); }
  TrackCollector(const TrackCollector&) = delete;
  TrackCollector& operator=(const TrackCollector&) = delete;

  // In the order the finishing threads reported.
  std::vector<HandedTrack> Tracks() const {
    std::lock_guard lock(mutex_);
    return tracks_;
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return tracks_.size();
  }
  // The handed-over track of that title (finishing threads run side by side,
  // so the order in which they report is not the order of the hand-overs).
  // An empty record when there is none.
  HandedTrack Find(const std::string& track) const {
    std::lock_guard lock(mutex_);
    for (const HandedTrack& handed : tracks_) {
      if (handed.job.strTrack == track) return handed;
    }
    return {};
  }

 private:
  mutable std::mutex mutex_;
  std::vector<HandedTrack> tracks_;
};

// A fresh folder for one test under the test program's own temporary folder.
inline std::string FreshFolder(const std::string& name) {
  const char* root = std::getenv("TOLVARINE_TEST_TMP");
  std::filesystem::path folder = std::filesystem::path(root ? root : "/tmp/tolvarine-stream-test") / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string() + "/";
}

// Names of the files directly in `folder` (none when it does not exist).
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// An Application made as a container would, with a working directory of its
// own, the rewind cache on (so every track is handed over), an event sink on
// the test's thread and the collector in the finisher's place.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    workingDir_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    app_ = std::make_shared<Application>();
    app_->SetWorkingDirectory(workingDir_);
    app_->SetRewindCacheEnabled(1, 100);
    sink_ = std::make_unique<EventSink>(*app_);
  }
  void TearDown() override {
    app_->StopStream();
    sink_.reset();
    app_->Shutdown();
  }

  // Pumps until `count` tracks were handed over.
  bool WaitForTracks(size_t count, int timeoutMs = 20000) {
    return sink_->PumpUntil([&] { return tracks_.Count() >= count; }, timeoutMs);
  }
  bool WaitForEvents(win::LONG dispid, size_t count, int timeoutMs = 20000) {
    return sink_->PumpUntil([&] { return sink_->Count(dispid) >= count; }, timeoutMs);
  }

  std::string workingDir_;
  std::shared_ptr<Application> app_;
  std::unique_ptr<EventSink> sink_;
  TrackCollector tracks_;
};

}  // namespace stream_test
