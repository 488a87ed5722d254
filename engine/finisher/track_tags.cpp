#include "engine/finisher/track_tags.h"

#include "platform/media/metadata_editor.h"

#include <utility>

bool WriteTrackTags(const std::string& file, const std::string& track, const std::string& artist,
                    const std::string& genre) {
  media::MetadataEditor editor;
  if (!editor.Open(file)) return false;
  const std::pair<const char*, const std::string&> attributes[] = {
      {"ID3/TIT2", track}, {"Title", track}, {"ID3/TPE1", artist}, {"Author", artist}, {"WM/Genre", genre},
  };
  for (const auto& [name, value] : attributes) {
    if (!editor.SetAttribute(0, name, value)) return false;
  }
  if (!editor.SetAttribute(0, "WM/RadioStationName", kRecorderStationName)) return false;
  return editor.Flush();
}
