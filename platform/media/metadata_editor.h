// Edits the text attributes of a finished MP3 or WMA file. Attribute names
// are those of Windows Media files; in an MP3 file they land in ID3v2 frames:
// "ID3/TIT2" and "Title" in TIT2, "ID3/TPE1" and "Author" in TPE1,
// "WM/Genre" in TCON and "WM/RadioStationName" in TRSN. In a WMA file every
// attribute is stored under its own name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace media {

class MetadataEditor {
 public:
  MetadataEditor();
  ~MetadataEditor();
  MetadataEditor(const MetadataEditor&) = delete;
  MetadataEditor& operator=(const MetadataEditor&) = delete;

  // Both fail once the process is ending (exit() has begun): TagLib is not
  // touched any more then.
  bool Open(const std::string& path);
  // Opens the MP3 file that the bytes [start, end) of `source` would make,
  // without writing it. Attributes are set as on any file; Flush then works
  // out, instead of writing, the bytes that such a file would begin with once
  // flushed (its tag in front of those bytes), for LeadingBytes. Flush fails
  // where flushing would change more than the beginning (a tag already in
  // the bytes); such a file must be written first and opened with Open.
  bool OpenUnwritten(const std::string& source, std::int64_t start, std::int64_t end);
  // Sets a text attribute of the file (stream 0). The text is UTF-8 and is
  // stored as UTF-16. False for a name the file's format has no place for.
  bool SetAttribute(std::uint16_t stream, const std::string& name, const std::string& value);
  // Writes the attributes into the file.
  bool Flush();
  // After Flush on a file opened with OpenUnwritten: what goes in front of
  // its bytes.
  const std::string& LeadingBytes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace media
