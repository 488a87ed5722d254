/*
 * Starts the tests' child programs with fork and execvp and ends each by the process id its
 * ChildProcess keeps. An XvfbSession owns one ChildProcess for the server, started first so that
 * its display number can be read back through a pipe, and a list of the programs run on that
 * display. Stop ends those programs newest first and the server last, and the destructors make the
 * same calls when a test stops early.
 */
#include "tests/player/support/xvfb_session.h"

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace player {

void ChildProcess::Start(std::vector<std::string> arguments) { Launch(std::move(arguments), false); }

std::string ChildProcess::StartAndReadLine(std::vector<std::string> arguments) {
  return Launch(std::move(arguments), true);
}

std::string ChildProcess::Launch(std::vector<std::string> arguments, bool readLine) {
  // Stopping first means a second start never leaves the earlier child running without a tracked
  // id.
  Stop();
  int fds[2] = {-1, -1};
  if (readLine && pipe(fds) != 0) return {};
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // The child gets SIGTERM when the test process dies; the parent check covers the case where
    // the parent was already gone before prctl took effect, since getppid then differs.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    if (readLine) {
      close(fds[0]);
      std::replace(arguments.begin(), arguments.end(), std::string("{fd}"), std::to_string(fds[1]));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed; _exit ends the forked copy without running the parent's
    // exit handlers or flushing its copied streams.
    _exit(127);
  }
  if (!readLine) return {};
  // The parent drops its own copy of the write end, so the read loop sees end of file once the
  // child closes its end or exits, instead of blocking forever.
  close(fds[1]);
  std::string line;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  return line;
}

void ChildProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool XvfbSession::Start(const std::string& screen, const std::vector<std::string>& extraArguments) {
  std::vector<std::string> arguments = {"Xvfb", "-displayfd", "{fd}", "-screen", "0", screen, "-nolisten", "tcp"};
  arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
  // The server writes its display number and a newline once it is ready.
  const std::string number = server_.StartAndReadLine(std::move(arguments));
  if (number.empty()) return false;
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  return true;
}

namespace {

// The window manager has taken the screen once it names itself on the root
// window; asked through xprop, which makes its own connection.
bool WindowManagerRuns() {
  QProcess xprop;
  xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
  return xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id");
}

}  // namespace

bool XvfbSession::StartWithWindowManager(const std::string& screen) {
  if (!Start(screen)) return false;
  Run({"openbox", "--sm-disable"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls every 100 ms until the manager's check property appears on the root window, and gives up
  // after 20 seconds.
  while (!WindowManagerRuns()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

void XvfbSession::Run(std::vector<std::string> arguments) { programs_.emplace_back().Start(std::move(arguments)); }

// Each pop_back destroys the newest ChildProcess, whose destructor sends SIGTERM and waits, so the
// programs end before the server they draw on.
void XvfbSession::Stop() {
  while (!programs_.empty()) programs_.pop_back();
  server_.Stop();
}

bool RunXdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start("xdotool", arguments);
  return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit;
}

}  // namespace player
