/*
 * Drives a PlaybinSession for the window and turns its pipeline events into the player's play
 * state, open state and status text. Events arrive on GStreamer threads, where they are stamped
 * with the run counter `generation_`, and are then replayed on the player's thread. There, events
 * from a run that has since ended or been replaced are dropped. Each report to the window is a
 * queued signal, emitted only when its value changes.
 */
#include "platform/mediaplayer/media_player.h"

#include "platform/mediaplayer/playbin_session.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>

#include <algorithm>

namespace mediaplayer {

namespace {

// A path (absolute, or without a scheme) names a local file; anything else is a URL.
std::string UriFor(const QString& url) {
  const QUrl parsed(url);
  if (url.startsWith(QLatin1Char('/')) || parsed.scheme().isEmpty()) {
    return QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath()).toString(QUrl::FullyEncoded).toStdString();
  }
  return parsed.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {
  // The generation is read when the event is raised, not when it is handled, so an event raised
  // before a later bump compares unequal and is dropped.
  session_ = std::make_unique<PlaybinSession>([this](const PipelineEvent& event) {
    // On a GStreamer thread: stamp the event with the run it belongs to and
    // hand it to the player's own thread.
    const unsigned generation = generation_.load();
    QMetaObject::invokeMethod(
        this, [this, event, generation] { OnPipelineEvent(event, generation); },
        Qt::QueuedConnection);
  });
  // Starts at the default volume of 50, sent as 0.5.
  session_->SetVolume(volume_ / 100.0);
}

// Declared first, the session would otherwise be destroyed last, after the members its callback
// reaches through `this`.
MediaPlayer::~MediaPlayer() { session_.reset(); }

void MediaPlayer::setURL(const QString& url) {
  session_->Open(UriFor(url));
  // Bumped after Open, as in EndRun, so events produced by the switch itself are stale.
  ++generation_;
  url_ = url;
  wantPlaying_ = false;
  buffering_ = false;
  // Replacing the media is no stop as far as the window is concerned.
  if (playState_ == kPlayStatePlaying || playState_ == kPlayStateBuffering) playState_ = kPlayStateReady;
  SetOpenState(kOpenStateClosed);
}

void MediaPlayer::Controls::play() { player_.Play(); }
void MediaPlayer::Controls::stop() { player_.Stop(); }

void MediaPlayer::Play() {
  // Once play is wanted, a second call does nothing, and without a URL there is nothing to start.
  if (url_.isEmpty() || wantPlaying_) return;
  ++generation_;
  wantPlaying_ = true;
  buffering_ = false;
  SetPlayState(kPlayStateBuffering);
  SetOpenState(kOpenStateOpening);
  SetStatus(QStringLiteral("Opening media..."));
  session_->Play();
}

void MediaPlayer::Stop() {
  // Read before EndRun clears it, so a stop is reported only when a run was under way.
  const bool wasRunning = wantPlaying_;
  EndRun();
  if (wasRunning) {
    SetPlayState(kPlayStateStopped);
    SetStatus(QStringLiteral("Stopped"));
  }
}

void MediaPlayer::EndRun() {
  session_->Stop();
  ++generation_;  // after the stop: what the teardown itself posted is stale
  wantPlaying_ = false;
  buffering_ = false;
  SetOpenState(kOpenStateClosed);
}

void MediaPlayer::OnPipelineEvent(const PipelineEvent& event, unsigned generation) {
  // Events from an earlier run, and any that arrive after a stop, are ignored.
  if (generation != generation_.load() || !wantPlaying_) return;
  switch (event.kind) {
    case PipelineEvent::Kind::ReachedPlaying:
      // While the pipeline is held for buffering, a playing report is ignored. Playing is reported
      // only after the buffer fills and Play is called again.
      if (buffering_) return;
      SetOpenState(kOpenStateOpen);
      SetPlayState(kPlayStatePlaying);
      SetStatus(QStringLiteral("Playing"));
      return;
    case PipelineEvent::Kind::Buffering:
      // Example: at 40% the pipeline is paused once and the status shows "Buffering 40%"; at 70%
      // only the text changes; at 100% the flag clears and play resumes, and the next
      // ReachedPlaying reports playing.
      if (event.percent < 100) {
        // Hold the pipeline until the buffer is full, then let it run.
        if (!buffering_) session_->Pause();
        buffering_ = true;
        SetPlayState(kPlayStateBuffering);
        SetStatus(QStringLiteral("Buffering %1%").arg(event.percent));
      } else if (buffering_) {
        buffering_ = false;
        session_->Play();
      }
      return;
    case PipelineEvent::Kind::EndOfStream:
      EndRun();
      SetPlayState(kPlayStateStopped);
      SetStatus(QStringLiteral("Stopped"));
      return;
    case PipelineEvent::Kind::Failed: {
      EndRun();
      // Set directly, so the window gets no stop report for a failure, only the error signals.
      playState_ = kPlayStateReady;
      SetStatus(QStringLiteral("Error: %1").arg(QString::fromStdString(event.message)));
      const bool mediaFault = event.mediaFault;
      const QString url = url_;
      // Read after EndRun's bump, so the queued signals are emitted unless setURL, Play or Stop
      // starts another run first. They are queued after the status change, so they reach the
      // window after it.
      const unsigned failedRun = generation_.load();
      QMetaObject::invokeMethod(
          this,
          [this, mediaFault, url, failedRun] {
            // Media set or stopped since the failure makes its report moot.
            if (generation_.load() != failedRun) return;
            emit Error();
            if (mediaFault) emit MediaError(url);
          },
          Qt::QueuedConnection);
      return;
    }
  }
}

void MediaPlayer::SetPlayState(int state) {
  if (state == playState_) return;
  playState_ = state;
  // The state is captured by value, so each queued signal carries the state it was raised for,
  // even if the state changes again before delivery.
  QMetaObject::invokeMethod(this, [this, state] { emit PlayStateChange(state); }, Qt::QueuedConnection);
}

void MediaPlayer::SetOpenState(int state) {
  if (state == openState_) return;
  openState_ = state;
  QMetaObject::invokeMethod(this, [this, state] { emit OpenStateChange(state); }, Qt::QueuedConnection);
}

void MediaPlayer::SetStatus(const QString& status) {
  if (status == status_) return;
  status_ = status;
  QMetaObject::invokeMethod(this, [this] { emit StatusChange(); }, Qt::QueuedConnection);
}

void MediaPlayer::Settings::setVolume(int volume) {
  // For example, 150 is held at 100 and sent to the session as 1.0.
  player_.volume_ = std::clamp(volume, 0, 100);
  player_.session_->SetVolume(player_.volume_ / 100.0);
}

void MediaPlayer::Settings::setMute(bool mute) {
  player_.mute_ = mute;
  player_.session_->SetMute(mute);
}

}  // namespace mediaplayer
