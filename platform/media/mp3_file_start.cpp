#include "platform/media/mp3_file_start.h"

#include "platform/media/mpeg_audio_header.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace media::detail {

namespace {

constexpr std::int64_t kId3v2HeaderBytes = 10;
constexpr std::int64_t kJunkSearchBytes = 64 * 1024;

constexpr std::uint32_t Tag(const char (&name)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

// Reads big-endian values at a position that moves on; past the end of the
// file every byte reads as 0, as the demuxer's reads give it.
class FileCursor {
 public:
  FileCursor(int file, std::int64_t size) : file_(file), size_(size) {}

  std::int64_t size() const { return size_; }
  std::int64_t position() const { return position_; }
  void Seek(std::int64_t position) { position_ = position; }
  void Skip(std::int64_t bytes) { position_ += bytes; }

  // The bytes at the position that the file holds (at most `count`).
  std::size_t Read(std::uint8_t* out, std::size_t count) {
    std::size_t got = 0;
    while (got < count && position_ + static_cast<std::int64_t>(got) < size_) {
      const ssize_t n = ::pread(file_, out + got, count - got, position_ + static_cast<std::int64_t>(got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    position_ += static_cast<std::int64_t>(count);
    return got;
  }

  std::uint32_t Big(int bytes) {
    std::uint8_t buffer[4] = {};
    Read(buffer, static_cast<std::size_t>(bytes));
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | buffer[i];
    return value;
  }

 private:
  int file_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

// A size as ID3v2 stores it: seven bits in each byte.
std::int64_t SyncSafe(std::uint32_t bytes) {
  return (bytes >> 24 & 0x7f) << 21 | (bytes >> 16 & 0x7f) << 14 | (bytes >> 8 & 0x7f) << 7 | (bytes & 0x7f);
}

// Passes over the ID3v2 tags at the start, one after the other.
void SkipId3v2Tags(FileCursor& in) {
  for (;;) {
    const std::int64_t at = in.position();
    std::uint8_t h[kId3v2HeaderBytes];
    if (in.Read(h, sizeof h) != sizeof h || h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xff ||
        h[4] == 0xff || ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0) {
      in.Seek(at);
      return;
    }
    const std::int64_t length = SyncSafe(static_cast<std::uint32_t>(h[6] << 24 | h[7] << 16 | h[8] << 8 | h[9]));
    // A footer follows a version-4 tag that says so, unless the tag's
    // extended header is broken (then the tag is taken as read).
    std::int64_t footer = 0;
    if (h[3] == 4 && (h[5] & 0x10) != 0) {
      footer = kId3v2HeaderBytes;
      if ((h[5] & 0x40) != 0) {
        const std::int64_t extended = SyncSafe(in.Big(4)) - 4;
        if (extended < 0 || length - extended - 4 < 0) footer = 0;
      }
    }
    in.Seek(at + kId3v2HeaderBytes + length + footer);
  }
}

// Reads a Xing or Info header (at its place in the frame) and a VBRI header
// (32 bytes after the frame header) of the frame at `frame`. True when one
// of them gives the number of frames or of bytes; the position is then the
// frame after it.
bool ReadHeaderFrame(FileCursor& in, std::int64_t frame, Mp3FileStart* start) {
  in.Seek(frame);
  MpegAudioHeader header;
  const HeaderKind kind = DecodeMpegAudioHeader(in.Big(4), &header);
  if (kind == HeaderKind::kInvalid || header.layer != 3) return false;
  const int samplesPerFrame = header.lsf ? 576 : 1152;
  const std::int64_t bytesAfter = std::max<std::int64_t>(in.size() - in.position(), 0);

  std::int64_t frames = 0;
  std::int64_t bytes = 0;
  bool constantBitrate = false;
  static constexpr int kXingOffset[2][2] = {{32, 17}, {17, 9}};
  in.Skip(kXingOffset[header.lsf ? 1 : 0][header.channels == 1 ? 1 : 0]);
  const std::uint32_t xing = in.Big(4);
  constantBitrate = xing == Tag("Info");
  if (xing == Tag("Xing") || constantBitrate) {
    const std::uint32_t flags = in.Big(4);
    if (flags & 0x1) frames = in.Big(4);
    if (flags & 0x2) bytes = in.Big(4);
    // A header frame that counts far fewer bytes than follow it belongs to
    // the first of several files joined together: its count of frames is
    // not the stream's.
    if (bytesAfter != 0 && bytes != 0) {
      const std::int64_t smaller = std::min(bytesAfter, bytes);
      if (bytesAfter > bytes && std::max(bytesAfter, bytes) - smaller > smaller >> 4) frames = 0;
    }
  }
  in.Seek(frame + 4 + 32);
  if (in.Big(4) == Tag("VBRI") && in.Big(2) == 1) {
    in.Skip(4);
    bytes = in.Big(4);
    frames = in.Big(4);
  }
  if (frames == 0 && bytes == 0) return false;

  in.Seek(frame + (kind == HeaderKind::kFrame ? header.frameSize : 0));
  start->headerFrames = frames;
  start->samplesPerFrame = samplesPerFrame;
  start->sampleRate = header.sampleRate;
  if (bytes != 0 && frames != 0 && !constantBitrate) {
    start->headerBitrate = av_rescale(bytes, 8 * header.sampleRate, frames * samplesPerFrame);
  }
  return true;
}

enum class Look { kFrame, kNoFrame, kPastEnd };

// The frame header at `at`, if one of known size is there.
Look LookAt(FileCursor& in, std::int64_t at, std::uint32_t* bits, MpegAudioHeader* header) {
  if (at + 4 > in.size()) return Look::kPastEnd;
  in.Seek(at);
  *bits = in.Big(4);
  return DecodeMpegAudioHeader(*bits, header) == HeaderKind::kFrame ? Look::kFrame : Look::kNoFrame;
}

}  // namespace

bool FindMp3FileStart(int file, Mp3FileStart* start) {
  struct stat info {};
  if (::fstat(file, &info) != 0) return false;
  FileCursor in(file, info.st_size);
  start->fileSize = info.st_size;

  SkipId3v2Tags(in);
  const std::int64_t afterTags = in.position();
  if (!ReadHeaderFrame(in, afterTags, start)) in.Seek(afterTags);

  const std::int64_t from = in.position();
  start->firstFrame = from;
  for (std::int64_t skip = 0; skip < kJunkSearchBytes; ++skip) {
    std::uint32_t bits = 0;
    MpegAudioHeader header;
    const Look here = LookAt(in, from + skip, &bits, &header);
    if (here == Look::kPastEnd) return false;
    if (here == Look::kNoFrame) continue;
    std::uint32_t nextBits = 0;
    MpegAudioHeader next;
    const Look after = LookAt(in, from + skip + header.frameSize, &nextBits, &next);
    if (after == Look::kPastEnd) return false;
    if (after == Look::kFrame && (bits & kSameStreamMask) == (nextBits & kSameStreamMask)) {
      start->firstFrame = from + skip;
      break;
    }
  }
  return true;
}

}  // namespace media::detail
