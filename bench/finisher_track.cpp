// Finishing one track, in MP3 and in WMA output, against the ffmpeg command
// line doing the same work: find a quiet point in the first and in the last
// twenty seconds by decoding them, then cut (MP3) or transcode (WMA) between
// those points with the same tags. Both run as whole processes of their own
// (this program runs itself with --finish), one after the other in turn, and
// their CPU times are compared run by run. Then the peak memory of finishing
// a 4-minute and a 16-minute track, which must not grow with the length.
#include "bench/bench_measure.h"
#include "engine/application/application.h"
#include "engine/finisher/track_finisher.h"
#include "engine/finisher/track_tags.h"
#include "engine/stream/track_job.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPairs = 5;
constexpr int kSearchSeconds = 20;
// The finisher spends at most half as much CPU again as the command line
// doing the same work, and its memory does not grow with the track's length.
constexpr double kCpuGoal = 1.5;
constexpr double kPeakGrowthGoal = 1.25;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// A stream-like 128 kbit/s MP3 of a tone with a short silence near each end.
bool MakeTrack(const std::string& path, int seconds) {
  const std::string end = std::to_string(seconds - 8);
  const std::string endSilence = "between(t," + end + "," + end + ".6)";
  return Shell("ffmpeg -nostdin -v error -y -f lavfi -i \"aevalsrc=exprs='if(between(t,7,7.6)+" + endSilence +
               ",0,0.5*sin(2*PI*440*t))':s=44100:d=" + std::to_string(seconds) +
               ":c=stereo\" -c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0 -f mp3 '" + path + "'");
}

std::string WorkFile(const std::string& root) { return root + ".tolvarine-work/ABBA - Waterloo.mp3"; }

// What each run starts from: the work file as the stream leaves it, an
// empty rewind cache, no reference output.
void Prepare(const std::string& root, const std::string& master) {
  std::filesystem::remove_all(root + "RewindCache");
  std::filesystem::create_directories(root + "RewindCache");
  std::filesystem::copy_file(master, WorkFile(root), std::filesystem::copy_options::overwrite_existing);
  for (const char* name : {"ref.mp3", "ref.wma"}) std::filesystem::remove(root + name);
}

// The finishing process: the work file of `root` into its rewind cache.
int FinishInThisProcess(const std::string& root, bool mp3) {
  auto app = std::make_shared<Application>();
  TrackJob job;
  job.pOwner = app.get();
  job.strFile = WorkFile(root);
  job.strTrack = "Waterloo";
  job.strArtist = "ABBA";
  job.strGenre = "Pop";
  job.strStationName = "Radio One";
  job.bOutputMP3 = mp3 ? 1 : 0;
  job.bRewindCache = 1;
  job.lMaxRewindSpaceMB = 100000;
  const bool finished = FinishTrack(job) == 0;
  app->Shutdown();
  return finished ? 0 : 1;
}

// The same work on the command line: the quiet points from decoding each
// stretch (the start of its silence), then the cut or transcode with tags.
std::vector<std::string> ReferenceCommand(const std::string& root, const std::string& master, int seconds,
                                          bool mp3) {
  const std::string lastStretch = std::to_string(seconds - kSearchSeconds);
  const std::string quietPoint =
      " -af silencedetect=noise=-40dB:d=0.2 -f null - 2>&1 | sed -n 's/.*silence_start: \\([0-9.]*\\).*/\\1/p' | "
      "head -n 1";
  const std::string tags = " -metadata title=Waterloo -metadata artist=ABBA -metadata genre=Pop -metadata '" +
                           std::string(mp3 ? "TRSN" : "WM/RadioStationName") + "=" + kRecorderStationName + "'";
  const std::string script =
      "f='" + master + "'\n"
      "first=$(ffmpeg -nostdin -hide_banner -t " + std::to_string(kSearchSeconds) + " -i \"$f\"" + quietPoint + ")\n"
      "last=$(ffmpeg -nostdin -hide_banner -ss " + lastStretch + " -i \"$f\"" + quietPoint + ")\n"
      "end=$(awk \"BEGIN { print " + lastStretch + " + ${last:-0} }\")\n"
      "exec ffmpeg -nostdin -v error -y -ss \"${first:-0}\" -to \"$end\" -i \"$f\"" +
      (mp3 ? " -c copy" : " -c:a wmav2 -b:a 128k") + tags + " '" + root + (mp3 ? "ref.mp3'" : "ref.wma'") + "\n";
  return {"bash", "-c", script};
}

std::vector<std::string> OwnCommand(const std::string& root, bool mp3) {
  return {bench::OwnExecutable(), "--finish", root, mp3 ? "mp3" : "wma"};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--finish") return FinishInThisProcess(argv[2], std::string(argv[3]) == "mp3");

  char pattern[] = "/tmp/tolvarine-bench-finisher-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = std::string(pattern) + "/";
  std::filesystem::create_directories(root + ".tolvarine-work");
  const std::string four = root + "four.mp3";
  const std::string sixteen = root + "sixteen.mp3";
  if (!MakeTrack(four, 240) || !MakeTrack(sixteen, 960)) return 1;

  int status = 0;
  for (bool mp3 : {true, false}) {
    const char* mode = mp3 ? "MP3" : "WMA";
    long peaks[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      Prepare(root, i == 0 ? four : sixteen);
      const bench::ProcessRun run = bench::RunProcess(OwnCommand(root, mp3));
      if (!run.ok) status = 1;
      peaks[i] = run.peakKb;
    }
    std::printf("%s peak memory of the whole process: 4 min %.1f MB, 16 min %.1f MB\n", mode, peaks[0] / 1024.0,
                peaks[1] / 1024.0);
    std::vector<double> peakRatio;
    if (peaks[0] > 0 && peaks[1] > 0) peakRatio.push_back(static_cast<double>(peaks[1]) / peaks[0]);
    bench::PrintRatios(std::string(mode) + " finish peak memory, 16-minute track", "the same for a 4-minute track",
                       peakRatio, kPeakGrowthGoal);

    std::vector<double> ratios;
    double oursTotal = 0;
    double theirsTotal = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
      Prepare(root, four);
      const bench::ProcessRun ours = bench::RunProcess(OwnCommand(root, mp3));
      Prepare(root, four);
      const bench::ProcessRun theirs = bench::RunProcess(ReferenceCommand(root, four, 240, mp3));
      if (!ours.ok || !theirs.ok || theirs.cpuSeconds <= 0) {
        std::fprintf(stderr, "%s: a run failed\n", mode);
        status = 1;
        continue;
      }
      oursTotal += ours.cpuSeconds;
      theirsTotal += theirs.cpuSeconds;
      ratios.push_back(ours.cpuSeconds / theirs.cpuSeconds);
    }
    if (!ratios.empty()) {
      std::printf("%s finish of a 4-minute track, CPU per whole process: %.3f s, ffmpeg %.3f s (means)\n", mode,
                  oursTotal / ratios.size(), theirsTotal / ratios.size());
    }
    bench::PrintRatios(std::string(mode) + " finish CPU, 4-minute track", "ffmpeg command line, same work", ratios,
                       kCpuGoal);
  }
  std::filesystem::remove_all(root);
  return status;
}
