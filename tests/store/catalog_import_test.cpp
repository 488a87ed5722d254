// The catalog import against a real database file: what a file puts into the
// catalog, and that every broken file leaves the old catalog whole.
#include "store/catalog_import/catalog_import.h"
#include "store_fixture.h"

#include <stdexcept>

using namespace catalog_import;

namespace {

QByteArray Crlf(const QStringList& lines) { return (lines.join("\r\n") + "\r\n").toUtf8(); }

// Builds a well-formed update with its Date, Menu and Stations sections in that order, each
// between its begin and end marker lines. With one menu line and one station line it gives 9
// lines, which the line-counting test relies on. The default date keeps the Date section valid for
// tests that do not look at it.
QByteArray UpdateFile(const QStringList& menu, const QStringList& stations,
                      const QStringList& dates = {"2005-06-01 10:20:30"}) {
  return Crlf(QStringList{"~::~Begin Date~::~"} + dates + QStringList{"~::~End Date~::~", "~::~Begin Menu~::~"} + menu +
              QStringList{"~::~End Menu~::~", "~::~Begin Stations~::~"} + stations +
              QStringList{"~::~End Stations~::~"});
}

// A line whose zero bytes are part of it.
template <qsizetype N>
QString WithZeroBytes(const char (&text)[N]) {
  // N counts the literal's closing zero, so N - 1 keeps every byte before it, the inner zero bytes
  // too, which a conversion without a length would stop at.
  return QString::fromUtf8(text, N - 1);
}

// Each test gets a fresh options object with its defaults and its own DBLink on the store's
// database file. The import writes through db, while Table and Scalar from the fixture read the
// results.
class CatalogImportTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    options = std::make_unique<classOptions>();
    options->SetDefaults();
    db = std::make_shared<DBLink>();
    db->ConnectSQLite(classOptions::DatabasePath());
    // Every Import writes to this one file, so a test can check afterwards whether the import
    // removed it or left it.
    path = root + "/menuupdate.txt";
  }
  // Writes the content to disk before importing, because the import reads a path and the failure
  // tests check that the file is still there afterwards.
  void Import(const QByteArray& content, const ImportHooks& hooks = {}) {
    WriteFile(path, content);
    ImportCatalogUpdate(path, db, hooks);
  }
  QString ImportFailure(const QByteArray& content) {
    return FailureOf([&] { Import(content); });
  }
  // The catalog as "genre/sub-genre:station@bitrate" entries, and the genres and sub-genres as stored.
  QString Placements() {
    // Only stations whose sub-genre and genre both exist appear. A station line placed in several
    // sub-genres gives several entries, and ordering by StationID keeps them in the file's order,
    // as the StationLines cases expect.
    return Table(
        "SELECT G.GenreName || '/' || S.SubGenreName || ':' || StationName || '@' || Bitrate "
        "FROM Stations T, SubGenres S, Genres G WHERE T.SubGenreID = S.SubGenreID AND S.GenreID = G.GenreID "
        "ORDER BY T.StationID");
  }
  QString Genres() { return Table("SELECT GenreID, GenreName FROM Genres ORDER BY GenreID"); }
  QString SubGenres() { return Table("SELECT GenreID, SubGenreName FROM SubGenres ORDER BY SubGenreID"); }
  QString RefreshDate() { return Scalar("SELECT LastRefreshDate FROM StationInfo"); }
  // An old catalog and date that a failed import must leave as they are.
  void FillOldCatalog() {
    // The date differs from UpdateFile's default, so a failed import that still wrote its date
    // would show in RefreshDate.
    Import(UpdateFile({"Rock~::~Classic"}, {"Old FM~::~128~::~Rock~::~Classic"}, {"2004-02-02 02:02:02"}));
    ASSERT_EQ(Placements(), "Rock/Classic:Old FM@128");
  }

  std::unique_ptr<classOptions> options;
  std::shared_ptr<DBLink> db;
  QString path;
};

}  // namespace

// All cases import into the same database, and each expects IDs from 1 again. So the old genres
// and sub-genres are replaced and not added to.
TEST_F(CatalogImportTest, MenuLinesAsATable) {
  const struct {
    QStringList menu;
    const char* genres;
    const char* subGenres;
  } cases[] = {
      {{"Rock~::~Classic~::~Indie"}, "1|Rock", "1|Classic;1|Indie"},
      {{"Rock"}, "", ""},  // a genre alone adds nothing
      {{"  Rock ~::~ Classic  "}, "1|Rock", "1|Classic"},
      // A genre on two lines gets two rows; the second line's sub-genres join the first.
      {{"Rock~::~Classic", "Jazz~::~Smooth", "Rock~::~Indie"}, "1|Rock;2|Jazz;3|Rock", "1|Classic;2|Smooth;1|Indie"},
      {{"Rock~::~Classic", "Rock"}, "1|Rock", "1|Classic"},
  };
  for (const auto& c : cases) {
    // Every sub-genre gets a station so that none is dropped as empty.
    QStringList stations;
    for (const QString& line : c.menu) {
      const QStringList fields = line.split("~::~");
      // For "Rock~::~Classic~::~Indie" this adds "S~::~64~::~Rock~::~Classic" and
      // "S~::~64~::~Rock~::~Indie".
      for (qsizetype i = 1; i < fields.size(); ++i) stations << "S~::~64~::~" + fields[0] + "~::~" + fields[i];
    }
    Import(UpdateFile(c.menu, stations));
    EXPECT_EQ(Genres(), c.genres) << c.menu.join(" / ").toStdString();
    EXPECT_EQ(SubGenres(), c.subGenres) << c.menu.join(" / ").toStdString();
  }
}

TEST_F(CatalogImportTest, StationLinesAsATable) {
  const QStringList menu = {"Rock~::~Classic~::~Indie", "Jazz~::~Smooth"};
  const struct {
    QString line;
    const char* placements;
  } cases[] = {
      {"Alpha~::~128~::~Rock~::~Classic~::~Jazz~::~Smooth", "Rock/Classic:Alpha@128;Jazz/Smooth:Alpha@128"},
      {"Alpha~::~128", ""},
      {"Alpha", ""},
      {"", ""},
      {"Alpha~::~128~::~Rock~::~Metal~::~Blues~::~Smooth", ""},  // pairs that name no sub-genre
      {"Alpha~::~128~::~rock~::~classic", ""},                   // names match exactly
      {"  Rock 'n' Roll Radio  ~::~ 64 ~::~ Rock ~::~ Indie ", "Rock/Indie:Rock 'n' Roll Radio@64"},
      {"Alpha~::~128~::~Jazz~::~Classic", ""},  // Classic is no sub-genre of Jazz
  };
  for (const auto& c : cases) {
    // Keep is placed in all three sub-genres, so none is dropped as empty, and even a case that
    // places Alpha nowhere leaves a catalog to compare. The expected text is the case's entries
    // followed by Keep's.
    Import(UpdateFile(menu, {c.line, "Keep~::~1~::~Rock~::~Classic~::~Rock~::~Indie~::~Jazz~::~Smooth"}));
    const QString keep = "Rock/Classic:Keep@1;Rock/Indie:Keep@1;Jazz/Smooth:Keep@1";
    EXPECT_EQ(Placements(), QString(c.placements).isEmpty() ? keep : QString(c.placements) + ';' + keep)
        << c.line.toStdString();
  }
}

// Only Indie has a station. Classic and Smooth are dropped, while Jazz, with no sub-genre left,
// keeps its row as genre 2.
TEST_F(CatalogImportTest, EmptySubGenresGoTheirGenreStays) {
  Import(UpdateFile({"Rock~::~Classic~::~Indie", "Jazz~::~Smooth"}, {"Alpha~::~128~::~Rock~::~Indie"}));
  EXPECT_EQ(Genres(), "1|Rock;2|Jazz");
  EXPECT_EQ(SubGenres(), "1|Indie");
  QStringList subGenres;
  options->GetSubGenres("Jazz", subGenres);
  EXPECT_EQ(subGenres.size(), 1);  // no entries
}

TEST_F(CatalogImportTest, QuotesAndCodePageTextAreStoredAsWritten) {
  QByteArray file = UpdateFile({"Rock~::~Rock 'n' Roll"}, {"O'Brien's Radio~::~64~::~Rock~::~Rock 'n' Roll"});
  // After this replace the file is no longer valid UTF-8 and is read as Windows-1252. The genre's
  // quotes are plain ASCII and read the same either way.
  file.replace("O'Brien's Radio", "Caf\xE9 O'Brien's");  // one Windows-1252 byte
  Import(file);
  EXPECT_EQ(Placements(), u"Rock/Rock 'n' Roll:Café O'Brien's@64"_qs);
  QStringList names;
  QList<qint32> bitrates;
  options->GetStations("Rock", "Rock 'n' Roll", names, bitrates);
  EXPECT_EQ(Entries(names), u"Café O'Brien's"_qs);
}

TEST_F(CatalogImportTest, DatesMarkersAndSkippedLines) {
  // The second date wins; markers may carry spaces; lines outside the sections are skipped.
  Import(Crlf({"junk before", "  ~::~Begin Date~::~  ", "2005-01-01 00:00:00", " 2006-07-08 09:10:11 ",
               "~::~End Date~::~", "between", "~::~Begin Menu~::~", "Rock~::~Classic", "~::~End Menu~::~",
               "~::~Begin Stations~::~", "A~::~32~::~Rock~::~Classic", "~::~End Stations~::~", "after"}));
  // The later date wins, with the spaces around it trimmed.
  EXPECT_EQ(RefreshDate(), "2006-07-08 09:10:11");
  EXPECT_EQ(Placements(), "Rock/Classic:A@32");
  // An empty Date section keeps the old date; the catalog is replaced all the same.
  Import(UpdateFile({"Jazz~::~Smooth"}, {"B~::~24~::~Jazz~::~Smooth"}, {}));
  EXPECT_EQ(RefreshDate(), "2006-07-08 09:10:11");
  EXPECT_EQ(Placements(), "Jazz/Smooth:B@24");
}

TEST_F(CatalogImportTest, EveryKindOfLineEndImportsTheSameCatalog) {
  const QByteArray crlf = UpdateFile({"Rock~::~Classic"}, {"A~::~32~::~Rock~::~Classic"});
  const QByteArray cr = QByteArray(crlf).replace("\r\n", "\r");
  const struct {
    const char* what;
    QByteArray content;
  } cases[] = {
      {"CR LF", crlf},
      {"CR LF without a final end", crlf.chopped(2)},
      {"CR", cr},
      {"CR without a final end", cr.chopped(1)},
      {"a lone CR as the last byte", crlf.chopped(2) + "\r"},
  };
  for (const auto& c : cases) {
    // The stations are cleared before each case, so a case whose import failed shows no catalog
    // instead of the one the previous case left.
    Exec("DELETE FROM Stations");
    EXPECT_EQ(FailureOf([&] { Import(c.content); }), QString("<no failure>")) << c.what;
    EXPECT_EQ(Placements(), QString("Rock/Classic:A@32")) << c.what;
  }
}

TEST_F(CatalogImportTest, LinesAreCountedThenReportedUpToTheLastMarker) {
  qint64 counted = -1;
  int read = 0;
  // The first hook gets the file's line count before reading, and the second runs once for each
  // line read.
  Import(UpdateFile({"Rock~::~Classic"}, {"A~::~32~::~Rock~::~Classic"}) + "trailing\r\nlines\r\n",
         {[&](qint64 lines) { counted = lines; }, [&] { ++read; }});
  // The 9 lines of the update plus the 2 trailing ones give 11.
  EXPECT_EQ(counted, 11);
  EXPECT_EQ(read, 9);  // nothing after the Stations end marker is read
}

TEST_F(CatalogImportTest, TheFileGoesAfterSuccessAndStaysAfterFailure) {
  Import(UpdateFile({"Rock~::~Classic"}, {"A~::~32~::~Rock~::~Classic"}));
  EXPECT_FALSE(QFile::exists(path));
  // The bitrate "x" makes this import fail. Import wrote the file again, and it must stay for a
  // later try.
  EXPECT_NE(ImportFailure(UpdateFile({"Rock~::~Classic"}, {"A~::~x~::~Rock~::~Classic"})), "<no failure>");
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(CatalogImportTest, EveryBrokenFileLeavesTheOldCatalogWhole) {
  const QByteArray good = UpdateFile({"Jazz~::~Smooth"}, {"New FM~::~64~::~Jazz~::~Smooth"});
  const struct {
    const char* what;
    QByteArray content;
    const char* failure;
  } cases[] = {
      {"cut off in the stations", good.left(good.indexOf("~::~End Stations")), "ends inside its Stations section"},
      {"cut off before the stations", good.left(good.indexOf("~::~Begin Stations")), "holds no Stations section"},
      {"an error page", "<html><body><h1>404 Not Found</h1></body></html>\r\n", "holds no Date section"},
      {"an empty download", "", "holds no Date section"},
      {"line feeds only", QByteArray(good).replace("\r\n", "\n"), "holds no Date section"},
      {"a bitrate that is no number", UpdateFile({"Jazz~::~Smooth"}, {"New FM~::~64k~::~Jazz~::~Smooth"}),
       "\"64k\" of the station \"New FM\" is not a whole number"},
      {"a bitrate with SQL in it",
       UpdateFile({"Jazz~::~Smooth"}, {"New FM~::~1); DELETE FROM Genres; --~::~Jazz~::~Smooth"}),
       "not a whole number"},
      {"a bitrate beyond 32 bits", UpdateFile({"Jazz~::~Smooth"}, {"New FM~::~4294967296~::~Jazz~::~Smooth"}),
       "not a whole number"},
      {"a date that is no date", UpdateFile({"Jazz~::~Smooth"}, {}, {"next Tuesday"}), "\"next Tuesday\""},
      {"an empty genre line", UpdateFile({"Jazz~::~Smooth", ""}, {}), "empty genre line"},
      {"a genre without its sub-genre", UpdateFile({"Jazz~::~Smooth"}, {"New FM~::~64~::~Jazz~::~Smooth~::~Jazz"}),
       "names the genre \"Jazz\" without a sub-genre"},
      {"a zero byte in a station name",
       UpdateFile({"Jazz~::~Smooth"}, {WithZeroBytes("New\0FM~::~64~::~Jazz~::~Smooth")}),
       "The name \"New\uFFFDFM\" in the station update holds a zero byte."},
      {"a zero byte in a genre", UpdateFile({WithZeroBytes("Ja\0zz~::~Smooth")}, {}),
       "The name \"Ja\uFFFDzz\" in the station update holds a zero byte."},
      {"a zero byte in a sub-genre",
       UpdateFile({WithZeroBytes("Jazz~::~Smooth~::~Be\0bop")}, {WithZeroBytes("New FM~::~64~::~Jazz~::~Be\0bop")}),
       "The name \"Be\uFFFDbop\" in the station update holds a zero byte."},
  };
  // One old catalog serves every case, because each failure must leave it untouched. The same four
  // expectations therefore hold after every case.
  FillOldCatalog();
  for (const auto& c : cases) {
    const QString failure = ImportFailure(c.content);
    EXPECT_TRUE(failure.contains(QString::fromUtf8(c.failure))) << c.what << ": " << failure.toStdString();
    // The file's own words, never the database's statement.
    EXPECT_FALSE(failure.contains("INSERT") || failure.contains("token")) << c.what << ": " << failure.toStdString();
    EXPECT_EQ(Placements(), "Rock/Classic:Old FM@128") << c.what;
    EXPECT_EQ(Genres(), "1|Rock") << c.what;
    EXPECT_EQ(RefreshDate(), "2004-02-02 02:02:02") << c.what;
    EXPECT_TRUE(QFile::exists(path)) << c.what;
  }
  QFile::remove(path);
  // ImportCatalogUpdate is called directly, since Import would write the file again.
  EXPECT_TRUE(FailureOf([&] { ImportCatalogUpdate(path, db); }).contains("cannot be opened")) << "no file at all";
  EXPECT_EQ(Placements(), "Rock/Classic:Old FM@128");
}

TEST_F(CatalogImportTest, ADatabaseFailureWhileWritingRollsBack) {
  FillOldCatalog();
  // The trigger aborts only the insert of the genre Jazz, so the import fails partway through
  // writing. Everything it did before that point must roll back.
  Exec(
      "CREATE TRIGGER NoJazz BEFORE INSERT ON Genres WHEN NEW.GenreName = 'Jazz' BEGIN SELECT RAISE(ABORT, 'no jazz'); "
      "END");
  const QString failure = ImportFailure(UpdateFile({"Jazz~::~Smooth"}, {"New FM~::~64~::~Jazz~::~Smooth"}));
  // The message is the trigger's own text, with no statement after it.
  EXPECT_TRUE(failure.startsWith("no jazz")) << failure.toStdString();
  EXPECT_LT(failure.size(), 1000);  // the batch statement is not shown whole
  EXPECT_EQ(Placements(), "Rock/Classic:Old FM@128");
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(CatalogImportTest, OtherConnectionsWriteFreelyWhileTheFileIsRead) {
  FillOldCatalog();
  // A lock wait would run the pump: a write that has to wait fails the test.
  SetLockWaitPump([] { throw std::runtime_error("a store call waited for the import's lock"); });
  int cachedWhileReading = 0;
  ImportHooks hooks;
  // The first three lines read each add a RewindCache row through the options object's own
  // connection. If the import held a write lock while reading, these writes would wait and the
  // pump would throw.
  hooks.lineRead = [&] {
    if (cachedWhileReading++ < 3)
      options->AddCachedFile(QDateTime::currentDateTime(), root + "/t.mp3", "Artist", "Track", "Rock", "Old FM", "", 60,
                             128, 1000);
  };
  Import(UpdateFile({"Jazz~::~Smooth"}, {"New FM~::~64~::~Jazz~::~Smooth"}), hooks);
  // All three writes made while the file was being read went through.
  EXPECT_EQ(Scalar("SELECT count(*) FROM RewindCache"), "3");
  EXPECT_EQ(Placements(), "Jazz/Smooth:New FM@64");
}
