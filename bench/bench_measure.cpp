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

extern char** environ;

namespace bench {

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

double ProcessCpuSeconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  if (DIR* dir = opendir(tasks.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
      double nanoseconds = 0;
      if (schedstat >> nanoseconds) total += nanoseconds / 1e9;
    }
    closedir(dir);
  }
  return total;
}

ProcessRun RunProcess(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ProcessRun run;
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  return run;
}

std::string OwnExecutable() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::string(path, length > 0 ? static_cast<size_t>(length) : 0);
}

void PrintRatios(const std::string& measure, const std::string& reference, std::vector<double> ratios,
                 double goalAtMost) {
  const std::string self = OwnExecutable();
  const std::string program = self.substr(self.rfind('/') + 1);
  if (ratios.empty()) {
    std::printf("%s against %s: no pair of runs succeeded (goal at most %.2f)\n", measure.c_str(),
                reference.c_str(), goalAtMost);
    std::printf("BENCH %s|%s|%s|-|-|-|<= %.2f\n", program.c_str(), measure.c_str(), reference.c_str(), goalAtMost);
  } else {
    std::sort(ratios.begin(), ratios.end());
    const double min = ratios.front(), median = ratios[ratios.size() / 2], max = ratios.back();
    std::printf("%s against %s: ratio min %.2f median %.2f max %.2f over %zu run%s (goal at most %.2f)\n",
                measure.c_str(), reference.c_str(), min, median, max, ratios.size(), ratios.size() == 1 ? "" : "s",
                goalAtMost);
    std::printf("BENCH %s|%s|%s|%.2f|%.2f|%.2f|<= %.2f\n", program.c_str(), measure.c_str(), reference.c_str(), min,
                median, max, goalAtMost);
  }
  std::fflush(stdout);
}

}  // namespace bench
