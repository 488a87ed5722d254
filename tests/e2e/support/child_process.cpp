/*
 * Forks and execs helper programs with standard input from /dev/null and standard output and error
 * appended to a log file, then tracks each child by its pid. Reap is the one place that collects
 * an ended child; it records the exit code when the child exited normally and clears the pid.
 * Running, WaitForExit and Stop all go through Reap. HaveProgram and RunProgram are one-shot runs
 * built on Start followed by WaitForExit.
 */
#include "tests/e2e/support/child_process.h"

#include "tests/e2e/support/wait_until.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace e2e {

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& logFile) {
  // Any program this object still runs is stopped first, so one object never tracks two children,
  // and a stale exit code is cleared.
  Stop();
  exitCode_.reset();
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // A program of the test ends with the test, also when the test is
    // killed or crashes before it could stop it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl took effect would never send the signal, so the child gives
    // up at once instead of running orphaned.
    if (::getppid() != parent) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || out < 0) ::_exit(127);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid_ > 0;
}

bool ChildProcess::Reap(bool wait) {
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t reaped = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
  if (reaped == 0) return false;
  // A child ended by a signal leaves exitCode_ empty, so ExitCode() tells a crash or kill apart
  // from a normal exit.
  if (reaped == pid_ && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  pid_ = -1;
  return true;
}

bool ChildProcess::Running() { return !Reap(false); }

bool ChildProcess::WaitForExit(int timeoutMs) {
  return WaitUntil([&] { return Reap(false); }, timeoutMs);
}

void ChildProcess::Stop(int signal, int graceMs) {
  // A child that already ended is only reaped, and no signal is sent to a pid that may have been
  // reused.
  if (pid_ <= 0 || Reap(false)) return;
  ::kill(pid_, signal);
  if (WaitForExit(graceMs)) return;
  ::kill(pid_, SIGKILL);
  Reap(true);
}

bool HaveProgram(const std::string& name) {
  ChildProcess which;
  // The name is passed as $0 rather than pasted into the script, so the shell does not parse it;
  // exit code 0 means command -v found it.
  return which.Start({"sh", "-c", "command -v \"$0\"", name}, "/dev/null") && which.WaitForExit(10000) &&
         which.ExitCode() == 0;
}

bool RunProgram(const std::vector<std::string>& argv, const std::string& logFile, int timeoutMs) {
  ChildProcess program;
  return program.Start(argv, logFile) && program.WaitForExit(timeoutMs) && program.ExitCode() == 0;
}

}  // namespace e2e
