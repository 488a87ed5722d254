#include "store/catalog_import/apply_catalog_update.h"

#include "store/database/lock_wait.h"
#include "store/database/store_error.h"

#include "store/options/member_transaction.h"

namespace catalog_import {

namespace {

// Rows go in as multi-row INSERTs of about this much text each: one statement
// per row would spend most of the time on compiling statements.
constexpr qsizetype kBatchTextLength = 64 * 1024;
constexpr qsizetype kShownTextLength = 400;

// Collects "(...)" value lists and runs them as INSERTs of several rows.
class BatchInsert {
 public:
  BatchInsert(DBLink& db, const QString& head) : db_(db), head_(head) {}
  void Add(const QString& values) {
    statement_ += statement_.isEmpty() ? head_ : QStringLiteral(", ");
    statement_ += values;
    if (statement_.size() >= kBatchTextLength) Flush();
  }
  void Flush() {
    if (statement_.isEmpty()) return;
    try {
      db_.ExecSQL(statement_);
    } catch (const StoreError& failure) {
      // The description ends with the statement; a whole batch of rows is too much to show.
      QString description = failure.Description();
      if (description.size() > kShownTextLength)
        description = description.left(kShownTextLength) + QStringLiteral("...");
      throw StoreError(description);
    }
    statement_.clear();
  }

 private:
  DBLink& db_;
  QString head_;
  QString statement_;
};

// A name as an SQL literal. A zero byte would end the statement's text in
// the middle of the literal, so such a name fails in the file's own words.
QString NameParam(const QString& name) {
  if (name.contains(QChar(u'\0')))
    throw StoreError(QStringLiteral("The name \"%1\" in the station update holds a zero byte.")
                         .arg(Excerpt(name).replace(QChar(u'\0'), QChar::ReplacementCharacter)));
  return DBLink::StringParam(name);
}

void InsertGenres(DBLink& db, const CatalogUpdate& update) {
  BatchInsert insert(db, QStringLiteral("INSERT INTO Genres (GenreID, GenreName) VALUES "));
  for (qsizetype i = 0; i < update.Genres().size(); ++i)
    insert.Add(u'(' + SqlNumber(i + 1) + QStringLiteral(", ") + NameParam(update.Genres()[i]) + u')');
  insert.Flush();
}

void InsertSubGenres(DBLink& db, const CatalogUpdate& update) {
  BatchInsert insert(db, QStringLiteral("INSERT INTO SubGenres (SubGenreID, GenreID, SubGenreName) VALUES "));
  const auto& subGenres = update.SubGenres();
  for (size_t i = 0; i < subGenres.size(); ++i) {
    if (!subGenres[i].hasStations) continue;
    insert.Add(u'(' + SqlNumber(static_cast<qint64>(i) + 1) + QStringLiteral(", ") + SqlNumber(subGenres[i].genreId) +
               QStringLiteral(", ") + NameParam(subGenres[i].name) + u')');
  }
  insert.Flush();
}

void InsertStations(DBLink& db, const CatalogUpdate& update) {
  BatchInsert insert(db, QStringLiteral("INSERT INTO Stations (SubGenreID, StationName, Bitrate) VALUES "));
  qint32 lastNameIndex = -1;
  QString name;
  for (const CatalogUpdate::Station& station : update.Stations()) {
    // A station's rows follow each other, so its name is formed once.
    if (station.nameIndex != lastNameIndex) {
      name = NameParam(update.StationName(station.nameIndex));
      lastNameIndex = station.nameIndex;
    }
    insert.Add(u'(' + SqlNumber(station.subGenreId) + QStringLiteral(", ") + name + QStringLiteral(", ") +
               SqlNumber(station.bitrate) + u')');
  }
  insert.Flush();
}

}  // namespace

void ApplyCatalogUpdate(const std::shared_ptr<DBLink>& db, const CatalogUpdate& update) {
  RunInTransaction(db, [&update](DBLink& link) {
    // Once the write lock is held no window message may run: a handler of
    // this thread that writes to the database would wait on this transaction.
    const LockWaitWithoutMessages noMessages;
    link.ExecSQL(QStringLiteral("DELETE FROM Genres"));
    link.ExecSQL(QStringLiteral("DELETE FROM SubGenres"));
    link.ExecSQL(QStringLiteral("DELETE FROM Stations"));
    if (update.RefreshDate())
      link.ExecSQL(QStringLiteral("UPDATE StationInfo SET LastRefreshDate = ") +
                   DBLink::DateParam(*update.RefreshDate()));
    InsertGenres(link, update);
    InsertSubGenres(link, update);
    InsertStations(link, update);
  });
}

}  // namespace catalog_import
