// What the benchmarks share: CPU time of a whole process or of the calling
// thread, a program run as a process of its own with its CPU time and peak
// memory, and the report of the ratios of alternated runs against their goal.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace bench {

double Seconds(const timeval& time);

// CPU time (user and system) the calling thread has used so far.
double ThreadCpuSeconds();

// CPU time every thread of a running process has used so far, to the
// nanosecond (the scheduler's own account of each thread).
double ProcessCpuSeconds(pid_t pid);

struct ProcessRun {
  bool ok = false;         // started and exited with status 0
  double cpuSeconds = 0;   // user and system, its waited-for children included
  double wallSeconds = 0;
  long peakKb = 0;         // the largest resident size of the process or a child
};

// Runs a program (searched on PATH when it has no "/") to its end.
ProcessRun RunProcess(const std::vector<std::string>& arguments);

// The running program's own path, for running it again as a process of its own.
std::string OwnExecutable();

// Reports one result of the running benchmark: `measure` against
// `reference`, as the ratios of its runs (measure / reference, each pair of
// runs in the same conditions), held to a goal that the median of the ratios
// must not exceed. Prints a line to read,
//   "<measure> against <reference>: ratio min M median M max M over N runs (goal at most G)",
// and the line scripts/bench.sh gathers into its table,
//   "BENCH <program>|<measure>|<reference>|<min>|<median>|<max>|<= G"
// (min, median and max "-" when no pair of runs succeeded). Neither text may
// hold a '|'.
void PrintRatios(const std::string& measure, const std::string& reference, std::vector<double> ratios,
                 double goalAtMost);

// Reports a result that is shown for information and held to no goal (a
// figure that required behaviour fixes, say): the same two lines as
// PrintRatios, with `why` in place of the goal in the line to read and "-"
// as the goal of the summary line, which scripts/bench.sh shows as
// information rather than as met or not.
void PrintInformation(const std::string& measure, const std::string& reference, std::vector<double> ratios,
                      const std::string& why);

// One pair of runs, ours and the reference's; a value below 0 marks a run that failed.
struct Pair {
  double ours = -1;
  double reference = -1;
};

// Runs `count` pairs of the two measurements in turn, ours first in the
// even-numbered pairs and the reference first in the odd ones, so that
// neither side always runs in the other's wake. Stops after a pair with a
// failed run (that pair is the last one returned).
std::vector<Pair> AlternatedPairs(int count, const std::function<double()>& ours,
                                  const std::function<double()>& reference);

// ours / reference of each pair in which both runs succeeded.
std::vector<double> Ratios(const std::vector<Pair>& pairs);

// True when a run of the pairs failed.
bool AnyFailed(const std::vector<Pair>& pairs);

// The median (the upper one of an even count) of values; 0 when there are none.
double Median(std::vector<double> values);

// The median of each side's runs.
Pair Medians(const std::vector<Pair>& pairs);

}  // namespace bench
