// What the engine's benchmarks share: CPU time of a whole process or of the
// calling thread, a program run as a process of its own with its CPU time and
// peak memory, and the min/median/max line of the ratios of alternated runs.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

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

// Prints "<what>: ratio <label> min M median M max M over N runs".
void PrintRatios(const std::string& what, const std::string& label, std::vector<double> ratios);

}  // namespace bench
