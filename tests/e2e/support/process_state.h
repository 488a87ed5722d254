// What the process holds, read from /proc: its threads, the files it has
// open, its resident memory; and what a folder holds.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

int ThreadCount();
// Paths of the files the process has open somewhere under `folder`.
std::vector<std::string> OpenFilesUnder(const std::string& folder);
std::int64_t ResidentBytes();
// True when this process holds a socket listening on TCP `port` (IPv4). Other
// processes may listen on the same port number; they do not count.
bool ListensOnPort(int port);

// A TCP socket (IPv4) as /proc's table writes it: addresses as hex ip:port
// ("0100007F:3E99"), state "01" established, "0A" listening.
struct TcpSocket {
  std::string local;
  std::string remote;
  std::string state;
};
// The TCP sockets (IPv4) that process `pid` holds.
std::vector<TcpSocket> TcpSocketsOf(pid_t pid);

// Paths (relative to `folder`) of every file below it; none when it does
// not exist.
std::vector<std::string> FilesBelow(const std::string& folder);

}  // namespace e2e
