/*
 * Checks the file helpers against real files in each test's own folder under root. It covers which
 * paths exist and hold data, and how CreatePath and TryCreatePath build nested folders or refuse.
 * It also covers which spellings name one folder and how names are cleaned for files and folders.
 * The copy tests check that copies overwrite whole or pick a free name. Each test writes its files
 * first, then checks both the helper's answer and what is left on disk.
 */
#include "store_fixture.h"

#include "store/files/file_helpers.h"

#include <QFileInfo>

TEST_F(StoreTest, PathsThatExistAndFilesThatHoldData) {
  WriteFile(root + "/empty", "");
  WriteFile(root + "/one", "x");
  // Blanks are not trimmed from a path: " " + root and "   " do not exist, while root with or
  // without a final slash does.
  const std::pair<QString, bool> exists[] = {{"", false},           {"   ", false},           {"/", true},
                                             {root, true},          {root + "/", true},      {root + "/one", true},
                                             {root + "/none", false}, {" " + root, false}};
  for (const auto& [path, expected] : exists) EXPECT_EQ(PathExists(path), expected) << path.toStdString();

  // Only a regular file holding at least one byte answers true; a folder, a missing file, an empty
  // file and an empty path all answer false.
  const std::pair<QString, bool> data[] = {
      {root + "/one", true}, {root + "/empty", false}, {root + "/none", false}, {root, false}, {"", false}};
  for (const auto& [path, expected] : data) EXPECT_EQ(FileHasData(path), expected) << path.toStdString();
}

TEST_F(StoreTest, CreatePathMakesEveryMissingLevel) {
  // The doubled and trailing slashes are accepted, and the entry list below shows that only the
  // one folder b is made under a, not an extra level for the empty segment.
  EXPECT_TRUE(CreatePath(root + "/a//b/c/"));
  EXPECT_TRUE(QFileInfo(root + "/a/b/c").isDir());
  EXPECT_EQ(QDir(root + "/a").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"b"});
  EXPECT_TRUE(CreatePath(root + "/a/b/c"));  // already there

  // A root that does not exist: false, nothing made.
  for (const QString& path : {QString(""), QString("   "), QString("//no-such-server/share/x"),
                              QString("no-such-relative-root/x")}) {
    EXPECT_FALSE(CreatePath(path)) << path.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists("no-such-relative-root"));

  // A file in the way of a level is the caller's failure; TryCreatePath answers false for it.
  WriteFile(root + "/file", "x");
  // A file blocking a level makes CreatePath raise StoreError, while a missing root only returns
  // false; TryCreatePath turns both into false.
  EXPECT_THROW(CreatePath(root + "/file/below"), StoreError);
  EXPECT_FALSE(TryCreatePath(root + "/file/below"));
  EXPECT_FALSE(TryCreatePath("no-such-relative-root/x"));
  EXPECT_TRUE(TryCreatePath(root + "/a/d"));
  EXPECT_TRUE(QFileInfo(root + "/a/d").isDir());
}

TEST_F(StoreTest, TwoSpellingsOfOneFolderAreTheSameFolder) {
  QDir().mkpath(root + "/Cache");
  EXPECT_TRUE(IsSameFolder(root + "/Cache/", root + "/Cache"));
  EXPECT_TRUE(IsSameFolder(root + "//Cache/", root + "/./Cache/"));
  // Letter case counts: root/cache does not name the Cache folder made above.
  EXPECT_FALSE(IsSameFolder(root + "/cache/", root + "/Cache/"));
}

TEST_F(StoreTest, SafeNamesForFilesAndFolders) {
  const std::pair<const char*, const char*> names[] = {
      {"a/b\\c:d*e?f\"g<h>i|j,k", "a b c d e f g h i j k"},
      {" /\\:*?\"<>|, ", ""},
      {"  AC/DC  ", "AC DC"},
      {"..", ".."},
      {"Ünïcödé: Ça va?", "Ünïcödé  Ça va"},
  };
  for (const auto& [text, safe] : names) {
    QString cleaned = QString::fromUtf8(text);
    MakeSafeFileName(cleaned);
    EXPECT_EQ(cleaned, QString::fromUtf8(safe)) << text;
  }
  // Each of these cleans to nothing or to dots alone, so the fallback is returned; " ../ " becomes
  // ".." after cleaning and trimming, and dots inside a longer name stay.
  for (const char* climbing : {"..", ".", "", " ../ ", "/..", "...", ":"})
    EXPECT_EQ(MakeSafeFolderName(climbing, "_Unknown Artist_"), "_Unknown Artist_") << climbing;
  EXPECT_EQ(MakeSafeFolderName("..Dots..", "_Unknown Artist_"), "..Dots..");
}

TEST_F(StoreTest, SafeFileCopyNeverFailsAndNeverEmptiesTheSource) {
  WriteFile(root + "/source", "new content");
  WriteFile(root + "/target", "old content that is longer");
  // The longer old target is replaced whole: reading it back gives only the new content, with no
  // tail of the old bytes.
  EXPECT_TRUE(SafeFileCopy(root + "/source", root + "/target"));
  QFile target(root + "/target");
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_EQ(target.readAll(), "new content");

  EXPECT_FALSE(SafeFileCopy(root + "/none", root + "/copy"));
  EXPECT_FALSE(SafeFileCopy(root + "/source", root + "/no/folder/copy"));
  // Copying onto the source under another spelling fails, and the check after it shows the source
  // still holds its data.
  EXPECT_FALSE(SafeFileCopy(root + "/source", root + "/./source"));
  EXPECT_TRUE(FileHasData(root + "/source"));
}

TEST_F(StoreTest, CopyToAFreeNameLeavesEveryFileThatIsThere) {
  const QString folder = root + "/to/";
  QDir().mkpath(folder);
  WriteFile(root + "/track.mp3", "track");
  WriteFile(folder + "track.mp3", "the user's");
  ASSERT_TRUE(QFile::link(root + "/nowhere", folder + "track (2).mp3"));  // a link to nothing is a name in use
  const auto takenByATrack = [&](const QString& path) { return path == folder + "track (3).mp3"; };

  // Names are tried in order. track.mp3 is the user's file, track (2).mp3 is the dangling link and
  // track (3).mp3 is refused by the callback. So the copy lands at track (4).mp3.
  EXPECT_EQ(CopyFileToFreeName(root + "/track.mp3", folder, "track.mp3", takenByATrack), folder + "track (4).mp3");
  // An empty callback reserves nothing, so a free name is used exactly as given.
  EXPECT_EQ(CopyFileToFreeName(root + "/track.mp3", folder, "other.mp3", {}), folder + "other.mp3");
  QFile user(folder + "track.mp3");
  ASSERT_TRUE(user.open(QIODevice::ReadOnly));
  EXPECT_EQ(user.readAll(), "the user's");
  // The link's target was not created through the link, and the name the callback refused was left
  // unmade.
  EXPECT_FALSE(QFileInfo::exists(root + "/nowhere"));
  EXPECT_FALSE(QFileInfo::exists(folder + "track (3).mp3"));

  // Nothing to copy, or nowhere to put it: no path, and nothing made.
  EXPECT_EQ(CopyFileToFreeName(root + "/none.mp3", folder, "none.mp3", {}), "");
  // A missing destination folder yields an empty path, and the folder is not created.
  EXPECT_EQ(CopyFileToFreeName(root + "/track.mp3", root + "/missing/", "track.mp3", {}), "");
  EXPECT_FALSE(QFileInfo::exists(folder + "none.mp3"));
  EXPECT_FALSE(QFileInfo::exists(root + "/missing"));
}

TEST_F(StoreTest, AFolderTakesNewFilesOnlyWhereOneCanBeWritten) {
  QDir().mkpath(root + "/folder");
  WriteFile(root + "/file", "x");
  EXPECT_TRUE(FolderTakesNewFiles(root + "/folder"));
  EXPECT_TRUE(FolderTakesNewFiles(root + "/folder/"));
  // The trial file must be removed again, hidden entries included, so the folder is left as it was
  // found.
  EXPECT_TRUE(QDir(root + "/folder").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
      << "the trial file is gone";
  // A missing folder, a path that is a file, /proc and an empty path all answer false.
  for (const QString& folder : {root + "/missing", root + "/file", QString("/proc"), QString()})
    EXPECT_FALSE(FolderTakesNewFiles(folder)) << folder.toStdString();
}
