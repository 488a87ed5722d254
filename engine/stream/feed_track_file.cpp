// The end of a track's post-roll: its work file is closed and handed to a
// finishing thread of its own, with the settings in force at this moment.
#include "engine/application/application.h"
#include "engine/application/work_files.h"
#include "engine/stream/track_hand_off.h"
#include "engine/stream/track_job.h"
#include "engine/stream/track_work_file.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Forgets (and joins) the finishing threads that have ended; running ones
// stay listed. Joining happens outside the lock: an ended thread is joined
// at once, and whoever joins first does it.
void ReapEndedTrackThreads(Application& app) {
  std::vector<win::HANDLE> ended;
  {
    win::Lock lock(app.m_cs);
    for (auto it = app.m_listTrackThreads.begin(); it != app.m_listTrackThreads.end();) {
      if (win::IsSignalled(it->hThread)) {
        ended.push_back(it->hThread);
        it = app.m_listTrackThreads.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const win::HANDLE& thread : ended) win::JoinThread(thread);
}

}  // namespace

void Application::FeedTrackFile(const std::string& path, const std::string& track, const std::string& artist,
                                const std::string& genre, const std::string& stationName, int* file,
                                const char* data, LONG length, LONG* owed) {
  if (*file < 0) return;
  if (data != nullptr && length > 0) WriteAll(*file, data, static_cast<size_t>(length));
  *owed -= length;
  if (*owed > 0) return;
  ::close(*file);
  *file = -1;

  auto job = std::make_unique<TrackJob>();
  {
    win::Lock lock(m_cs);
    job->bRewindCache = m_bRewindCache;
    job->lMaxRewindSpaceMB = m_lMaxRewindSpaceMB;
    job->bOutputMP3 = m_bOutputMP3;
    job->bRecord = m_bRecord != 0 ? m_bRecord : m_bCaptureTrack;
    job->strRecordDir = m_strRecordDir;
    job->bPartialTrack = m_bPartialTrack;
    // A partial mark or a capture request is used up only by a track that
    // something will be done with.
    if (job->bRewindCache != 0 || job->bRecord != 0) {
      m_bCaptureTrack = 0;
      m_bPartialTrack = 0;
    }
  }
  if (job->bRewindCache == 0 && job->bRecord == 0) {
    ::unlink(path.c_str());
    ReleaseWorkFile(path);
    return;
  }

  ReapEndedTrackThreads(*this);

  job->pOwner = this;
  job->strFile = path;
  job->strTrack = track;
  job->strArtist = artist;
  job->strGenre = genre;
  job->strStationName = stationName;
  TrackJob* handed = job.release();
  DWORD threadId = 0;
  win::HANDLE thread =
      StartWorkerThread([handed, body = CurrentTrackFinishBody()] { return body(handed); }, &threadId);
  if (!thread) {
    // The track is not finished; its work file stays for the next purge.
    delete handed;
    ReleaseWorkFile(path);
    return;
  }
  win::Lock lock(m_cs);
  m_listTrackThreads.push_back(TrackThread{thread, threadId});
}
