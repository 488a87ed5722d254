// A synchronous reader: opens an MP3 file and hands out its audio decoded to
// 16-bit PCM, one buffer per MP3 frame, each with its presentation time in
// 100-nanosecond units counted from the first frame of the file.
#pragma once

#include "platform/media/media_types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace media {

class SyncReader {
 public:
  enum class ReadResult { kSample, kEndOfRange, kError };

  // One decoded buffer; its bytes stay valid until the next read or Close.
  struct Sample {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    ReferenceTime time = 0;
    ReferenceTime duration = 0;
  };

  SyncReader();
  ~SyncReader();
  SyncReader(const SyncReader&) = delete;
  SyncReader& operator=(const SyncReader&) = delete;

  bool Open(const std::string& path);
  bool Close();

  // Header attributes of the file: "Duration" (100-nanosecond units) and
  // "Bitrate" (bits per second). False for other names or when unknown.
  bool GetAttribute(const std::string& name, std::uint64_t* value) const;

  // The format of the decoded buffers: PCM, 16 bits, the file's channels and
  // sample rate.
  bool GetOutputFormat(MediaType* type) const;

  // Limits the following reads to the buffers whose time lies in
  // [start, start + duration); a duration of 0 reads to the end of the file.
  // A start past the end gives no buffers. Negative values fail. The buffers
  // are the same whatever was read before: a range beyond what was read is
  // reached by reading on, any other by reading the file from its start.
  bool SetRange(ReferenceTime start, ReferenceTime duration);

  ReadResult GetNextSample(Sample* sample);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace media
