// Programs a test starts (servers, source clients, media clients): each is
// started here with its output in a log file, and stopped by its own pid,
// also by the destructor when a test ends half-way. A program also ends when
// the thread that started it ends (the test died before it could stop it).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (searched on PATH) with standard output and error
  // appended to `logFile`. False when it could not be started; a program
  // that is not there ends at once with exit code 127.
  bool Start(const std::vector<std::string>& argv, const std::string& logFile);

  // True while the program runs (a program that ended is reaped here).
  bool Running();
  // Waits up to `timeoutMs` for the program to end by itself.
  bool WaitForExit(int timeoutMs);
  // Sends `signal`, waits up to `graceMs` for the end, then kills it.
  void Stop(int signal = 15 /* SIGTERM */, int graceMs = 5000);
  // Ends it at once, as a crash or an administrator would.
  void Kill() { Stop(9 /* SIGKILL */, 0); }

  // The exit code of a program that ended by itself; none while it runs or
  // when a signal ended it.
  std::optional<int> ExitCode() const { return exitCode_; }
  pid_t Pid() const { return pid_; }

 private:
  bool Reap(bool wait);

  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

bool HaveProgram(const std::string& name);
// Runs a program to its end with its output in `logFile`; true when it
// exited with 0 within `timeoutMs`.
bool RunProgram(const std::vector<std::string>& argv, const std::string& logFile, int timeoutMs = 60000);

}  // namespace e2e
