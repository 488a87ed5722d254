// What the tests on a real X server share: an Xvfb server on a display number
// it picks itself, made this process's display, with the programs that run on
// it (a window manager, a notification host); every one started here and
// stopped by its own process id, also when the test ends half-way.
#pragma once

#include <QStringList>

#include <sys/types.h>

#include <list>
#include <string>
#include <vector>

namespace player {

// A program started here and stopped by its process id. It also ends when
// the test process dies before it could stop it.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }

  // Runs the program (searched on PATH).
  void Start(std::vector<std::string> arguments);
  // Runs the program with the argument "{fd}" replaced by the number of a
  // pipe's write end, and returns the first line the program writes there
  // ("" when it ends or closes the pipe without one).
  std::string StartAndReadLine(std::vector<std::string> arguments);
  // Sends SIGTERM and waits for the end.
  void Stop();

 private:
  std::string Launch(std::vector<std::string> arguments, bool readLine);

  pid_t pid_ = -1;
};

class XvfbSession {
 public:
  XvfbSession() = default;
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;
  ~XvfbSession() { Stop(); }

  // Starts Xvfb with one screen of `screen` ("1024x768x24") and the extra
  // arguments, and makes it the display of this process's Qt (xcb). The
  // session bus of the outside desktop is dropped: its hosts (a notification
  // area among them) belong to another display. False when the server did
  // not start.
  bool Start(const std::string& screen, const std::vector<std::string>& extraArguments = {});
  // Starts the server as Start does, with the openbox window manager on it,
  // and waits until the manager has taken the screen; false when either
  // did not start.
  bool StartWithWindowManager(const std::string& screen);
  // Runs a program on the display; it is stopped before the server.
  void Run(std::vector<std::string> arguments);
  // The programs, the last started first, then the server.
  void Stop();

  // ":N"; "" before the server started.
  const std::string& Display() const { return display_; }

 private:
  ChildProcess server_;
  std::list<ChildProcess> programs_;
  std::string display_;
};

// Runs xdotool on this process's display to its end; false when it failed or
// took longer than ten seconds.
bool RunXdotool(const QStringList& arguments);

}  // namespace player
