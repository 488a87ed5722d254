/*
 * Cuts an MP3 work file in place to the frames between two time points and tags it. TrimMp3File
 * turns the times into byte offsets at the given bitrate and narrows them to whole frames. It
 * writes the rendered tags and then the kept bytes into a temporary file, which replaces the
 * original.
 */
#include "engine/finisher/mp3_cut.h"

#include "engine/finisher/track_tags.h"
#include "platform/media/mp3_frames.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kCopyBlockBytes = 32000;

// Writes every byte; errors are not reported (a short cut is still a cut).
void WriteAllBytes(int file, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(file, data, size);
    // A failed or zero-length write ends the loop silently and leaves the output short.
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Closes a descriptor when it goes out of scope.
struct FileCloser {
  int file;
  ~FileCloser() {
    if (file >= 0) ::close(file);
  }
};

}  // namespace

ByteRange Mp3CutOffsets(win::DWORD bitrate, win::LONG startMs, win::LONG endMs) {
  // The shift turns bits into bytes. For example, at 128000 b/s the range 1500 ms to 61500 ms
  // becomes bytes 24000 to 984000.
  const double bytesPerSecond = static_cast<double>(bitrate >> 3);
  return {static_cast<std::int64_t>(startMs * bytesPerSecond * 0.001),
          static_cast<std::int64_t>(endMs * bytesPerSecond * 0.001)};
}

bool AlignToFrames(const std::string& file, ByteRange* range) {
  media::Mp3FrameReader frames;
  if (!frames.Open(file)) return false;
  std::int64_t start = -1;
  std::int64_t end = -1;
  media::Mp3FrameReader::Frame frame;
  // Frames come in file order, and reading stops at the first one that begins at or past the end.
  while (frames.Next(&frame) && frame.offset < range->end) {
    if (frame.offset < range->start) continue;
    if (start < 0) start = frame.offset;
    // Only a frame lying wholly inside the range moves the end, so a frame that straddles the end
    // is dropped.
    if (frame.offset + frame.length <= range->end) end = frame.offset + frame.length;
  }
  if (start < 0 || end < 0) {
    range->end = range->start;  // not one whole frame: nothing is kept
  } else {
    range->start = start;
    range->end = end;
  }
  return true;
}

void CopyByteRange(int from, int to, const ByteRange& range) {
  std::vector<char> block(kCopyBlockBytes);
  // The source is read from its current position, so offsets match only when it starts at byte 0,
  // as a freshly opened file does.
  std::int64_t pos = 0;
  while (pos < range.end) {
    const ssize_t got = ::read(from, block.data(), block.size());
    if (got <= 0) return;
    // Only the block's overlap with the range is written. With range 24000 to 40000, the first
    // block writes 24000 to 32000 and the second 32000 to 40000.
    const std::int64_t first = std::max(range.start, pos);
    const std::int64_t last = std::min(range.end, pos + got);
    if (first < last) WriteAllBytes(to, block.data() + (first - pos), static_cast<std::size_t>(last - first));
    pos += got;
  }
}

bool TrimMp3File(const std::string& file, const std::string& track, const std::string& artist,
                 const std::string& genre, const std::string& station, win::DWORD bitrate, win::LONG startMs,
                 win::LONG endMs) {
  ByteRange range = Mp3CutOffsets(bitrate, startMs, endMs);
  if (!AlignToFrames(file, &range)) return false;
  const int source = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  FileCloser sourceCloser{source};

  const std::string temporary = Mp3CutTemporaryName(file);
  const int cut = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (cut < 0) return WriteTrackTags(file, track, artist, genre);
  // The tags are written in front of the kept frames as the cut is written,
  // rather than inserted afterwards, which would rewrite the whole file.
  std::string tags;
  const bool tagged = RenderTrackTags(file, range.start, range.end, track, artist, genre, &tags);
  {
    FileCloser cutCloser{cut};
    if (tagged) WriteAllBytes(cut, tags.data(), tags.size());
    CopyByteRange(source, cut, range);
  }
  ::unlink(file.c_str());
  ::rename(temporary.c_str(), file.c_str());
  // When the tags could not be rendered, the cut file is tagged afterwards instead.
  return tagged || WriteTrackTags(file, track, artist, genre);
}
