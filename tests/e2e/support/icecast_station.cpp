/*
 * Runs an icecast2 server with an ezstream source on a loopback port, all inside one temporary
 * folder that is removed on destruction. MakeTracks renders tagged MP3 tones and a playlist.
 * StartServer writes the server configuration and launches the server, and StartSource then feeds
 * a playlist once to the /live mount. Readiness is judged by HTTP status lines, and Diagnostics
 * gathers the tails of the logs.
 */
#include "tests/e2e/support/icecast_station.h"

#include "tests/e2e/support/loopback_http.h"
#include "tests/e2e/support/wait_until.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {

namespace {

// How long each start waits for the server or the mount to answer.
constexpr int kStartPatienceMs = 10000;

std::string Seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

// Every tool the station runs must be found on the path.
bool IcecastStation::Available() {
  return HaveProgram("icecast2") && HaveProgram("ezstream") && HaveProgram("lame") && HaveProgram("ffmpeg");
}

IcecastStation::IcecastStation() {
  // Under /tmp: when the test runs as root the server runs as "nobody" and
  // must reach its folder.
  char pattern[] = "/tmp/tolvarine-e2e-station-XXXXXX";
  folder_ = ::mkdtemp(pattern);
}

IcecastStation::~IcecastStation() {
  // The source stops before the server it feeds; the folder goes last, with errors ignored.
  source_.Stop();
  server_.Stop();
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
}

bool IcecastStation::MakeTracks(const std::string& playlist, const std::vector<Title>& titles,
                                const std::vector<int>& seconds, double silenceSeconds) {
  std::ofstream list(folder_ + "/" + playlist);
  const std::string log = folder_ + "/make-tracks.out";
  for (size_t i = 0; i < titles.size(); ++i) {
    const std::string base = folder_ + "/" + playlist + std::to_string(i);
    // Track i gets its own pitch of 220 + 110 * i Hz. Its tone fills the length minus both
    // silences, so 8 seconds with 0.5 s of silence gives 7.000.
    const std::string source = "sine=frequency=" + std::to_string(220 + 110 * i) +
                               ":duration=" + Seconds(seconds.at(i) - 2 * silenceSeconds);
    std::vector<std::string> tone = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source};
    if (silenceSeconds > 0) {
      tone.insert(tone.end(), {"-af", "adelay=" + std::to_string(static_cast<int>(silenceSeconds * 1000)) +
                                          ",apad=pad_dur=" + Seconds(silenceSeconds)});
    }
    tone.insert(tone.end(), {"-ac", "2", "-ar", "44100", base + ".wav"});
    // A failed tool stops the loop, and the playlist keeps only the tracks made before it.
    if (!RunProgram(tone, log) ||
        !RunProgram({"lame", "--quiet", "-b", std::to_string(kBitrateKbps), "--tt", titles[i].track, "--ta",
                     titles[i].artist, base + ".wav", base + ".mp3"},
                    log)) {
      return false;
    }
    std::filesystem::remove(base + ".wav");
    list << base << ".mp3\n";
  }
  // This is also false when writing the playlist failed.
  return static_cast<bool>(list);
}

bool IcecastStation::StartServer() {
  // A port found free may be taken by another test before the server binds
  // it; a first start then tries another one. A restart keeps its port, which
  // the station's listeners know.
  const bool restart = port_ != 0;
  // Up to three attempts; a restart retries the same port each time.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!restart) port_ = FreeLoopbackPort();
    if (StartServerOnPort()) return true;
    server_.Stop();
  }
  return false;
}

bool IcecastStation::StartServerOnPort() {
  WriteServerConfig();
  std::vector<std::string> argv = {"icecast2", "-c", folder_ + "/icecast.xml"};
  // As root, the server runs as nobody through setpriv, and the folder is handed to that user
  // first so the server can write its logs there.
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return false;
    GiveFolderTo(nobody->pw_uid, nobody->pw_gid);
    argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                               "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--pdeathsig", "keep"});
  }
  // Once launched, the server is ready when the port answers any status line; a server that exits
  // first ends the wait and fails the start.
  if (!server_.Start(argv, folder_ + "/server.out")) return false;
  // A server that could not bind its port ends at once.
  return WaitUntil([&] { return !StatusLine(port_, "/").empty() || !server_.Running(); }, kStartPatienceMs) &&
         server_.Running();
}

bool IcecastStation::StartSource(const std::string& playlist) {
  const std::string config = folder_ + "/ezstream-" + playlist + ".xml";
  std::ofstream out(config);
  // ezstream connects as a source to /live and plays the playlist once, sending titles as artist -
  // title built from the tags lame wrote.
  out << "<ezstream>\n"
      << "<servers><server><hostname>127.0.0.1</hostname><port>" << port_
      << "</port><password>source-secret</password></server></servers>\n"
      << "<streams><stream><mountpoint>/live</mountpoint><format>MP3</format><stream_name>" << kName
      << "</stream_name><stream_url>" << kWebPage << "</stream_url><stream_genre>" << kGenre << "</stream_genre>"
      << "<stream_bitrate>" << kBitrateKbps << "</stream_bitrate></stream></streams>\n"
      << "<intakes><intake><type>playlist</type><filename>" << folder_ << "/" << playlist
      << "</filename><stream_once>Yes</stream_once></intake></intakes>\n"
      << "<metadata><format_str>@a@ - @t@</format_str></metadata>\n"
      << "</ezstream>\n";
  // Closing flushes the file before its mode changes and ezstream reads it.
  out.close();
  ::chmod(config.c_str(), 0600);  // ezstream refuses a configuration others can read
  if (!source_.Start({"ezstream", "-c", config}, folder_ + "/source.out")) return false;
  // Ready only when the /live mount answers with status 200.
  return WaitUntil([&] { return StatusLine(port_, "/live").find(" 200") != std::string::npos; }, kStartPatienceMs);
}

bool IcecastStation::MountGone() const { return StatusLine(port_, "/live").find(" 200") == std::string::npos; }

std::string IcecastStation::Diagnostics() const {
  std::string text;
  for (const char* log : {"/server.out", "/log/error.log", "/source.out"}) {
    std::ifstream in(folder_ + log);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    // Keeps the last 2000 characters of each log, headed by its path without the leading slash.
    text += std::string("--- ") + (log + 1) + "\n" + content.substr(content.size() > 2000 ? content.size() - 2000 : 0);
  }
  return text;
}

void IcecastStation::WriteServerConfig() {
  // The log folder must exist before the server starts, because logdir points there.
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

void IcecastStation::GiveFolderTo(unsigned user, unsigned group) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
    // chown results are ignored, so an entry that cannot change owner stays as it is.
    [[maybe_unused]] const int changed = ::chown(entry.path().c_str(), user, group);
  }
  [[maybe_unused]] const int changed = ::chown(folder_.c_str(), user, group);
}

}  // namespace e2e
