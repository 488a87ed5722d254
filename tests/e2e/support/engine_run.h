// One run of the whole engine as the player uses it: the library registered
// with regsvr into this test program's own classes registry, two controls on
// a container thread of their own (the main window's, which plays stations,
// and the catalog dialog's, which only downloads catalog updates), driven by
// DISPID in the main window's order of calls and answering the engine's
// events as the main window does: on OnHaveStationURL it configures the
// engine and starts the stream, on OnNewStation it plays the relay with a
// GStreamer client, on a drop or an offline station it stops that client,
// and it keeps a copy of every file OnFileCached names as it was then.
#pragma once

#include "tests/e2e/support/hosted_control.h"
#include "tests/e2e/support/relay_listener.h"
#include "tests/engine/application_fixtures/container_thread.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// What the main window reads from its settings before each start.
struct PlayerSettings {
  win::LONG maxRewindSpaceMB = 100;  // 0: the rewind cache is off
  win::LONG outputFormat = 1;        // 1 MP3, 2 WMA
  bool record = false;
  win::LONG restrictionType = 0;  // 0 none, 1 record only these artists, 2 never record them
  std::vector<std::string> restrictedArtists;
};

struct CatalogUpdate {
  std::string updateFile;  // as GetMenuInfo handed it back ("" = no update)
  win::LONG updateFileSize = 0;
  size_t blocksReceived = 0;                 // OnReceivingMenuUpdate
  std::vector<std::string> completedFiles;  // OnMenuUpdateComplete, once per download
};

// A track the engine reported cached, with a copy of its cached file taken
// while the event was being handled.
struct CachedTrack {
  std::string file;
  std::string artist;
  std::string track;
  std::string genre;
  std::string stationName;
  win::LONG durationSec = 0;
  win::LONG bitrate = 0;
  win::LONG fileSizeBytes = 0;
  std::string snapshot;  // "" when the file was not there to copy
};

// One time the main window played the relay.
struct ListeningSession {
  int port = 0;
  double wallSeconds = 0;      // from its start until it stopped or ended
  double decodedSeconds = 0;   // audio the client decoded
  bool playedUntilStopped = false;  // it was still playing when the player stopped it
  std::optional<int> exitCode;
  std::string log;
};

// What a stop left behind.
struct Leftovers {
  int threadsAboveStart = 0;            // threads of the process beyond those before the first request
  std::vector<std::string> openFiles;   // files the process holds open under the run's folder
  std::vector<std::string> workFiles;   // files in the engine's work folder
};

// A fresh, empty folder `name` under the test program's temporary folder.
std::string FreshTestFolder(const std::string& name);

class EngineRun {
 public:
  // The run keeps its folders under `folder`: "work" (the working
  // directory, with "RewindCache"), "records" and "client" (the relay
  // client's audio and the copies of cached files).
  EngineRun(const std::string& folder, PlayerSettings settings);
  ~EngineRun();
  EngineRun(const EngineRun&) = delete;
  EngineRun& operator=(const EngineRun&) = delete;

  // Registers the engine and places both controls. False with the reason in
  // Error() when that fails.
  bool Open();
  const std::string& Error() const { return error_; }

  std::string WorkingDirectory() const { return folder_ + "/work/"; }
  std::string CacheFolder() const { return folder_ + "/work/RewindCache/"; }
  std::string WorkFolder() const { return folder_ + "/work/.tolvarine-work/"; }
  std::string RecordFolder() const { return folder_ + "/records/"; }
  const std::string& Folder() const { return folder_; }

  // Power-on's catalog check: GetMenuInfo on the main control; when it names
  // an update file, the catalog dialog's control sets the working directory
  // and downloads it. Waits until the download reported its end.
  CatalogUpdate UpdateCatalog(const std::string& lastUpdate, win::LONG maxBitrate, int timeoutMs);

  // A station chosen by the user: the player and the stream stop, and the
  // engine is asked for the station's address; the event handlers go on
  // from its answer.
  void TuneIn(const std::string& stationName, win::LONG bitrateKbps);
  // The start as the main window makes it once it has the address: the
  // settings in their fixed order, then StartStream.
  void StartStation(const std::string& url);
  // Power-off: the relay client stops, then the engine's StopStream, which
  // returns once every thread of the stream has ended.
  void Stop();

  // Events of the main control (and of the catalog dialog's control).
  std::vector<ReceivedEvent> Events(com::DISPID dispid, int sinkId = kMainSink) const;
  size_t Count(com::DISPID dispid, int sinkId = kMainSink) const { return Events(dispid, sinkId).size(); }
  bool WaitForEvents(com::DISPID dispid, size_t count, int timeoutMs, int sinkId = kMainSink) const;
  // The tracks named by OnFileCached, in the order of the events.
  std::vector<CachedTrack> CachedTracks() const;
  // The cached track of that title; none when it was not cached.
  std::optional<CachedTrack> CachedTrackOf(const std::string& track) const;
  // Every time the relay was played; call after Stop.
  std::vector<ListeningSession> ListeningSessions() const;
  // Audio decoded so far by the relay client that played last (0 when none did).
  double HeardSeconds() const;

  // Waits up to `patienceMs` for the threads to come back to their number
  // before the first request, then reports what is left.
  Leftovers WhatTheStopLeft(int patienceMs) const;

  static constexpr int kMainSink = 1;
  static constexpr int kCatalogSink = 2;

 private:
  struct Listening {
    RelayListener client;
    ListeningSession session;
    std::chrono::steady_clock::time_point started;
  };

  // The main window's handlers and steps, on the container thread.
  void OnMainEvent(const ReceivedEvent& event);
  void ConfigureAndStart(const std::string& url);
  void StartListening(int port);
  void StopListening();
  void KeepCopyOfCachedFile(const ReceivedEvent& event);

  std::string folder_;
  PlayerSettings settings_;
  std::string error_;
  std::shared_ptr<EventLog> log_ = std::make_shared<EventLog>();
  int threadsAtStart_ = 0;

  mutable std::mutex mutex_;  // guards what the handlers write and the test reads
  std::vector<CachedTrack> cached_;
  std::vector<std::unique_ptr<Listening>> listening_;

  // Destroyed in reverse order: the controls go on the container thread
  // before the thread ends.
  ContainerThread container_;
  HostedControl main_;
  HostedControl catalog_;
};

}  // namespace e2e
