/*
 * Edits the text attributes of an ASF or MPEG file through TagLib. Open chooses ASF when the file
 * begins with the ASF header identifier and MPEG otherwise; OpenUnwritten only ever opens MPEG,
 * reading a byte range of another file through a ByteRangeStream. Either one must succeed before
 * SetAttribute or Flush do anything, and LeadingBytes has something to return only after Flush on
 * an unwritten file. On success, all TagLib objects live in one State, whose member order decides
 * what is destroyed first.
 */
#include "platform/media/metadata_editor.h"

#include "platform/media/byte_range_stream.h"
#include "platform/media/tag_library_use.h"

#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <array>
#include <fstream>
#include <map>

namespace media {

namespace {

// The first bytes of every ASF file: the header object's identifier.
constexpr std::array<unsigned char, 16> kAsfHeaderId = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                        0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// Returns false when the file cannot be opened, cannot seek to `offset`, or has fewer than 16
// bytes there, because a failed seekg or read leaves the stream false.
bool StartsLikeAsf(const std::string& path, std::int64_t offset = 0) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, kAsfHeaderId.size()> head{};
  if (!in.seekg(offset) || !in.read(head.data(), head.size())) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (static_cast<unsigned char>(head[i]) != kAsfHeaderId[i]) return false;
  }
  return true;
}

// Never destroyed: finishing threads tag tracks while exit() runs the
// destructors of statics.
const char* Id3FrameFor(const std::string& name) {
  // The map is built on the first call. A name that is not in it yields nullptr, and SetAttribute
  // then rejects that name for an MPEG file.
  static const auto* const frames = new std::map<std::string, const char*>{
      {"ID3/TIT2", "TIT2"}, {"Title", "TIT2"},   {"ID3/TPE1", "TPE1"},
      {"Author", "TPE1"},   {"WM/Genre", "TCON"}, {"WM/RadioStationName", "TRSN"},
  };
  auto it = frames->find(name);
  return it == frames->end() ? nullptr : it->second;
}

TagLib::String Utf8(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }

}  // namespace

struct MetadataEditor::State {
  // First: every TagLib object below is made and destroyed inside this use.
  detail::TagLibraryUse use;
  std::unique_ptr<detail::ByteRangeStream> unwritten;  // outlives the file read through it
  // After a successful open, exactly one of mp3 and asf is set, and SetAttribute and Flush branch
  // on asf.
  std::unique_ptr<TagLib::MPEG::File> mp3;
  std::unique_ptr<TagLib::ASF::File> asf;
};

MetadataEditor::MetadataEditor() = default;
MetadataEditor::~MetadataEditor() = default;

bool MetadataEditor::Open(const std::string& path) {
  auto state = std::make_unique<State>();
  if (!state->use.Began()) return false;
  if (StartsLikeAsf(path)) {
    // The false argument means TagLib reads only the tags, not the audio properties.
    state->asf = std::make_unique<TagLib::ASF::File>(path.c_str(), false);
    if (!state->asf->isValid() || state->asf->readOnly()) return false;
  } else {
    state->mp3 = std::make_unique<TagLib::MPEG::File>(path.c_str(), false);
    if (!state->mp3->isValid() || state->mp3->readOnly()) return false;
  }
  // state_ is replaced only on success, so a failed Open leaves an earlier opened file in place.
  state_ = std::move(state);
  return true;
}

bool MetadataEditor::OpenUnwritten(const std::string& source, std::int64_t start, std::int64_t end) {
  // A file beginning like that would be edited as a WMA file.
  if (end - start >= static_cast<std::int64_t>(kAsfHeaderId.size()) && StartsLikeAsf(source, start)) return false;
  auto state = std::make_unique<State>();
  if (!state->use.Began()) return false;
  state->unwritten = std::make_unique<detail::ByteRangeStream>(source, start, end);
  state->mp3 = std::make_unique<TagLib::MPEG::File>(state->unwritten.get(),
                                                    TagLib::ID3v2::FrameFactory::instance(), false);
  if (!state->mp3->isValid() || state->mp3->readOnly()) return false;
  state_ = std::move(state);
  return true;
}

bool MetadataEditor::SetAttribute(std::uint16_t stream, const std::string& name, const std::string& value) {
  if (!state_ || stream != 0 || name.empty()) return false;
  if (state_->asf) {
    TagLib::ASF::Tag* tag = state_->asf->tag();
    // For ASF no name is rejected: "Title" and "Author" go to the tag's title and artist fields,
    // and any other name becomes an attribute under that name.
    if (name == "Title") {
      tag->setTitle(Utf8(value));
    } else if (name == "Author") {
      tag->setArtist(Utf8(value));
    } else {
      tag->setAttribute(Utf8(name), TagLib::ASF::Attribute(Utf8(value)));
    }
    return true;
  }
  const char* frameId = Id3FrameFor(name);
  if (!frameId) return false;
  // Passing true creates an ID3v2 tag when the file has none.
  TagLib::ID3v2::Tag* tag = state_->mp3->ID3v2Tag(true);
  // Frames that share an ID are removed first, so each ID keeps one frame. For example, setting
  // "Title" and then "ID3/TIT2" leaves only the second value.
  tag->removeFrames(frameId);
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(frameId, TagLib::String::UTF16);
  frame->setText(Utf8(value));
  // addFrame hands the frame's ownership to the tag.
  tag->addFrame(frame);
  return true;
}

bool MetadataEditor::Flush() {
  if (!state_) return false;
  if (state_->asf) return state_->asf->save();
  // Only the ID3v2 tag is written, as version 4. StripNone leaves any other tags in the file.
  const bool saved = state_->mp3->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
  // For an unwritten file the save is counted as successful only if it changed the bytes at the
  // start and nothing else.
  return saved && (!state_->unwritten || state_->unwritten->editedOnlyAtStart());
}

const std::string& MetadataEditor::LeadingBytes() const {
  static const auto* const none = new std::string();  // never destroyed, as the tables above
  // A file opened with Open, or no file at all, gets the shared empty string.
  return state_ && state_->unwritten ? state_->unwritten->inserted() : *none;
}

}  // namespace media
