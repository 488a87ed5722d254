// The media client on the engine's relay: GStreamer's HTTP source and
// decoder playing the live stream, with the decoded audio going to a file
// (8 kHz, 8-bit mono) in place of a sound card, so that a run can tell how
// much it heard.
#pragma once

#include "tests/e2e/support/child_process.h"

#include <string>

namespace e2e {

class RelayListener {
 public:
  static bool Available();

  // Starts playing http://127.0.0.1:port/; its files go into `folder` under
  // `name`.
  bool Start(int port, const std::string& folder, const std::string& name);
  // Stops playing, as the player's stop button does (an end-of-stream
  // request, then the process ends).
  void Stop();
  bool Playing() { return process_.Running(); }
  // After the relay closed its connection the client ends by itself.
  bool WaitForEnd(int timeoutMs) { return process_.WaitForExit(timeoutMs); }
  // The client's exit code once it ended by itself (0: it decoded the stream
  // to its end without an error).
  std::optional<int> ExitCode() const { return process_.ExitCode(); }

  double DecodedSeconds() const;
  // What GStreamer said (errors and warnings).
  std::string Log() const;

 private:
  ChildProcess process_;
  std::string audioFile_;
  std::string logFile_;
};

}  // namespace e2e
