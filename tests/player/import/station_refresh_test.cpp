// The catalog refresh dialog and the checking notice against the recording
// stand-in for the engine: the download's progress, the import from the timer,
// the failures, engine events handled while the file is read, and the
// program's end.
#include "engine/application/application_interface.h"
#include "platform/win/end_request.h"
#include "platform/win/waitable.h"
#include "player/common/background_picture.h"
#include "player/common/program_ending.h"
#include "player/dialogs/frmCheckingUpdates.h"
#include "player/engine_client/engine_control.h"
#include "player/window_helpers.h"
#include "store/database/lock_wait.h"
#include "tests/player/import/import_window_fixture.h"
#include "tests/player/support/fake_engine/fake_engine.h"
#include "tests/player/support/screenshot_folder.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <stdexcept>

namespace player {

namespace {

namespace ts = tolvarine_stream;

// The space in the path must reach DownloadMenuUpdate exactly as given, which the first test
// checks.
constexpr char kServerPath[] = "/stationmenu/updates/menu update.txt";
// The date of the catalog that SetUp installs; every failing refresh must leave
// LastMenuRefreshDate at this value.
constexpr char kOldDate[] = "2004-03-03 03:03:03";

// Builds an update in the section format: a Date, a Menu line listing Jazz with Smooth and Bebop,
// and station lines of name, bitrate, genre and sub-genre. Lines end in CRLF, including the last.
// extraStations adds Bebop stations after stationLine.
QByteArray UpdateFile(const QString& stationLine, int extraStations = 0, const QString& date = "2005-06-01 10:20:30") {
  QStringList lines = {"~::~Begin Date~::~",      date,
                       "~::~End Date~::~",        "~::~Begin Menu~::~",
                       "Jazz~::~Smooth~::~Bebop", "~::~End Menu~::~",
                       "~::~Begin Stations~::~",  stationLine};
  for (int i = 0; i < extraStations; ++i) lines << QString("Extra %1~::~64~::~Jazz~::~Bebop").arg(i);
  lines << "~::~End Stations~::~";
  return (lines.join("\r\n") + "\r\n").toUtf8();
}

// What the dialog showed at one moment.
struct Look {
  // The status label's text, followed by the progress bar's range and position.
  QString status;
  int maximum = 0;
  int value = 0;
};

class StationRefreshTest : public ImportWindowFixture {
 protected:
  // A full refresh with an old catalog first, so every test starts from one known catalog, and
  // setup's messages are cleared so they don't count.
  void SetUp() override {
    ImportWindowFixture::SetUp();
    // An old catalog that every failure must leave whole.
    DownloadWillDeliver(UpdateFile("Old FM~::~128~::~Jazz~::~Smooth", 0, kOldDate), 1);
    ASSERT_TRUE(RunRefresh(kServerPath, 1000));
    ASSERT_EQ(Catalog(), "Jazz/Smooth:Old FM@128");
    ClearMessages();
  }

  // Only valid while RunRefresh runs, because shown is null at any other time.
  Look Now() const {
    return {shown->findChild<QLabel*>("lblUpdateStats")->text(),
            shown->findChild<QProgressBar*>("progressUpdate")->maximum(),
            shown->findChild<QProgressBar*>("progressUpdate")->value()};
  }

  // Answers DownloadMenuUpdate as the engine does, after the call has
  // returned: `blocks` progress events, the file in place, then the end.
  void DownloadWillDeliver(std::optional<QByteArray> content, int blocks) {
    // Every engine call passes through the hook, but only DownloadMenuUpdate is answered.
    // singleShot(0) delays the events until the call has returned and the dialog's loop runs them.
    fake_engine::SetCallHook([=, this](const fake_engine::Entry& call) {
      if (call.name != "DownloadMenuUpdate") return;
      QTimer::singleShot(0, [=, this] {
        for (int i = 0; i < blocks; ++i) fake_engine::Raise(ts::kOnReceivingMenuUpdate, {});
        // Snapshot taken after all progress events, before the file exists and the completion
        // event arrives.
        afterDownload = Now();
        // With no content, no file is written; completion is still raised with the local path.
        if (content) WriteFile(localFile, *content);
        fake_engine::Raise(ts::kOnMenuUpdateComplete, {localFile.toStdString()});
      });
    });
  }

  Look afterDownload;
};

}  // namespace

TEST_F(StationRefreshTest, DownloadsThenReplacesTheCatalogAndClosesItself) {
  // 997 extras plus New FM give 998 stations.
  const QByteArray file = UpdateFile("New FM~::~64~::~Jazz~::~Bebop", 997);  // 1,005 lines
  DownloadWillDeliver(file, 3);
  // Clears the log left by SetUp's refresh, so log[0] and log[1] below belong to this run.
  fake_engine::Clear();
  Look reading;
  int escapesIgnored = 0;
  QTimer watch;
  // The timer fires on every loop pass. It keeps the last look while "Applying Changes" shows, and
  // presses Escape once, counting it as ignored when the dialog stays visible.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!shown) return;
    if (Now().status == "Applying Changes") reading = Now();
    if (escapesIgnored < 1 && shown->isVisible()) {
      QTest::keyClick(shown, Qt::Key_Escape);  // there is no cancel
      escapesIgnored += shown->isVisible() ? 1 : 0;
    }
  });
  watch.start(0);
  ASSERT_TRUE(RunRefresh(kServerPath, 150000));
  watch.stop();

  EXPECT_EQ(afterDownload.status, "Downloading Updates");
  // 150000 bytes give 15 steps, the same scale at which 25000 gives 2.5 below. Three blocks leave
  // the value at 4.
  EXPECT_EQ(afterDownload.maximum, 15);
  EXPECT_EQ(afterDownload.value, 4);
  EXPECT_EQ(reading.maximum, 200);  // at most 200 steps over the file's lines
  EXPECT_GT(reading.value, 1);
  EXPECT_EQ(escapesIgnored, 1);
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
  // New rows follow file order, so New FM comes before Extra 0.
  EXPECT_TRUE(Catalog().startsWith("Jazz/Bebop:New FM@64;Jazz/Bebop:Extra 0@64"));
  EXPECT_EQ(options->NumConfiguredStations(), 998);
  EXPECT_EQ(options->LastMenuRefreshDate(), "2005-06-01 10:20:30");
  // A successful import deletes the downloaded file.
  EXPECT_FALSE(QFile::exists(localFile));
  // The dialog's own control was told where to put the file, then what to fetch.
  const auto log = fake_engine::Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].name, "SetWorkingDirectory");
  EXPECT_EQ(std::get<std::string>(log[0].arguments.at(0)), workingFolder.toStdString());
  EXPECT_EQ(log[1].name, "DownloadMenuUpdate");
  EXPECT_EQ(std::get<std::string>(log[1].arguments.at(0)), kServerPath);
}

TEST_F(StationRefreshTest, SmallDownloadsKeepTheBarWithinItsRange) {
  const QByteArray file = UpdateFile("New FM~::~64~::~Jazz~::~Bebop");
  DownloadWillDeliver(file, 3);
  ASSERT_TRUE(RunRefresh(kServerPath, 25000));
  // Three blocks would pass the maximum of 2, and the value stays at 2.
  EXPECT_EQ(afterDownload.maximum, 2);  // 2.5 rounds to the even 2
  EXPECT_EQ(afterDownload.value, 2);
  DownloadWillDeliver(file, 1);
  // An announced size of 0 still gives a range of 1.
  ASSERT_TRUE(RunRefresh(kServerPath, 0));
  EXPECT_EQ(afterDownload.maximum, 1);
  EXPECT_EQ(afterDownload.value, 1);
  // The second run replaced the catalog.
  EXPECT_EQ(Catalog(), "Jazz/Bebop:New FM@64");
}

TEST_F(StationRefreshTest, FailuresKeepTheOldCatalogAndSayWhy) {
  const QByteArray good = UpdateFile("New FM~::~64~::~Jazz~::~Bebop");
  // Cut just before the End Stations marker.
  const QByteArray truncated = good.left(good.indexOf("~::~End Stations"));
  const QByteArray errorPage = "<html><head><title>502 Bad Gateway</title></head></html>\r\n";
  const QByteArray badBitrate = UpdateFile("New FM~::~64kbps~::~Jazz~::~Bebop");
  const struct {
    const char* what;
    std::optional<QByteArray> content;
    std::optional<qint32> announcedSize;  // none: the size of the content
    const char* message;
  } cases[] = {
      {"a truncated file", truncated, std::nullopt,
       "An unexpected error occurred: The station update file ends inside its Stations section."},
      {"a download cut off before the announced size", truncated, static_cast<qint32>(good.size()),
       "An unexpected error occurred: The station update was not downloaded completely ("},
      {"an error page", errorPage, std::nullopt,
       "An unexpected error occurred: The station update file holds no Date section."},
      {"a bitrate that is no number", badBitrate, std::nullopt,
       "An unexpected error occurred: The bitrate \"64kbps\" of the station \"New FM\" is not a whole number."},
      {"no file at all", std::nullopt, 1000,
       "An unexpected error occurred: The station update was not downloaded completely (0 of 1000 bytes)."},
      {"no file and no size announced", std::nullopt, 0,
       "An unexpected error occurred: The station update was not downloaded completely (0 bytes)."},
  };
  for (const auto& c : cases) {
    QFile::remove(localFile);
    ClearMessages();
    DownloadWillDeliver(c.content, 1);
    // content is read only when announcedSize is absent, and every case without content sets a
    // size.
    const qint32 size = c.announcedSize ? *c.announcedSize : static_cast<qint32>(c.content->size());
    ASSERT_TRUE(RunRefresh(kServerPath, size)) << c.what;
    ASSERT_EQ(Messages().size(), 1) << c.what;
    // Only prefixes are compared, so the cut-off case need not fix the byte counts.
    EXPECT_TRUE(Messages()[0].startsWith(c.message)) << c.what << ": " << Messages()[0].toStdString();
    EXPECT_EQ(Catalog(), "Jazz/Smooth:Old FM@128") << c.what;
    EXPECT_EQ(options->LastMenuRefreshDate(), kOldDate) << c.what;
    // The file stays exactly when the case wrote one.
    EXPECT_EQ(QFile::exists(localFile), c.content.has_value()) << c.what << ": a failed file stays";
  }
}

// Nobody waits for a new catalog once the program is to end: the import is
// skipped or its reading stopped, the old catalog stays and the file goes.
TEST_F(StationRefreshTest, AnEndAskedForBeforeTheCatalogIsWrittenKeepsTheOldOne) {
  // 3000 extra lines give the reading many steps, so the watch timer can act while "Applying
  // Changes" shows.
  const QByteArray file = UpdateFile("New FM~::~64~::~Jazz~::~Bebop", 3000);
  // Two ways to ask for the end: the program-wide flag the windows read, or only the engine's end
  // event.
  const std::function<void()> throughTheWindows = [] { SetProgramEndRequested(true); };
  const std::function<void()> heardByTheEngineOnly = [] { win::SetEvent(win::EndRequestedEvent()); };
  const struct {
    const char* what;
    std::optional<QByteArray> delivered;  // none: the engine removed the part that came
    bool whileReading;                    // otherwise as the download completes
    std::function<void()> askToEnd;
  } cases[] = {
      {"a download the end cut short, the windows not told yet", std::nullopt, false, heardByTheEngineOnly},
      {"the end reaches the windows as a whole download completes", file, false, throughTheWindows},
      {"the end reaches the windows while the file is read", file, true, throughTheWindows},
  };
  // Runs at the end of each iteration, even after a failed ASSERT, so no end request leaks into
  // the next case or test.
  struct EndForgotten {
    ~EndForgotten() {
      SetProgramEndRequested(false);
      win::ResetEvent(win::EndRequestedEvent());
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const EndForgotten forget;
    ClearMessages();
    // c is captured by reference and stays valid only for this iteration, and RunRefresh finishes
    // within it.
    fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
      if (call.name != "DownloadMenuUpdate") return;
      QTimer::singleShot(0, [&] {
        if (c.delivered) WriteFile(localFile, *c.delivered);
        // Cases that don't wait for reading ask to end just before completion is raised.
        if (!c.whileReading) c.askToEnd();
        fake_engine::Raise(ts::kOnMenuUpdateComplete, {localFile.toStdString()});
      });
    });
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // asked limits the request to the first look at the reading.
      if (c.whileReading && !asked && shown && Now().status == "Applying Changes") {
        asked = true;
        c.askToEnd();
      }
    });
    watch.start(0);
    // The full file's size is announced even when nothing was delivered.
    ASSERT_TRUE(RunRefresh(kServerPath, static_cast<qint32>(file.size())));
    watch.stop();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Catalog().toStdString(), "Jazz/Smooth:Old FM@128");
    EXPECT_EQ(options->LastMenuRefreshDate().toStdString(), kOldDate);
    // In all three cases the file is gone and no message was shown.
    EXPECT_FALSE(QFile::exists(localFile));
  }
}

TEST_F(StationRefreshTest, ACachedTrackReportedDuringTheImportNeverWaits) {
  // Any lock wait would run this pump; with the catalog locked it would wait for ever.
  bool waited = false;
  // Any lock wait would run this pump, and the throw turns a wait into a failure instead of a
  // hang.
  SetLockWaitPump([&] {
    waited = true;
    throw std::runtime_error("waited for the catalog dialog's lock");
  });
  const QByteArray file = UpdateFile("New FM~::~64~::~Jazz~::~Bebop", 3000);
  // The main window's control, created after the dialog's so that it receives the posted event.
  std::unique_ptr<EngineControl> mainControl;
  int cached = 0;
  fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
    if (call.name != "DownloadMenuUpdate") return;
    QTimer::singleShot(0, [&] {
      WriteFile(localFile, file);
      fake_engine::Raise(ts::kOnMenuUpdateComplete, {localFile.toStdString()});
      // Created during the dialog's import, after completion has been raised.
      mainControl = std::make_unique<EngineControl>();
      // DirectConnection runs the slot in whatever thread emits, and it writes the cached file
      // into options while the dialog imports.
      QObject::connect(
          mainControl.get(), &EngineControl::OnFileCached, mainControl.get(),
          [&](const QString& path, const QString& artist, const QString& track, const QString& genre,
              const QString& station, qint32 seconds, qint32 bitrate, qint32 bytes) {
            options->AddCachedFile(QDateTime::currentDateTime(), path, artist, track, genre, station, "", seconds,
                                   bitrate, bytes);
            ++cached;
          },
          Qt::DirectConnection);
    });
  });
  QTimer engineThread;
  QObject::connect(&engineThread, &QTimer::timeout, [&] {
    // The "posted" property makes this a one-time post, sent only once the main control exists and
    // the dialog shows "Applying Changes".
    if (shown && mainControl && Now().status == "Applying Changes" && engineThread.property("posted").isNull()) {
      engineThread.setProperty("posted", true);
      fake_engine::Post(ts::kOnFileCached, {(workingFolder + "RewindCache/t.mp3").toStdString(), "Artist", "Track",
                                            "Jazz", "Old FM", std::int32_t(60), std::int32_t(128), std::int32_t(1000)});
    }
  });
  engineThread.start(0);
  ASSERT_TRUE(RunRefresh(kServerPath, 1000));
  engineThread.stop();
  EXPECT_EQ(cached, 1);
  EXPECT_FALSE(waited);
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
  // New FM plus the 3000 extras: the import finished despite the event.
  EXPECT_EQ(options->NumConfiguredStations(), 3001);
  // Destroyed before cached and the other locals it captures, which are declared after it and so
  // would be destroyed first.
  mainControl.reset();
}

TEST_F(StationRefreshTest, BothWindowsShowTheirTextsOnTheCommonBackground) {
  // Pictures of both windows are kept in the build folder for a look.
  const QString pictures = ScreenshotFolder();
  // The checking notice is shown on its own first; its texts, font and background are checked, and
  // a grab is saved.
  frmCheckingUpdates checking(nullptr);
  checking.show();
  EXPECT_EQ(checking.windowTitle(), "Tolvarine Update");
  EXPECT_EQ(checking.findChild<QLabel*>("Label1")->text(), "Checking for station updates.   Please wait...");
  EXPECT_EQ(checking.findChild<QLabel*>("Label1")->font().family(), "Arial");
  EXPECT_FALSE(checking.palette().window().texture().isNull());
  EXPECT_TRUE(checking.grab().save(pictures + "frmCheckingUpdates.png"));
  checking.close();

  const QByteArray file = UpdateFile("New FM~::~64~::~Jazz~::~Bebop");
  QString caption, heading;
  bool background = false;
  fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
    if (call.name != "DownloadMenuUpdate") return;
    QTimer::singleShot(0, [&] {
      // Read inside the hook, while the dialog is shown and before completion closes it.
      caption = shown->windowTitle();
      heading = shown->findChild<QLabel*>("Label1")->text();
      background = !shown->palette().window().texture().isNull();
      // Six progress events first, so the saved grab shows a moved bar.
      for (int i = 0; i < 6; ++i) fake_engine::Raise(ts::kOnReceivingMenuUpdate, {});
      EXPECT_TRUE(shown->grab().save(pictures + "frmStationRefresh.png"));
      WriteFile(localFile, file);
      fake_engine::Raise(ts::kOnMenuUpdateComplete, {localFile.toStdString()});
    });
  });
  ASSERT_TRUE(RunRefresh(kServerPath, 150000));
  EXPECT_EQ(caption, "Tolvarine Update");
  EXPECT_EQ(heading, "Updating Station Information.   Please Wait...");
  EXPECT_TRUE(background);

  EXPECT_FALSE(LoadResourcePicture("").isNull());  // the common picture for an empty name
  // A missing name throws ProgramError, whose message ends with the resource path it tried.
  try {
    LoadResourcePicture("missing.jpg");
    ADD_FAILURE() << "a missing picture loaded";
  } catch (const ProgramError& error) {
    EXPECT_TRUE(QString(error.what()).endsWith("/Resources/missing.jpg")) << error.what();
  }
}

}  // namespace player
