#include "platform/media/metadata_editor.h"
#include "tests/platform/media/audio_fixtures.h"

#include <gtest/gtest.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

using namespace audio_fixtures;
using media::MetadataEditor;

namespace {

const std::string kTitle = "Jóga – Live ☂";
const std::string kArtist = "Björk";
const std::string kGenre = "Électro";
const std::string kStation = "Radio Ωmega";

void SetAll(MetadataEditor& editor) {
  ASSERT_TRUE(editor.SetAttribute(0, "ID3/TIT2", kTitle));
  ASSERT_TRUE(editor.SetAttribute(0, "Title", kTitle));
  ASSERT_TRUE(editor.SetAttribute(0, "ID3/TPE1", kArtist));
  ASSERT_TRUE(editor.SetAttribute(0, "Author", kArtist));
  ASSERT_TRUE(editor.SetAttribute(0, "WM/Genre", kGenre));
  ASSERT_TRUE(editor.SetAttribute(0, "WM/RadioStationName", kStation));
  ASSERT_TRUE(editor.Flush());
}

std::string Text(const TagLib::String& text) { return text.to8Bit(true); }

TEST(MetadataEditor, WritesId3v2FramesIntoAnMp3AndLeavesItsAudio) {
  const std::string path = FreshFolder("editor_mp3") + "track.mp3";
  MakeMp3(path, {{1.0, 440}});
  const std::size_t audioFrames = ProbeFrames(path).size();
  {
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
  EXPECT_EQ(Text(tag->attribute("ID3/TIT2").front().toString()), kTitle);
  EXPECT_EQ(Probe(path, "format_tags=title"), kTitle);
  EXPECT_EQ(Probe(path, "format_tags=artist"), kArtist);
  EXPECT_EQ(Probe(path, "format_tags=genre"), kGenre);
  EXPECT_EQ(Probe(path, "stream=codec_name"), "wmav2");
}

TEST(MetadataEditor, RefusesWhatItHasNoPlaceFor) {
  const std::string folder = FreshFolder("editor_refuses");
  MetadataEditor editor;
  EXPECT_FALSE(editor.SetAttribute(0, "Title", "x"));
  EXPECT_FALSE(editor.Flush());
  EXPECT_FALSE(editor.Open(folder + "missing.mp3"));
  const std::string path = folder + "track.mp3";
  MakeMp3(path, {{0.5, 440}});
  ASSERT_TRUE(editor.Open(path));
  EXPECT_FALSE(editor.SetAttribute(0, "WM/Composer", "x"));
  EXPECT_FALSE(editor.SetAttribute(1, "Title", "x"));
}

}  // namespace
