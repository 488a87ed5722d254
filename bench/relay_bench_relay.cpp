#include "bench/relay_bench_relay.h"

#include "bench/relay_bench_listeners.h"
#include "engine/application/application.h"
#include "engine/relay/relay_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace relay_bench {
namespace {

// A listening socket on a free loopback port; its port in *port.
int ListenForSources(int* port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return listener;
}

// The server process: the relay of one Application, its ring fed by each
// source in turn, as the stream reader feeds it (one receive at a time).
[[noreturn]] void Serve(int reportPipe) {
  int ports[2] = {0, 0};
  const int listener = ListenForSources(&ports[1]);
  auto app = std::make_shared<Application>();
  if (listener < 0 || !app->m_relay->StartRelay(app.get())) _exit(1);
  app->ResetRelayRing(128 * 1000 / 8 * 10);
  ports[0] = app->m_relay->GetServerPort();
  if (write(reportPipe, ports, sizeof ports) != sizeof ports) _exit(1);
  close(reportPipe);
  std::vector<char> buffer(15000);
  for (;;) {
    const int source = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (source < 0) continue;
    for (ssize_t n; (n = recv(source, buffer.data(), buffer.size(), 0)) > 0;) {
      app->WriteRelayRing(buffer.data(), static_cast<win::LONG>(n));
    }
    close(source);
  }
}

}  // namespace

bool RelayProcess::Start(std::string* error) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *error = "no pipe";
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The server ends with the benchmark, however the benchmark ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(report[0]);
    Serve(report[1]);
  }
  close(report[1]);
  int ports[2] = {0, 0};
  const bool reported = pid_ > 0 && read(report[0], ports, sizeof ports) == sizeof ports;
  close(report[0]);
  if (!reported) {
    *error = "the relay process did not start";
    Stop();
    return false;
  }
  relayPort_ = ports[0];
  sourcePort_ = ports[1];
  return true;
}

void RelayProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int RelayProcess::ConnectSource() const { return ConnectLoopback(sourcePort_); }

}  // namespace relay_bench
