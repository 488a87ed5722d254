/*
 * Runs icecast2 as the reference server for the relay benchmark. Start writes a configuration into
 * the given folder with a fresh random source password, spawns icecast2 with its output sent to a
 * log file, and polls the port until it accepts. ConnectSource then logs in as the mount's source
 * with HTTP Basic credentials built from that same password, so it works only after a successful
 * Start. Stop ends the process by its pid, and FreeLoopbackPort supplies the port Start is given.
 */
#include "bench/relay_bench_icecast.h"

#include "bench/relay_bench_listeners.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace relay_bench {
namespace {

// Encodes the Basic credentials; every three input bytes become four characters, and a final group
// of one or two bytes is padded with '='. Example: "ab" gives value 0x616200, whose 6-bit groups
// 24, 22, 8 map to "YWI", then one '=' for "YWI=".
std::string Base64(const std::string& text) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 3) {
    unsigned value = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < text.size()) value |= static_cast<unsigned char>(text[i + 1]) << 8;
    if (i + 2 < text.size()) value |= static_cast<unsigned char>(text[i + 2]);
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += i + 1 < text.size() ? kAlphabet[(value >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kAlphabet[value & 63] : '=';
  }
  return out;
}

// Makes 24 lowercase letters from random_device; Start uses it for both the source and admin
// passwords but keeps only the source one.
std::string RandomPassword() {
  std::random_device device;
  std::string password;
  for (int i = 0; i < 24; ++i) password += static_cast<char>('a' + device() % 26);
  return password;
}

}  // namespace

// Binding to port 0 on loopback lets the kernel choose an unused port, which getsockname reads
// back; the socket is closed before returning, so the port is free but not held.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

bool IcecastServer::Start(const std::string& folder, int port, std::string* error) {
  port_ = port;
  password_ = RandomPassword();
  // icecast2 will not run as root; it then drops to its own system user,
  // which must be able to write its logs.
  std::string security = "<chroot>0</chroot>";
  if (geteuid() == 0) {
    const passwd* user = getpwnam("icecast2");
    const group* group = getgrnam("icecast");
    if (!user || !group) {
      *error = "running as root, but the icecast2 user or icecast group is missing";
      return false;
    }
    // The user and group lookups above only confirm both exist; this element names them as the
    // ones icecast2 switches to.
    security += "<changeowner><user>icecast2</user><group>icecast</group></changeowner>";
    if (chown(folder.c_str(), user->pw_uid, group->gr_gid) != 0) {
      *error = "the log folder could not be handed to icecast2";
      return false;
    }
  }
  const std::string config = folder + "/icecast.xml";
  std::ofstream(config) << "<icecast><limits><clients>500</clients><sources>2</sources>"
                           "<queue-size>1048576</queue-size><client-timeout>30</client-timeout>"
                           "<header-timeout>15</header-timeout><source-timeout>10</source-timeout>"
                           "<burst-on-connect>0</burst-on-connect><burst-size>0</burst-size></limits>"
                           "<authentication><source-password>"
                        << password_ << "</source-password><admin-user>admin</admin-user><admin-password>"
                        << RandomPassword()
                        << "</admin-password></authentication><hostname>127.0.0.1</hostname>"
                           "<listen-socket><port>"
                        << port << "</port><bind-address>127.0.0.1</bind-address></listen-socket>"
                        << "<fileserve>0</fileserve><paths><logdir>" << folder
                        << "</logdir><webroot>/usr/share/icecast2/web</webroot>"
                           "<adminroot>/usr/share/icecast2/admin</adminroot></paths>"
                           "<logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>"
                           "<loglevel>2</loglevel></logging><security>"
                        << security << "</security></icecast>\n";

  const std::string out = folder + "/icecast.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output is opened on icecast.out and standard error duplicated from it, so both land
  // in the one file read back on failure.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const char* argv[] = {"icecast2", "-c", config.c_str(), nullptr};
  const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn resets pid_ so that Stop, and the destructor, do nothing.
  if (spawned != 0) {
    pid_ = -1;
    *error = "icecast2 could not be started";
    return false;
  }
  // Up to 100 probes 50 ms apart, about 5 s; a child that has already exited ends the wait early
  // instead.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int probe = ConnectLoopback(port);
    if (probe >= 0) {
      close(probe);
      return true;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The failure reason carries icecast2's own output; Stop then terminates and reaps the process.
  std::stringstream log;
  log << std::ifstream(out).rdbuf();
  *error = "icecast2 did not listen: " + log.str();
  Stop();
  return false;
}

void IcecastServer::Stop() {
  // A pid of zero or less means never started or already stopped, so repeated calls do nothing.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int IcecastServer::ConnectSource() const {
  // icecast2 holds the mount for a moment after its last source left, and
  // refuses a new source meanwhile: a run right after another waits for it.
  for (int attempt = 0; attempt < 40; ++attempt) {
    // Up to 40 tries 50 ms apart, about 2 s; a refused connect returns -1 at once, and only a
    // refused SOURCE request is retried.
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int fd = ConnectLoopback(port_);
    if (fd < 0) return -1;
    const std::string request = "SOURCE /stream HTTP/1.0\r\nAuthorization: Basic " + Base64("source:" + password_) +
                                "\r\nContent-Type: audio/mpeg\r\nice-public: 0\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char reply[256] = {};
    // The buffer is zeroed and one byte short, so the reply stays terminated; a reply containing "
    // 200 " hands the open socket to the caller, who sends the stream and closes it.
    const ssize_t n = recv(fd, reply, sizeof reply - 1, 0);
    if (n > 0 && std::string(reply).find(" 200 ") != std::string::npos) return fd;
    close(fd);
  }
  return -1;
}

}  // namespace relay_bench
