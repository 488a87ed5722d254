// Which artists recording is limited to (type 1) or never records (type 2).
// The type and the list are read and replaced together.
#include "store/options/class_options.h"
#include "store/options/member_transaction.h"

void classOptions::GetRestrictionArtists(qint16& nRestrictionType, QStringList& strArtistArray) {
  nRestrictionType = 0;
  ResizeOneBased(strArtistArray, 0);
  RunInTransaction(m_DB, [&](DBLink& db) {
    if (const auto type = FirstValue(db, QStringLiteral("SELECT ArtistRestrictionType FROM Options")))
      nRestrictionType = ToInteger(*type);
    // In the order in which they were stored.
    FillOneBased(strArtistArray, Query(db, QStringLiteral("SELECT ArtistName FROM RestrictionArtists")), 0, ToText);
  });
}

void classOptions::SetRestrictionArtists(qint16 nRestrictionType, const QStringList& strArtistArray) {
  RunInTransaction(m_DB, [&](DBLink& db) {
    db.ExecSQL(QStringLiteral("UPDATE Options SET ArtistRestrictionType = ") + QString::number(nRestrictionType));
    db.ExecSQL(QStringLiteral("DELETE FROM RestrictionArtists"));
    for (int i = 1; i <= UpperBound(strArtistArray); ++i) {
      db.ExecSQL(QStringLiteral("INSERT INTO RestrictionArtists (ArtistName) VALUES (") +
                 DBLink::StringParam(strArtistArray[i]) + u')');
    }
  });
}
