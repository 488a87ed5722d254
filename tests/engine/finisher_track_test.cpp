/*
 * Runs TrackFinishThreadProc end to end on real MP3 work files and checks what it leaves behind.
 * The checks cover which of the work, rewind cache and record folders hold the track, the cached
 * file's tags and length, and the events the sink collected. Each test builds a TrackJob with Job,
 * runs it on a worker thread through Finish, and reads the exit code: 0 means finished, 1 failed.
 */
#include "engine/application/work_files.h"
#include "engine/finisher/track_finisher.h"
#include "engine/finisher/track_tags.h"
#include "tests/engine/finisher_test_support.h"

#include <fstream>

using namespace finisher_test;
using audio_fixtures::MakeMp3;
using audio_fixtures::ProbeFields;
using audio_fixtures::ReadAll;

namespace {

class TrackFinisherTest : public FinisherTest {
 protected:
  static void SetUpTestSuite() {
    // The masters are made once for the suite and copied for each test, so a finisher that cuts or
    // deletes its file never changes them. In each list, the pieces with frequency 0 are the
    // silences the comments name.
    masters_ = audio_fixtures::FreshFolder("track_masters");
    // Silences at 7.0-7.6 s and 38.0-38.6 s of 46 s: about 31 s are kept.
    MakeMp3(masters_ + "long.mp3", {{7.0, 440}, {0.6, 0}, {30.4, 660}, {0.6, 0}, {7.4, 440}});
    // Silences at 9.0-9.6 s and 28.0-28.6 s of 40 s: under 20 s are kept.
    MakeMp3(masters_ + "short.mp3", {{9.0, 440}, {0.6, 0}, {18.4, 660}, {0.6, 0}, {11.4, 440}});
    // Shorter than one search stretch, as a stop soon after a title change leaves it.
    MakeMp3(masters_ + "tiny.mp3", {{10.0, 440}, {0.6, 0}, {5.4, 660}});
  }

  // A work file as the stream leaves it: in the work folder, in use.
  std::string PlaceWorkFile(const std::string& master, const std::string& name = "ABBA - Waterloo.mp3") {
    const std::string path = workFolder_ + name;
    // An empty master name gives 100000 bytes that are no MP3, for tests where the file must go
    // unread or where reading it has to fail.
    if (master.empty()) {
      std::ofstream(path, std::ios::binary) << std::string(100000, 'g');
    } else {
      std::filesystem::copy_file(masters_ + master, path, std::filesystem::copy_options::overwrite_existing);
    }
    MarkWorkFileInUse(path);
    return path;
  }

  TrackJob Job(const std::string& file) {
    // The job asks for MP3 output and a 100 MB rewind cache, with the test's record folder.
    // Recording and the partial-track flag are left to each test.
    TrackJob job;
    job.pOwner = app_.get();
    job.strFile = file;
    job.strTrack = "Waterloo";
    job.strArtist = "ABBA";
    job.strGenre = "Pop";
    job.strStationName = "Radio One";
    job.bOutputMP3 = 1;
    job.bRewindCache = 1;
    job.lMaxRewindSpaceMB = 100;
    job.strRecordDir = recordDir_;
    return job;
  }

  win::DWORD Finish(const TrackJob& job) {
    // The lambda keeps its own copy of the job and hands the proc a fresh heap copy; Finish
    // returns the worker's exit code.
    return RunOnWorker([job] { return TrackFinishThreadProc(new TrackJob(job)); });
  }

  std::string Recorded(const char* extension = ".mp3") const {
    return recordDir_ + "Radio One/ABBA/ABBA - Waterloo" + extension;
  }

  static inline std::string masters_;
};

TEST_F(TrackFinisherTest, CutsTagsCachesAndRecordsAnMp3) {
  const std::string work = PlaceWorkFile("long.mp3");
  TrackJob job = Job(work);
  job.bRecord = 1;
  ASSERT_EQ(Finish(job), 0u);

  EXPECT_FALSE(Exists(work));
  EXPECT_FALSE(IsWorkFileInUse(work));
  const std::string cached = cacheFolder_ + "ABBA - Waterloo.mp3";
  ASSERT_EQ(Cached().size(), 1u);
  const EngineEvent event = Cached().front();
  // The 30.4 s between the two silences is kept, so the event reports 30 or 31 seconds. Its size
  // must match the cached file on disk.
  ExpectCachedTrack(event, cached, 30, 31, static_cast<win::LONG>(std::filesystem::file_size(cached)));
  EXPECT_TRUE(Deleted().empty());

  auto probed = ProbeFields(cached, "format=duration:format_tags=title,artist,genre,TRSN");
  // The event's whole seconds fall short of the real length, so the probed duration must lie
  // within 0.6 of that number plus half a second.
  EXPECT_NEAR(std::stod(probed["duration"]), Number(event, 5) + 0.5, 0.6);
  EXPECT_EQ(probed["TAG:title"], "Waterloo");
  EXPECT_EQ(probed["TAG:artist"], "ABBA");
  EXPECT_EQ(probed["TAG:genre"], "Pop");
  // The station tag holds the recorder's fixed name, not the job's station.
  EXPECT_EQ(probed["TAG:TRSN"], kRecorderStationName);
  EXPECT_EQ(ReadAll(Recorded()), ReadAll(cached));
}

TEST_F(TrackFinisherTest, TranscodesToWmaAndCachesIt) {
  const std::string work = PlaceWorkFile("long.mp3");
  TrackJob job = Job(work);
  job.bOutputMP3 = 0;
  ASSERT_EQ(Finish(job), 0u);

  // Transcoding also empties the work folder. Recording is unset, so no .wma reaches the record
  // folder.
  EXPECT_TRUE(stream_test::FilesIn(workFolder_).empty());
  const std::string cached = cacheFolder_ + "ABBA - Waterloo.wma";
  ASSERT_EQ(Cached().size(), 1u);
  ExpectCachedTrack(Cached().front(), cached, 30, 31, static_cast<win::LONG>(std::filesystem::file_size(cached)));
  const win::LONG seconds = Number(Cached().front(), 5);
  auto probed = ProbeFields(cached, "stream=codec_name,sample_rate:format=duration:format_tags=title");
  EXPECT_EQ(probed["codec_name"], "wmav2");
  EXPECT_EQ(probed["sample_rate"], "44100");
  EXPECT_NEAR(std::stod(probed["duration"]), seconds + 0.5, 0.6);
  EXPECT_EQ(probed["TAG:title"], "Waterloo");
  EXPECT_FALSE(Exists(Recorded(".wma")));
}

TEST_F(TrackFinisherTest, RecordsOnlyCompleteTracksTheArtistListsAllow) {
  struct Case {
    const char* what;
    win::LONG record, partial;
    std::vector<std::string> included, excluded;
    bool recorded;
  };
  // Recording needs bRecord, a complete track, and an artist containing no exclusion entry. When
  // the inclusion list is not empty, the artist must also contain one of its entries. "BB"
  // includes ABBA but "AB" excludes it, and exclusion wins; "Abba" excludes nothing because case
  // counts, so "BBA" lets ABBA in.
  const Case cases[] = {
      {"record mode, empty lists", 1, 0, {}, {}, true},
      {"partial track", 1, 1, {}, {}, false},
      {"included and excluded", 1, 0, {"BB"}, {"AB"}, false},
      {"not included", 1, 0, {"Queen"}, {}, false},
      {"included", 1, 0, {"Queen", "BBA"}, {"Abba"}, true},
      {"record mode off", 0, 0, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record folder is emptied and a new work file placed for each case, since an earlier
    // recording would otherwise hide the result.
    std::filesystem::remove_all(recordDir_);
    std::filesystem::create_directories(recordDir_);
    app_->ClearInclusionArtists();
    app_->ClearExclusionArtists();
    for (const std::string& artist : c.included) app_->AddInclusionArtist(artist);
    for (const std::string& artist : c.excluded) app_->AddExclusionArtist(artist);
    TrackJob job = Job(PlaceWorkFile("long.mp3"));
    job.bRecord = c.record;
    job.bPartialTrack = c.partial;
    ASSERT_EQ(Finish(job), 0u);
    EXPECT_EQ(Exists(Recorded()), c.recorded);
    EXPECT_TRUE(Exists(cacheFolder_ + "ABBA - Waterloo.mp3"));
  }
}

TEST_F(TrackFinisherTest, RecordsWithoutTheCache) {
  TrackJob job = Job(PlaceWorkFile("long.mp3"));
  job.bRewindCache = 0;
  job.bRecord = 1;
  ASSERT_EQ(Finish(job), 0u);
  EXPECT_TRUE(Exists(Recorded()));
  EXPECT_TRUE(stream_test::FilesIn(cacheFolder_).empty());
  // With the cache off, the recording raises no event at all.
  EXPECT_TRUE(sink_->All().empty());
}

// Nothing wants the track: its work file goes without being read (it could
// not be read: it is no MP3).
TEST_F(TrackFinisherTest, DeletesAnUnwantedTrackUnread) {
  // With the cache off and recording unset, the junk file is removed without the read that would
  // fail on it.
  const std::string work = PlaceWorkFile("");
  TrackJob job = Job(work);
  job.bRewindCache = 0;
  ASSERT_EQ(Finish(job), 0u);
  EXPECT_FALSE(Exists(work));
  EXPECT_FALSE(IsWorkFileInUse(work));
  EXPECT_TRUE(sink_->All().empty());
}

TEST_F(TrackFinisherTest, DropsATrackWhoseKeptPartIsUnderTwentySeconds) {
  // Every pair of master and output format ends the same way: nothing kept in any folder and no
  // event, yet the finisher still exits 0.
  for (const char* master : {"short.mp3", "tiny.mp3"})
  for (win::LONG mp3 : {1, 0}) {
    SCOPED_TRACE(std::string(master) + (mp3 ? " MP3" : " WMA"));
    TrackJob job = Job(PlaceWorkFile(master));
    job.bOutputMP3 = mp3;
    job.bRecord = 1;
    ASSERT_EQ(Finish(job), 0u);
    EXPECT_TRUE(stream_test::FilesIn(workFolder_).empty());
    EXPECT_TRUE(stream_test::FilesIn(cacheFolder_).empty());
    EXPECT_TRUE(stream_test::FilesIn(recordDir_).empty());
    EXPECT_TRUE(sink_->All().empty());
  }
}

// A track the cache cannot take is still recorded, and the finisher ends
// as failed, not as if all went well.
TEST_F(TrackFinisherTest, ATrackTheCacheCannotTakeIsStillRecordedButNotCountedAsDone) {
  std::filesystem::remove_all(cacheFolder_);
  // A file takes the cache folder's name without its trailing slash, so nothing can be cached
  // there.
  std::ofstream(cacheFolder_.substr(0, cacheFolder_.size() - 1)) << "not a folder";
  TrackJob job = Job(PlaceWorkFile("long.mp3"));
  job.bRecord = 1;
  // The exit code is 1 even though the recording was made and the work file removed.
  EXPECT_EQ(Finish(job), 1u);
  EXPECT_TRUE(Exists(Recorded()));
  EXPECT_TRUE(sink_->All().empty());
  EXPECT_TRUE(stream_test::FilesIn(workFolder_).empty());
}

TEST_F(TrackFinisherTest, AFailedStepLeavesTheWorkFileForThePurge) {
  const std::string work = PlaceWorkFile("", "Broken - Track.mp3");
  TrackJob job = Job(work);
  job.bRecord = 1;
  // Reading the junk fails, so the exit code is 1; the file stays on disk but loses its in-use
  // mark.
  EXPECT_EQ(Finish(job), 1u);
  EXPECT_TRUE(Exists(work));
  EXPECT_FALSE(IsWorkFileInUse(work));
  EXPECT_TRUE(sink_->All().empty());
}

}  // namespace
