/*
 * Checks the station lists that classOptions keeps: the recent history, the favourites with
 * presets, the genre catalog behind the menus and the station search. StationListsTest gives each
 * test a defaulted object. Its helpers write history and catalog rows directly through the
 * fixture's connection and read lists back in the store's form, where entry 0 is a blank
 * placeholder and data starts at entry 1.
 */
#include "store_fixture.h"

namespace {

class StationListsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    options = std::make_unique<classOptions>();
    options->SetDefaults();
  }
  // The recent list as "name@bitrate" entries, most recent first.
  QString Recent() {
    QStringList names;
    QList<qint32> bitrates;
    options->GetRecentList(names, bitrates);
    EXPECT_EQ(names.size(), bitrates.size());
    // Entry 0 of each list is a blank placeholder, so the entries are read from index 1.
    EXPECT_EQ(names[0], "");
    QStringList entries;
    for (int i = 1; i < names.size(); ++i) entries << names[i] + '@' + QString::number(bitrates[i]);
    return entries.join(',');
  }
  void SetRecent(const QStringList& entries) {
    Exec("DELETE FROM StationHistory");
    for (int i = 0; i < entries.size(); ++i) {
      const QStringList parts = entries[i].split('@');
      // Names pass through DBLink::StringParam so quotes as in "Rock 'n' Roll" survive, while the
      // bitrate text is inserted as written; the pair fills %2 and %3.
      Exec(QString("INSERT INTO StationHistory (StationIndex, StationName, Bitrate) VALUES (%1, %2, %3)")
               .arg(i + 1)
               .arg(DBLink::StringParam(parts[0]), parts[1]));
    }
  }
  // Genres Rock (Classic, Indie) and Jazz (Smooth); "Alpha" is listed under both Rock sub-genres.
  void FillCatalog() {
    // Fixed IDs let sub-genres and stations refer to them; station names with a quote, a percent
    // sign and an underscore test how the search treats those characters.
    Exec("INSERT INTO Genres (GenreID, GenreName) VALUES (1, 'Rock'), (2, 'Jazz')");
    Exec("INSERT INTO SubGenres (SubGenreID, GenreID, SubGenreName) VALUES (10, 1, 'Indie'), (11, 1, 'Classic'), "
         "(20, 2, 'Smooth')");
    Exec("INSERT INTO Stations (SubGenreID, StationName, Bitrate) VALUES (10, 'Alpha', 128), (11, 'Alpha', 128), "
         "(11, 'Rock''n''Roll Radio', 64), (20, 'Smooth FM', 56), (20, 'ROCKY jazz', 32), (20, '100% Jazz', 24), "
         "(20, 'Jazz_1', 24)");
  }
  std::unique_ptr<classOptions> options;
};

}  // namespace

TEST_F(StationListsTest, RecentListMovesAsATable) {
  // The new entry goes first and the list is cut to MaxHistoryStations, 2 by default, so C pushes
  // out B. A name already there at the same bitrate moves to the front, the same name at another
  // bitrate is a separate entry, and blanks around the name are trimmed.
  struct Case {
    QStringList before;
    QString name;
    qint32 bitrate;
    const char* after;
  } cases[] = {
      {{"A@128", "B@128"}, "C", 128, "C@128,A@128"},
      {{"A@128", "B@128"}, "A", 128, "A@128,B@128"},
      {{"A@128", "B@128"}, "B", 128, "B@128,A@128"},
      {{"A@128", "B@128"}, "A", 64, "A@64,A@128"},
      {{"A@128", "B@128"}, "  B  ", 128, "B@128,A@128"},
      {{}, "A", 128, "A@128"},
      {{"Rock 'n' Roll@64"}, "Rock 'n' Roll", 64, "Rock 'n' Roll@64"},
  };
  for (const Case& c : cases) {
    SetRecent(c.before);
    options->AppendToRecentList(c.name, c.bitrate);
    EXPECT_EQ(Recent(), c.after) << c.before.join(',').toStdString() << " + " << c.name.toStdString();
  }
}

TEST_F(StationListsTest, RecentListOffWhenItsLengthIsZero) {
  SetRecent({"A@128", "B@128"});
  // A length of 0 hides the stored entries and ignores appends, leaving the table as it was.
  Exec("UPDATE Options SET MaxHistoryStations = 0");
  EXPECT_EQ(Recent(), "");
  options->AppendToRecentList("C", 128);
  EXPECT_EQ(Table("SELECT StationName FROM StationHistory ORDER BY StationIndex"), "A;B");
}

TEST_F(StationListsTest, FavouritesWithPresetKeysComeFirst) {
  // Entry 0 of each list is the placeholder and is not stored. The rest come back ordered by
  // preset, then name, then bitrate: presets 1 and 2 first, then the three with 99, with Ant at 64
  // before Ant at 128.
  options->SetFavoriteList({"", "Zed", "Bee", "Ant", "Ant", "Cat"}, {0, 128, 64, 128, 64, 32}, {0, 99, 2, 99, 99, 1});
  QStringList names;
  QList<qint32> bitrates;
  QList<qint16> presets;
  options->GetFavoriteList(names, bitrates, presets);
  EXPECT_EQ(Entries(names), "Cat,Bee,Ant,Ant,Zed");
  EXPECT_EQ(Entries(bitrates), "32,64,64,128,128");
  EXPECT_EQ(Entries(presets), "1,2,99,99,99");

  // Lists that are too short store nothing; the old favourites stay.
  EXPECT_THROW(options->SetFavoriteList({"", "New", "Other"}, {0, 128, 64}, {0, 1}), StoreError);
  EXPECT_EQ(Scalar("SELECT count(*) FROM StationFavorites"), "5");

  // A list holding only the placeholder clears the table, and reading it back gives just the
  // placeholder.
  options->SetFavoriteList({""}, {0}, {0});
  options->GetFavoriteList(names, bitrates, presets);
  EXPECT_EQ(names.size(), 1);
  EXPECT_EQ(presets.size(), 1);
  EXPECT_EQ(Scalar("SELECT count(*) FROM StationFavorites"), "0");
}

TEST_F(StationListsTest, CatalogListsForTheMenus) {
  FillCatalog();
  QStringList list;
  QList<qint32> bitrates;
  options->GetGenres(list);
  // Genres and sub-genres come back sorted by name.
  EXPECT_EQ(Entries(list), "Jazz,Rock");
  options->GetSubGenres("Rock", list);
  EXPECT_EQ(Entries(list), "Classic,Indie");
  options->GetSubGenres("Polka", list);
  // An unknown genre yields only the placeholder entry.
  EXPECT_EQ(list, QStringList{""});
  options->GetStations("Rock", "Classic", list, bitrates);
  EXPECT_EQ(Entries(list), "Alpha,Rock'n'Roll Radio");
  EXPECT_EQ(Entries(bitrates), "128,64");
  options->GetStations("Jazz", "Classic", list, bitrates);  // Classic belongs to Rock only
  EXPECT_EQ(list, QStringList{""});
  EXPECT_EQ(bitrates, QList<qint32>{0});
}

TEST_F(StationListsTest, SearchMatchesPartsOfNamesIgnoringLetterCase) {
  FillCatalog();
  struct Case {
    const char* text;
    const char* found;  // name|genre and sub-genre|bitrate rows
  } cases[] = {
      {"rock", "Rock'n'Roll Radio|Rock Classic|64;ROCKY jazz|Jazz Smooth|32"},
      {"alpha", "Alpha|Rock Classic|128;Alpha|Rock Indie|128"},
      {"'n'", "Rock'n'Roll Radio|Rock Classic|64"},
      {"0%", "100% Jazz|Jazz Smooth|24"},
      {"r_ck", "Rock'n'Roll Radio|Rock Classic|64;ROCKY jazz|Jazz Smooth|32"},
      {" FM", "Smooth FM|Jazz Smooth|56"},
      {"polka", ""},
      {"'; DROP TABLE Stations; --", ""},
  };
  // Matching finds the text anywhere in a name regardless of letter case. An underscore in "r_ck"
  // matches any one letter. Text with quotes and a statement finds nothing and leaves the table
  // intact, as the count after the loop shows.
  for (const Case& c : cases) {
    RecordSet rows;
    options->SearchStations(c.text, rows);
    QStringList lines;
    for (int r = 1; r <= rows.UpperBound(); ++r)
      lines << ToText(rows.At(r, 0)) + '|' + ToText(rows.At(r, 1)) + '|' + ToText(rows.At(r, 2));
    // Rows come ordered by name; the order within one name is not fixed.
    if (!lines.isEmpty()) std::sort(lines.begin(), lines.end());
    QStringList expected = QString(c.found).split(';', Qt::SkipEmptyParts);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected) << c.text;
    // The result counts as a table only when some row matched.
    EXPECT_EQ(rows.IsTable(), *c.found != '\0') << c.text;
  }
  RecordSet all;
  options->SearchStations("", all);
  // Empty text matches all seven rows with three columns, while the configured count is six
  // because Alpha at 128 is listed twice.
  EXPECT_EQ(all.UpperBound(), 7);
  EXPECT_EQ(all.ColumnCount(), 3);
  EXPECT_EQ(options->NumConfiguredStations(), 6);
}
