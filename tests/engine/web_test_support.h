// Helpers of the engine's web tests: the local directory and catalog services
// started from tools/ on a free port of 127.0.0.1 (stopped by their process
// id), and a recorder that receives an Application's events on the test's
// own thread.
#pragma once

#include "engine/application/application.h"
#include "engine/application/application_interface.h"
#include "platform/win/message_queue.h"
#include "platform/win/waitable.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

extern char** environ;

namespace web_test {

// Limit of every wait in these tests; reaching it is a failure, not a measurement.
constexpr int kPatienceMs = 30000;

inline std::string SourceDir() {
  const char* dir = std::getenv("TOLVARINE_SOURCE_DIR");
  return dir ? dir : ".";
}

// A fresh folder under the test's temporary folder, ending in "/".
inline std::string FreshFolder(const std::string& name) {
  const char* base = std::getenv("TOLVARINE_TEST_TMP");
  std::filesystem::path path = std::filesystem::path(base ? base : "/tmp") / name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string() + "/";
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// One of the local services of tools/, started with `arguments` plus a port
// of its own choosing and a request log.
class LocalService {
 public:
  LocalService(const std::string& script, std::vector<std::string> arguments, const std::string& folder) {
    log_ = folder + "requests.log";
    std::vector<std::string> command = {"python3", SourceDir() + "/tools/" + script, "--port", "0",
                                        "--log", log_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    port_ = ReadAnnouncedPort(output[0]);
    close(output[0]);
  }

  ~LocalService() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  // The requests the service logged, each as its request line and header lines.
  std::vector<std::vector<std::string>> Requests() const {
    std::vector<std::vector<std::string>> requests(1);
    std::istringstream log(ReadFile(log_));
    for (std::string line; std::getline(log, line);) {
      if (line.empty()) {
        if (!requests.back().empty()) requests.emplace_back();
      } else {
        requests.back().push_back(line);
      }
    }
    if (requests.back().empty()) requests.pop_back();
    return requests;
  }

 private:
  // The service prints "listening 127.0.0.1:PORT" once it is bound.
  static int ReadAnnouncedPort(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    std::size_t colon = text.find("127.0.0.1:");
    return colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 10);
  }

  pid_t pid_ = -1;
  int port_ = 0;
  std::string log_;
};

// Receives the events of `app` on the calling thread through a message window
// of that thread; Pump lets them in.
class EventRecorder {
 public:
  explicit EventRecorder(Application& app) : app_(app) {
    window_ = win::CreateMessageWindow([this](win::HWND, win::UINT message, win::WPARAM, win::LPARAM) {
      app_.HandleEventMessage(message);
      return win::LRESULT{0};
    });
    app_.AttachEventWindow([this] { return window_; }, [this](const EngineEvent& event) {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(event);
    });
  }

  ~EventRecorder() {
    app_.DetachEventWindow();
    win::DestroyWindow(window_);
  }

  // Dispatches this thread's messages until `done` holds; false when the
  // patience ran out first.
  bool PumpUntil(const std::function<bool()>& done, int patienceMs = kPatienceMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    for (;;) {
      win::DispatchPendingMessages();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      win::MsgWaitForMultipleObjects(0, nullptr, 20);
    }
  }

  std::vector<EngineEvent> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

  int Count(win::LONG dispid) const {
    int count = 0;
    for (const EngineEvent& event : Events()) count += event.dispid == dispid;
    return count;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
  }

 private:
  Application& app_;
  win::HWND window_ = 0;
  mutable std::mutex mutex_;
  std::vector<EngineEvent> events_;
};

// What one station lookup answered, from the events it raised: the address,
// "(offline)", or a description of anything but exactly one event.
inline std::string LookupAnswer(const std::vector<EngineEvent>& events) {
  if (events.size() != 1) return std::to_string(events.size()) + " events";
  if (events[0].dispid == tolvarine_stream::kOnStationOffline) return "(offline)";
  if (events[0].dispid != tolvarine_stream::kOnHaveStationURL) return "event " + std::to_string(events[0].dispid);
  return std::get<std::string>(events[0].arguments.at(0));
}

}  // namespace web_test
