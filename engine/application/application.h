// The engine's control object. One instance per control placed by a container;
// it holds the settings the player pushes in, starts and stops the stream, the
// relay, the station lookup and the catalog download, and hands every event of
// its worker threads to its window thread.
//
// Members are grouped by the folder that defines them: engine/application
// (methods, events, lifetime), engine/stream, engine/relay, engine/finisher.
#pragma once

#include "engine/application/event_channel.h"
#include "platform/win/critical_section.h"
#include "platform/win/types.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CRelayServer;
class CStreamSocket;

using win::DWORD;
using win::LONG;

struct TrackThread {
  win::HANDLE hThread;
  DWORD dwThreadId = 0;
};

// What one station lookup looks up, handed to its thread by value.
struct StationRequest {
  std::string stationName;
  LONG bitrateKbps = 0;
  LONG number = 0;  // the request's place in the order of RequestStationURL calls
};

// Made with std::make_shared: every thread started through StartWorkerThread
// holds a reference, so the object outlives its threads.
class Application : public std::enable_shared_from_this<Application> {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // ---- methods of the control's dispatch interface (engine/application) ----
  void StartStream(const std::string& url);
  void StopStream();
  void SetWorkingDirectory(const std::string& directory);
  void SetRewindCacheEnabled(LONG enabled, LONG maxRewindSpaceMB);
  void SetOutputFormat(LONG format);
  void RequestStationURL(const std::string& stationName, LONG bitrate);
  void SetRecordDirectory(const std::string& directory);
  void SetRecordEnabled(LONG enabled);
  void CaptureCurrentTrack();
  void AddInclusionArtist(const std::string& artist);
  void AddExclusionArtist(const std::string& artist);
  void ClearInclusionArtists();
  void ClearExclusionArtists();
  void DownloadMenuUpdate(const std::string& updateFile);
  // GetMenuInfo keeps nothing in the object: it lives in engine/web.

  // ---- event posters (engine/application): each returns when the event was
  // fired on the window thread, dropped for want of a window, or released
  // (the window went, or the control stopped while the event was being
  // fired). Called on worker threads only.
  void FireNewMedia(const std::string& artist, const std::string& track);
  void FireNewStation(const std::string& stationName, const std::string& webPage, LONG bitrateKbps);
  void FireFileCached(const std::string& file, const std::string& artist, const std::string& track,
                      const std::string& genre, const std::string& stationName, LONG durationSec,
                      LONG bitrateBps, LONG fileSizeBytes);
  // The answers of a station lookup carry its request number: an answer is
  // fired only while no later RequestStationURL was made (0: always fired).
  void FireHaveStationURL(const std::string& url, LONG stationRequest = 0);
  void FireConnectionDropped();
  void FireStationOffline(LONG stationRequest = 0);
  void FireFileDeleted(const std::string& file);
  void FireReceivingMenuUpdate();
  void FireMenuUpdateComplete(const std::string& localPath);

  // Starts a worker thread that keeps this object alive until `body` returns.
  // Returns an empty handle when no thread could be started.
  win::HANDLE StartWorkerThread(std::function<DWORD()> body, DWORD* threadId = nullptr);

  // The stop event of the stream the calling thread belongs to: the stream
  // thread takes it here (once, at its start, or at every test) rather than
  // reading m_hStopEvent, which a newer StartStream replaces.
  win::HANDLE StreamStopEvent() const;

  // ---- window side (engine/application), on the window's thread ----
  // From now on events go to the window that `window` names when they are
  // raised (none: dropped) and are fired through `fire` (OnNewStation gets the
  // relay's port appended here).
  void AttachEventWindow(std::function<win::HWND()> window, EventChannel::FireFunction fire);
  // The window went: waiting posters are released, unfired events forgotten.
  void EventWindowDestroyed();
  // For good: later events are dropped and every waiting poster is released.
  void DetachEventWindow();
  // Fires the next event when `message` announces one; false otherwise.
  bool HandleEventMessage(win::UINT message);
  // The control goes: detach the window, stop, and join the stream and
  // finishing threads; station lookups and catalog downloads under way give
  // up, and are joined once they ended (a bounded wait: one that does not end
  // in time keeps the object alive by its own reference until it does).
  void Shutdown();

  // Number of Application objects alive in the process (the library stays
  // loaded while any exists: their threads run its code).
  static LONG LiveObjectCount();

  // The folder of the engine's own in-flight files (track work files, cut and
  // transcode temporaries): a subfolder of the working directory that only the
  // engine writes (whoever writes first creates it). Empty while no working
  // directory is set.
  std::string EngineWorkFolder() const;

  // ---- stream reading and track cutting (engine/stream) ----
  // One connection: true when it ended because of the stop event.
  bool ReadStream(CStreamSocket& socket);
  // Writes post-roll bytes into a track's work file (`*file`, -1 = none) and,
  // once `*owed` reaches 0, closes it and hands it to a finishing thread with
  // the settings in force now (or deletes it when nothing wants it).
  void FeedTrackFile(const std::string& path, const std::string& track, const std::string& artist,
                     const std::string& genre, const std::string& stationName, int* file, const char* data,
                     LONG length, LONG* owed);

  // ---- relay ring (engine/relay), all under RelayRingLock() ----
  void ResetRelayRing(LONG capacity);
  void WriteRelayRing(const char* data, LONG length);
  void ReadRelayRing(char* buffer, LONG* count);
  void StartRelayFeed();
  void StopRelayFeed();

  // ---- artist rules (engine/finisher), under m_cs ----
  bool IsArtistIncluded(const std::string& artist);
  bool IsArtistExcluded(const std::string& artist);

  // ---- fields (the object's one lock guards every setting and list) ----
  mutable win::CriticalSection m_cs;
  std::unique_ptr<CRelayServer> m_relay;
  // Counts the StartStream and StopStream calls: a start whose wait saw a
  // later call of either starts nothing.
  unsigned m_nStreamRequests = 0;
  LONG m_bRelayFeeding = 0;  // guarded by RelayRingLock(), as the ring is
  win::HANDLE m_hStreamThread;
  DWORD m_dwStreamThreadId = 0;
  // Each StartStream makes a new stop event, so a stop still waiting for an
  // older stream keeps its own event set; see StreamStopEvent.
  win::HANDLE m_hStopEvent;
  std::string m_strURL;
  std::string m_strWorkingDir;
  std::string m_strUpdateFile;
  LONG m_bRewindCache = 0;
  LONG m_lMaxRewindSpaceMB = 0;
  LONG m_bOutputMP3 = 1;
  LONG m_bRecord = 0;
  LONG m_bCaptureTrack = 0;
  LONG m_bPartialTrack = 1;
  std::string m_strRecordDir;
  std::vector<std::string> m_aInclusionArtists;
  std::vector<std::string> m_aExclusionArtists;
  // Walked and changed only under m_cs: a stop may still wait for older
  // entries while a newer stream reaps its own.
  std::list<TrackThread> m_listTrackThreads;
  // Events on their way to the window thread (one record per event).
  EventChannel m_events;
  // Set when the control goes: station lookups and catalog downloads still
  // under way give up.
  const win::HANDLE m_hShutdownEvent;

 private:
  // The number of the newest RequestStationURL.
  std::atomic<LONG> m_lStationRequests{0};
  // Whether an answer to that station request is still wanted when fired.
  std::function<bool()> StationRequestStillWanted(LONG stationRequest);
  // Takes the next stream request number.
  unsigned NewStreamRequest();
  // Stops the relay and the running stream and waits, dispatching messages,
  // for it and for every finishing thread it left.
  void StopRunningStream();
  // Starts a station-lookup or catalog-download thread and keeps its handle
  // until Shutdown (those that ended are let go here).
  void StartWebThread(std::function<DWORD()> body);
  // After the shutdown event: waits a bounded time for the web threads to end
  // and joins those that did.
  void EndWebThreads();

  // Station-lookup and catalog-download threads started and not yet seen
  // ended; under m_cs.
  std::list<win::HANDLE> m_listWebThreads;
};
