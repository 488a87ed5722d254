// The options dialog on a real store, with temporary folders, scripted
// message boxes and the recording engine: OK's checks, storing, moving the
// cache, re-fetching the catalog, Add Current and the closing question.
#include "engine/application/application_interface.h"
#include "player/common/message_box.h"
#include "player/controls/image_button.h"
#include "player/dialogs/frmConfigureFavoriteStations.h"
#include "player/dialogs/frmOptions.h"
#include "player/dialogs/option_lists.h"
#include "player/main_window/main_window_link.h"
#include "store/database/db_link.h"
#include "store/database/record_set.h"
#include "store/database/value_conversion.h"
#include "store/options/class_options.h"
#include "tests/player/dialogs/dialog_test_support.h"
#include "tests/player/dialogs/options_test_access.h"
#include "tests/player/support/main_window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace player {

namespace {

// Each test starts with existing cache and record folders in its own folder, 100 stored as the
// rewind space and 0 as the broadcasting ceiling.
class OptionsDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    cacheDir = Root() + "/cache/";
    recordDir = Root() + "/record/";
    // The cache folder gets its RewindCache subfolder up front; a cache whose RewindCache cannot
    // be used is refused (see the blocked case below).
    QDir().mkpath(cacheDir + "RewindCache");
    QDir().mkpath(recordDir);
    Store().SetWorkingDirectory(cacheDir);
    Store().SetRecordDirectory(recordDir);
    Store().SetMaxRewindSpace(100);
    // 0 means no ceiling; the rate combo shows it as "ALL", as the catalog test below relies on.
    Store().SetMaxBroadcastingRate(0);
  }

  // Opens the dialog as the main window does (shown, so focus and closing work).
  std::unique_ptr<frmOptions> Open() {
    auto dialog = std::make_unique<frmOptions>(Link(), nullptr);
    // Shown at once, since the focus checks and close() need a visible window.
    dialog->show();
    return dialog;
  }

  QString cacheDir;
  QString recordDir;
};

TEST_F(OptionsDialogTest, LoadShowsTheStoredOptions) {
  Store().SetFavoriteList({"", "Jazz FM", "Rock"}, {0, 128, 56}, {0, 99, 3});
  Store().SetRestrictionArtists(2, {"", "Abba"});
  Store().SetMaxBroadcastingRate(56);
  auto dialog = Open();
  frmOptionsTestAccess form(*dialog);
  // The index-0 placeholder is not counted, so two named favourites give "[2]".
  EXPECT_EQ(form.FavoriteText().text(), "[2] favorite stations");
  // Restriction type 2 is shown as the excluding kind.
  EXPECT_EQ(form.RestrictionText().text(), "Artist Restrictions: Exclude selected artists");
  EXPECT_EQ(form.RecentCount().currentIndex(), 2);
  EXPECT_EQ(form.MaxRewindCache().text(), "100");
  EXPECT_EQ(form.CacheLocation().text(), cacheDir);
  EXPECT_EQ(form.RecordingLocation().text(), recordDir);
  EXPECT_EQ(form.OutputFormat().currentText(), "MP3");
  EXPECT_EQ(form.MaxRate().currentText(), "56");
  EXPECT_EQ(form.Version().text(), "1.00.000");
  EXPECT_EQ(dialog->CurrentPage(), 1);
  EXPECT_FALSE(dialog->g_bChangesMade);
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(OptionsDialogTest, StoredValuesNoListCanShowTakeTheNearestChoice) {
  // Neither 15 nor format 5 is among the combos' choices; the dialog falls back to the nearest
  // ones, "10" and "WMA", without a message.
  Store().SetNumHistoryStations(15);
  Store().SetOutputFormat(5);
  auto dialog = Open();
  frmOptionsTestAccess form(*dialog);
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(form.RecentCount().currentText(), "10");
  EXPECT_EQ(form.OutputFormat().currentText(), "WMA");
}

TEST_F(OptionsDialogTest, AFailureWhileLoadingIsShownAndClosesTheDialogWithoutAQuestion) {
  DBLink raw;
  raw.ConnectSQLite(classOptions::DatabasePath());
  // A text in a numeric column makes loading fail; the dialog reports the failure and closes
  // itself.
  raw.ExecSQL("UPDATE Options SET ArtistRestrictionType = 'abc'");
  auto dialog = Open();
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  // The spy is made after Open returns and still sees finished, so the close comes later through
  // the event loop; hence the wait.
  ASSERT_TRUE(finished.wait(5000));
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].text.startsWith("An unexpected error occurred: ")) << Messages()[0].text.toStdString();
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OptionsDialogTest, OkWithNothingChangedClosesWithoutChecks) {
  // With nothing changed, OK skips every check, so the missing record folder is neither questioned
  // nor made again.
  QDir(recordDir).removeRecursively();  // a stored folder that is gone is not looked at
  auto dialog = Open();
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  frmOptionsTestAccess(*dialog).OK();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_TRUE(EngineCalls().isEmpty());
  EXPECT_FALSE(QDir(recordDir).exists());
}

// Each entry that OK refuses: the Recording page with the box concerned, the
// message (or none after No to a question), the dialog still open and nothing
// stored or handed to the engine.
TEST_F(OptionsDialogTest, RefusedEntriesKeepTheDialogOpenAndStoreNothing) {
  const QString spaceMessage = "Please enter a valid size for the Maximum Disk Space of cached files.";
  const QString newFolder = Root() + "/new/folder";
  const QString cacheSpecification =
      "Please enter a valid folder specification for the location of the Cached Files.";
  const QString recordSpecification =
      "Please enter a valid folder specification for the location of the Recorded Files.";
  const QString cacheUnusable =
      "Unable to create folder for the Cached Files.  Please enter a valid folder specification.";
  const QString recordUnusable =
      "Unable to create folder for the Recorded Files.  Please enter a valid folder specification.";
  const QString cacheQuestion =
      "The specified folder for the Cached Files does not exist.  Would you like the folder created?";
  const QString recordQuestion =
      "The specified folder for the Recorded Files does not exist.  Would you like the folder created?";
  // A file where a folder of the path should be.
  const QString aFile = Root() + "/afile";
  // Opening for writing makes an empty file, used as a path part that cannot be a folder.
  ASSERT_TRUE(QFile(aFile).open(QIODevice::WriteOnly));
  // A cache folder whose RewindCache is a file.
  const QString blockedCache = Root() + "/blocked/";
  QDir().mkpath(blockedCache);
  // RewindCache exists here as a file, so the cache folder is refused although the folder itself
  // exists.
  ASSERT_TRUE(QFile(blockedCache + "RewindCache").open(QIODevice::WriteOnly));
  // A cache folder whose existing RewindCache is a place no file can be made in.
  const QString unwritableCache = Root() + "/unwritable/";
  QDir().mkpath(unwritableCache);
  // A link to /proc makes RewindCache an existing folder in which no file can be made.
  ASSERT_TRUE(QFile::link("/proc", unwritableCache + "RewindCache"));
  // answers feeds the message-box queue, expectedMessages lists every box in order, and focusBox
  // indexes the boxes array below.
  struct Case {
    QString space, cache, record;
    QList<int> answers;
    QStringList expectedMessages;
    QString expectedTitle;  // of the last message
    int focusBox;           // 0 space, 1 cache, 2 record
  } cases[] = {
      {"", cacheDir, recordDir, {}, {spaceMessage}, "Cached Files Disk Space", 0},
      {"  ", cacheDir, recordDir, {}, {spaceMessage}, "Cached Files Disk Space", 0},
      {"abc", cacheDir, recordDir, {}, {spaceMessage}, "Cached Files Disk Space", 0},
      {"-1", cacheDir, recordDir, {}, {spaceMessage}, "Cached Files Disk Space", 0},
      {"12.5", cacheDir, recordDir, {}, {spaceMessage}, "Cached Files Disk Space", 0},
      {"50", "  ", recordDir, {},
       {"Please enter a valid folder specification for the location of the Cached Files."}, "Cached Files", 1},
      {"50", cacheDir, "", {},
       {"Please enter a valid folder specification for the location of the Recorded Files."}, "Recorded Files", 2},
      {"50", newFolder, recordDir, {kAnswerNo}, {cacheQuestion}, "Cached Files", 1},
      {"50", cacheDir, newFolder, {kAnswerNo}, {recordQuestion}, "Recorded Files", 2},
      // Relative folders would mean another place whenever the program starts elsewhere.
      {"50", "relative/cache", recordDir, {kAnswerYes}, {cacheSpecification}, "Cached Files", 1},
      {"50", "existing", recordDir, {}, {cacheSpecification}, "Cached Files", 1},
      {"50", ".", recordDir, {}, {cacheSpecification}, "Cached Files", 1},
      {"50", cacheDir, "existing", {}, {recordSpecification}, "Recorded Files", 2},
      {"50", cacheDir, ".", {}, {recordSpecification}, "Recorded Files", 2},
      // Folders the program cannot write into, whoever runs it.
      {"50", unwritableCache, recordDir, {}, {cacheUnusable}, "Cached Files", 1},
      {"50", cacheDir, "/proc/", {}, {recordUnusable}, "Recorded Files", 2},
      // Folders that cannot be made: a file stands in the way.
      {"50", aFile + "/sub", recordDir, {kAnswerYes}, {cacheQuestion, cacheUnusable}, "Cached Files", 1},
      {"50", blockedCache, recordDir, {}, {cacheUnusable}, "Cached Files", 1},
      {"50", cacheDir, aFile + "/sub", {kAnswerYes}, {recordQuestion, recordUnusable}, "Recorded Files", 2},
      {"50", cacheDir, aFile, {kAnswerYes}, {recordQuestion, recordUnusable}, "Recorded Files", 2},
  };
  // "existing" and "." name folders of the current folder that exist.
  QDir().mkpath(Root() + "/current/existing/RewindCache");
  const QString ownCurrent = QDir::currentPath();
  // Relative names resolve against the current folder; switching it makes "existing" and "." real
  // folders, so they are refused for being relative, not for being missing.
  QDir::setCurrent(Root() + "/current");
  for (const Case& c : cases) {
    SCOPED_TRACE(("space '" + c.space + "' cache '" + c.cache + "' record '" + c.record + "'").toStdString());
    ClearMessages();
    fake_engine::Clear();
    Link().events.clear();
    // The player is on, so a wrongly accepted cache move would leave "stop player" in the events.
    Link().playerOn = true;
    // No declines to make a folder. Yes lets the attempt go ahead and fail, which adds the "Unable
    // to create" box after the question.
    AnswerMessages(c.answers);
    auto dialog = Open();
    frmOptionsTestAccess form(*dialog);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    form.MaxRewindCache().setText(c.space);
    form.CacheLocation().setText(c.cache);
    form.RecordingLocation().setText(c.record);
    form.OK();
    EXPECT_EQ(MessageTexts(), c.expectedMessages);
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_EQ(Messages().last().title, c.expectedTitle);
    EXPECT_EQ(finished.count(), 0);
    // Every refusal switches to page 2, where the three boxes are.
    EXPECT_EQ(dialog->CurrentPage(), 2);
    QLineEdit* boxes[] = {&form.MaxRewindCache(), &form.CacheLocation(), &form.RecordingLocation()};
    EXPECT_EQ(dialog->focusWidget(), boxes[c.focusBox]);
    // The box keeps what was typed (a folder with its final "/" added).
    const QString typed[] = {c.space, c.cache, c.record};
    EXPECT_TRUE(boxes[c.focusBox]->text().startsWith(typed[c.focusBox])) << boxes[c.focusBox]->text().toStdString();
    EXPECT_TRUE(dialog->g_bChangesMade);
    // Nothing was stored: the values from SetUp remain.
    EXPECT_EQ(Store().MaxRewindSpace(), 100);
    EXPECT_EQ(Store().WorkingDirectory(), cacheDir);
    EXPECT_EQ(Store().RecordDirectory(), recordDir);
    EXPECT_TRUE(EngineCalls().isEmpty());
    EXPECT_FALSE(Link().events.contains("stop player"));
    // A No answer, and every other refusal, leaves the new folder uncreated.
    EXPECT_FALSE(QDir(newFolder).exists());
    dialog->g_bChangesMade = false;
  }
  // Restores the process's current folder for the tests that follow.
  QDir::setCurrent(ownCurrent);
}

TEST_F(OptionsDialogTest, TypedFoldersAreWrittenWithSlashesAndAFinalSlash) {
  // Backslashes become '/' and a final '/' is added: Root()+"\typed\back" becomes
  // Root()+"/typed/back/", and the record box gives that plus "records/".
  for (const QString& typed : {Root() + "\\typed\\back", Root() + "/typed/forward"}) {
    SCOPED_TRACE(typed.toStdString());
    auto dialog = Open();
    frmOptionsTestAccess form(*dialog);
    form.CacheLocation().setText(typed);
    form.RecordingLocation().setText(typed + "\\records");
    form.OK();
    QString expected = typed;
    expected.replace('\\', '/');
    expected += '/';
    EXPECT_EQ(form.CacheLocation().text(), expected);
    EXPECT_EQ(Store().WorkingDirectory(), expected);
    EXPECT_EQ(Store().RecordDirectory(), expected + "records/");
    // Making a cache folder also makes its RewindCache subfolder.
    EXPECT_TRUE(QDir(expected + "RewindCache").exists());
    EXPECT_TRUE(QDir(expected + "records").exists());
    // Both folders were missing: each was offered and created.
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_EQ(Messages()[0].title, "Cached Files");
    EXPECT_EQ(Messages()[1].title, "Recorded Files");
    // Both creation questions got the default Yes, so OK stored the folders and closed the dialog.
    EXPECT_FALSE(dialog->isVisible());
    ClearMessages();
  }
}

TEST_F(OptionsDialogTest, FoldersBelowTheHomeFolderAreWrittenOut) {
  auto dialog = Open();
  frmOptionsTestAccess form(*dialog);
  form.CacheLocation().setText("~/cache");
  // '~' followed by either slash expands to HOME, which SetUp set to Root()+"/home".
  form.RecordingLocation().setText("~\\records");
  form.OK();
  const QString home = Root() + "/home/";
  EXPECT_EQ(form.CacheLocation().text(), home + "cache/");
  EXPECT_EQ(Store().WorkingDirectory(), home + "cache/");
  EXPECT_EQ(Store().RecordDirectory(), home + "records/");
  EXPECT_TRUE(QDir(home + "cache/RewindCache").exists());
  EXPECT_TRUE(QDir(home + "records").exists());
  EXPECT_EQ(Messages().size(), 2);  // the offers to make both folders
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OptionsDialogTest, TheSameFolderWrittenAnotherWayDoesNotMoveTheCache) {
  auto dialog = Open();
  frmOptionsTestAccess form(*dialog);
  // A doubled slash names the same folder as cacheDir, so OK does not count it as a new cache
  // folder.
  form.CacheLocation().setText(Root() + "//cache");
  Link().playerOn = true;
  Store().SetWorkingDirectory(Root() + "/elsewhere/");  // would be overwritten if the folder counted as new
  form.OK();
  // No move: there is no relocation box and the player is not stopped.
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(Store().WorkingDirectory(), Root() + "/elsewhere/");
  EXPECT_FALSE(Link().events.contains("stop player"));
}

// Adds a cached track whose file lies in the folder's RewindCache.
void AddCachedTrack(classOptions& store, const QString& folder, const QString& name, const QDateTime& when) {
  // Each track's file is made under RewindCache with 10 bytes, the size also stored with the row.
  const QString path = folder + "RewindCache/" + name;
  WriteTestFile(path, 10);
  store.AddCachedFile(when, path, "Artist", name, "Jazz", "Station", "http://station.example/", 60, 128000, 10);
}

TEST_F(OptionsDialogTest, MovingTheCacheWhileThePlayerIsOnStopsMovesAndStartsAgain) {
  const QDateTime when(QDate(2024, 5, 1), QTime(10, 0, 0));
  AddCachedTrack(Store(), cacheDir, "one.mp3", when);
  AddCachedTrack(Store(), cacheDir, "two.mp3", when.addSecs(60));
  // The player is on, so the move must stop it and power it on again.
  Link().playerOn = true;
  auto dialog = Open();
  frmOptionsTestAccess form(*dialog);
  const QString moved = Root() + "/moved/";
  QDir().mkpath(moved);
  form.CacheLocation().setText(moved);
  form.OK();

  // A single information box announces the stop before any file moves.
  EXPECT_EQ(MessageTexts(), QStringList{"Tolvarine will be stopped while the cache directory files are relocated.  "
                                        "Please standby..."});
  EXPECT_EQ(Messages()[0].title, "Cached Files");
  EXPECT_EQ(Messages()[0].icon, static_cast<int>(MessageIcon::Information));
  // The link stops the player and the engine stops its stream. The settings then reach the engine,
  // starting with the new folder, and finally the player powers on again.
  EXPECT_EQ(Link().events,
            (QStringList{"stop player", "engine:StopStream", "engine:SetWorkingDirectory",
                         "engine:SetRewindCacheEnabled", "engine:SetOutputFormat", "engine:SetRecordDirectory",
                         "engine:ClearInclusionArtists", "engine:ClearExclusionArtists", "power on"}));
  // Index 1 because StopStream is the first logged call.
  EXPECT_EQ(EngineCalls()[1], "SetWorkingDirectory(" + moved + ")");
  EXPECT_EQ(Store().WorkingDirectory(), moved);
  EXPECT_TRUE(QFile::exists(moved + "RewindCache/one.mp3"));
  EXPECT_TRUE(QFile::exists(moved + "RewindCache/two.mp3"));
  EXPECT_FALSE(QFile::exists(cacheDir + "RewindCache/one.mp3"));
  RecordSet rows;
  Store().GetCachedFileList(rows);
  ASSERT_EQ(rows.UpperBound(), 2);
  // The stored path of the cached file now points into the new folder.
  EXPECT_EQ(ToText(rows.At(1, kCachedFilePath)), moved + "RewindCache/two.mp3");
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OptionsDialogTest, MovingTheCacheWithThePlayerOffNeitherStopsNorStarts) {
  // The player stays off in this test.
  AddCachedTrack(Store(), cacheDir, "one.mp3", QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0)));
  auto dialog = Open();
  frmOptionsTestAccess form(*dialog);
  // Letter case makes another folder here.
  const QString moved = Root() + "/CACHE/";
  form.CacheLocation().setText(moved);
  form.OK();
  EXPECT_EQ(Messages().size(), 1);  // only the offer to create the new folder
  EXPECT_FALSE(Link().events.contains("stop player"));
  // With the player off there is no stop and no power-on, but the files still move.
  EXPECT_FALSE(Link().events.contains("power on"));
  EXPECT_EQ(Store().WorkingDirectory(), moved);
  EXPECT_TRUE(QFile::exists(moved + "RewindCache/one.mp3"));
}

TEST_F(OptionsDialogTest, OkHandsTheSettingsToTheEngineAndAskForTheWholeCatalogWhenTheCeilingChanged) {
  // Type 1 with two artists: after both lists are cleared, each name is sent as an inclusion
  // artist.
  Store().SetRestrictionArtists(1, {"", "Abba", "Queen"});
  struct Case {
    QString rate;
    qint32 storedBefore;
    QString space;
    QStringList expected;
  } cases[] = {
      {"56", 0, "0",
       {"GetMenuInfo(test-installation,2004-01-01 12:00:00,56,,0)", "SetWorkingDirectory(" + cacheDir + ")",
        "SetRewindCacheEnabled(0,0)", "SetOutputFormat(2)", "SetRecordDirectory(" + recordDir + ")",
        "ClearInclusionArtists()", "ClearExclusionArtists()", "AddInclusionArtist(Abba)",
        "AddInclusionArtist(Queen)"}},
      {"ALL", 56, "250",
       {"GetMenuInfo(test-installation,2004-01-01 12:00:00,0,,0)", "SetWorkingDirectory(" + cacheDir + ")",
        "SetRewindCacheEnabled(-1,250)", "SetOutputFormat(2)", "SetRecordDirectory(" + recordDir + ")",
        "ClearInclusionArtists()", "ClearExclusionArtists()", "AddInclusionArtist(Abba)",
        "AddInclusionArtist(Queen)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate.toStdString());
    // The stored ceiling differs from the one chosen, which makes OK ask GetMenuInfo with the new
    // rate: 56 goes out as 56, ALL as 0.
    Store().SetMaxBroadcastingRate(c.storedBefore);
    auto dialog = Open();
    frmOptionsTestAccess form(*dialog);
    fake_engine::Clear();
    form.MaxRate().setCurrentText(c.rate);
    // A space of 0 goes out as SetRewindCacheEnabled(0,0), and 250 as (-1,250).
    form.MaxRewindCache().setText(c.space);
    // Index 1 of the format combo is stored as format 2 and sent as SetOutputFormat(2).
    form.OutputFormat().setCurrentIndex(1);
    form.OK();
    EXPECT_EQ(EngineCalls(), c.expected);
    EXPECT_EQ(Store().MaxBroadcastingRate(), c.rate == "ALL" ? 0 : c.rate.toInt());
    EXPECT_EQ(Store().MaxRewindSpace(), c.space.toInt());
    EXPECT_EQ(Store().OutputFormat(), 2);
  }
}

TEST_F(OptionsDialogTest, AnAnnouncedCatalogIsFetchedThroughTheRefreshDialog) {
  Store().SetFavoriteList({"", "Kept"}, {0, 128}, {0, 99});
  // The menu answer names a catalog file with size 5000, which makes OK open the refresh dialog.
  fake_engine::SetMenuAnswer("/menu/full-catalog.txt", 5000);
  // The refresh dialog's engine "downloads" a file the import cannot use, so
  // the catalog stays as it is and the dialog closes.
  const QString downloaded = Root() + "/downloaded.txt";
  WriteTestFile(downloaded, 0);
  auto dialog = Open();
  // When the refresh dialog asks DownloadMenuUpdate, the hook posts the completion event carrying
  // the empty file's path.
  fake_engine::SetCallHook([downloaded](const fake_engine::Entry& call) {
    if (call.name == "DownloadMenuUpdate")
      fake_engine::Post(tolvarine_stream::kOnMenuUpdateComplete, {downloaded.toStdString()});
  });
  frmOptionsTestAccess form(*dialog);
  form.MaxRate().setCurrentText("128");
  // Cleared after the rate change, so GetMenuInfo is call 0.
  fake_engine::Clear();
  form.OK();
  const QStringList calls = EngineCalls();
  ASSERT_GE(calls.size(), 4);
  EXPECT_EQ(calls[0], "GetMenuInfo(test-installation,2004-01-01 12:00:00,128,,0)");
  // The refresh dialog's own engine sets its folder and downloads; then the options go to the main engine.
  EXPECT_EQ(calls.indexOf("DownloadMenuUpdate(/menu/full-catalog.txt)"), 2) << calls.join('\n').toStdString();
  // lastIndexOf picks the main engine's SetWorkingDirectory, not an earlier one from the refresh
  // dialog's engine.
  EXPECT_EQ(calls.lastIndexOf("SetWorkingDirectory(" + cacheDir + ")"), 3);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OptionsDialogTest, AddCurrentTellsStationsByNameAndBitrate) {
  auto dialog = Open();
  frmOptionsTestAccess form(*dialog);
  // With no station name yet, AddCurrent only warns and counts no change.
  form.AddCurrent();
  EXPECT_EQ(MessageTexts(), QStringList{"No station is currently playing.  Please select a station first."});
  EXPECT_FALSE(dialog->g_bChangesMade);

  const QString added = "This station has been added to your favorite list.";
  const QString already = "This station is already in your favorite list.";
  const struct {
    QString name;
    qint32 bitrate;
    QString message;
  } steps[] = {{"Jazz FM", 128, added}, {"Jazz FM", 128, already}, {"jazz fm", 128, added}, {"Jazz FM", 64, added}};
  for (const auto& step : steps) {
    ClearMessages();
    Link().stationName = step.name;
    Link().bitrate = step.bitrate;
    form.AddCurrent();
    EXPECT_EQ(MessageTexts(), QStringList{step.message}) << step.name.toStdString() << step.bitrate;
    EXPECT_EQ(Messages()[0].title, "Add Favorite Station");
  }
  // Three added and one refused give "[3]".
  EXPECT_EQ(form.FavoriteText().text(), "[3] favorite stations");
  EXPECT_TRUE(dialog->g_bChangesMade);
  form.OK();
  QStringList names;
  QList<qint32> bitrates;
  QList<qint16> presets;
  Store().GetFavoriteList(names, bitrates, presets);
  // The store hands them back by preset, name and bitrate.
  EXPECT_EQ(names, (QStringList{"", "Jazz FM", "Jazz FM", "jazz fm"}));
  EXPECT_EQ(bitrates, (QList<qint32>{0, 64, 128, 128}));
  // Each station that AddCurrent added carries preset 99.
  EXPECT_EQ(presets, (QList<qint16>{0, 99, 99, 99}));
}

TEST_F(OptionsDialogTest, CancelAfterAddCurrentAsksWhetherToSave) {
  Link().stationName = "Jazz FM";
  Link().bitrate = 128;
  // No discards the added favourite, leaving only the placeholder (size 1); Yes saves it (size 2).
  for (int answer : {int(kAnswerNo), int(kAnswerYes)}) {
    SCOPED_TRACE(answer);
    auto dialog = Open();
    frmOptionsTestAccess(*dialog).AddCurrent();
    // Drops the AddCurrent box, so only the closing question is checked.
    ClearMessages();
    AnswerMessages({answer});
    frmOptionsTestAccess(*dialog).Cancel();
    EXPECT_EQ(MessageTexts(), QStringList{"Configuration changes have been made.  Would you like to save your "
                                          "changes before closing this window?"});
    EXPECT_EQ(Messages()[0].title, "Configuration Changes");
    EXPECT_FALSE(dialog->isVisible());
    QStringList names;
    QList<qint32> bitrates;
    QList<qint16> presets;
    Store().GetFavoriteList(names, bitrates, presets);
    EXPECT_EQ(names.size(), answer == kAnswerYes ? 2 : 1);
  }
}

TEST_F(OptionsDialogTest, ASaveThatTheClosingQuestionStartedStillClosesWhenACheckFails) {
  auto dialog = Open();
  frmOptionsTestAccess form(*dialog);
  form.MaxRewindCache().setText("abc");
  QSignalSpy finished(dialog.get(), &QDialog::finished);
  // close() asks the closing question, which gets the default Yes. The save that follows fails on
  // "abc", yet the dialog still finishes and nothing is stored.
  dialog->close();
  EXPECT_EQ(MessageTexts(), (QStringList{"Configuration changes have been made.  Would you like to save your "
                                         "changes before closing this window?",
                                         "Please enter a valid size for the Maximum Disk Space of cached files."}));
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Store().MaxRewindSpace(), 100);
}

TEST_F(OptionsDialogTest, ChangesOfTheFavouritesDialogCountAsChanges) {
  Store().SetFavoriteList({"", "Jazz FM", "Rock"}, {0, 128, 56}, {0, 99, 3});
  auto dialog = Open();
  frmOptionsTestAccess form(*dialog);
  // The store lists favourites by preset: Rock (3) first, and the first row starts selected.
  WhenModalOpens([](QDialog& favorites) {
    // Deletes the selected first row, Rock, then cancels; the deletion still counts as a change in
    // the options dialog.
    auto& form = dynamic_cast<frmConfigureFavoriteStations&>(favorites);
    form.DeleteFavorite();
    form.reject();
  });
  form.ConfigureFavorites();
  EXPECT_TRUE(dialog->g_bChangesMade);
  // The favourites label is refreshed from the shared lists after the dialog closes.
  EXPECT_EQ(form.FavoriteText().text(), "[1] favorite stations");
  form.OK();
  QStringList names;
  QList<qint32> bitrates;
  QList<qint16> presets;
  Store().GetFavoriteList(names, bitrates, presets);
  EXPECT_EQ(names, (QStringList{"", "Jazz FM"}));
  // OK stored the list without Rock, leaving Jazz FM with its preset 99.
  EXPECT_EQ(presets, (QList<qint16>{0, 99}));
}

// The same move on the loaded main window: its power button, its stop and its power-on.
class OptionsOnTheMainWindowTest : public MainWindowFixture {};

TEST_F(OptionsOnTheMainWindowTest, MovingTheCacheStopsThePlayerAndPowersItOnWithoutShowingTheWindow) {
  ASSERT_TRUE(LoadMainWindow());
  // The power button is on after loading and must be on again after the move.
  ASSERT_TRUE(Button("pbPower")->Checked());
  classOptions& options = Main().Session().Store();
  const QString oldCache = options.WorkingDirectory();
  WriteTestFile(oldCache + "RewindCache/track.mp3", 10);
  options.AddCachedFile(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0)), oldCache + "RewindCache/track.mp3", "A", "T",
                        "G", "S", "", 60, 128000, 10);
  // The new folder's name contains a space.
  const QString newCache = DataHome() + "/new cache/";
  QDir().mkpath(newCache);
  ClearMessages();
  // Drops the boxes and engine calls left over from loading the main window.
  fake_engine::Clear();

  frmOptions dialog(MakeMainWindowLink(Main()), &Main());
  dialog.show();
  frmOptionsTestAccess form(dialog);
  form.CacheLocation().setText(newCache);
  form.OK();

  EXPECT_EQ(Messages(), QStringList{"Tolvarine will be stopped while the cache directory files are relocated.  Please "
                                    "standby..."});
  const std::vector<std::string> calls = fake_engine::CallNames();
  // A name's position in the call log; a name that is missing gives calls.size(), so the ASSERT
  // below checks that StopStream happened at all.
  const auto at = [&calls](const std::string& name) {
    return std::find(calls.begin(), calls.end(), name) - calls.begin();
  };
  ASSERT_LT(at("StopStream"), static_cast<long>(calls.size()));
  // The stream stops before the folder changes, and the folder is set before the artist lists are
  // cleared.
  EXPECT_LT(at("StopStream"), at("SetWorkingDirectory"));
  EXPECT_LT(at("SetWorkingDirectory"), at("ClearExclusionArtists"));
  EXPECT_EQ(options.WorkingDirectory(), newCache);
  EXPECT_TRUE(QFile::exists(newCache + "RewindCache/track.mp3"));
  EXPECT_TRUE(Button("pbPower")->Checked());
  // The player powered on again without showing the main window.
  EXPECT_FALSE(Main().g_bShowWin);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace player
