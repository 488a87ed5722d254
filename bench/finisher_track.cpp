// Finishing one track, in MP3 and in WMA output, in a process of its own
// (this program runs itself with --finish), against two references run in
// turn with it:
// - the ffmpeg command line doing the same work: find a quiet point in the
//   first and in the last twenty seconds by decoding them, then cut (MP3) or
//   transcode (WMA) between those points with the same tags. It starts three
//   ffmpeg processes to our one, so both sides are compared on the CPU time
//   of their work without their start-ups, as each process measures it:
//   ffmpeg's -benchmark (its transcoding, once its files are open) and ours
//   around the finishing;
// - the decode floor: mpg123 decoding the whole file once, whole process
//   against whole process (MP3 output, which decodes only the two stretches).
//   Shown beside it for information: this program started and ended at once
//   (--start-only), which loads every library an MP3 finish loads and does
//   nothing, against the same decode: the part of the ratio that is start-up.
// And the peak memory of finishing a 4-minute and a 16-minute track, which
// must not grow with the length.
#include "bench/bench_measure.h"
#include "engine/application/application.h"
#include "engine/finisher/track_finisher.h"
#include "engine/finisher/track_tags.h"
#include "engine/stream/track_job.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kPairs = 7;
constexpr int kSearchSeconds = 20;
// The finisher spends at most half as much CPU again as the command line
// doing the same work, an MP3 finish costs at most 0.6 of decoding the whole
// file once, and memory does not grow with the track's length.
constexpr double kCpuGoal = 1.5;
constexpr double kDecodeFloorGoal = 0.6;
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

// What the runs leave beside the work file: the command line's output and
// the logs of its ffmpeg runs, and the CPU time our finishing reports.
const char* const kSearchLogs[] = {"first.log", "last.log"};
constexpr const char* kCutLog = "cut.log";
constexpr const char* kOwnReport = "finish-cpu.txt";

// What each run starts from: the work file as the stream leaves it, an
// empty rewind cache, nothing left by an earlier run.
void Prepare(const std::string& root, const std::string& master) {
  std::filesystem::remove_all(root + "RewindCache");
  std::filesystem::create_directories(root + "RewindCache");
  std::filesystem::copy_file(master, WorkFile(root), std::filesystem::copy_options::overwrite_existing);
  for (const char* name : {"ref.mp3", "ref.wma", kSearchLogs[0], kSearchLogs[1], kCutLog, kOwnReport}) {
    std::filesystem::remove(root + name);
  }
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

double OwnCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// The same finishing, with the CPU time it took (after the process started)
// written into `report`.
int FinishAndReport(const std::string& root, bool mp3, const std::string& report) {
  const double started = OwnCpuSeconds();
  const int status = FinishInThisProcess(root, mp3);
  std::ofstream(report) << OwnCpuSeconds() - started << "\n";
  return status;
}

// The same work on the command line: two ffmpeg runs find the quiet points
// (the start of the first silence in each stretch), then a third cuts or
// transcodes between them with the same tags. Each logs the CPU time of its
// work (-benchmark).
std::vector<std::string> ReferenceCommand(const std::string& root, const std::string& master, int seconds,
                                          bool mp3) {
  const std::string lastStretch = std::to_string(seconds - kSearchSeconds);
  const std::string search = " -af silencedetect=noise=-40dB:d=0.2 -f null - 2>";
  const std::string quietPoint = " | sed -n 's/.*silence_start: \\([0-9.]*\\).*/\\1/p' | head -n 1";
  const std::string tags = " -metadata title=Waterloo -metadata artist=ABBA -metadata genre=Pop -metadata '" +
                           std::string(mp3 ? "TRSN" : "WM/RadioStationName") + "=" + kRecorderStationName + "'";
  const std::string script =
      "f='" + master + "'\ncd '" + root + "'\n"
      "ffmpeg -nostdin -hide_banner -benchmark -t " + std::to_string(kSearchSeconds) + " -i \"$f\"" + search +
      kSearchLogs[0] + "\n"
      "ffmpeg -nostdin -hide_banner -benchmark -ss " + lastStretch + " -i \"$f\"" + search + kSearchLogs[1] + "\n"
      "first=$(cat " + kSearchLogs[0] + quietPoint + ")\n"
      "last=$(cat " + kSearchLogs[1] + quietPoint + ")\n"
      "end=$(awk \"BEGIN { print " + lastStretch + " + ${last:-0} }\")\n"
      "exec ffmpeg -nostdin -hide_banner -benchmark -y -ss \"${first:-0}\" -to \"$end\" -i \"$f\"" +
      (mp3 ? " -c copy" : " -c:a wmav2 -b:a 128k") + tags + (mp3 ? " ref.mp3" : " ref.wma") + " 2>" + kCutLog + "\n";
  return {"bash", "-c", script};
}

// The CPU time of the command line's work: the sum of what its ffmpeg runs
// logged ("bench: utime=U s stime=S s"); negative when a log lacks it.
double ReferenceWorkSeconds(const std::string& root) {
  double total = 0;
  for (const char* log : {kSearchLogs[0], kSearchLogs[1], kCutLog}) {
    std::ifstream in(root + log);
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
      double user = 0, system = 0;
      if (std::sscanf(line.c_str(), "bench: utime=%lfs stime=%lfs", &user, &system) == 2) {
        total += user + system;
        found = true;
      }
    }
    if (!found) return -1;
  }
  return total;
}

std::vector<std::string> OwnCommand(const std::string& root, bool mp3) {
  return {bench::OwnExecutable(), "--finish", root, mp3 ? "mp3" : "wma"};
}

std::vector<std::string> OwnReportingCommand(const std::string& root, bool mp3) {
  return {bench::OwnExecutable(), "--finish-and-report", root, mp3 ? "mp3" : "wma", root + kOwnReport};
}

double OwnWorkSeconds(const std::string& root) {
  double seconds = -1;
  std::ifstream(root + kOwnReport) >> seconds;
  return seconds;
}

// This program's start-up alone: its libraries loaded, nothing finished.
std::vector<std::string> StartOnlyCommand() { return {bench::OwnExecutable(), "--start-only"}; }

// The decode floor: the whole file decoded once, nothing written.
std::vector<std::string> DecodeFloorCommand(const std::string& master) { return {"mpg123", "-q", "-t", master}; }

double Mean(const std::vector<double>& values) {
  return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

// Runs a process to its end: its CPU time; false when it failed.
bool CpuOf(const std::vector<std::string>& command, double* seconds) {
  const bench::ProcessRun run = bench::RunProcess(command);
  *seconds = run.cpuSeconds;
  return run.ok;
}

// Peak memory of finishing a 4- and a 16-minute track.
bool ReportPeakMemory(const std::string& root, const std::string& four, const std::string& sixteen, bool mp3) {
  const char* mode = mp3 ? "MP3" : "WMA";
  bool ok = true;
  long peaks[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    Prepare(root, i == 0 ? four : sixteen);
    const bench::ProcessRun run = bench::RunProcess(OwnCommand(root, mp3));
    ok = ok && run.ok;
    peaks[i] = run.peakKb;
  }
  std::printf("%s peak memory of the whole process: 4 min %.1f MB, 16 min %.1f MB\n", mode, peaks[0] / 1024.0,
              peaks[1] / 1024.0);
  std::vector<double> peakRatio;
  if (peaks[0] > 0 && peaks[1] > 0) peakRatio.push_back(static_cast<double>(peaks[1]) / peaks[0]);
  bench::PrintRatios(std::string(mode) + " finish peak memory, 16-minute track", "the same for a 4-minute track",
                     peakRatio, kPeakGrowthGoal);
  return ok;
}

// One pair of runs: ours and the command line's, each as whole processes
// and as the work their processes measured, and the decode floor.
struct Pair {
  double ours = 0, ourWork = 0, theirs = 0, theirWork = 0, decode = 0, startOnly = 0;
};

// Finishing a 4-minute track against the ffmpeg command line and, for MP3
// output, against the decode floor; the runs of each pair follow each other.
bool ReportCpu(const std::string& root, const std::string& four, bool mp3) {
  const char* mode = mp3 ? "MP3" : "WMA";
  std::vector<Pair> pairs;
  for (int i = 0; i < kPairs; ++i) {
    Pair pair;
    bool ran = !mp3 || (CpuOf(DecodeFloorCommand(four), &pair.decode) &&
                        CpuOf(StartOnlyCommand(), &pair.startOnly));
    Prepare(root, four);
    ran = ran && CpuOf(OwnReportingCommand(root, mp3), &pair.ours);
    pair.ourWork = OwnWorkSeconds(root);
    Prepare(root, four);
    ran = ran && CpuOf(ReferenceCommand(root, four, 240, mp3), &pair.theirs);
    pair.theirWork = ReferenceWorkSeconds(root);
    if (ran && pair.ourWork > 0 && pair.theirWork > 0) pairs.push_back(pair);
  }
  const bool ok = pairs.size() == static_cast<std::size_t>(kPairs);
  if (!ok) std::fprintf(stderr, "%s: a run failed\n", mode);

  std::vector<double> ours, ourWork, theirs, theirWork, decodes, startOnly, againstCommandLine, againstDecode,
      startOnlyAgainstDecode;
  for (const Pair& pair : pairs) {
    ours.push_back(pair.ours);
    ourWork.push_back(pair.ourWork);
    theirs.push_back(pair.theirs);
    theirWork.push_back(pair.theirWork);
    decodes.push_back(pair.decode);
    startOnly.push_back(pair.startOnly);
    againstCommandLine.push_back(pair.ourWork / pair.theirWork);
    againstDecode.push_back(pair.ours / pair.decode);
    startOnlyAgainstDecode.push_back(pair.startOnly / pair.decode);
  }
  std::printf("%s finish of a 4-minute track, CPU: %.3f s whole process, %.3f s its work; ffmpeg command line "
              "%.3f s whole processes, %.3f s their work (means)\n",
              mode, Mean(ours), Mean(ourWork), Mean(theirs), Mean(theirWork));
  bench::PrintRatios(std::string(mode) + " finish CPU without start-up, 4-minute track",
                     "ffmpeg command line, same work, without start-ups", againstCommandLine, kCpuGoal);
  if (!mp3) return ok;
  std::printf("mpg123 -t of the whole file: %.3f s whole process; this program started alone: %.3f s (means)\n",
              Mean(decodes), Mean(startOnly));
  bench::PrintRatios("MP3 finish CPU, 4-minute track, whole process",
                     "mpg123 -t decoding the whole file once, whole process", againstDecode, kDecodeFloorGoal);
  bench::PrintInformation("MP3 finish process start-up alone (its libraries loaded, nothing finished)",
                          "mpg123 -t decoding the whole file once, whole process", startOnlyAgainstDecode,
                          "the part of the row above that is start-up");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--start-only") return 0;
  if (argc == 4 && std::string(argv[1]) == "--finish") return FinishInThisProcess(argv[2], std::string(argv[3]) == "mp3");
  if (argc == 5 && std::string(argv[1]) == "--finish-and-report") {
    return FinishAndReport(argv[2], std::string(argv[3]) == "mp3", argv[4]);
  }

  char pattern[] = "/tmp/tolvarine-bench-finisher-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = std::string(pattern) + "/";
  std::filesystem::create_directories(root + ".tolvarine-work");
  const std::string four = root + "four.mp3";
  const std::string sixteen = root + "sixteen.mp3";
  if (!MakeTrack(four, 240) || !MakeTrack(sixteen, 960)) return 1;

  int status = 0;
  for (bool mp3 : {true, false}) {
    if (!ReportPeakMemory(root, four, sixteen, mp3)) status = 1;
    if (!ReportCpu(root, four, mp3)) status = 1;
  }
  std::filesystem::remove_all(root);
  return status;
}
