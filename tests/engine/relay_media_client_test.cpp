// A media client nobody here wrote plays the relayed station: the relay must
// deliver MP3 that it can decode.
#include "engine/application/application.h"
#include "engine/relay/relay_server.h"

#include "tests/engine/relay_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string TestFolder() {
  const char* tmp = std::getenv("TOLVARINE_TEST_TMP");
  std::string folder = tmp ? tmp : "/tmp/tolvarine-relay-test";
  folder += "/media-client-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  return folder;
}

// Starts a program with its output going to `outputFile`; its pid, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outputFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (outputFile + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -1;
}

// Waits for the program to end; a program still running after the limit is
// ended by its pid. Its exit status, or -1 when it had to be ended.
int WaitForExit(pid_t pid, int limitMs) {
  int status = 0;
  const bool ended = relay_test::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limitMs);
  if (ended) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

TEST(RelayMediaClient, AMediaClientDecodesMp3FramesFromTheRelay) {
  const std::string folder = TestFolder();
  const std::string mp3 = folder + "/station.mp3";
  const pid_t encoder = Spawn({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=10",
                               "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k", mp3},
                              folder + "/encoder.log");
  ASSERT_GT(encoder, 0) << "ffmpeg is needed to make the station's MP3";
  ASSERT_EQ(WaitForExit(encoder, 60000), 0) << ReadFile(folder + "/encoder.log.err");
  const std::string audio = ReadFile(mp3);
  ASSERT_GT(audio.size(), 100000u);

  auto app = std::make_shared<Application>();
  ASSERT_TRUE(app->m_relay->StartRelay(app.get()));
  app->ResetRelayRing(160000);

  // The stream reader's part: the station's audio, over and over, at about
  // its own rate of 1600 bytes every 100 ms for 128 kbit/s.
  std::atomic<bool> stop{false};
  std::thread station([&] {
    for (std::size_t at = 0; !stop; at = (at + 1600) % audio.size()) {
      app->WriteRelayRing(audio.data() + at, static_cast<win::LONG>(std::min<std::size_t>(1600, audio.size() - at)));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  const std::string url = "http://127.0.0.1:" + std::to_string(app->m_relay->GetServerPort()) + "/";
  const std::string frames = folder + "/frames.csv";
  // A live station is joined mid-stream; the client is told it plays MP3, as
  // a player is, rather than left to guess from a stream without a start.
  const pid_t player = Spawn({"ffprobe", "-v", "error", "-f", "mp3", "-select_streams", "a:0", "-show_entries",
                              "stream=codec_name:frame=nb_samples", "-of", "csv=p=0", url},
                             frames);
  ASSERT_GT(player, 0) << "ffprobe is needed as the media client";
  // Once it has asked, let it play a few seconds of the live station, then
  // end the station.
  EXPECT_TRUE(relay_test::WaitUntil([&] {
    win::Lock lock(RelayRingLock());
    return app->m_bRelayFeeding != 0;
  }));
  std::this_thread::sleep_for(std::chrono::seconds(4));
  app->m_relay->StopRelay();
  const int status = WaitForExit(player, relay_test::kPatienceMs);
  stop = true;
  station.join();

  std::istringstream lines(ReadFile(frames));
  std::string line;
  int decodedFrames = 0;
  bool mp3Stream = false;
  while (std::getline(lines, line)) {
    decodedFrames += line == "1152";
    mp3Stream = mp3Stream || line == "mp3";
  }
  EXPECT_NE(status, -1);
  EXPECT_TRUE(mp3Stream) << ReadFile(frames + ".err");
  EXPECT_GE(decodedFrames, 20) << ReadFile(frames + ".err");
  if (!HasFailure()) std::filesystem::remove_all(folder);
}
