// One playbin pipeline: opens a URI, plays, pauses and stops it, sets volume
// and mute, and reports what the pipeline does through a listener. The
// listener runs on GStreamer's own threads (or on the caller's, for messages
// posted during a state change); it must only hand the event on.
#pragma once

#include <functional>
#include <string>

namespace mediaplayer {

struct PipelineEvent {
  enum class Kind {
    ReachedPlaying,  // the pipeline runs and sound flows
    Buffering,       // a network source fills its buffer (percent below)
    EndOfStream,     // the media has ended
    Failed,          // the pipeline could not open, connect or decode
  };
  Kind kind = Kind::Failed;
  int percent = 0;
  // For Failed: true when the media itself is at fault (unknown format, a
  // decoder error), false when the source could not be reached or read.
  bool mediaFault = false;
  std::string message;
};

class PlaybinSession {
 public:
  using Listener = std::function<void(const PipelineEvent&)>;

  explicit PlaybinSession(Listener listener);
  ~PlaybinSession();
  PlaybinSession(const PlaybinSession&) = delete;
  PlaybinSession& operator=(const PlaybinSession&) = delete;

  // Brings the pipeline down and selects the new media; nothing is reported.
  void Open(const std::string& uri);
  void Play();
  void Pause();
  // Brings the pipeline down at once (synchronously).
  void Stop();
  // 0.0 to 1.0 on a perceptual (cubic) scale.
  void SetVolume(double level);
  void SetMute(bool mute);

  // The audio sink: the element that TOLVARINE_AUDIO_SINK describes when it
  // is set (tests use "fakesink", or "fakesink sync=true" to play in real
  // time), else the desktop's default.
  static std::string AudioSinkDescription();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace mediaplayer
