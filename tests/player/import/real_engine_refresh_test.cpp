// One catalog refresh the way the user gets it: the real engine library,
// registered in the test's own classes registry, asks the local catalog
// service (tools/catalog_service) for an update and downloads it over HTTP on
// 127.0.0.1; the dialog imports it into the real database file.
#include "player/engine_client/engine_control.h"
#include "store/catalog_import/catalog_import.h"
#include "store/database/db_link.h"
#include "tests/platform/net/http_scripted_server.h"
#include "tests/player/import/import_window_fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace player {

namespace {

// The catalog service on a port of the system's choice, stopped by its process id.
class CatalogService {
 public:
  ~CatalogService() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();  // SIGTERM to this process only
    process_.waitForFinished(5000);
  }
  // The host and port ("127.0.0.1:PORT"), or "" when it did not start.
  QString Start(const QString& stationsFile, const QString& logFile) {
    const QString script = qEnvironmentVariable("TOLVARINE_SOURCE_DIR") + "/tools/catalog_service/catalog_service.py";
    process_.start("python3", {script, "--port", "0", "--stations", stationsFile, "--catalog-date",
                               "2006-02-03 04:05:06", "--always-announce", "--log", logFile});
    QDeadlineTimer deadline(15000);
    QByteArray output;
    while (!deadline.hasExpired() && process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      output += process_.readAllStandardOutput();
      const auto found = QRegularExpression("listening (127\\.0\\.0\\.1:\\d+)").match(QString::fromUtf8(output));
      if (found.hasMatch()) return found.captured(1);
    }
    return {};
  }

 private:
  QProcess process_;
};

}  // namespace

class RealEngineRefreshTest : public ImportWindowFixture {};

TEST_F(RealEngineRefreshTest, DownloadsFromTheCatalogServiceIntoTheDatabase) {
  UseRealEngine();
  // 2,000 stations in 40 sub-genres: an update file of many download blocks.
  const QString stationsFile = workingFolder + "stations.tsv";
  QByteArray stations = "O'Neill's Caf\xC3\xA9 Radio\t128\tJazz & Blues\tSmooth\n";
  for (int i = 0; i < 1999; ++i)
    stations += QString("Station %1\t%2\tGenre %3\tSub %4\n").arg(i).arg(32 << (i % 3)).arg(i % 8).arg(i % 5).toUtf8();
  WriteFile(stationsFile, stations);
  CatalogService service;
  const QString host = service.Start(stationsFile, workingFolder + "catalog.log");
  ASSERT_FALSE(host.isEmpty()) << "the catalog service did not start";
  qputenv("TOLVARINE_CATALOG_HOST", host.toUtf8());

  // The main window's question, on its own control.
  QString serverPath;
  qint32 size = 0;
  {
    EngineControl asking;
    asking.GetMenuInfo("installation", options->LastMenuRefreshDate(), 0, serverPath, size);
  }
  ASSERT_FALSE(serverPath.isEmpty());
  ASSERT_GT(size, 20000);

  int highestDownloadValue = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (shown && shown->findChild<QLabel*>("lblUpdateStats")->text() == "Downloading Updates")
      highestDownloadValue = std::max(highestDownloadValue, shown->findChild<QProgressBar*>("progressUpdate")->value());
  });
  watch.start(0);
  ASSERT_TRUE(RunRefresh(serverPath, size, 60000));
  watch.stop();
  qunsetenv("TOLVARINE_CATALOG_HOST");

  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
  EXPECT_EQ(options->NumConfiguredStations(), 2000);
  EXPECT_EQ(options->LastMenuRefreshDate(), "2006-02-03 04:05:06");
  QStringList names;
  QList<qint32> bitrates;
  options->GetStations("Jazz & Blues", "Smooth", names, bitrates);
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[1], QString::fromUtf8("O'Neill's Caf\xC3\xA9 Radio"));
  EXPECT_EQ(bitrates[1], 128);
  options->GetStations("Genre 3", "Sub 3", names, bitrates);
  EXPECT_EQ(names.size() - 1, 50);
  EXPECT_FALSE(QFile::exists(localFile));
  EXPECT_GT(highestDownloadValue, 1) << "the bar moved while the blocks came in";
}

TEST_F(RealEngineRefreshTest, ADownloadThatGetsNoReplyKeepsTheCatalogAndIgnoresAnEarlierFile) {
  UseRealEngine();
  const auto updateFile = [](const QByteArray& date, const QByteArray& station) {
    return "~::~Begin Date~::~\r\n" + date + "\r\n~::~End Date~::~\r\n~::~Begin Menu~::~\r\nJazz~::~Smooth\r\n" +
           "~::~End Menu~::~\r\n~::~Begin Stations~::~\r\n" + station + "~::~64~::~Jazz~::~Smooth\r\n" +
           "~::~End Stations~::~\r\n";
  };
  // The catalog the user has, and a complete update file that an earlier run left behind.
  WriteFile(localFile, updateFile("2005-05-05 05:05:05", "Current FM"));
  auto db = std::make_shared<DBLink>();
  db->ConnectSQLite(classOptions::DatabasePath());
  catalog_import::ImportCatalogUpdate(localFile, db);
  ASSERT_EQ(Catalog(), "Jazz/Smooth:Current FM@64");
  WriteFile(localFile, updateFile("2004-04-04 04:04:04", "Stale FM"));

  // A catalog service that takes the request and hangs up without a reply.
  ScriptedHttpServer service("");
  qputenv("TOLVARINE_CATALOG_HOST", QString("127.0.0.1:%1").arg(service.Port()).toUtf8());
  const bool closed = RunRefresh("/stationmenu/update.txt", 4321);
  qunsetenv("TOLVARINE_CATALOG_HOST");
  ASSERT_TRUE(closed);

  ASSERT_EQ(Messages().size(), 1);
  EXPECT_EQ(Messages()[0].toStdString(),
            "An unexpected error occurred: The station update was not downloaded completely (0 of 4321 bytes).");
  EXPECT_EQ(Catalog(), "Jazz/Smooth:Current FM@64");
  EXPECT_EQ(options->LastMenuRefreshDate(), "2005-05-05 05:05:05");
  EXPECT_FALSE(QFile::exists(localFile));
}

}  // namespace player
