// The engine library's media work lives in the conversion module beside it:
// loading the library (and creating its control) maps neither FFmpeg nor
// TagLib; the first finished track loads them. Without its module the
// library finishes no track and says why once.
#include "engine/application/application_interface.h"
#include "engine/application/work_files.h"
#include "engine/finisher/track_finisher.h"
#include "tests/e2e/support/engine_run.h"
#include "tests/e2e/support/fast_station.h"
#include "tests/engine/finisher_test_support.h"
#include "tests/engine/mapped_files.h"
#include "tools/icy_station/scripted_station.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using engine_test::Mapped;
using tolvarine_stream::kOnFileCached;

// Opening the engine must not map libavcodec or libtag. They may appear only after the first
// kOnFileCached event, which is allowed up to 60000 ms.
TEST(ConversionModule, TheLibraryMapsTheMediaLibrariesOnlyOnceATrackIsFinished) {
  if (!e2e::HaveProgram("ffmpeg") || !e2e::RelayListener::Available()) {
    GTEST_SKIP() << "ffmpeg or gst-launch-1.0 is missing";
  }
  const std::string folder = e2e::FreshTestFolder("library_maps");
  e2e::EngineRun run(folder, e2e::PlayerSettings{});
  ASSERT_TRUE(run.Open()) << run.Error();
  EXPECT_FALSE(Mapped("/libavcodec.so"));
  EXPECT_FALSE(Mapped("/libtag.so"));

  e2e::IcyBroadcast broadcast;
  broadcast.Add("First Act - Opening", e2e::ToneMp3(folder, 440, 30))
      .Add("Second Act - Closing", e2e::ToneMp3(folder, 550, 30));
  icy_station::ScriptedStation station({e2e::PacedBroadcast(broadcast, 20)});
  run.StartStation(station.Url("/live"));
  ASSERT_TRUE(run.WaitForEvents(kOnFileCached, 1, 60000)) << "no track was finished";
  EXPECT_TRUE(Mapped("/libavcodec.so"));
  EXPECT_TRUE(Mapped("/libtag.so"));
  run.Stop();
  station.Stop();
}

// What this process writes to stderr while it lives.
class StderrCapture {
 public:
  // Flushing first sends earlier buffered output to the real stderr. The original descriptor is
  // kept in `saved_`, then descriptor 2 is pointed at the file and the temporary descriptor is
  // closed.
  explicit StderrCapture(const std::string& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int capture = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(capture, STDERR_FILENO);
    ::close(capture);
  }
  ~StderrCapture() { Restore(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Restores stderr before reading, so buffered output is flushed into the file and the text is
  // complete; anything written afterwards goes to the original stderr.
  std::string Text() {
    Restore();
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  // Setting `saved_` to -1 makes this run only once, so the destructor does nothing after Text().
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  std::string file_;
  int saved_ = -1;
};

// The search resumes one character after each match, so overlapping matches count: "aa" in "aaa"
// gives 2.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// This program links the finisher with the library's loader, which looks for
// the module beside the program, where there is none.
class FinisherWithoutModule : public finisher_test::FinisherTest {};

TEST_F(FinisherWithoutModule, FinishesNoTrackLeavesItsWorkFileAndSaysWhyOnce) {
  // Precondition: the module file must not exist in the test executable's folder.
  ASSERT_FALSE(std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                       TOLVARINE_CONVERSION_MODULE));
  const std::string master = workingDir_ + "master.mp3";
  audio_fixtures::MakeMp3(master, {{8.0, 440}, {0.6, 0}, {22.0, 660}, {0.6, 0}, {8.0, 440}});

  StderrCapture errors(workingDir_ + "stderr.txt");
  // Both output formats share one capture, so the checks below require the reason to be printed
  // once per process, not once per track.
  for (const bool mp3 : {true, false}) {
    SCOPED_TRACE(mp3 ? "MP3" : "WMA");
    const std::string file = workFolder_ + (mp3 ? "ABBA - Waterloo.mp3" : "ABBA - Dancing Queen.mp3");
    std::filesystem::copy_file(master, file);
    MarkWorkFileInUse(file);
    TrackJob job;
    job.pOwner = app_.get();
    job.strFile = file;
    job.strTrack = "Waterloo";
    job.strArtist = "ABBA";
    job.bOutputMP3 = mp3 ? 1 : 0;
    job.bRewindCache = 1;
    job.lMaxRewindSpaceMB = 100;
    // Each run gets its own heap copy of the job. An exit code of 1 is the finisher giving up
    // without the module.
    EXPECT_EQ(RunOnWorker([job] { return TrackFinishThreadProc(new TrackJob(job)); }), 1u);
    EXPECT_TRUE(finisher_test::Exists(file));
  }
  const std::string said = errors.Text();
  // Exactly one newline across both runs means a single line, and it must name the module file.
  EXPECT_EQ(Occurrences(said, "\n"), 1) << said;
  EXPECT_EQ(Occurrences(said, "conversion module"), 1) << said;
  EXPECT_NE(said.find(TOLVARINE_CONVERSION_MODULE), std::string::npos) << said;
  // Nothing was reported as cached, and the rewind cache folder stayed empty.
  EXPECT_TRUE(Cached().empty());
  EXPECT_TRUE(std::filesystem::is_empty(cacheFolder_));
}

}  // namespace
