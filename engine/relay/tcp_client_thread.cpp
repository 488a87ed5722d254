// The thread that serves one client of the TCP server: it collects the
// request, sends the reply, and on every idle tick pushes what GetData hands
// out, resuming a send that would block once the socket can take more.
#include "engine/relay/tcp_server.h"

#include "platform/net/tcp_sockets.h"
#include "platform/win/tick.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

struct CTcpServer::ClientState {
  net::SocketFd socket = net::kInvalidSocketFd;
  std::string request;
  std::string reply;
  // The block last returned by GetData.
  const char* data = nullptr;
  win::LONG dataCount = 0;
  // The block being sent: the GetData block or the reply, which is moved here
  // so that a new request cannot change it under a pending send.
  std::string outgoingReply;
  const char* sending = nullptr;
  std::size_t sendTotal = 0;
  std::size_t sent = 0;
  bool sendPending = false;
  std::vector<char> receiveBuffer = std::vector<char>(kMaxRequestBytes + 1);
};

win::DWORD CTcpServer::ClientThreadProc(net::SocketFd socket) {
  ClientState client;
  client.socket = socket;
  ServeClient(client);
  CloseClient(socket);
  return kThreadExitCode;
}

namespace {

// Milliseconds until `deadline` (a tick count), 0 when it has passed.
int MillisecondsUntil(win::DWORD deadline) {
  const auto remaining = static_cast<std::int32_t>(deadline - win::GetTickCount());
  return remaining > 0 ? remaining : 0;
}

}  // namespace

void CTcpServer::ServeClient(ClientState& client) {
  // Ticks keep their cadence even while the socket keeps reporting, so a
  // client that keeps talking still gets its data pushed.
  win::DWORD nextTick = win::GetTickCount() + m_dwIdleTickMs;
  for (;;) {
    const int timeout = m_dwIdleTickMs == 0 ? -1 : MillisecondsUntil(nextTick);
    unsigned selected = net::kNotifyRead | net::kNotifyClose;
    if (client.sendPending) selected |= net::kNotifyWrite;
    unsigned reported = 0;
    const net::SocketWait wait = net::WaitForSocketEvents(client.socket, selected, *m_stop, timeout, &reported);

    if (wait == net::SocketWait::kStop || wait == net::SocketWait::kFailed) return;
    if (wait == net::SocketWait::kTimeout) {
      nextTick = win::GetTickCount() + m_dwIdleTickMs;
      if (!client.sendPending && !GetData(&client.data, &client.dataCount)) return;
      SendPass(client, false);
      continue;
    }

    bool incompleteRead = false;
    if (reported & net::kNotifyRead) {
      bool complete = false;
      if (!ReceiveRequest(client, &complete)) return;
      incompleteRead = !complete;
    }
    if (reported & net::kNotifyClose) return;
    const bool writable = (reported & net::kNotifyWrite) != 0;
    if (incompleteRead && !writable) continue;
    SendPass(client, writable);
  }
}

// Receives what the socket holds into the request. False ends the connection:
// the reply could not be made, or the request outgrew its limit.
bool CTcpServer::ReceiveRequest(ClientState& client, bool* complete) {
  *complete = false;
  const long received = net::ReceiveSome(client.socket, client.receiveBuffer.data(), kMaxRequestBytes);
  if (received <= 0) return true;  // nothing came; a close is reported on its own
  client.receiveBuffer[received] = '\0';
  // The request is text: it ends at the first zero byte of a receive.
  client.request.append(client.receiveBuffer.data(), std::strlen(client.receiveBuffer.data()));
  if (client.request.size() > kMaxRequestBytes) return false;
  if (!IsRequestComplete(client.request)) return true;
  *complete = true;
  return HandleRequest(client.request, client.reply);
}

void CTcpServer::SendPass(ClientState& client, bool writable) {
  if (client.sendPending) {
    if (!writable) return;
  } else if (client.dataCount > 0) {
    client.sending = client.data;
    client.sendTotal = static_cast<std::size_t>(client.dataCount);
    client.sent = 0;
  } else if (!client.reply.empty()) {
    client.outgoingReply = std::move(client.reply);
    client.sending = client.outgoingReply.data();
    client.sendTotal = client.outgoingReply.size();
    client.sent = 0;
  } else {
    client.sendTotal = 0;  // nothing to send
  }

  bool allSent = client.sendTotal > 0;
  while (client.sent < client.sendTotal) {
    const std::size_t piece = std::min<std::size_t>(client.sendTotal - client.sent, kMaxSendPiece);
    std::size_t taken = 0;
    const net::SendResult result = net::SendSome(client.socket, client.sending + client.sent, piece, &taken);
    if (result == net::SendResult::kWouldBlock) {
      client.sendPending = true;
      return;  // resumes from the first byte not yet sent
    }
    if (result == net::SendResult::kFailed) {
      allSent = false;  // the rest of this block is dropped
      break;
    }
    client.sent += taken;
  }
  if (allSent) OnSent(static_cast<win::LONG>(client.sent));

  client.request.clear();
  client.reply.clear();
  client.outgoingReply.clear();
  client.data = nullptr;
  client.dataCount = 0;
  client.sending = nullptr;
  client.sendTotal = 0;
  client.sent = 0;
  client.sendPending = false;
}
