#include "player/session/station_session.h"

#include "player/engine_client/engine_control.h"
#include "player/session/engine_settings.h"
#include "player/window_helpers.h"
#include "platform/mediaplayer/media_player.h"
#include "store/options/class_options.h"

#include <QElapsedTimer>

namespace player {

namespace {

// The media player goes back to the relay at most this often after errors.
constexpr qint64 kReturnPauseMs = 1000;

qint64 MonotonicMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

}  // namespace

StationSession::StationSession(QObject* parent)
    : QObject(parent), player_(new mediaplayer::MediaPlayer(this)) {
  player_->setObjectName(QStringLiteral("wmp1"));
  returnTimer_.setSingleShot(true);
  returnTimer_.setTimerType(Qt::PreciseTimer);
  connect(&returnTimer_, &QTimer::timeout, this, &StationSession::ReturnToRelayDue);
}

StationSession::~StationSession() {
  // The engine goes before the store: its last events may still reach the store's users.
  ReleaseEngine();
}

// ---- The engine control, the media player and the store ----

EngineControl& StationSession::LoadEngine() {
  if (!engine_) engine_ = new EngineControl(this);
  return *engine_;
}

void StationSession::ReleaseEngine() {
  delete engine_;
  engine_ = nullptr;
  streamChoice_ = 0;
  requestChoice_ = 0;
  broadcast_ = Broadcast::None;
}

EngineControl& StationSession::Engine() const {
  if (!engine_) throw ProgramError(kObjectNotSet);
  return *engine_;
}

void StationSession::OpenStore() {
  store_ = std::make_unique<classOptions>();
  store_->SetDefaults();
}

void StationSession::CloseStore() { store_.reset(); }

classOptions& StationSession::Store() const {
  if (!store_) throw ProgramError(kObjectNotSet);
  return *store_;
}

// ---- The station chosen ----

void StationSession::ChooseStation(const QString& name, qint32 bitrate) {
  stationName_ = name;
  bitrate_ = bitrate;
  ++choice_;
  DropWaitingReturn();
}

void StationSession::ForgetStation() {
  stationName_.clear();
  ++choice_;
  broadcast_ = Broadcast::None;
  DropWaitingReturn();
}

// ---- Which answers of the engine belong to the current choice ----

void StationSession::StationRequested() {
  requestChoice_ = choice_;
  broadcast_ = Broadcast::Tuning;
}

bool StationSession::TakeStationAddress() {
  if (requestChoice_ == 0 || requestChoice_ != choice_) return false;
  requestChoice_ = 0;
  return true;
}

bool StationSession::TakeStationOffline() {
  if (TakeStationAddress()) return true;
  return FromCurrentStream();
}

bool StationSession::FromCurrentStream() const { return streamChoice_ != 0 && streamChoice_ == choice_; }

void StationSession::StreamStarted() { streamChoice_ = choice_; }

void StationSession::StreamStopped() {
  streamChoice_ = 0;
  // A station change goes on tuning; any other stop leaves no broadcast.
  if (broadcast_ == Broadcast::OnAir) broadcast_ = Broadcast::None;
  DropWaitingReturn();
}

// ---- The live broadcast ----

void StationSession::TuningStarted() { broadcast_ = Broadcast::Tuning; }

void StationSession::StationOnAir() { broadcast_ = Broadcast::OnAir; }

void StationSession::StationGone() {
  StreamStopped();
  requestChoice_ = 0;
  broadcast_ = Broadcast::None;
}

// ---- What plays ----

void StationSession::SetMode(PlayMode mode) {
  mode_ = mode;
  ++selection_;
  // Announced every time: whoever shows what plays shows it again after a
  // message took its place.
  emit WhatPlaysChanged();
}

void StationSession::SelectCachedTrack(const QString& cacheTime) { Select(cacheTime, PlayMode::Cached); }

void StationSession::SelectGoneCachedTrack(const QString& cacheTime) { Select(cacheTime, PlayMode::Off); }

void StationSession::SelectLive() { Select(QString(), PlayMode::Live); }

void StationSession::EndPlay(PlayMode mode) { Select(QString(), mode); }

void StationSession::Select(const QString& cacheTime, PlayMode mode) {
  DropWaitingReturn();
  cacheTime_ = cacheTime;
  SetMode(mode);
}

// ---- Settings ----

void StationSession::HandSettingsToEngine(std::optional<bool> recordEnabled) {
  player::HandSettingsToEngine(Engine(), Store(), recordEnabled);
}

// ---- Back to the relay after a media player error ----

bool StationSession::MayReturnToRelayNow() {
  // Only while the engine streams is there a relay to return to.
  if (!StreamRunning()) return false;
  const qint64 now = MonotonicMs();
  if (lastReturnMs_ >= 0 && now - lastReturnMs_ < kReturnPauseMs) {
    if (!returnTimer_.isActive()) returnTimer_.start(static_cast<int>(kReturnPauseMs - (now - lastReturnMs_)));
    return false;
  }
  lastReturnMs_ = now;
  return true;
}

// ---- Busy state and the life of the window ----

void StationSession::SetCanExit(bool canExit) {
  const bool changed = canExit_ != canExit;
  canExit_ = canExit;
  if (changed) emit CanExitChanged(canExit);
}

void StationSession::BeginUnload() {
  if (unloading_) return;
  unloading_ = true;
  emit UnloadStarted();
}

void StationSession::RequestShowWindow() {
  if (!unloading_) emit ShowWindowRequested();
}

void StationSession::RequestExit() {
  if (!unloading_) emit ExitRequested();
}

}  // namespace player
