// The control object's settings and the working-directory purge.
#include "engine/application/application.h"
#include "engine/application/work_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path FreshFolder(const std::string& name) {
  const char* base = std::getenv("TOLVARINE_TEST_TMP");
  fs::path folder = fs::path(base ? base : "/tmp") / ("application_settings_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

}  // namespace

TEST(ApplicationSettings, DirectoriesEndInOneSeparator) {
  struct Case {
    std::string given;
    std::string stored;
  };
  // A backslash is an ordinary character of a file name here.
  const Case cases[] = {
      {"/srv/work", "/srv/work/"}, {"/srv/work/", "/srv/work/"}, {"/srv/wo\\rk\\", "/srv/wo\\rk\\/"}, {"", "/"}};
  auto app = std::make_shared<Application>();
  for (const Case& c : cases) {
    app->SetWorkingDirectory(c.given);
    app->SetRecordDirectory(c.given);
    EXPECT_EQ(app->m_strWorkingDir, c.stored) << c.given;
    EXPECT_EQ(app->m_strRecordDir, c.stored) << c.given;
  }
}

TEST(ApplicationSettings, OnlyFormatOneKeepsMp3AndArtistListsKeepRepeats) {
  auto app = std::make_shared<Application>();
  for (LONG format : {0, 2, -1, 3}) {
    app->SetOutputFormat(1);
    app->SetOutputFormat(format);
    EXPECT_EQ(app->m_bOutputMP3, 0) << format;
  }
  app->SetOutputFormat(1);
  EXPECT_EQ(app->m_bOutputMP3, 1);

  app->AddInclusionArtist("Band");
  app->AddInclusionArtist("Band");
  app->AddExclusionArtist("Other");
  EXPECT_EQ(app->m_aInclusionArtists, (std::vector<std::string>{"Band", "Band"}));
  app->ClearInclusionArtists();
  EXPECT_TRUE(app->m_aInclusionArtists.empty());
  EXPECT_EQ(app->m_aExclusionArtists, (std::vector<std::string>{"Other"}));
  app->ClearExclusionArtists();
  EXPECT_TRUE(app->m_aExclusionArtists.empty());
}

// The working directory is a folder the user chose: only the engine's own
// subfolder is purged, and files an engine still uses stay.
TEST(ApplicationSettings, PurgeTouchesOnlyTheEnginesUnusedWorkFiles) {
  const fs::path work = FreshFolder("purge");
  const fs::path engine = work / kEngineWorkFolderName;
  const char* userFiles[] = {"Song.MP3", "b.Wma", "c.mpx", "menuupdate.txt", "RewindCache/cached.mp3"};
  for (const char* name : userFiles) Touch(work / name);
  const char* purged[] = {"A.MP3", "b.Wma", "c.mpx", "x.mp3"};
  const char* kept[] = {"d.mp3.txt", "e.ogg", "mp3", "sub/f.mp3", "in-use.mp3"};
  for (const char* name : purged) Touch(engine / name);
  for (const char* name : kept) Touch(engine / name);
  fs::create_directories(engine / "folder.mp3");

  // Marked through another spelling of the same folder, as a second control
  // given the folder with a doubled separator would.
  const std::string inUse = work.string() + "//" + kEngineWorkFolderName + "/in-use.mp3";
  MarkWorkFileInUse(inUse);

  auto app = std::make_shared<Application>();
  app->SetWorkingDirectory(work.string());
  EXPECT_EQ(app->EngineWorkFolder(), work.string() + "/" + kEngineWorkFolderName + "/");

  for (const char* name : userFiles) EXPECT_TRUE(fs::exists(work / name)) << name;
  for (const char* name : purged) EXPECT_FALSE(fs::exists(engine / name)) << name;
  for (const char* name : kept) EXPECT_TRUE(fs::exists(engine / name)) << name;
  EXPECT_TRUE(fs::is_directory(engine / "folder.mp3"));

  // Once the engine lets the file go, the next purge takes it.
  ReleaseWorkFile(inUse);
  app->SetWorkingDirectory(work.string() + "/");
  EXPECT_FALSE(fs::exists(engine / "in-use.mp3"));
}

TEST(ApplicationSettings, AMissingWorkingDirectoryIsStoredAndLeftAlone) {
  auto app = std::make_shared<Application>();
  const fs::path missing = FreshFolder("missing") / "not-there";
  app->SetWorkingDirectory(missing.string());
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(app->m_strWorkingDir, missing.string() + "/");
}
