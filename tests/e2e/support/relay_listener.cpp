/*
 * Runs gst-launch-1.0 as a child that fetches the relay over HTTP, decodes it and writes raw
 * unsigned 8-bit mono at 8000 Hz to a file, so the file's size divided by the byte rate gives the
 * seconds decoded. GStreamer's messages go to a log file.
 */
#include "tests/e2e/support/relay_listener.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {

namespace {

// One byte per sample, one channel, 8000 samples a second, as the caps in Start ask for.
constexpr int kDecodedBytesPerSecond = 8000;

}  // namespace

bool RelayListener::Available() { return HaveProgram("gst-launch-1.0"); }

bool RelayListener::Start(int port, const std::string& folder, const std::string& name) {
  audioFile_ = folder + "/" + name + ".raw";
  logFile_ = folder + "/" + name + ".log";
  // With -e, an interrupt makes gst-launch send end of stream first, so filesink writes out what
  // it holds before the process exits.
  return process_.Start({"gst-launch-1.0", "-q", "-e", "souphttpsrc",
                         "location=http://127.0.0.1:" + std::to_string(port) + "/", "!", "decodebin", "!",
                         "audioconvert", "!", "audioresample", "!", "audio/x-raw,format=U8,channels=1,rate=8000", "!",
                         "filesink", "location=" + audioFile_},
                        logFile_);
}

// SIGINT is what -e turns into an end-of-stream request.
void RelayListener::Stop() { process_.Stop(SIGINT, 5000); }

double RelayListener::DecodedSeconds() const {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(audioFile_, error);
  // A missing audio file counts as nothing heard; 24000 bytes give 3 seconds.
  return error ? 0.0 : static_cast<double>(bytes) / kDecodedBytesPerSecond;
}

std::string RelayListener::Log() const {
  std::ifstream in(logFile_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace e2e
