/*
 * Both functions tag through SetTrackAttributes and then Flush. WriteTrackTags opens an existing
 * file. RenderTrackTags opens a byte range of a source not yet written and hands back the bytes to
 * go before it.
 */
#include "engine/finisher/track_tags.h"

#include "platform/media/metadata_editor.h"

#include <utility>

namespace {

bool SetTrackAttributes(media::MetadataEditor& editor, const std::string& track, const std::string& artist,
                        const std::string& genre) {
  // The values are bound by reference to the arguments, which outlive the loop. Attributes go to
  // stream 0.
  const std::pair<const char*, const std::string&> attributes[] = {
      {"ID3/TIT2", track}, {"Title", track}, {"ID3/TPE1", artist}, {"Author", artist}, {"WM/Genre", genre},
  };
  for (const auto& [name, value] : attributes) {
    if (!editor.SetAttribute(0, name, value)) return false;
  }
  // The station name is set only after all five attributes succeed.
  return editor.SetAttribute(0, "WM/RadioStationName", kRecorderStationName);
}

}  // namespace

bool WriteTrackTags(const std::string& file, const std::string& track, const std::string& artist,
                    const std::string& genre) {
  media::MetadataEditor editor;
  return editor.Open(file) && SetTrackAttributes(editor, track, artist, genre) && editor.Flush();
}

bool RenderTrackTags(const std::string& source, std::int64_t start, std::int64_t end, const std::string& track,
                     const std::string& artist, const std::string& genre, std::string* leadingBytes) {
  media::MetadataEditor editor;
  if (!editor.OpenUnwritten(source, start, end) || !SetTrackAttributes(editor, track, artist, genre) ||
      !editor.Flush()) {
    return false;
  }
  *leadingBytes = editor.LeadingBytes();
  return true;
}
