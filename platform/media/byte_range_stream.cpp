/*
 * Implements TagLib's stream interface over a slice of a file. Reads use pread at start_ plus the
 * position, so the descriptor's own offset is never used. Reads, seeks, tell and length each go
 * through Unchanged first, which flags the stream once bytes have been inserted. insert keeps its
 * bytes in memory instead of writing them, and the other write-style calls only set the flag.
 */
#include "platform/media/byte_range_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace media::detail {

ByteRangeStream::ByteRangeStream(const std::string& path, std::int64_t start, std::int64_t end)
    : path_(path), file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), start_(start),
      length_(static_cast<long>(std::max<std::int64_t>(end - start, 0))) {}

ByteRangeStream::~ByteRangeStream() {
  if (file_ >= 0) ::close(file_);
}

bool ByteRangeStream::Unchanged() const {
  if (hasInserted_) unsupported_ = true;
  return !hasInserted_;
}

TagLib::FileName ByteRangeStream::name() const { return path_.c_str(); }

TagLib::ByteVector ByteRangeStream::readBlock(unsigned long length) {
  if (!Unchanged() || length == 0 || position_ >= length_) return {};
  // Reads stop at the end of the range: at position 90 of 100, a request for 50 bytes returns 10.
  const auto wanted = static_cast<unsigned int>(std::min<unsigned long>(length, length_ - position_));
  TagLib::ByteVector block(wanted);
  unsigned int got = 0;
  while (got < wanted) {
    const ssize_t n = ::pread(file_, block.data() + got, wanted - got, start_ + position_ + got);
    // A short read or an error ends the loop; the block shrinks to what arrived, and the position
    // moves on by that much.
    if (n <= 0) break;
    got += static_cast<unsigned int>(n);
  }
  block.resize(got);
  position_ += got;
  return block;
}

void ByteRangeStream::writeBlock(const TagLib::ByteVector&) { unsupported_ = true; }

void ByteRangeStream::insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) {
  // Only a pure insertion at offset 0 is kept, and only the first one: a second finds hasInserted_
  // set.
  if (start != 0 || replace != 0 || !Unchanged()) {
    unsupported_ = true;
    return;
  }
  inserted_.assign(data.data(), data.size());
  hasInserted_ = true;
}

void ByteRangeStream::removeBlock(unsigned long, unsigned long) { unsupported_ = true; }

bool ByteRangeStream::readOnly() const { return file_ < 0; }

bool ByteRangeStream::isOpen() const { return file_ >= 0; }

void ByteRangeStream::seek(long offset, Position p) {
  if (!Unchanged()) return;
  const long base = p == Beginning ? 0 : p == Current ? position_ : length_;
  if (base + offset >= 0) position_ = base + offset;
}

long ByteRangeStream::tell() const {
  Unchanged();
  return position_;
}

long ByteRangeStream::length() {
  Unchanged();
  return length_;
}

void ByteRangeStream::truncate(long) { unsupported_ = true; }

}  // namespace media::detail
