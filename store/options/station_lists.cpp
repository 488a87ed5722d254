// The recent list, the favourites, the catalog's genres, sub-genres and
// stations, and the station search. A station is the pair of its name and its
// bitrate in kbit/s.
#include "store/options/class_options.h"
#include "store/options/member_transaction.h"

namespace {

// The recent list's length; 0 when there is no Options row (the list is off).
qint16 MaxHistoryStations(DBLink& db) {
  const auto value = FirstValue(db, QStringLiteral("SELECT MaxHistoryStations FROM Options"));
  // A NULL column goes through ToInteger rather than being treated as a missing row.
  return value ? ToInteger(*value) : 0;
}

// Column 0 fills the names and column 1 fills the bitrates. Both are one-based, so index i in each
// list comes from the same row.
void FillStations(const RecordSet& rows, QStringList& names, QList<qint32>& bitrates) {
  FillOneBased(names, rows, 0, ToText);
  FillOneBased(bitrates, rows, 1, ToLong);
}

}  // namespace

// Both lists are emptied first. A list that is off, an empty table and a missing Options row
// therefore all return empty lists.
void classOptions::GetRecentList(QStringList& strStationNames, QList<qint32>& lBitrates) {
  ResizeOneBased(strStationNames, 0);
  ResizeOneBased(lBitrates, 0);
  RunInTransaction(m_DB, [&](DBLink& db) {
    if (MaxHistoryStations(db) < 1) return;
    // The writers keep the table within its length, so every row is returned.
    FillStations(Query(db, QStringLiteral("SELECT StationName, Bitrate FROM StationHistory ORDER BY StationIndex")),
                 strStationNames, lBitrates);
  });
}

// Moves a station to the front: its old entry goes, the entries ahead of it shift down one, it is
// inserted at index 1, and anything past the limit is cut. Example: with A,B,C at 1 to 3,
// appending C finds 3 and gives C,A,B. Appending a new D with limit 3 gives D,A,B,C, and the trim
// then drops C.
void classOptions::AppendToRecentList(const QString& strStationName, qint32 lBitrate) {
  RunInTransaction(m_DB, [&](DBLink& db) {
    const qint16 limit = MaxHistoryStations(db);
    if (limit < 1) return;
    const QString name = DBLink::StringParam(strStationName);
    // Where the station stands now; 1000 (below every entry) when it is not listed.
    const auto found = FirstValue(db, QStringLiteral("SELECT StationIndex FROM StationHistory WHERE StationName = ") +
                                          name + QStringLiteral(" AND Bitrate = ") + SqlNumber(lBitrate));
    const QString position = SqlNumber(found ? ToLong(*found) : 1000);
    // This delete has to run before the shift, or the old entry would be moved instead of
    // replaced.
    db.ExecSQL(QStringLiteral("DELETE FROM StationHistory WHERE StationIndex = ") + position);
    db.ExecSQL(QStringLiteral("UPDATE StationHistory SET StationIndex = StationIndex + 1 WHERE StationIndex < ") +
               position);
    db.ExecSQL(QStringLiteral("INSERT INTO StationHistory (StationIndex, StationName, Bitrate) VALUES (1, ") + name +
               QStringLiteral(", ") + SqlNumber(lBitrate) + u')');
    // The trim runs last, so a new entry always survives even when the list was already full.
    db.ExecSQL(QStringLiteral("DELETE FROM StationHistory WHERE StationIndex > ") + SqlNumber(limit));
  });
}

// All three lists are emptied first. Column 2 fills the presets, so presets[i] belongs to
// names[i].
void classOptions::GetFavoriteList(QStringList& strStationNames, QList<qint32>& lBitrates, QList<qint16>& nPresets) {
  ResizeOneBased(strStationNames, 0);
  ResizeOneBased(lBitrates, 0);
  ResizeOneBased(nPresets, 0);
  RunInTransaction(m_DB, [&](DBLink& db) {
    // Preset keys 1..9 first, then the entries without one (99).
    const RecordSet rows = Query(db, QStringLiteral("SELECT StationName, Bitrate, PresetNumber FROM StationFavorites "
                                                    "ORDER BY PresetNumber, StationName, Bitrate"));
    FillStations(rows, strStationNames, lBitrates);
    FillOneBased(nPresets, rows, 2, ToInteger);
  });
}

// Replaces the whole table: every row is deleted, then one row is inserted per name. The count
// comes from the names list. Bitrates and presets must reach at least that index or StoreError is
// thrown inside the transaction, and any elements past the count are ignored. An empty names list
// leaves the table empty.
void classOptions::SetFavoriteList(const QStringList& strStationNames, const QList<qint32>& lBitrates,
                                   const QList<qint16>& nPresets) {
  RunInTransaction(m_DB, [&](DBLink& db) {
    db.ExecSQL(QStringLiteral("DELETE FROM StationFavorites"));
    const int count = UpperBound(strStationNames);
    if (UpperBound(lBitrates) < count || UpperBound(nPresets) < count) throw StoreError(kSubscriptOutOfRange);
    for (int i = 1; i <= count; ++i) {
      db.ExecSQL(QStringLiteral("INSERT INTO StationFavorites (StationName, Bitrate, PresetNumber) VALUES (") +
                 DBLink::StringParam(strStationNames[i]) + QStringLiteral(", ") + SqlNumber(lBitrates[i]) +
                 QStringLiteral(", ") + SqlNumber(nPresets[i]) + u')');
    }
  });
}

// The genre names are returned in alphabetical order. An empty Genres table gives an empty list.
void classOptions::GetGenres(QStringList& strGenres) {
  ResizeOneBased(strGenres, 0);
  RunInTransaction(m_DB, [&](DBLink& db) {
    FillOneBased(strGenres, Query(db, QStringLiteral("SELECT GenreName FROM Genres ORDER BY GenreName")), 0, ToText);
  });
}

// The genre is matched by its exact name. An unknown genre gives an empty list.
void classOptions::GetSubGenres(const QString& strGenre, QStringList& strSubGenres) {
  ResizeOneBased(strSubGenres, 0);
  RunInTransaction(m_DB, [&](DBLink& db) {
    FillOneBased(strSubGenres,
                 Query(db, QStringLiteral("SELECT SubGenreName FROM SubGenres S, Genres G WHERE S.GenreID = G.GenreID "
                                          "AND G.GenreName = ") +
                               DBLink::StringParam(strGenre) + QStringLiteral(" ORDER BY SubGenreName")),
                 0, ToText);
  });
}

// Only stations under this sub-genre of this genre are returned. A sub-genre with the same name
// under another genre does not match.
void classOptions::GetStations(const QString& strGenre, const QString& strSubGenre, QStringList& strStationNames,
                               QList<qint32>& lBitrates) {
  ResizeOneBased(strStationNames, 0);
  ResizeOneBased(lBitrates, 0);
  RunInTransaction(m_DB, [&](DBLink& db) {
    FillStations(Query(db, QStringLiteral("SELECT StationName, Bitrate FROM Stations, SubGenres S, Genres G "
                                          "WHERE Stations.SubGenreID = S.SubGenreID AND S.GenreID = G.GenreID "
                                          "AND G.GenreName = ") +
                               DBLink::StringParam(strGenre) + QStringLiteral(" AND S.SubGenreName = ") +
                               DBLink::StringParam(strSubGenre) + QStringLiteral(" ORDER BY StationName")),
                 strStationNames, lBitrates);
  });
}

// Matches any station whose name contains the text, so empty text matches every station. Each row
// holds the name, then the genre and sub-genre joined by a space, then the bitrate. DISTINCT folds
// a station that is listed twice under the same genre and sub-genre into one row.
void classOptions::SearchStations(const QString& strSearchText, RecordSet& strRecordSet) {
  strRecordSet = RecordSet();
  // The text is not trimmed; percent signs and underscores in it stay wildcards.
  QString pattern = strSearchText;
  // Doubling quotes keeps the text inside the '%...%' literal, so "Rock 'n'" becomes "Rock ''n''".
  pattern.replace(u'\'', QStringLiteral("''"));
  RunInTransaction(m_DB, [&](DBLink& db) {
    db.ExecSQL(QStringLiteral("SELECT DISTINCT StationName, GenreName || ' ' || SubGenreName AS Genre, Bitrate "
                              "FROM Stations, SubGenres S, Genres G "
                              "WHERE Stations.SubGenreID = S.SubGenreID AND S.GenreID = G.GenreID "
                              "AND StationName LIKE '%") +
                   pattern + QStringLiteral("%' ORDER BY StationName"),
               strRecordSet);
  });
}
