// The relay as the benchmark's server: a process of its own, like icecast2,
// whose relay ring is fed by a source that connects to it over loopback and
// sends the stream, as a station feeds icecast2. Each source connection is
// read to its end; the relay keeps serving between them.
#pragma once

#include <string>
#include <sys/types.h>

namespace relay_bench {

class RelayProcess {
 public:
  ~RelayProcess() { Stop(); }

  // Forks the server process (call it before this process starts threads).
  bool Start(std::string* error);
  void Stop();

  // Connects a new source: the socket, or -1.
  int ConnectSource() const;
  int Port() const { return relayPort_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int relayPort_ = 0;
  int sourcePort_ = 0;
};

}  // namespace relay_bench
