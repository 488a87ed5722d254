// The reference server of the relay benchmark: an icecast2 process on a
// loopback port, started and stopped by its pid, with one source mount that
// the benchmark feeds itself.
#pragma once

#include <string>
#include <sys/types.h>

namespace relay_bench {

class IcecastServer {
 public:
  ~IcecastServer() { Stop(); }

  // Writes a configuration into `folder`, starts icecast2 on `port` and waits
  // until it listens. False (with the reason in *error) when it does not.
  bool Start(const std::string& folder, int port, std::string* error);
  void Stop();

  // Connects as the source of the mount "/stream": the socket, or -1.
  int ConnectSource() const;
  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }

  static constexpr const char* kListenRequest = "GET /stream HTTP/1.0\r\n\r\n";

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string password_;
};

// A port that nothing listens on just now.
int FreeLoopbackPort();

}  // namespace relay_bench
