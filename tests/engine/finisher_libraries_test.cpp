// Finishing a track loads only what its output needs: an MP3 finish never
// maps the container library (and the many libraries it pulls in), which only
// the WMA writer uses and loads the first time it writes. One test: the
// process keeps what it has loaded.
#include "engine/application/work_files.h"
#include "engine/finisher/track_finisher.h"
#include "tests/engine/finisher_test_support.h"
#include "tests/engine/mapped_files.h"

using namespace finisher_test;
using engine_test::Mapped;

namespace {

class FinisherLibrariesTest : public FinisherTest {
 protected:
  win::DWORD FinishWorkFile(bool mp3Output) {
    const std::string file = workFolder_ + (mp3Output ? "ABBA - Waterloo.mp3" : "ABBA - Dancing Queen.mp3");
    std::filesystem::copy_file(master_, file, std::filesystem::copy_options::overwrite_existing);
    MarkWorkFileInUse(file);
    TrackJob job;
    job.pOwner = app_.get();
    job.strFile = file;
    job.strTrack = mp3Output ? "Waterloo" : "Dancing Queen";
    job.strArtist = "ABBA";
    job.bOutputMP3 = mp3Output ? 1 : 0;
    job.bRewindCache = 1;
    job.lMaxRewindSpaceMB = 100;
    return RunOnWorker([job] { return TrackFinishThreadProc(new TrackJob(job)); });
  }

  std::string master_;
};

TEST_F(FinisherLibrariesTest, AnMp3FinishLeavesTheContainerLibraryUnloaded) {
  master_ = workingDir_ + "master.mp3";
  audio_fixtures::MakeMp3(master_, {{8.0, 440}, {0.6, 0}, {22.0, 660}, {0.6, 0}, {8.0, 440}});

  ASSERT_EQ(FinishWorkFile(true), 0u);
  EXPECT_TRUE(Exists(cacheFolder_ + "ABBA - Waterloo.mp3"));
  EXPECT_FALSE(Mapped("libavformat"));

  ASSERT_EQ(FinishWorkFile(false), 0u);
  EXPECT_TRUE(Exists(cacheFolder_ + "ABBA - Dancing Queen.wma"));
  EXPECT_TRUE(Mapped("libavformat"));
}

}  // namespace
