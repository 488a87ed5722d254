// Finishing one track, in MP3 and in WMA output, timed against the ffmpeg
// command line cutting or transcoding the same track with the same tags in
// the same run; then the peak memory of finishing a 4-minute and a 16-minute
// track, each in a process of its own, which must not grow with the length.
#include "engine/application/application.h"
#include "engine/finisher/track_finisher.h"
#include "engine/finisher/track_tags.h"
#include "engine/stream/track_job.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kRuns = 3;
constexpr const char* kCutStart = "7.3";  // inside the first silence

std::string root;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// A stream-like 128 kbit/s MP3 of a tone with a short silence near each end.
bool MakeTrack(const std::string& path, int seconds) {
  const std::string end = std::to_string(seconds - 8);
  const std::string endSilence = "between(t," + end + "," + end + ".6)";
  return Shell("ffmpeg -nostdin -v error -y -f lavfi -i \"aevalsrc=exprs='if(between(t,7,7.6)+" + endSilence +
               ",0,0.5*sin(2*PI*440*t))':s=44100:d=" + std::to_string(seconds) +
               ":c=stereo\" -c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0 -f mp3 '" + path + "'");
}

std::string WorkFile() { return root + ".tolvarine-work/ABBA - Waterloo.mp3"; }

// Finishes a fresh copy of `master` into the rewind cache.
void FinishCopy(Application& app, const std::string& master, bool mp3) {
  std::filesystem::remove_all(root + "RewindCache");
  std::filesystem::create_directories(root + "RewindCache");
  std::filesystem::copy_file(master, WorkFile(), std::filesystem::copy_options::overwrite_existing);
  TrackJob job;
  job.pOwner = &app;
  job.strFile = WorkFile();
  job.strTrack = "Waterloo";
  job.strArtist = "ABBA";
  job.strGenre = "Pop";
  job.strStationName = "Radio One";
  job.bOutputMP3 = mp3 ? 1 : 0;
  job.bRewindCache = 1;
  job.lMaxRewindSpaceMB = 100000;
  if (FinishTrack(job) != 0) {
    std::fprintf(stderr, "finishing failed\n");
    std::exit(1);
  }
}

template <class Work>
double BestSeconds(Work work) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const auto started = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  return best;
}

std::string ReferenceCommand(const std::string& master, int seconds, bool mp3) {
  const std::string tags = " -metadata title=Waterloo -metadata artist=ABBA -metadata genre=Pop -metadata '" +
                           std::string(mp3 ? "TRSN" : "WM/RadioStationName") + "=" + kRecorderStationName + "'";
  const std::string cut = " -ss " + std::string(kCutStart) + " -to " + std::to_string(seconds - 8) + ".3";
  return "ffmpeg -nostdin -v error -y" + cut + " -i '" + master + "'" +
         (mp3 ? " -c copy" : " -c:a wmav2 -b:a 128k") + tags + " '" + root + (mp3 ? "ref.mp3'" : "ref.wma'");
}

// Peak resident memory (KB) of a process that finishes one copy of `master`.
long PeakMemoryKb(const std::string& master, bool mp3) {
  const pid_t child = fork();
  if (child == 0) {
    auto app = std::make_shared<Application>();
    FinishCopy(*app, master, mp3);
    app->Shutdown();
    std::_Exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/tolvarine-bench-finisher-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  root = std::string(pattern) + "/";
  std::filesystem::create_directories(root + ".tolvarine-work");
  const std::string four = root + "four.mp3";
  const std::string sixteen = root + "sixteen.mp3";
  if (!MakeTrack(four, 240) || !MakeTrack(sixteen, 960)) return 1;

  int status = 0;
  // Memory first: the children are forked before this process starts threads.
  for (bool mp3 : {true, false}) {
    const long shortPeak = PeakMemoryKb(four, mp3);
    const long longPeak = PeakMemoryKb(sixteen, mp3);
    if (shortPeak <= 0 || longPeak <= 0) return 1;
    std::printf("%s peak memory: 4 min %.1f MB, 16 min %.1f MB, ratio %.2f\n", mp3 ? "MP3" : "WMA",
                shortPeak / 1024.0, longPeak / 1024.0, static_cast<double>(longPeak) / shortPeak);
  }

  auto app = std::make_shared<Application>();
  for (bool mp3 : {true, false}) {
    const double ours = BestSeconds([&] { FinishCopy(*app, four, mp3); });
    const std::string reference = ReferenceCommand(four, 240, mp3);
    const double theirs = BestSeconds([&] {
      if (!Shell(reference)) status = 1;
    });
    std::printf("%s finish of a 4-minute track: %.3f s, ffmpeg %.3f s, ratio %.2f\n", mp3 ? "MP3" : "WMA", ours,
                theirs, ours / theirs);
  }
  app->Shutdown();
  std::filesystem::remove_all(root);
  return status;
}
