#include "engine/finisher/track_finisher.h"

#include "engine/application/application.h"
#include "engine/application/work_files.h"
#include "engine/finisher/mp3_cut.h"
#include "engine/finisher/quiet_point.h"
#include "engine/finisher/record_track.h"
#include "engine/finisher/rewind_cache.h"
#include "engine/finisher/source_properties.h"
#include "engine/finisher/wma_transcode.h"
#include "engine/stream/track_job.h"

#include <unistd.h>

namespace {

constexpr win::DWORD kSearchSeconds = 20;
constexpr win::LONG kShortestKeptSeconds = 20;

// The temporaries a finisher makes beside its work file are in use while it
// runs, like the work file itself, so that no purge of the work folder takes
// them away; all three are let go when it ends.
class WorkFilesInUse {
 public:
  explicit WorkFilesInUse(const std::string& workFile)
      : workFile_(workFile), cut_(Mp3CutTemporaryName(workFile)), wma_(WmaResultName(workFile)) {
    MarkWorkFileInUse(cut_);
    MarkWorkFileInUse(wma_);
  }
  ~WorkFilesInUse() {
    ReleaseWorkFile(workFile_);
    ReleaseWorkFile(cut_);
    ReleaseWorkFile(wma_);
  }
  WorkFilesInUse(const WorkFilesInUse&) = delete;
  WorkFilesInUse& operator=(const WorkFilesInUse&) = delete;

 private:
  std::string workFile_, cut_, wma_;
};

struct CutPoints {
  win::LONG startMs = 0;
  win::LONG endMs = 0;
};

// Opens the work file, reads its properties and finds both cut points.
bool MeasureTrack(const std::string& file, SourceProperties* source, CutPoints* cut) {
  media::SyncReader reader;
  if (!reader.Open(file) || !ReadSourceProperties(reader, source)) return false;
  std::int64_t time = 0;
  if (!FindQuietestPoint(reader, 0, kSearchSeconds, source->bitsPerSample, &time)) return false;
  cut->startMs = static_cast<win::LONG>(time / media::kUnitsPerMillisecond);
  // A file shorter than the search stretch is searched from its start: the
  // unsigned difference would wrap to a start far past the end.
  const win::DWORD endSearchStart =
      source->durationSeconds > kSearchSeconds ? source->durationSeconds - kSearchSeconds : 0;
  if (!FindQuietestPoint(reader, endSearchStart, kSearchSeconds, source->bitsPerSample, &time)) {
    return false;
  }
  cut->endMs = static_cast<win::LONG>(time / media::kUnitsPerMillisecond);
  return reader.Close();
}

}  // namespace

win::DWORD FinishTrack(const TrackJob& job) {
  std::string file = job.strFile;
  if (job.bRewindCache == 0 && job.bRecord == 0) {
    ::unlink(file.c_str());
    return 0;
  }

  SourceProperties source;
  CutPoints cut;
  if (!MeasureTrack(file, &source, &cut)) return 1;

  // Twenty-second rule: a track that keeps less is neither cached nor
  // recorded. Judged before converting, so that a cut whose end lies before
  // its start never reaches the converter and leaves no half-made file.
  const win::LONG keptSeconds = (cut.endMs - cut.startMs) / 1000;
  if (keptSeconds < kShortestKeptSeconds) {
    ::unlink(file.c_str());
    return 0;
  }

  const bool converted =
      job.bOutputMP3 != 0
          ? TrimMp3File(file, job.strTrack, job.strArtist, job.strGenre, job.strStationName, source.bitrate,
                        cut.startMs, cut.endMs)
          : TranscodeToWma(file, job.strTrack, job.strArtist, job.strGenre, job.strStationName, source.bitrate,
                           cut.startMs, cut.endMs, source.channels, source.sampleRate, source.bitsPerSample);
  if (!converted) return 1;

  Application& owner = *job.pOwner;
  const bool cached = job.bRewindCache == 0 ||
                      AddToRewindCache(owner, file, job.lMaxRewindSpaceMB, job.strArtist, job.strTrack,
                                       job.strGenre, job.strStationName, keptSeconds, source.bitrate);
  // A cache that cannot take the track (a full disk) does not cost the user
  // the recording. Exclusion wins over inclusion; a track heard only in part
  // is never kept.
  if (job.bRecord != 0 && job.bPartialTrack == 0 && owner.IsArtistIncluded(job.strArtist) &&
      !owner.IsArtistExcluded(job.strArtist)) {
    RecordTrack(file, job.strRecordDir, job.strArtist, job.strTrack, job.strStationName);
  }
  ::unlink(file.c_str());
  return cached ? 0 : 1;
}

win::DWORD TrackFinishThreadProc(TrackJob* job) {
  const TrackJob copy = *job;
  delete job;
  const WorkFilesInUse inUse(copy.strFile);
  return FinishTrack(copy);
}
