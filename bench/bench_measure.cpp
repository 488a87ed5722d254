/*
 * Times and reports benchmark runs. RunProcess spawns a program and waits for it with wait4, which
 * yields its exit status, CPU time and peak resident size in one call. ProcessCpuSeconds sums the
 * scheduler's run time of each thread listed under /proc. AlternatedPairs gathers paired
 * measurements, where a value below 0 marks a failed run; Ratios, AnyFailed and Medians reduce
 * those pairs. PrintRatios and PrintInformation both print through PrintResult, differing only in
 * the goal text.
 */
#include "bench/bench_measure.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <utility>

// Passed to posix_spawnp so that the child inherits this process's environment.
extern char** environ;

namespace bench {

// Microseconds become a fraction, e.g. 2 s and 500000 us give 2.5.
double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

double ProcessCpuSeconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  // A process that is gone or unreadable yields 0.
  if (DIR* dir = opendir(tasks.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      // Skips "." and "..", which are not threads.
      if (entry->d_name[0] == '.') continue;
      std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
      double nanoseconds = 0;
      // The first schedstat field is the thread's time on the CPU in nanoseconds; a thread that
      // exits before its file is read adds nothing.
      if (schedstat >> nanoseconds) total += nanoseconds / 1e9;
    }
    closedir(dir);
  }
  return total;
}

ProcessRun RunProcess(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The exec interface takes char*; the pointers stay valid because `arguments` outlives the spawn
  // and wait.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ProcessRun run;
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = -1;
  // A failed spawn returns the default run: ok false and every figure 0.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage usage{};
  // rusage covers this child and its waited-for descendants; on Linux ru_maxrss is in kilobytes.
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // A process killed by a signal counts as failed, as does any nonzero exit.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  return run;
}

std::string OwnExecutable() {
  char path[4096];
  // readlink adds no terminator and returns -1 on failure, which gives an empty string.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::string(path, length > 0 ? static_cast<size_t>(length) : 0);
}

namespace {

// "<program>": the running benchmark's file name, for its summary lines.
std::string ProgramName() {
  const std::string self = OwnExecutable();
  // With no '/' rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  return self.substr(self.rfind('/') + 1);
}

// Prints the two lines of one result; `held` ends the line to read ("goal at
// most 1.50"), `goal` is the summary line's goal column.
void PrintResult(const std::string& measure, const std::string& reference, std::vector<double> ratios,
                 const std::string& held, const std::string& goal) {
  const std::string program = ProgramName();
  if (ratios.empty()) {
    std::printf("%s against %s: no pair of runs succeeded (%s)\n", measure.c_str(), reference.c_str(), held.c_str());
    std::printf("BENCH %s|%s|%s|-|-|-|%s\n", program.c_str(), measure.c_str(), reference.c_str(), goal.c_str());
  } else {
    std::sort(ratios.begin(), ratios.end());
    // For an even count this takes the upper middle value, e.g. {0.9, 1.1, 1.2, 1.4} gives 1.2.
    const double min = ratios.front(), median = ratios[ratios.size() / 2], max = ratios.back();
    std::printf("%s against %s: ratio min %.2f median %.2f max %.2f over %zu run%s (%s)\n", measure.c_str(),
                reference.c_str(), min, median, max, ratios.size(), ratios.size() == 1 ? "" : "s", held.c_str());
    std::printf("BENCH %s|%s|%s|%.2f|%.2f|%.2f|%s\n", program.c_str(), measure.c_str(), reference.c_str(), min, median,
                max, goal.c_str());
  }
  // Flushed so that each result reaches a pipe before the next run starts.
  std::fflush(stdout);
}

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

void PrintRatios(const std::string& measure, const std::string& reference, std::vector<double> ratios,
                 double goalAtMost) {
  PrintResult(measure, reference, std::move(ratios), "goal at most " + TwoDecimals(goalAtMost),
              "<= " + TwoDecimals(goalAtMost));
}

void PrintInformation(const std::string& measure, const std::string& reference, std::vector<double> ratios,
                      const std::string& why) {
  PrintResult(measure, reference, std::move(ratios), "information, no goal: " + why, "-");
}

std::vector<Pair> AlternatedPairs(int count, const std::function<double()>& ours,
                                  const std::function<double()>& reference) {
  std::vector<Pair> pairs;
  for (int i = 0; i < count; ++i) {
    Pair pair;
    if (i % 2 == 0) {
      pair.ours = ours();
      pair.reference = reference();
    } else {
      pair.reference = reference();
      pair.ours = ours();
    }
    pairs.push_back(pair);
    // The failed pair is pushed before the break, so it is the last one returned.
    if (pair.ours < 0 || pair.reference < 0) break;
  }
  return pairs;
}

std::vector<double> Ratios(const std::vector<Pair>& pairs) {
  std::vector<double> ratios;
  for (const Pair& pair : pairs)
    if (pair.ours >= 0 && pair.reference > 0) ratios.push_back(pair.ours / pair.reference);
  return ratios;
}

bool AnyFailed(const std::vector<Pair>& pairs) {
  return std::any_of(pairs.begin(), pairs.end(), [](const Pair& p) { return p.ours < 0 || p.reference < 0; });
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Pair Medians(const std::vector<Pair>& pairs) {
  std::vector<double> ours, reference;
  // Failed runs (-1) enter the medians unchanged.
  for (const Pair& pair : pairs) ours.push_back(pair.ours), reference.push_back(pair.reference);
  return {Median(std::move(ours)), Median(std::move(reference))};
}

}  // namespace bench
