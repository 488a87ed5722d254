// The cached tracks dialog on a real cache index: dropping entries whose
// files are gone, the list's texts and order, playing and capturing.
#include "player/common/message_box.h"
#include "player/dialogs/frmGoBack.h"
#include "player/main_window/main_window_link.h"
#include "store/database/record_set.h"
#include "store/database/value_conversion.h"
#include "tests/player/dialogs/dialog_test_support.h"
#include "tests/player/support/main_window_fixture.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTreeWidget>

namespace player {

// Hands tests the dialog's list widget and its header-click handler; it holds a reference, so it
// must not outlive the dialog.
class frmGoBackTestAccess {
 public:
  explicit frmGoBackTestAccess(frmGoBack& form) : f(form) {}
  QTreeWidget& List() { return *f.lvCachedFiles; }
  void ClickHeader(int column) { f.lvCachedFiles_ColumnClick(column); }

 private:
  frmGoBack& f;
};

namespace {

// Fields left out keep these defaults: Jazz, 245 s and 128000 bps.
struct Track {
  QString time;  // stored cache time
  QString file;  // name in the cache folder; "" for an entry without a file path
  QString artist;
  QString station;
  QString genre = "Jazz";
  qint32 durationSec = 245;
  qint32 bitrate = 128000;
};

class CachedTracksTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Every test gets its own cache and record folders under Root(); pointing the store at
    // recordDir sends captures there.
    cacheDir = Root() + "/cache/RewindCache/";
    recordDir = Root() + "/record/";
    QDir().mkpath(cacheDir);
    QDir().mkpath(recordDir);
    Store().SetRecordDirectory(recordDir);
  }

  // Adds the track to the index and, unless told otherwise, its file (10 bytes).
  void Add(const Track& track, int fileBytes = 10) {
    // An empty name is indexed with an empty path, and no file is written for it.
    const QString path = track.file.isEmpty() ? QString() : cacheDir + track.file;
    // With fileBytes -1, no file is written but the entry is still indexed, with that size; with
    // 0, an empty file is written.
    if (!path.isEmpty() && fileBytes >= 0) WriteTestFile(path, fileBytes);
    // Titles are "Title of " plus the file name, and every entry shares one station URL.
    Store().AddCachedFile(ToDate(track.time), path, track.artist, "Title of " + track.file, track.genre,
                          track.station, "http://station.example/", track.durationSec, track.bitrate, fileBytes);
  }

  // Column `column` of every row, top to bottom.
  static QStringList Column(const QTreeWidget& list, int column) {
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i) texts << list.topLevelItem(i)->text(column);
    return texts;
  }
  static void Select(QTreeWidget& list, const QList<int>& rows) {
    list.clearSelection();
    for (int row : rows) list.topLevelItem(row)->setSelected(true);
    // NoUpdate moves the current item without disturbing the selection just made.
    if (!rows.isEmpty()) list.setCurrentItem(list.topLevelItem(rows.first()), 0, QItemSelectionModel::NoUpdate);
  }
  QStringList IndexedFiles() {
    RecordSet rows;
    Store().GetCachedFileList(rows);
    QStringList files;
    // Rows are 1-based up to UpperBound; only the text after the last '/' is kept, so an empty
    // path stays "".
    for (int i = 1; i <= rows.UpperBound(); ++i) files << ToText(rows.At(i, kCachedFilePath)).section('/', -1);
    return files;
  }

  QString cacheDir;
  QString recordDir;
};

TEST_F(CachedTracksTest, EntriesWhoseFilesAreGoneEmptyOrUnreadableAreDropped) {
  Add({"2024-05-01 10:00:00", "good.mp3", "A", "S"});
  Add({"2024-05-01 10:01:00", "gone.mp3", "A", "S"}, -1);
  Add({"2024-05-01 10:02:00", "empty.mp3", "A", "S"}, 0);
  Add({"2024-05-01 10:03:00", "folder.mp3", "A", "S"}, -1);
  // A folder at the track's path exists but cannot be read as a file.
  QDir().mkpath(cacheDir + "folder.mp3");  // cannot be read as a file
  Add({"2024-05-01 10:04:00", "", "A", "S"});
  frmGoBack dialog(Link(), nullptr);
  // Only the fileless entry and good.mp3 stay, newest first: the missing, empty and folder entries
  // are dropped.
  EXPECT_EQ(Column(frmGoBackTestAccess(dialog).List(), 0),
            (QStringList{"2024-05-01 10:04:00", "2024-05-01 10:00:00"}));
  // The dropped entries are gone from the index too, not just from the list.
  EXPECT_EQ(IndexedFiles(), (QStringList{"", "good.mp3"}));
  // Dropping entries shows no message box.
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(CachedTracksTest, RowsShowTheTrackDetailsNewestFirst) {
  Add({"2024-05-01 10:00:00", "a.mp3", "Artist A", "Station A", "Jazz", 245, 128000});
  Add({"2024-05-02 09:00:00", "b.mp3", "Artist B", "Station B", "Rock", 3725, 22050});
  frmGoBack dialog(Link(), nullptr);
  QTreeWidget& list = frmGoBackTestAccess(dialog).List();
  // The hidden column holds the time as yyyy/MM/dd, which sorts correctly as text.
  EXPECT_EQ(list.headerItem()->text(7), "TimeSorted");
  EXPECT_TRUE(list.isColumnHidden(7));
  QStringList rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    QStringList texts;
    for (int column = 0; column < 8; ++column) texts << list.topLevelItem(i)->text(column);
    rows << texts.join('|');
  }
  // 3725 s shows as 1:02:05 and 245 s as 0:04:05, while 22050 bps shows as 22.05K/sec and 128000
  // bps as 128K/sec.
  EXPECT_EQ(rows, (QStringList{
                      "2024-05-02 09:00:00|Rock|Artist B|Title of b.mp3|1:02:05|22.05K/sec|Station B|"
                      "2024/05/02 09:00:00",
                      "2024-05-01 10:00:00|Jazz|Artist A|Title of a.mp3|0:04:05|128K/sec|Station A|2024/05/01 10:00:00",
                  }));
  // Nothing is playing from the cache: the newest row is selected.
  EXPECT_EQ(list.selectedItems(), QList<QTreeWidgetItem*>{list.topLevelItem(0)});
}

TEST_F(CachedTracksTest, HeaderClicksSortAsTextAndTimeByItsSortableColumn) {
  Add({"2024-05-01 10:00:00", "a.mp3", "A", "S", "Rock", 60, 56000});
  Add({"2024-05-03 10:00:00", "b.mp3", "B", "S", "Jazz", 60, 128000});
  Add({"2024-05-02 10:00:00", "c.mp3", "C", "S", "Blues", 60, 64000});
  frmGoBack dialog(Link(), nullptr);
  frmGoBackTestAccess form(dialog);
  QTreeWidget& list = form.List();
  // Newest first: B (05-03), C (05-02), A (05-01).
  EXPECT_EQ(Column(list, 2), (QStringList{"B", "C", "A"}));
  // The first click on the time column sorts ascending; the second reverses it.
  form.ClickHeader(0);
  EXPECT_EQ(Column(list, 2), (QStringList{"A", "C", "B"}));
  form.ClickHeader(0);
  EXPECT_EQ(Column(list, 2), (QStringList{"B", "C", "A"}));
  form.ClickHeader(1);
  // Genre is sorted as text.
  EXPECT_EQ(Column(list, 1), (QStringList{"Blues", "Jazz", "Rock"}));
  form.ClickHeader(5);
  // Bitrate sorts as text, so "128K/sec" comes before "56K/sec" and "64K/sec", because '1' < '5' <
  // '6'; the second click reverses this.
  EXPECT_EQ(Column(list, 5), (QStringList{"128K/sec", "56K/sec", "64K/sec"}));
  form.ClickHeader(5);
  EXPECT_EQ(Column(list, 5), (QStringList{"64K/sec", "56K/sec", "128K/sec"}));
}

TEST_F(CachedTracksTest, TheTrackPlayingIsSelectedAndPlayGoesToTheMainWindow) {
  Add({"2024-05-01 10:00:00", "a.mp3", "Artist A", "Station A", "Jazz", 245, 128000});
  Add({"2024-05-02 10:00:00", "b.mp3", "Artist B", "Station B"});
  Add({"2024-05-03 10:00:00", "", "Artist C", "Station C"});
  // The cache time matches track A, so its row is selected even though it is the oldest.
  Link().cacheTime = "2024-05-01 10:00:00";
  frmGoBack dialog(Link(), nullptr);
  // Shown so that isVisible() shows whether a play closed the dialog.
  dialog.show();
  QTreeWidget& list = frmGoBackTestAccess(dialog).List();
  ASSERT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(list.selectedItems()[0]->text(2), "Artist A");

  // A row without a file plays nothing and keeps the dialog open.
  Select(list, {0});
  // Row 0 is the newest entry, which has no file.
  dialog.PlaySelectedTrack();
  EXPECT_TRUE(Link().events.isEmpty());
  EXPECT_TRUE(dialog.isVisible());

  QSignalSpy finished(&dialog, &QDialog::finished);
  // Row 2 is track A, the oldest.
  Select(list, {2});
  dialog.PlaySelectedTrack();
  // One event carries the time, station URL, station, bitrate, artist, title and path, joined by
  // '|'.
  EXPECT_EQ(Link().events, QStringList{"LoadCachedFile|2024-05-01 10:00:00|http://station.example/|Station A|128000|"
                                       "Artist A|Title of a.mp3|" +
                                       cacheDir + "a.mp3"});
  // A successful play finishes the dialog once.
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(CachedTracksTest, CaptureCopiesTheSelectedTracksIntoStationAndArtistFolders) {
  Add({"2024-05-01 10:00:00", "one.mp3", "Band", "Jazz FM"});
  Add({"2024-05-01 10:01:00", "two.mp3", "Band", "Jazz FM"});
  Add({"2024-05-01 10:02:00", "nameless.mp3", "", "Jazz FM"});
  Add({"2024-05-01 10:03:00", "climber.mp3", "..", ".."});
  Add({"2024-05-01 10:04:00", "", "Band", "Jazz FM"});
  Add({"2024-05-01 10:05:00", "unselected.mp3", "Band", "Jazz FM"});
  frmGoBack dialog(Link(), nullptr);
  QTreeWidget& list = frmGoBackTestAccess(dialog).List();
  // Newest first, the rows are: 0 unselected, 1 fileless, 2 climber, 3 nameless, 4 two, 5 one; row
  // 0 is left out.
  Select(list, {1, 2, 3, 4, 5});
  dialog.CaptureSelectedTracks();

  // Exactly one message: skipping the fileless row raises none of its own.
  EXPECT_EQ(MessageTexts(), QStringList{"The selected tracks have been captured."});
  EXPECT_EQ(Messages()[0].title, "Capture Tracks");
  EXPECT_EQ(Messages()[0].icon, static_cast<int>(MessageIcon::Information));
  EXPECT_TRUE(QFile::exists(recordDir + "Jazz FM/Band/one.mp3"));
  EXPECT_TRUE(QFile::exists(recordDir + "Jazz FM/Band/two.mp3"));
  EXPECT_TRUE(QFile::exists(recordDir + "Jazz FM/_Unknown Artist_/nameless.mp3"));
  // A station or artist of ".." goes into the unknown folders, so no copy lands in Root().
  EXPECT_TRUE(QFile::exists(recordDir + "_Unknown Station_/_Unknown Artist_/climber.mp3"));
  EXPECT_FALSE(QFile::exists(recordDir + "Jazz FM/Band/unselected.mp3"));
  EXPECT_FALSE(QFile::exists(Root() + "/climber.mp3"));
  // Capturing leaves the dialog's result at 0.
  EXPECT_TRUE(dialog.result() == 0);
}

TEST_F(CachedTracksTest, ACaptureThatFailsSaysSoAndKeepsWhatWasCopied) {
  Add({"2024-05-01 10:00:00", "one.mp3", "Band", "Jazz FM"});
  Add({"2024-05-01 10:01:00", "two.mp3", "Band", "Rock FM"});
  // A file where the second track's station folder would go.
  WriteTestFile(recordDir + "Rock FM", 1);
  frmGoBack dialog(Link(), nullptr);
  QTreeWidget& list = frmGoBackTestAccess(dialog).List();
  Select(list, {0, 1});
  dialog.CaptureSelectedTracks();
  // The failure gives exactly one message, with a critical icon.
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].text.startsWith(
      "An unexpected error occurred while attempting to capture the selected tracks: "));
  EXPECT_EQ(Messages()[0].title, "Capture Tracks");
  EXPECT_EQ(Messages()[0].icon, static_cast<int>(MessageIcon::Critical));
  // The list is newest first: Rock FM's track came first and stopped the capture.
  EXPECT_FALSE(QFile::exists(recordDir + "Jazz FM/Band/one.mp3"));
}

TEST_F(CachedTracksTest, AnEmptyCacheShowsAnEmptyListAndEveryActionDoesNothing) {
  frmGoBack dialog(Link(), nullptr);
  frmGoBackTestAccess form(dialog);
  EXPECT_EQ(form.List().topLevelItemCount(), 0);
  dialog.PlaySelectedTrack();
  dialog.CaptureSelectedTracks();
  // A header click on an empty list is harmless too.
  form.ClickHeader(1);
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_TRUE(Link().events.isEmpty());
}

// Play on the loaded main window: the track becomes the cached track playing.
class CachedTracksOnTheMainWindowTest : public MainWindowFixture {};

TEST_F(CachedTracksOnTheMainWindowTest, PlayLoadsTheTrackInTheMainWindow) {
  // The real main window's store and session are used instead of the test link.
  ASSERT_TRUE(LoadMainWindow());
  classOptions& options = Main().Session().Store();
  const QString path = options.WorkingDirectory() + "RewindCache/track.mp3";
  WriteTestFile(path, 10);
  options.AddCachedFile(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0)), path, "Artist", "Track", "Jazz", "Station",
                        "http://station.example/", 60, 128000, 10);
  frmGoBack dialog(MakeMainWindowLink(Main()), &Main());
  QSignalSpy finished(&dialog, &QDialog::finished);
  // Nothing was selected by hand: the newest row, selected when the dialog opened, is the one
  // played.
  dialog.PlaySelectedTrack();
  // The session's cache time becomes the track's time as text.
  EXPECT_EQ(Main().Session().CacheTime(), "2024-05-01 10:00:00");
  EXPECT_EQ(finished.count(), 1);
}

}  // namespace
}  // namespace player
