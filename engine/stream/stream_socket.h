// The connection to a station: the ICY request, and receives that end on the
// stream's stop event or when the station has been silent for too long.
#pragma once

#include "platform/net/blocking_socket.h"
#include "platform/win/types.h"

#include <string>

class CStreamSocket : public net::CSocket {
 public:
  // A wait for data that lasts longer than this, once data has flowed, ends
  // the receive; so does a header that is not complete within it.
  static constexpr win::DWORD kSilenceLimitMs = 15000;
  // A connect that has not been answered within this gives up.
  static constexpr win::DWORD kConnectLimitMs = 20000;

  CStreamSocket() = default;

  // Creates the socket, connects and sends the request for `path` with
  // in-band metadata. The stream's stop event ends the connect and the send
  // at once; a connect that hangs gives up after kConnectLimitMs.
  bool ConnectAndRequest(const std::string& host, win::LONG port, const std::string& path,
                         const win::HANDLE& stopEvent);

  // Fills `buffer` with zero bytes and receives at most `length` bytes into
  // it. Data mode ends with the first bytes that come. Header mode collects
  // until the buffer holds "\r\n\r\n" or is full. Both end early, with what
  // they have, on the stop event, on the silence limit, when the station
  // closes the connection or when it fails. 0 = nothing received.
  int ReceiveData(char* buffer, int length, const win::HANDLE& stopEvent, bool headerMode);

  static std::string RequestText(const std::string& path);

 protected:
  // Runs when a message or the stop arrives and when a limit is due: the
  // waits sleep until then.
  bool PumpMessages() override;
  int MillisecondsUntilPump() override;

 private:
  // The silence clock of the present wait for data, started by its first
  // look (0 until data has flowed: no limit before).
  win::DWORD SilenceClock();

  win::DWORD m_dwWaitStart = 0;  // tick at which the present wait for data began; 0 = none
  win::DWORD m_dwConnectStart = 0;  // tick at which the connect in progress began; 0 = none
  bool m_bHaveData = false;      // a receive on this socket has delivered data
  win::HANDLE m_hStopEvent;      // the stream's stop event
};
