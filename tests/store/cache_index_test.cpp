/*
 * Checks the rewind cache index kept by classOptions: adding tracks, stepping to the previous or
 * next track by cache time, the list's layout, the duration and bitrate texts, deletion by path,
 * moving every cached file to a new folder, and compacting the database. The fixture writes files
 * whose content is their own name, so after a move Content shows which file ended up where. Step
 * starts from a stale track so that a miss must also clear the output.
 */
#include "store_fixture.h"

#include "store/options/cache_texts.h"

#include <QFileInfo>
#include <QLocale>

namespace {

class CacheIndexTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    options = std::make_unique<classOptions>();
  }
  // The artist is named from the last five characters of the time, so "2024-05-01 10:04:00" gives
  // "Artist 04:00"; the defaults are 245 seconds and 128000 bits per second.
  void Add(const QString& time, const QString& path, qint32 durationSec = 245, qint32 bitrate = 128000) {
    options->AddCachedFile(ToDate(time), path, "Artist " + time.right(5), "Track", "Genre", "Station",
                           "http://127.0.0.1/", durationSec, bitrate, 1000);
  }
  // "previous"/"next" of a cache time: the found track's time, or "none".
  QString Step(bool previous, const QString& from) {
    // The stale artist must be cleared when nothing is found; an untouched track would fail the
    // empty check below.
    CachedTrack track;
    track.strArtist = "stale";
    const bool found = previous ? options->GetPreviousCacheFile(from, track) : options->GetNextCacheFile(from, track);
    if (!found) {
      EXPECT_EQ(track.strArtist + track.strCacheTime + track.strFilePath + track.strBitRate, "");
      return "none";
    }
    return track.strCacheTime;
  }
  // A cache folder with the given files; returns the folder with a final "/".
  QString CacheFolder(const QString& working, const QStringList& files) {
    // Files go under root/working/RewindCache/, each holding its own name as content.
    const QString folder = root + '/' + working + "/RewindCache/";
    QDir().mkpath(folder);
    for (const QString& name : files) WriteFile(folder + name, name.toUtf8());
    return folder;
  }
  // "<missing>" differs from any content written here, so a file that is not there cannot pass for
  // one that is.
  static QString Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<missing>");
  }
  std::unique_ptr<classOptions> options;
};

}  // namespace

// An empty index finds nothing in either direction and its list is no table.
TEST_F(CacheIndexTest, StepsBackAndForthAroundThreeTracks) {
  EXPECT_EQ(Step(true, ""), "none");
  EXPECT_EQ(Step(false, "2024-05-01 10:00:00"), "none");
  RecordSet list;
  options->GetCachedFileList(list);
  EXPECT_FALSE(list.IsTable());

  // Added out of time order, so stepping must follow the cache time, not the order of insertion;
  // the cases show that previous from "" gives the newest track, next from "" gives none, and a
  // time between tracks, 10:05:30, steps back to 10:04.
  Add("2024-05-01 10:04:00", "/cache/b.mp3");
  Add("2024-05-01 10:00:00", "/cache/a.mp3");
  Add("2024-05-01 10:08:00", "/cache/c.mp3");
  struct Case {
    bool previous;
    const char* from;
    const char* found;
  } cases[] = {
      {true, "", "2024-05-01 10:08:00"},
      {true, "2024-05-01 10:08:00", "2024-05-01 10:04:00"},
      {true, "2024-05-01 10:04:00", "2024-05-01 10:00:00"},
      {true, "2024-05-01 10:00:00", "none"},
      {false, "2024-05-01 10:00:00", "2024-05-01 10:04:00"},
      {false, "2024-05-01 10:04:00", "2024-05-01 10:08:00"},
      {false, "2024-05-01 10:08:00", "none"},
      {false, "", "none"},
      {true, "2024-05-01 10:05:30", "2024-05-01 10:04:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Step(c.previous, c.from), c.found) << c.previous << " " << c.from;

  CachedTrack track;
  ASSERT_TRUE(options->GetPreviousCacheFile("2024-05-01 10:08:00", track));
  EXPECT_EQ(track.strArtist, "Artist 04:00");
  EXPECT_EQ(track.strFilePath, "/cache/b.mp3");
  EXPECT_EQ(track.strStationWebAddress, "http://127.0.0.1/");
  // 245 seconds read as 0:04:05 and 128000 as "128K/sec".
  EXPECT_EQ(track.strDuration, "0:04:05");
  EXPECT_EQ(track.strBitRate, "128K/sec");

  // A time that is not a date raises StoreError rather than finding nothing.
  EXPECT_THROW(options->GetPreviousCacheFile("yesterday", track), StoreError);
}

// Two tracks at one second are one step: next from 10:00 lands on 10:04, and next from 10:04
// passes over the other 10:04 track to 10:08.
TEST_F(CacheIndexTest, TracksOfOneSecondAreOneStep) {
  Add("2024-05-01 10:00:00", "/cache/a.mp3");
  Add("2024-05-01 10:04:00", "/cache/b1.mp3");
  Add("2024-05-01 10:04:00", "/cache/b2.mp3");
  Add("2024-05-01 10:08:00", "/cache/c.mp3");
  EXPECT_EQ(Step(false, "2024-05-01 10:00:00"), "2024-05-01 10:04:00");
  EXPECT_EQ(Step(false, "2024-05-01 10:04:00"), "2024-05-01 10:08:00");
}

TEST_F(CacheIndexTest, DurationAndBitrateTexts) {
  // Hours are not capped at 24: 400000 seconds are 111 hours (399600 s), 6 minutes and 40 seconds;
  // an empty variant reads as zero and the string "61" is taken as a number.
  const std::pair<QVariant, const char*> durations[] = {{59, "0:00:59"},    {245, "0:04:05"},     {3600, "1:00:00"},
                                                        {3725, "1:02:05"},  {36000, "10:00:00"},  {QVariant(), "0:00:00"},
                                                        {"61", "0:01:01"},  {400000, "111:06:40"}};
  for (const auto& [seconds, text] : durations) EXPECT_EQ(CacheDurationText(seconds), text) << text;

  // Bits are shown in thousands with the system's decimal point: 44100 gives 44.1, 1411200 gives
  // 1411.2, and whole thousands such as 128000 show no fraction.
  const QString point = QLocale::system().decimalPoint();
  const std::pair<QVariant, QString> bitrates[] = {{128000, "128K/sec"},
                                                   {44100, "44" + point + "1K/sec"},
                                                   {22050, "22" + point + "05K/sec"},
                                                   {1411200, "1411" + point + "2K/sec"},
                                                   {QVariant(), "0K/sec"}};
  for (const auto& [bits, text] : bitrates) EXPECT_EQ(CacheBitrateText(bits), text);
  // A duration that is not a number raises StoreError.
  EXPECT_THROW(CacheDurationText("long"), StoreError);
}

TEST_F(CacheIndexTest, ListIsNewestFirstAndDeletionIsByExactPath) {
  Add("2024-05-01 10:00:00", "/cache/Old.mp3", 59, 44100);
  Add("2024-05-01 10:04:00", "/cache/New.mp3", 60, 128000);
  RecordSet list;
  options->GetCachedFileList(list);
  // Row 0 holds the column names and rows 1 and 2 the tracks, newest first, so the 10:04 track is
  // row 1 and the upper bound is 2.
  ASSERT_EQ(list.UpperBound(), 2);
  QStringList header;
  for (int c = 0; c < list.ColumnCount(); ++c) header << ToText(list.At(0, c));
  EXPECT_EQ(header.join(','),
            "CacheTime,Genre,Artist,Track,DurationSec,Bitrate,StationName,StationWebAddress,FilePath");
  EXPECT_EQ(ToText(list.At(1, kCachedFilePath)), "/cache/New.mp3");
  EXPECT_EQ(ToText(list.At(1, kCachedCacheTime)), "2024-05-01 10:04:00");
  EXPECT_EQ(ToLong(list.At(2, kCachedBitrate)), 44100);
  EXPECT_EQ(ToLong(list.At(2, kCachedDurationSec)), 59);

  // Deletion matches the path exactly, case included: the lower-case spelling removes nothing and
  // both rows remain.
  options->DeleteCachedFile("/cache/old.mp3");
  EXPECT_EQ(Scalar("SELECT count(*) FROM RewindCache"), "2");
  options->DeleteCachedFile("/cache/Old.mp3");
  EXPECT_EQ(Table("SELECT FilePath FROM RewindCache"), "/cache/New.mp3");
}

TEST_F(CacheIndexTest, MovingTheCacheMovesEveryTrackAndRemovesTheOldFolder) {
  const QString from = CacheFolder("old", {"a.mp3", "b.mp3", "c.wma"});
  const QString to = CacheFolder("new", {});
  Add("2024-05-01 10:08:00", from + "c.wma");
  Add("2024-05-01 10:00:00", from + "a.mp3");
  Add("2024-05-01 10:04:00", from + "b.mp3");
  // The old folder is given with a final "/" and the new one without; the moved paths still come
  // out as folder, "/", name.
  options->TransportCacheFiles(root + "/old/", root + "/new");

  EXPECT_EQ(Table("SELECT FilePath FROM RewindCache ORDER BY CacheTime"), to + "a.mp3;" + to + "b.mp3;" + to + "c.wma");
  for (const char* name : {"a.mp3", "b.mp3", "c.wma"}) EXPECT_EQ(Content(to + name), name);
  // Once every file has left it, the old folder is removed.
  EXPECT_FALSE(QFileInfo::exists(from));
}

TEST_F(CacheIndexTest, MovingTheCacheNeverReplacesAFileTheTrackTakesAFreeName) {
  const QString name = "It's \"Live\" - so 'far' away.mp3";
  const QString numbered = "It's \"Live\" - so 'far' away (2).mp3";
  const QString from = CacheFolder("old", {name, "plain name.wma"});
  WriteFile(from + numbered, "second track");
  // The user's own files in the new folder, unknown to the index, and a
  // track of the index that already lives there under a name a moved track has.
  const QString to = CacheFolder("new", {});
  WriteFile(to + name, "the user's file");
  WriteFile(to + "plain name.wma", "the user's other file");
  WriteFile(to + "plain name (2).wma", "and another one");
  WriteFile(to + "indexed.mp3", "a track already here");
  WriteFile(from + "indexed.mp3", "a track moving in");
  Add("2024-05-01 10:00:00", from + name);
  Add("2024-05-01 10:02:00", from + numbered);
  Add("2024-05-01 10:04:00", from + "plain name.wma");
  Add("2024-05-01 10:06:00", to + "indexed.mp3");
  Add("2024-05-01 10:08:00", from + "indexed.mp3");
  // By time: the first track's name is taken by the user's file, so it gets "(2)", which is the
  // second track's own name, so that one becomes "(2) (2)"; "plain name" and "(2)" are taken,
  // giving "(3)"; the track already in the new folder stays, and the one arriving gets "indexed
  // (2)".
  options->TransportCacheFiles(root + "/old/", root + "/new/");

  // Every track moved and its row followed it. The second track's own name was
  // taken by the first one's free name, so it is numbered in turn.
  EXPECT_EQ(Table("SELECT FilePath FROM RewindCache ORDER BY CacheTime"),
            QStringList({to + numbered, to + "It's \"Live\" - so 'far' away (2) (2).mp3", to + "plain name (3).wma",
                         to + "indexed.mp3", to + "indexed (2).mp3"})
                .join(';'));
  EXPECT_EQ(Content(to + numbered), name);
  EXPECT_EQ(Content(to + "It's \"Live\" - so 'far' away (2) (2).mp3"), "second track");
  EXPECT_EQ(Content(to + "plain name (3).wma"), "plain name.wma");
  EXPECT_EQ(Content(to + "indexed (2).mp3"), "a track moving in");
  // The files that were there are untouched.
  EXPECT_EQ(Content(to + name), "the user's file");
  EXPECT_EQ(Content(to + "plain name.wma"), "the user's other file");
  EXPECT_EQ(Content(to + "plain name (2).wma"), "and another one");
  EXPECT_EQ(Content(to + "indexed.mp3"), "a track already here");
  EXPECT_FALSE(QFileInfo::exists(from));
  // Eight files: the four already there and the four that came.
  EXPECT_EQ(QDir(to).entryList(QDir::Files).size(), 8);  // four that were there, four that came
}

TEST_F(CacheIndexTest, AMoveThatFailsLeavesNoCopiesBehind) {
  const QString from = CacheFolder("old", {"a.mp3", "b.mp3"});
  const QString to = CacheFolder("new", {});
  Add("2024-05-01 10:00:00", from + "a.mp3");
  Add("2024-05-01 10:04:00", from + "b.mp3");
  // The trigger aborts the update of the b.mp3 row after a.mp3 has moved; the whole move must be
  // undone, rows and files alike, with nothing left in the new folder.
  Exec("CREATE TRIGGER NoSecondMove BEFORE UPDATE ON RewindCache WHEN OLD.FilePath LIKE '%b.mp3' "
       "BEGIN SELECT RAISE(ABORT, 'disk index broken'); END");
  const QString before = Table("SELECT FilePath FROM RewindCache ORDER BY CacheTime");
  // The failure's text must start with the trigger's message.
  EXPECT_TRUE(FailureOf([&] { options->TransportCacheFiles(root + "/old/", root + "/new/"); })
                  .startsWith("disk index broken"));
  EXPECT_EQ(Table("SELECT FilePath FROM RewindCache ORDER BY CacheTime"), before);
  EXPECT_EQ(Content(from + "a.mp3"), "a.mp3");
  EXPECT_EQ(Content(from + "b.mp3"), "b.mp3");
  EXPECT_TRUE(QDir(to).entryList(QDir::Files).isEmpty());
}

// gone.mp3 has no file and ".." names no file, so their rows keep the old paths while a.mp3 moves;
// unindexed.mp3 is not in the index and stays, so the old folder is kept.
TEST_F(CacheIndexTest, MovingTheCacheLosesNothingWhenFilesCannotMove) {
  const QString from = CacheFolder("old", {"a.mp3", "unindexed.mp3"});
  const QString to = CacheFolder("new", {});
  Add("2024-05-01 10:00:00", from + "a.mp3");
  Add("2024-05-01 10:08:00", from + "gone.mp3");
  Add("2024-05-01 10:09:00", from + "..");
  options->TransportCacheFiles(root + "/old/", root + "/new/");

  EXPECT_EQ(Table("SELECT FilePath FROM RewindCache ORDER BY CacheTime"),
            to + "a.mp3;" + from + "gone.mp3;" + from + "..");
  EXPECT_EQ(Content(to + "a.mp3"), "a.mp3");
  EXPECT_FALSE(QFileInfo::exists(from + "a.mp3"));
  EXPECT_EQ(Content(from + "unindexed.mp3"), "unindexed.mp3");

  // Nowhere to move to: nothing changes.
  Add("2024-05-01 10:10:00", from + "unindexed.mp3");
  const QString before = Table("SELECT FilePath FROM RewindCache ORDER BY CacheTime");
  // The destination does not exist, so neither the rows nor the files change.
  options->TransportCacheFiles(root + "/old/", root + "/missing/");
  EXPECT_EQ(Table("SELECT FilePath FROM RewindCache ORDER BY CacheTime"), before);
  EXPECT_EQ(Content(from + "unindexed.mp3"), "unindexed.mp3");
}

// Each destination spells the same folder, through "./", a symbolic link, a double slash or "..",
// so none of them may move anything.
TEST_F(CacheIndexTest, TwoSpellingsOfOneFolderAreNoMove) {
  const QString from = CacheFolder("work", {"a.mp3", "b.mp3"});
  Add("2024-05-01 10:00:00", from + "a.mp3");
  Add("2024-05-01 10:04:00", from + "b.mp3");
  ASSERT_TRUE(QFile::link(root + "/work", root + "/link"));
  const QString before = Table("SELECT FilePath FROM RewindCache ORDER BY CacheTime");
  for (const QString& to : {root + "/work/./", root + "/link/", root + "//work", root + "/other/../work/"}) {
    options->TransportCacheFiles(root + "/work/", to);
    EXPECT_EQ(Table("SELECT FilePath FROM RewindCache ORDER BY CacheTime"), before) << to.toStdString();
    EXPECT_EQ(Content(from + "a.mp3"), "a.mp3") << to.toStdString();
    EXPECT_EQ(Content(from + "b.mp3"), "b.mp3") << to.toStdString();
  }
}

TEST_F(CacheIndexTest, CompactingShrinksTheFile) {
  // Inserts 200 rows, each path 2000 hex characters from a 1000-byte zero blob plus its number,
  // then deletes them, leaving free pages that compacting must give back.
  Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
       "INSERT INTO RewindCache (FilePath) SELECT hex(zeroblob(1000)) || i FROM n");
  Exec("DELETE FROM RewindCache");
  const qint64 before = QFileInfo(classOptions::DatabasePath()).size();
  options->CompactSQLiteDB();
  EXPECT_LT(QFileInfo(classOptions::DatabasePath()).size(), before);
}
