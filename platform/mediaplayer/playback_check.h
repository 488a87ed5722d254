// Whether the media player can play here: GStreamer itself, playbin, a source
// for http:// addresses, and decoders for MP3 and WMA (the two formats of the
// rewind cache and of the stations). The answer comes as a version text, the
// way a media player reports its installed version: comma-separated numbers,
// major first. The major number is 9 when everything playback needs is there,
// 8 when GStreamer runs but a component is missing; the GStreamer version
// follows. An empty text: GStreamer or playbin is not there at all.
#pragma once

#include <QString>
#include <QStringList>

namespace mediaplayer {

struct PlaybackSupport {
  QString versionText;
  // The components that are missing, each in the words of the notice: what
  // it is and the Debian package that brings it.
  QStringList missing;
};

// Callable on any thread, also before the application object exists.
PlaybackSupport CheckPlayback();

// Loads the parts of GStreamer that the first media player is made of (the
// playbin element's plugin and what it brings) ahead of it; on any thread,
// after CheckPlayback. Nothing happens when playbin is not there.
void LoadPlayerElements();

}  // namespace mediaplayer
