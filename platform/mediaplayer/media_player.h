// The media player control the main window plays through: it plays an HTTP
// audio stream (the engine's local relay) or a local file, and tells the
// window what it is doing. Every event reaches the window on the thread that
// created the player (the GUI thread), queued, never nested inside a call of
// the window's own.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace mediaplayer {

class PlaybinSession;
struct PipelineEvent;

// Play states as PlayStateChange reports them. Only 1, 3 and 6 are reported.
enum PlayState : int {
  kPlayStateUndefined = 0,
  kPlayStateStopped = 1,
  kPlayStatePlaying = 3,
  kPlayStateBuffering = 6,
  kPlayStateReady = 10,  // media chosen (or failed), not playing; never reported
};

// Open states as OpenStateChange reports them.
enum OpenState : int {
  kOpenStateClosed = 0,
  kOpenStateOpening = 1,
  kOpenStateOpen = 2,
};

class MediaPlayer : public QObject {
  Q_OBJECT

 public:
  class Controls {
   public:
    // Starts the current URL; every newly opened stream or file reports
    // buffering (6) and then playing (3). Does nothing while it plays.
    void play();
    // Stops at once; reported as stopped (1) when something was playing or loading.
    void stop();

   private:
    friend class MediaPlayer;
    explicit Controls(MediaPlayer& player) : player_(player) {}
    MediaPlayer& player_;
  };

  class Settings {
   public:
    // 0 to 100; a value outside is held within that range.
    int volume() const { return player_.volume_; }
    void setVolume(int volume);
    bool mute() const { return player_.mute_; }
    void setMute(bool mute);

   private:
    friend class MediaPlayer;
    explicit Settings(MediaPlayer& player) : player_(player) {}
    MediaPlayer& player_;
  };

  explicit MediaPlayer(QObject* parent = nullptr);
  ~MediaPlayer() override;

  // An http:// (or file://) URL, or a local file's path. Setting it selects
  // the media and stops what played without reporting a stop; play starts it.
  QString URL() const { return url_; }
  void setURL(const QString& url);

  Controls& controls() { return controls_; }
  Settings& settings() { return settings_; }

  // A short text describing what the player is doing.
  QString status() const { return status_; }

 signals:
  void PlayStateChange(int NewState);
  void StatusChange();
  // Playback of the current media failed (no connection, unreadable, undecodable).
  void Error();
  // Raised after Error when the media itself is at fault (format, decoding).
  void MediaError(const QString& url);
  void OpenStateChange(int NewState);

 private:
  void Play();
  void Stop();
  void OnPipelineEvent(const PipelineEvent& event, unsigned generation);
  void EndRun();
  void SetPlayState(int state);
  void SetOpenState(int state);
  void SetStatus(const QString& status);

  std::unique_ptr<PlaybinSession> session_;
  // Bumped whenever the pipeline is brought down or started anew, so that
  // events of an earlier run still on their way are dropped.
  std::atomic<unsigned> generation_{0};
  QString url_;
  QString status_;
  int playState_ = kPlayStateUndefined;
  int openState_ = kOpenStateClosed;
  bool wantPlaying_ = false;
  bool buffering_ = false;
  int volume_ = 50;
  bool mute_ = false;
  Controls controls_{*this};
  Settings settings_{*this};
};

}  // namespace mediaplayer
