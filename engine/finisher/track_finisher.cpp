#include "engine/finisher/track_finisher.h"

#include "engine/application/application.h"
#include "engine/application/work_files.h"
#include "engine/finisher/conversion_file_names.h"
#include "engine/finisher/record_track.h"
#include "engine/finisher/rewind_cache.h"
#include "engine/finisher/track_conversion.h"
#include "engine/stream/track_job.h"

#include <unistd.h>

namespace {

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

}  // namespace

win::DWORD FinishTrack(const TrackJob& job) {
  if (job.bRewindCache == 0 && job.bRecord == 0) {
    ::unlink(job.strFile.c_str());
    return 0;
  }

  const TrackConversionResult conversion = ConvertTrack(TrackConversion{
      job.strFile, job.strTrack, job.strArtist, job.strGenre, job.strStationName, job.bOutputMP3 != 0});
  if (conversion.outcome == ConversionOutcome::kFailed) return 1;
  // Twenty-second rule: a track that keeps less is neither cached nor
  // recorded (nor converted).
  if (conversion.outcome == ConversionOutcome::kTooShort) {
    ::unlink(job.strFile.c_str());
    return 0;
  }

  const std::string& file = conversion.file;
  Application& owner = *job.pOwner;
  const bool cached = job.bRewindCache == 0 ||
                      AddToRewindCache(owner, file, job.lMaxRewindSpaceMB, job.strArtist, job.strTrack,
                                       job.strGenre, job.strStationName, conversion.keptSeconds,
                                       conversion.bitrate);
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
