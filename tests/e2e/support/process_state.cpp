/*
 * Reads the state of this process from /proc: threads from /proc/self/task, open files from the
 * links in /proc/self/fd, resident memory from statm. TcpSocketsOf matches the socket inodes a
 * process holds against the rows of its TCP table, and ListensOnPort filters that list by
 * listening state and port. A folder that cannot be read ends its loop quietly, giving zero or an
 * empty list.
 */
#include "tests/e2e/support/process_state.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace fs = std::filesystem;

int ThreadCount() {
  int count = 0;
  std::error_code error;
  // Each thread has one entry in the task folder.
  for (fs::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error)) ++count;
  return count;
}

std::vector<std::string> OpenFilesUnder(const std::string& folder) {
  // weakly_canonical resolves links so the prefix matches the absolute paths fd links point to;
  // the trailing slash keeps "/a/b" from matching "/a/bc".
  const std::string root = fs::weakly_canonical(folder).string() + "/";
  std::vector<std::string> open;
  std::error_code error;
  for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
    std::error_code linkError;
    const std::string target = fs::read_symlink(it->path(), linkError).string();
    if (!linkError && target.rfind(root, 0) == 0) open.push_back(target);
  }
  return open;
}

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  // The second field of statm counts resident pages, turned into bytes by the page size.
  return resident * ::sysconf(_SC_PAGESIZE);
}

bool ListensOnPort(int port) {
  for (const TcpSocket& socket : TcpSocketsOf(::getpid())) {
    const std::size_t colon = socket.local.find(':');
    if (socket.state != "0A" || colon == std::string::npos) continue;
    // In "0100007F:3E99" the hex after the colon is the port: 0x3E99 is 16025.
    if (std::stoi(socket.local.substr(colon + 1), nullptr, 16) == port) return true;
  }
  return false;
}

std::vector<TcpSocket> TcpSocketsOf(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  // The socket inodes the process holds...
  std::vector<std::string> own;
  std::error_code error;
  for (fs::directory_iterator it(proc + "/fd", error), end; !error && it != end; it.increment(error)) {
    std::error_code linkError;
    const std::string target = fs::read_symlink(it->path(), linkError).string();
    // A link "socket:[12345]" keeps "12345": substr drops the 8 characters of "socket:[" and the
    // closing bracket, leaving the form of the table's inode column.
    if (!linkError && target.rfind("socket:[", 0) == 0) own.push_back(target.substr(8, target.size() - 9));
  }
  // ...against the TCP sockets of the system: "slot local remote state ...
  // inode" per line, after a heading.
  std::vector<TcpSocket> sockets;
  // The table lists the IPv4 TCP sockets of the whole network namespace, not just this process's,
  // hence the inode filter below.
  std::ifstream table(proc + "/net/tcp");
  std::string line;
  // The first line is the column heading.
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, queues, timer, retransmits, uid, timeout, inode;
    TcpSocket socket;
    // Rows with too few fields are skipped.
    if (!(fields >> slot >> socket.local >> socket.remote >> socket.state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode)) {
      continue;
    }
    if (std::find(own.begin(), own.end(), inode) != own.end()) sockets.push_back(std::move(socket));
  }
  return sockets;
}

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_directory()) files.push_back(fs::relative(it->path(), folder).string());
  }
  // Sorting makes the result independent of directory order, so it can be compared with an
  // expected list.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace e2e
