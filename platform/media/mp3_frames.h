// Walks the MPEG audio frames of a file in order and tells where each lies:
// its byte offset in the file and its length. Bytes before the first frame
// (a frame cut in half at the start of the file) are passed over, and so is
// a frame cut short at its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace media {

class Mp3FrameReader {
 public:
  struct Frame {
    std::int64_t offset = 0;
    std::int64_t length = 0;
  };

  Mp3FrameReader();
  ~Mp3FrameReader();
  Mp3FrameReader(const Mp3FrameReader&) = delete;
  Mp3FrameReader& operator=(const Mp3FrameReader&) = delete;

  bool Open(const std::string& path);
  // False at the end of the file (or on a read error).
  bool Next(Frame* frame);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace media
