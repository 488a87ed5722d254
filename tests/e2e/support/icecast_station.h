// A real ICY station for whole-engine runs: icecast2 on a loopback port with
// one mount, "/live", fed by ezstream from MP3 files made here with ffmpeg
// and lame, whose tags become the station's titles as the playlist moves on.
// icecast2 sends a title once, in the first metadata block after the change.
// Every process is started here and stopped by its pid.
#pragma once

#include "tests/e2e/support/child_process.h"

#include <string>
#include <vector>

namespace e2e {

struct Title {
  std::string artist;
  std::string track;
};

class IcecastStation {
 public:
  static constexpr const char* kName = "E2E Station";
  static constexpr const char* kWebPage = "http://e2e.example";
  static constexpr const char* kGenre = "Tones";
  // At 128 kbit/s icecast2 sends a metadata block every second.
  static constexpr int kBitrateKbps = 128;

  static bool Available();

  IcecastStation();
  ~IcecastStation();
  IcecastStation(const IcecastStation&) = delete;
  IcecastStation& operator=(const IcecastStation&) = delete;

  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/live"; }
  const std::string& Folder() const { return folder_; }

  // Makes one MP3 file (stereo, 44.1 kHz) per title for the playlist
  // `playlist`, as many seconds long as its `seconds` entry, tagged with the
  // title: a tone of its own with `silenceSeconds` of silence before and
  // after it, so that two tracks in a row are parted by twice that silence.
  bool MakeTracks(const std::string& playlist, const std::vector<Title>& titles, const std::vector<int>& seconds,
                  double silenceSeconds = 0);

  // Starts the server (as an unprivileged user when run as root: icecast2
  // refuses to run as root) on a free port and waits until it answers. Can
  // be called again after the server was stopped or killed; it takes the
  // same port. Port and Url are known from the first start on.
  bool StartServer();
  void StopServer() { server_.Stop(); }
  // Ends the server at once (SIGKILL): its listeners and its source see
  // their connections end without a word.
  void KillServer() { server_.Kill(); }

  // Starts ezstream on a playlist made by MakeTracks, once through, and waits
  // until the mount is served.
  bool StartSource(const std::string& playlist);
  void StopSource() { source_.Stop(); }
  bool MountGone() const;

  // What the server and the source said (for a failure message).
  std::string Diagnostics() const;

 private:
  bool StartServerOnPort();
  void WriteServerConfig();
  void GiveFolderTo(unsigned user, unsigned group);

  std::string folder_;
  int port_ = 0;
  ChildProcess server_;
  ChildProcess source_;
};

}  // namespace e2e
