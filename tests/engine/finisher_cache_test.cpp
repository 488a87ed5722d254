#include "engine/finisher/finished_files.h"
#include "engine/finisher/rewind_cache.h"
#include "tests/engine/finisher_test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

using namespace finisher_test;

namespace {

// A file of `size` bytes that takes no room on disk. Files made one after
// another get creation times in that order.
void MakeSparse(const std::string& path, std::int64_t size) {
  const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0) << path;
  ASSERT_EQ(::ftruncate(file, size), 0);
  ::close(file);
  // File times tick with the kernel's clock; let it move on.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

std::vector<std::string> Trim(const std::string& folder, std::int64_t limit) {
  std::vector<std::string> deleted;
  TrimRewindCache(folder, limit, [&](const std::string& path) { deleted.push_back(path); });
  return deleted;
}

TEST(RewindCacheFolder, IsBesideTheWorkFolder) {
  EXPECT_EQ(RewindCacheFolderOf("/home/ann/radio/.tolvarine-work/A - B.mp3"), "/home/ann/radio/RewindCache/");
  EXPECT_EQ(RewindCacheFolderOf("/home/ann/radio/A - B.wma"), "/home/ann/radio/RewindCache/");
  EXPECT_EQ(RewindCacheFolderOf("/home/ann/x.tolvarine-work/A.mp3"), "/home/ann/x.tolvarine-work/RewindCache/");
}

TEST(TrimRewindCache, TheLimitIsInclusiveInUnitsOf1024000Bytes) {
  const std::string folder = stream_test::FreshFolder("trim_limits");
  struct Case {
    std::int64_t limitMB, newSize;
    bool oldGoes;
  };
  const std::int64_t old = 511'000'000;
  const Case cases[] = {
      {500, 512'000'000 - old, false},
      {500, 512'000'001 - old, true},
      {3000, 3'072'000'000 - old, false},
      {3000, 3'072'000'001 - old, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limitMB) + " MB, new file " + std::to_string(c.newSize));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    MakeSparse(folder + "old.mp3", old);
    MakeSparse(folder + "new.wma", c.newSize);
    const std::vector<std::string> deleted = Trim(folder, c.limitMB * kCacheBytesPerMegabyte);
    EXPECT_EQ(deleted, c.oldGoes ? std::vector<std::string>{folder + "old.mp3"} : std::vector<std::string>{});
    EXPECT_EQ(Exists(folder + "old.mp3"), !c.oldGoes);
    EXPECT_TRUE(Exists(folder + "new.wma"));
  }
}

TEST(TrimRewindCache, CountsOnlyTrackFilesAndDeletesOldestFirst) {
  const std::string folder = stream_test::FreshFolder("trim_counted");
  MakeSparse(folder + "cover.jpg", 900'000'000);
  MakeSparse(folder + "first.MP3", 1000);
  MakeSparse(folder + "notes.txt", 900'000'000);
  MakeSparse(folder + "second.wma", 1000);
  MakeSparse(folder + "third.mp3", 1000);
  EXPECT_EQ(Trim(folder, 2000), (std::vector<std::string>{folder + "first.MP3"}));
  EXPECT_EQ(Trim(folder, 0), (std::vector<std::string>{folder + "second.wma", folder + "third.mp3"}));
  EXPECT_TRUE(Exists(folder + "cover.jpg"));
  EXPECT_TRUE(Exists(folder + "notes.txt"));
}

// An entry that cannot be deleted (here a folder with a track's name) is
// passed over: the next oldest goes, and the trim ends.
TEST(TrimRewindCache, PassesOverWhatCannotBeDeleted) {
  const std::string folder = stream_test::FreshFolder("trim_stuck");
  std::filesystem::create_directories(folder + "stuck.mp3/inside");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  MakeSparse(folder + "a.mp3", 600);
  MakeSparse(folder + "b.mp3", 600);
  EXPECT_EQ(Trim(folder, 700), (std::vector<std::string>{folder + "a.mp3"}));
  EXPECT_EQ(Trim(folder, 0), (std::vector<std::string>{folder + "b.mp3"}));
  EXPECT_TRUE(Exists(folder + "stuck.mp3"));
}

TEST(FileSize32, IsTheLow32BitsAsASignedNumber) {
  const std::string folder = stream_test::FreshFolder("size32");
  MakeSparse(folder + "small", 1234);
  MakeSparse(folder + "big", 0x1'0000'0010LL);
  MakeSparse(folder + "negative", 0xFFFF'FFF0LL);
  EXPECT_EQ(FileSize32(folder + "small"), 1234);
  EXPECT_EQ(FileSize32(folder + "big"), 0x10);
  EXPECT_EQ(FileSize32(folder + "negative"), -16);
  EXPECT_EQ(FileSize32(folder + "missing"), 0);
}

// A drop hands the pending and the current track over at once, and their
// names can clean alike: two finishers then copy into the same cached name
// side by side. Whichever copy takes the name last, the file is one of the
// two whole, and no temporary file stays behind.
TEST(CopyFileReplacing, TwoCopiesIntoOneNameLeaveOneOfThemWhole) {
  const std::string folder = stream_test::FreshFolder("copy_race");
  const std::string sources[] = {folder + "first.src", folder + "second.src"};
  const std::string contents[] = {std::string(8 << 20, 'a'), std::string(6 << 20, 'b')};
  for (int i = 0; i < 2; ++i) std::ofstream(sources[i], std::ios::binary) << contents[i];
  const std::string target = folder + "cached.mp3";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    bool copied[2] = {false, false};
    std::thread second([&] { copied[1] = CopyFileReplacing(sources[1], target); });
    copied[0] = CopyFileReplacing(sources[0], target);
    second.join();
    EXPECT_TRUE(copied[0]);
    EXPECT_TRUE(copied[1]);
    const std::string result = audio_fixtures::ReadAll(target);
    EXPECT_TRUE(result == contents[0] || result == contents[1]) << result.size() << " bytes";
    std::vector<std::string> names = stream_test::FilesIn(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cached.mp3", "first.src", "second.src"}));
  }
}

class AddToRewindCacheTest : public FinisherTest {
 protected:
  std::string Finished(const std::string& name, std::size_t size) {
    const std::string path = workFolder_ + name;
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    return path;
  }
  bool Add(const std::string& file, win::LONG limitMB) {
    bool result = false;
    RunOnWorker([&] {
      result = AddToRewindCache(*app_, file, limitMB, "ABBA", "Waterloo", "Pop", "Radio One", 183, 128000);
      return win::DWORD{0};
    });
    return result;
  }
};

TEST_F(AddToRewindCacheTest, CopiesAndReportsTheCachedFile) {
  const std::string file = Finished("ABBA - Waterloo.mp3", 5000);
  ASSERT_TRUE(Add(file, 100));
  const std::string cached = cacheFolder_ + "ABBA - Waterloo.mp3";
  EXPECT_EQ(audio_fixtures::ReadAll(cached), std::string(5000, 'x'));
  ASSERT_EQ(Cached().size(), 1u);
  ExpectCachedTrack(Cached().front(), cached, 183, 183, 5000);
  EXPECT_TRUE(Deleted().empty());
}

// A work file that took a number to stay apart from another track's is
// cached under the track's own name.
TEST_F(AddToRewindCacheTest, CachesUnderTheTracksOwnName) {
  ASSERT_TRUE(Add(Finished("ABBA - Waterloo (2).wma", 10), 100));
  EXPECT_TRUE(Exists(cacheFolder_ + "ABBA - Waterloo.wma"));
}

TEST_F(AddToRewindCacheTest, KeepsAnEqualOrLargerCopyAndDoesNotTrim) {
  std::ofstream(cacheFolder_ + "ABBA - Waterloo.mp3", std::ios::binary) << std::string(5000, 'o');
  ASSERT_TRUE(Add(Finished("ABBA - Waterloo.mp3", 5000), 0));
  EXPECT_EQ(audio_fixtures::ReadAll(cacheFolder_ + "ABBA - Waterloo.mp3"), std::string(5000, 'o'));
  ASSERT_EQ(Cached().size(), 1u);
  EXPECT_EQ(Number(Cached().front(), 7), 5000);
  EXPECT_TRUE(Deleted().empty());
}

// 3000 MB are 3,072,000,000 bytes, beyond a 32-bit number: the cache holds
// exactly that much, and one byte more makes the oldest file go.
TEST_F(AddToRewindCacheTest, ALimitOf3000MegabytesHoldsUpTo3072000000Bytes) {
  constexpr std::int64_t kLimitBytes = 3'072'000'000;
  const std::pair<std::size_t, bool> cases[] = {{1000, false}, {1001, true}};
  for (const auto& [newSize, oldGoes] : cases) {
    SCOPED_TRACE(newSize);
    std::filesystem::remove_all(cacheFolder_);
    std::filesystem::create_directories(cacheFolder_);
    MakeSparse(cacheFolder_ + "Older.mp3", kLimitBytes - 1000);
    sink_.reset();  // a fresh sink for each case: it detaches the window as it goes
    sink_ = std::make_unique<stream_test::EventSink>(*app_);
    ASSERT_TRUE(Add(Finished("ABBA - Waterloo.mp3", newSize), 3000));
    EXPECT_EQ(Exists(cacheFolder_ + "Older.mp3"), !oldGoes);
    EXPECT_TRUE(Exists(cacheFolder_ + "ABBA - Waterloo.mp3"));
    EXPECT_EQ(Deleted().size(), oldGoes ? 1u : 0u);
  }
}

TEST_F(AddToRewindCacheTest, ALimitOfZeroDeletesEveryTrackFileNewOneIncluded) {
  MakeSparse(cacheFolder_ + "Older.mp3", 100);
  MakeSparse(cacheFolder_ + "cover.jpg", 100);
  ASSERT_TRUE(Add(Finished("ABBA - Waterloo.mp3", 300), 0));
  ASSERT_EQ(Cached().size(), 1u);
  ASSERT_EQ(Deleted().size(), 2u);
  EXPECT_EQ(Text(Deleted()[0], 0), cacheFolder_ + "Older.mp3");
  EXPECT_EQ(Text(Deleted()[1], 0), cacheFolder_ + "ABBA - Waterloo.mp3");
  EXPECT_FALSE(Exists(cacheFolder_ + "ABBA - Waterloo.mp3"));
  EXPECT_TRUE(Exists(cacheFolder_ + "cover.jpg"));
  // Cached is reported before the trim takes the file away again.
  const std::vector<EngineEvent> all = sink_->All();
  EXPECT_EQ(all.front().dispid, kOnFileCached);
}

// A cache folder the user removed is made again, and the track cached.
TEST_F(AddToRewindCacheTest, MakesAMissingCacheFolderAgain) {
  std::filesystem::remove_all(cacheFolder_);
  ASSERT_TRUE(Add(Finished("ABBA - Waterloo.mp3", 300), 100));
  EXPECT_EQ(audio_fixtures::ReadAll(cacheFolder_ + "ABBA - Waterloo.mp3"), std::string(300, 'x'));
  ASSERT_EQ(Cached().size(), 1u);
  EXPECT_EQ(Text(Cached().front(), 0), cacheFolder_ + "ABBA - Waterloo.mp3");
}

// Where no cache folder can be made (a file holds its name), nothing is
// cached, nothing is reported, and the caller learns of the failure.
TEST_F(AddToRewindCacheTest, FailsWithoutAWordWhenNoCacheFolderCanBeMade) {
  std::filesystem::remove_all(cacheFolder_);
  const std::string blocker = cacheFolder_.substr(0, cacheFolder_.size() - 1);
  std::ofstream(blocker) << "not a folder";
  EXPECT_FALSE(Add(Finished("ABBA - Waterloo.mp3", 300), 100));
  EXPECT_FALSE(Add("no-folder.mp3", 100));
  EXPECT_TRUE(sink_->All().empty());
  EXPECT_EQ(audio_fixtures::ReadAll(blocker), "not a folder");
}

}  // namespace
