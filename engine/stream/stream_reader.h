// Reads one connection of a station: takes its reply header, separates the
// audio from the in-band metadata blocks, cuts the audio into one work file
// per title with an overlap of ten seconds at each change, and offers every
// audio byte to the relay ring.
#pragma once

#include "engine/stream/icy_header.h"
#include "platform/win/types.h"

#include <string>

class Application;
class CStreamSocket;

class StreamReader {
 public:
  static constexpr int kReceiveSize = 15000;
  // A block is at most 255 × 16 bytes.
  static constexpr size_t kMaxMetadataBlock = 255 * 16;

  explicit StreamReader(Application& app);
  ~StreamReader();
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // Reads until the connection ends: true when it ended on the stop event.
  bool Run(CStreamSocket& socket);

 private:
  enum class Mode { kPlain, kAudio, kMeta };

  struct TrackFile {
    int file = -1;  // -1 = none
    std::string path;
    std::string artist;
    std::string track;
  };

  // False when the header was complete but refused.
  bool TakeHeader(const char* data, int size, bool* complete, int* consumed);
  void Process(const char* data, win::LONG size);
  void TakeAudio(const char* data, win::LONG size);
  void FeedPending(const char* data, win::LONG size);
  void OnMetadataBlock();
  void ChangeTitle(const std::string& title);
  void HandOverIncomplete(TrackFile& track);
  void EndOfStream();

  Application& app_;
  win::HANDLE stop_;
  IcyStationValues station_;
  win::LONG overlap_ = 0;

  Mode mode_ = Mode::kPlain;
  win::LONG countdown_ = 0;
  win::LONG blockLength_ = 0;  // -1: the block's length byte is still to come
  std::string metadata_;

  std::string title_;
  std::string artist_;  // the artist of the last title; a title without one keeps it
  TrackFile current_;
  TrackFile pending_;
  win::LONG owed_ = 0;
};
