#include "engine/finisher/track_conversion.h"

#include "engine/finisher/mp3_cut.h"
#include "engine/finisher/quiet_point.h"
#include "engine/finisher/source_properties.h"
#include "engine/finisher/wma_transcode.h"

namespace {

constexpr win::DWORD kSearchSeconds = 20;
constexpr win::LONG kShortestKeptSeconds = 20;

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

TrackConversionResult ConvertTrack(const TrackConversion& request) {
  TrackConversionResult result;
  SourceProperties source;
  CutPoints cut;
  if (!MeasureTrack(request.workFile, &source, &cut)) return result;
  result.bitrate = source.bitrate;
  result.keptSeconds = (cut.endMs - cut.startMs) / 1000;

  // The twenty-second rule is judged before converting, so that a cut whose
  // end lies before its start never reaches the converter and leaves no
  // half-made file.
  if (result.keptSeconds < kShortestKeptSeconds) {
    result.outcome = ConversionOutcome::kTooShort;
    return result;
  }

  result.file = request.workFile;
  const bool converted =
      request.outputMp3
          ? TrimMp3File(result.file, request.track, request.artist, request.genre, request.stationName,
                        source.bitrate, cut.startMs, cut.endMs)
          : TranscodeToWma(result.file, request.track, request.artist, request.genre, request.stationName,
                           source.bitrate, cut.startMs, cut.endMs, source.channels, source.sampleRate,
                           source.bitsPerSample);
  if (converted) result.outcome = ConversionOutcome::kConverted;
  return result;
}
