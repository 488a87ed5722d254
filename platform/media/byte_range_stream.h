// A file that is not written yet, as TagLib sees it: the bytes [start, end)
// of another file, read in place. The one change TagLib may make to it is to
// insert bytes at its beginning (a new tag in front of the audio); those
// bytes are kept rather than written, for the caller to write ahead of the
// range. Any other change, or a look at the file after the insertion, marks
// the stream as one that cannot be edited this way.
#pragma once

#include <taglib/tiostream.h>

#include <cstdint>
#include <string>

namespace media::detail {

class ByteRangeStream : public TagLib::IOStream {
 public:
  ByteRangeStream(const std::string& path, std::int64_t start, std::int64_t end);
  ~ByteRangeStream() override;
  ByteRangeStream(const ByteRangeStream&) = delete;
  ByteRangeStream& operator=(const ByteRangeStream&) = delete;

  // True when the stream was only read and at most given bytes for its beginning.
  bool editedOnlyAtStart() const { return !unsupported_; }
  const std::string& inserted() const { return inserted_; }

  TagLib::FileName name() const override;
  TagLib::ByteVector readBlock(unsigned long length) override;
  void writeBlock(const TagLib::ByteVector& data) override;
  void insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) override;
  void removeBlock(unsigned long start, unsigned long length) override;
  bool readOnly() const override;
  bool isOpen() const override;
  // Like a file's seek: a position before the beginning is refused and the
  // position stays; one past the end is taken.
  void seek(long offset, Position p) override;
  long tell() const override;
  long length() override;
  void truncate(long length) override;

 private:
  // False (and the stream marked) once bytes were inserted: what TagLib
  // would see then is no longer the range.
  bool Unchanged() const;

  std::string path_;
  int file_ = -1;
  std::int64_t start_ = 0;
  long length_ = 0;
  long position_ = 0;
  bool hasInserted_ = false;
  mutable bool unsupported_ = false;
  std::string inserted_;
};

}  // namespace media::detail
