// A real ICY station for the stream's end-to-end test: icecast2 on a loopback
// port, fed by ezstream with MP3 files made here with ffmpeg and lame, whose
// tags become the station's titles as the playlist moves on. Every process is
// started by this code and stopped by its pid.
#pragma once

#include "tools/icy_station/scripted_station.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace stream_e2e {

inline bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command to its end; true when it succeeded.
inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A child process, ended (SIGTERM, then reaped) by its pid.
class Child {
 public:
  Child() = default;
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Start(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int result = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) pid_ = -1;
    return pid_ > 0;
  }
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// A loopback port that nothing listens on just now.
inline int FreeLoopbackPort() {
  int port = 0;
  ::close(icy_station::ListenOnLoopback(&port));
  return port;
}

// The status line of a plain request for `path`, or empty when none came.
inline std::string StatusLine(int port, const std::string& path) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[256];
    while (reply.find("\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      reply.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return reply.substr(0, reply.find("\r\n"));
}

struct Title {
  std::string artist;
  std::string track;
};

// icecast2 with one mount, "/live", that ezstream feeds from a playlist.
class IcecastStation {
 public:
  static constexpr const char* kName = "E2E Station";
  static constexpr const char* kWebPage = "http://e2e.example";
  // At 128 kbit/s icecast2 sends a metadata block every second.
  static constexpr int kBitrateKbps = 128;

  static bool Available() { return HaveProgram("icecast2") && HaveProgram("ezstream") && HaveProgram("lame") && HaveProgram("ffmpeg"); }

  IcecastStation() {
    char pattern[] = "/tmp/tolvarine-e2e-stream-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    port_ = FreeLoopbackPort();
  }
  ~IcecastStation() {
    source_.Stop();
    server_.Stop();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/live"; }
  const std::string& Folder() const { return folder_; }

  // Makes one MP3 file per title, as many seconds long as its `seconds`
  // entry, tagged with the title.
  bool MakeTracks(const std::string& playlist, const std::vector<Title>& titles, const std::vector<int>& seconds) {
    std::ofstream list(folder_ + "/" + playlist);
    for (size_t i = 0; i < titles.size(); ++i) {
      const std::string base = folder_ + "/" + playlist + std::to_string(i);
      const std::string tone = "sine=frequency=" + std::to_string(220 + 110 * i) + ":duration=" + std::to_string(seconds.at(i));
      if (!Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i " + tone + " -ac 1 -ar 44100 '" + base + ".wav'")) return false;
      if (!Run("lame --quiet -b " + std::to_string(kBitrateKbps) + " --tt '" + titles[i].track + "' --ta '" +
               titles[i].artist + "' '" + base + ".wav' '" + base + ".mp3'")) {
        return false;
      }
      list << base << ".mp3\n";
    }
    return static_cast<bool>(list);
  }

  // Starts the server (as an unprivileged user when run as root: icecast2
  // refuses to run as root) and waits until it answers.
  bool StartServer() {
    WriteServerConfig();
    std::vector<std::string> argv = {"icecast2", "-c", folder_ + "/icecast.xml"};
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr) return false;
      ChangeOwner(nobody->pw_uid, nobody->pw_gid);
      argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                 "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
    }
    if (!server_.Start(argv, folder_ + "/server.out")) return false;
    return WaitFor([&] { return !StatusLine(port_, "/").empty(); });
  }

  // Starts ezstream on a playlist made by MakeTracks, once through, and waits
  // until the mount is served.
  bool StartSource(const std::string& playlist) {
    const std::string config = folder_ + "/ezstream-" + playlist + ".xml";
    std::ofstream out(config);
    out << "<ezstream>\n"
        << "<servers><server><hostname>127.0.0.1</hostname><port>" << port_
        << "</port><password>source-secret</password></server></servers>\n"
        << "<streams><stream><mountpoint>/live</mountpoint><format>MP3</format><stream_name>" << kName
        << "</stream_name><stream_url>" << kWebPage << "</stream_url><stream_genre>Tones</stream_genre>"
        << "<stream_bitrate>" << kBitrateKbps << "</stream_bitrate></stream></streams>\n"
        << "<intakes><intake><type>playlist</type><filename>" << folder_ << "/" << playlist
        << "</filename><stream_once>Yes</stream_once></intake></intakes>\n"
        << "<metadata><format_str>@a@ - @t@</format_str></metadata>\n"
        << "</ezstream>\n";
    out.close();
    ::chmod(config.c_str(), 0600);
    if (!source_.Start({"ezstream", "-c", config}, folder_ + "/source.out")) return false;
    return WaitFor([&] { return StatusLine(port_, "/live").find(" 200") != std::string::npos; });
  }

  void StopSource() { source_.Stop(); }
  bool MountGone() const { return StatusLine(port_, "/live").find(" 200") == std::string::npos; }

 private:
  template <typename Done>
  static bool WaitFor(Done done) {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void WriteServerConfig() {
    std::filesystem::create_directories(folder_ + "/log");
    std::ofstream out(folder_ + "/icecast.xml");
    out << "<icecast>\n"
        << "<limits><clients>20</clients><sources>2</sources></limits>\n"
        << "<authentication><source-password>source-secret</source-password>"
        << "<admin-user>admin</admin-user><admin-password>admin-secret</admin-password></authentication>\n"
        << "<hostname>127.0.0.1</hostname>\n"
        << "<listen-socket><port>" << port_ << "</port><bind-address>127.0.0.1</bind-address></listen-socket>\n"
        << "<paths><basedir>" << folder_ << "</basedir><logdir>" << folder_ << "/log</logdir>"
        << "<webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>\n"
        << "<logging><errorlog>error.log</errorlog><accesslog>access.log</accesslog><loglevel>2</loglevel></logging>\n"
        << "<security><chroot>0</chroot></security>\n"
        << "</icecast>\n";
  }

  void ChangeOwner(uid_t user, gid_t group) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      [[maybe_unused]] const int changed = ::chown(entry.path().c_str(), user, group);
    }
    [[maybe_unused]] const int changed = ::chown(folder_.c_str(), user, group);
  }

  std::string folder_;
  int port_ = 0;
  Child server_;
  Child source_;
};

}  // namespace stream_e2e
