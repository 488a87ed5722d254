#include "tests/e2e/support/child_process.h"

#include "tests/e2e/support/wait_until.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace e2e {

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& logFile) {
  Stop();
  exitCode_.reset();
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int result = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) pid_ = -1;
  return pid_ > 0;
}

bool ChildProcess::Reap(bool wait) {
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t reaped = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
  if (reaped == 0) return false;
  if (reaped == pid_ && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  pid_ = -1;
  return true;
}

bool ChildProcess::Running() { return !Reap(false); }

bool ChildProcess::WaitForExit(int timeoutMs) {
  return WaitUntil([&] { return Reap(false); }, timeoutMs);
}

void ChildProcess::Stop(int signal, int graceMs) {
  if (pid_ <= 0 || Reap(false)) return;
  ::kill(pid_, signal);
  if (WaitForExit(graceMs)) return;
  ::kill(pid_, SIGKILL);
  Reap(true);
}

bool HaveProgram(const std::string& name) {
  ChildProcess which;
  return which.Start({"sh", "-c", "command -v \"$0\"", name}, "/dev/null") && which.WaitForExit(10000) &&
         which.ExitCode() == 0;
}

bool RunProgram(const std::vector<std::string>& argv, const std::string& logFile, int timeoutMs) {
  ChildProcess program;
  return program.Start(argv, logFile) && program.WaitForExit(timeoutMs) && program.ExitCode() == 0;
}

int FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

}  // namespace e2e
