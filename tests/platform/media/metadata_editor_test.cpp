/*
 * Checks media::MetadataEditor against real files. Each test makes an MP3 with MakeMp3 or a WMA
 * with ffmpeg, sets attributes through Open, SetAttribute and Flush, and reads the result back
 * with TagLib and ffprobe. Attributes are set under both ID3 and ASF names, so one helper serves
 * both containers. OpenUnwritten is checked by comparing the bytes it produces for a range of a
 * larger file with an in-place edit of a copy of that range. The last test covers calls made
 * before Open, a refused name and a stream index other than 0.
 */
#include "platform/media/metadata_editor.h"
#include "tests/platform/media/audio_fixtures.h"

#include <gtest/gtest.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/id3v2tag.h>
#include <taglib/apetag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <cstring>

using namespace audio_fixtures;
using media::MetadataEditor;

namespace {

// Each value holds non-ASCII text, so any read-back through a lossy encoding fails the
// comparisons.
const std::string kTitle = "Jóga – Live ☂";
const std::string kArtist = "Björk";
const std::string kGenre = "Électro";
const std::string kStation = "Radio Ωmega";

// Title and artist are set twice, once under an ID3 frame name and once under an ASF name. An
// ASSERT in a void helper returns only from the helper, so a caller keeps running after a refusal.
void SetAttributes(MetadataEditor& editor) {
  ASSERT_TRUE(editor.SetAttribute(0, "ID3/TIT2", kTitle));
  ASSERT_TRUE(editor.SetAttribute(0, "Title", kTitle));
  ASSERT_TRUE(editor.SetAttribute(0, "ID3/TPE1", kArtist));
  ASSERT_TRUE(editor.SetAttribute(0, "Author", kArtist));
  ASSERT_TRUE(editor.SetAttribute(0, "WM/Genre", kGenre));
  ASSERT_TRUE(editor.SetAttribute(0, "WM/RadioStationName", kStation));
}

void SetAll(MetadataEditor& editor) {
  SetAttributes(editor);
  ASSERT_TRUE(editor.Flush());
}

// to8Bit(true) yields UTF-8, the encoding of the constants above.
std::string Text(const TagLib::String& text) { return text.to8Bit(true); }

TEST(MetadataEditor, WritesId3v2FramesIntoAnMp3AndLeavesItsAudio) {
  const std::string path = FreshFolder("editor_mp3") + "track.mp3";
  MakeMp3(path, {{1.0, 440}});
  // The frames are counted before editing, so the last check can show that tagging neither added
  // nor lost audio frames.
  const std::size_t audioFrames = ProbeFrames(path).size();
  {
    // The editor lives only in this block, so it is destroyed before TagLib reopens the file.
    MetadataEditor editor;
    ASSERT_TRUE(editor.Open(path));
    SetAll(editor);
  }
  TagLib::MPEG::File file(path.c_str());
  ASSERT_TRUE(file.hasID3v2Tag());
  const TagLib::ID3v2::FrameList& frames = file.ID3v2Tag()->frameList();
  const std::pair<const char*, std::string> expected[] = {
      {"TIT2", kTitle}, {"TPE1", kArtist}, {"TCON", kGenre}, {"TRSN", kStation}};
  for (const auto& [id, text] : expected) {
    SCOPED_TRACE(id);
    TagLib::ID3v2::TextIdentificationFrame* frame = nullptr;
    int count = 0;
    // Every frame is scanned and the matches are counted. This catches a duplicated frame that a
    // lookup of the first match would miss.
    for (TagLib::ID3v2::Frame* candidate : frames) {
      if (candidate->frameID() != TagLib::ByteVector(id)) continue;
      ++count;
      frame = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(candidate);
    }
    ASSERT_EQ(count, 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Text(frame->toString()), text);
    EXPECT_EQ(frame->textEncoding(), TagLib::String::UTF16);
  }
  EXPECT_EQ(Probe(path, "format_tags=title"), kTitle);
  EXPECT_EQ(Probe(path, "format_tags=artist"), kArtist);
  EXPECT_EQ(ProbeFrames(path).size(), audioFrames);
}

TEST(MetadataEditor, WritesAsfAttributesIntoAWma) {
  const std::string path = FreshFolder("editor_wma") + "track.wma";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i sine=d=1 -c:a wmav2 '" + path + "'").c_str()), 0);
  {
    MetadataEditor editor;
    ASSERT_TRUE(editor.Open(path));
    SetAll(editor);
  }
  TagLib::ASF::File file(path.c_str());
  ASSERT_TRUE(file.isValid());
  TagLib::ASF::Tag* tag = file.tag();
  EXPECT_EQ(Text(tag->title()), kTitle);
  EXPECT_EQ(Text(tag->artist()), kArtist);
  EXPECT_EQ(Text(tag->attribute("WM/Genre").front().toString()), kGenre);
  EXPECT_EQ(Text(tag->attribute("WM/RadioStationName").front().toString()), kStation);
  // ID3/TIT2 set on a WMA is kept as an ASF attribute of that name.
  EXPECT_EQ(Text(tag->attribute("ID3/TIT2").front().toString()), kTitle);
  EXPECT_EQ(Probe(path, "format_tags=title"), kTitle);
  EXPECT_EQ(Probe(path, "format_tags=artist"), kArtist);
  EXPECT_EQ(Probe(path, "format_tags=genre"), kGenre);
  EXPECT_EQ(Probe(path, "stream=codec_name"), "wmav2");
}

// An ID3v1 tag as it ends a file: "TAG", title, artist, album (30 bytes
// each), year (4), comment (30), genre (1).
std::string Id3v1Tag() {
  std::string tag = "TAG";
  // Each field is padded with zeros to 30 bytes. With the year, the 30-byte comment and the genre
  // byte, the tag is 3 + 90 + 4 + 30 + 1 = 128 bytes.
  for (const char* field : {"Old Title", "Old Artist", "Old Album"}) tag += std::string(field).append(30 - strlen(field), '\0');
  tag += "1999";
  tag += std::string("Old comment").append(19, '\0');
  tag += '\x11';
  return tag;
}

// An APE tag as TagLib writes it at the end of an MP3.
std::string ApeTag(const std::string& folder) {
  const std::string path = folder + "ape.mp3";
  MakeMp3(path, {{0.2, 440}});
  // The size before saving marks where the appended tag starts. MakeMp3 writes no tags, so the
  // returned suffix is the APE tag alone.
  const std::size_t audio = ReadAll(path).size();
  {
    TagLib::MPEG::File file(path.c_str());
    file.APETag(true)->setTitle("Old Title");
    EXPECT_TRUE(file.save(TagLib::MPEG::File::APE, TagLib::File::StripNone));
  }
  return ReadAll(path).substr(audio);
}

// The tags of a file still to be written from a range of bytes are the bytes
// that editing the written file in place would put in front of the range, and
// nothing else would change; where editing would change more than that, the
// editor says so instead.
TEST(MetadataEditor, TagsAFileYetToBeWrittenAsInPlace) {
  const std::string folder = FreshFolder("editor_unwritten");
  const std::string track = folder + "track.mp3";
  MakeMp3(track, {{2.0, 440}});
  const std::string frames = ReadAll(track);
  const std::string oldTag = [&] {
    MetadataEditor editor;
    EXPECT_TRUE(editor.Open(track));
    EXPECT_TRUE(editor.SetAttribute(0, "Title", "Old Title"));
    EXPECT_TRUE(editor.Flush());
    // The file's growth, taken from its front, is what in-place editing put ahead of the audio.
    return ReadAll(track).substr(0, ReadAll(track).size() - frames.size());
  }();
  const std::string junk = "\x01\x02 half a frame \x03";

  struct Case {
    const char* what;
    std::string before, kept, after;  // the source file: the range is `kept`
    bool aheadOnly;                   // the tags go in front of the range, nothing else changes
  };
  // aheadOnly is false only where the range itself begins with an ID3v2 tag. There, editing in
  // place would change that tag rather than only add bytes in front.
  const Case cases[] = {
      {"whole frames", junk, frames.substr(0, frames.size() - 100), frames.substr(frames.size() - 100), true},
      {"nothing kept", frames, "", frames, true},
      {"beginning with stray bytes", "", junk + frames, "", true},
      {"ending in an ID3v1 tag", junk, frames + Id3v1Tag(), "", true},
      {"ending in an APE tag", "", frames + ApeTag(folder), junk, true},
      {"beginning with an ID3v2 tag", junk, oldTag + frames, "", false},
      {"an ID3v2 tag after stray bytes", "", junk + oldTag + frames, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = folder + "source.mp3";
    // source holds the range between other bytes. written holds the range alone, and its in-place
    // edit is the reference.
    std::ofstream(source, std::ios::binary) << c.before << c.kept << c.after;
    const std::string written = folder + "written.mp3";
    std::ofstream(written, std::ios::binary) << c.kept;
    {
      MetadataEditor inPlace;
      ASSERT_TRUE(inPlace.Open(written));
      SetAll(inPlace);
    }

    MetadataEditor unwritten;
    const auto start = static_cast<std::int64_t>(c.before.size());
    // The range runs from start to start plus kept's size, so it covers exactly kept. For "nothing
    // kept" it is empty at offset frames.size().
    ASSERT_TRUE(unwritten.OpenUnwritten(source, start, start + static_cast<std::int64_t>(c.kept.size())));
    SetAttributes(unwritten);
    ASSERT_EQ(unwritten.Flush(), c.aheadOnly);
    if (c.aheadOnly) {
      EXPECT_TRUE(unwritten.LeadingBytes() + c.kept == ReadAll(written));
    }
    // The source stays unchanged in either outcome.
    EXPECT_TRUE(ReadAll(source) == c.before + c.kept + c.after);
  }
}

TEST(MetadataEditor, RefusesWhatItHasNoPlaceFor) {
  const std::string folder = FreshFolder("editor_refuses");
  MetadataEditor editor;
  // With no file open, both setting and flushing fail.
  EXPECT_FALSE(editor.SetAttribute(0, "Title", "x"));
  EXPECT_FALSE(editor.Flush());
  EXPECT_FALSE(editor.Open(folder + "missing.mp3"));
  const std::string path = folder + "track.mp3";
  MakeMp3(path, {{0.5, 440}});
  ASSERT_TRUE(editor.Open(path));
  // WM/Composer is refused on an MP3, unlike WM/Genre, and stream 1 is refused as well.
  EXPECT_FALSE(editor.SetAttribute(0, "WM/Composer", "x"));
  EXPECT_FALSE(editor.SetAttribute(1, "Title", "x"));
}

}  // namespace
