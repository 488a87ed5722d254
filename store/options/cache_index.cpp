// The index of the tracks in the rewind cache: one RewindCache row per cached
// file, found by its CacheTime when stepping back and forth and by its full
// path when the engine removes it.
#include "store/files/file_helpers.h"
#include "store/options/cache_texts.h"
#include "store/options/class_options.h"
#include "store/options/member_transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <utility>

namespace {

// The part after the last "/"; none when that is empty or only dots, which
// would name a folder rather than a file.
QString CacheFileName(const QString& path) {
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  for (QChar c : name) {
    if (c != u'.') return name;
  }
  return QString();
}

}  // namespace

void classOptions::AddCachedFile(const QDateTime& dtCacheDate, const QString& strFilePath, const QString& strArtist,
                                 const QString& strTrack, const QString& strGenre, const QString& strStationName,
                                 const QString& strStationWebAddress, qint32 lDurationSec, qint32 lBitrate,
                                 qint32 lFileSizeBytes) {
  RunInTransaction(m_DB, [&](DBLink& db) {
    const QStringList values = {DBLink::StringParam(strFilePath),   DBLink::DateParam(dtCacheDate),
                                DBLink::StringParam(strArtist),     DBLink::StringParam(strTrack),
                                DBLink::StringParam(strGenre),      DBLink::StringParam(strStationName),
                                DBLink::StringParam(strStationWebAddress), SqlNumber(lDurationSec),
                                SqlNumber(lBitrate),                   SqlNumber(lFileSizeBytes)};
    db.ExecSQL(QStringLiteral("INSERT INTO RewindCache (FilePath, CacheTime, Artist, Track, Genre, StationName, "
                              "StationWebAddress, DurationSec, Bitrate, FileSizeBytes) VALUES (") +
               values.join(QStringLiteral(", ")) + u')');
  });
}

void classOptions::DeleteCachedFile(const QString& strFilePath) {
  RunInTransaction(m_DB, [&](DBLink& db) {
    db.ExecSQL(QStringLiteral("DELETE FROM RewindCache WHERE FilePath = ") + DBLink::StringParam(strFilePath));
  });
}

bool classOptions::FindCachedNeighbour(const QString& strCurrentCacheTime, bool older, CachedTrack& found) {
  found = CachedTrack();
  bool result = false;
  RunInTransaction(m_DB, [&](DBLink& db) {
    QString sql = QStringLiteral("SELECT Artist, Track, StationName, StationWebAddress, Genre, DurationSec, Bitrate, "
                                 "CacheTime, FilePath FROM RewindCache");
    if (!strCurrentCacheTime.isEmpty()) {
      sql += (older ? QStringLiteral(" WHERE CacheTime < ") : QStringLiteral(" WHERE CacheTime > ")) +
             DBLink::DateParam(ToDate(strCurrentCacheTime));
    }
    sql += older ? QStringLiteral(" ORDER BY CacheTime DESC") : QStringLiteral(" ORDER BY CacheTime ASC");
    const RecordSet rows = Query(db, sql);
    if (!rows.IsTable()) return;
    found.strArtist = ToText(rows.At(1, 0));
    found.strTrack = ToText(rows.At(1, 1));
    found.strStation = ToText(rows.At(1, 2));
    found.strStationWebAddress = ToText(rows.At(1, 3));
    found.strGenre = ToText(rows.At(1, 4));
    found.strDuration = CacheDurationText(rows.At(1, 5));
    found.strBitRate = CacheBitrateText(rows.At(1, 6));
    found.strCacheTime = ToText(rows.At(1, 7));
    found.strFilePath = ToText(rows.At(1, 8));
    result = true;
  });
  return result;
}

bool classOptions::GetPreviousCacheFile(const QString& strCurrentCacheTime, CachedTrack& previous) {
  return FindCachedNeighbour(strCurrentCacheTime, true, previous);
}

bool classOptions::GetNextCacheFile(const QString& strCurrentCacheTime, CachedTrack& next) {
  if (strCurrentCacheTime.isEmpty()) {
    next = CachedTrack();
    return false;
  }
  return FindCachedNeighbour(strCurrentCacheTime, false, next);
}

void classOptions::GetCachedFileList(RecordSet& strRecordSet) {
  strRecordSet = RecordSet();
  RunInTransaction(m_DB, [&](DBLink& db) {
    db.ExecSQL(QStringLiteral("SELECT CacheTime, Genre, Artist, Track, DurationSec, Bitrate, StationName, "
                              "StationWebAddress, FilePath FROM RewindCache ORDER BY CacheTime DESC"),
               strRecordSet);
  });
}

void classOptions::TransportCacheFiles(const QString& strFrom, const QString& strTo) {
  const QString oldCache = WithFinalSlash(strFrom) + QStringLiteral("RewindCache/");
  const QString newCache = WithFinalSlash(strTo) + QStringLiteral("RewindCache/");
  // Copying a folder onto itself and then emptying the "old" one would lose every track.
  if (IsSameFolder(strFrom, strTo) || IsSameFolder(oldCache, newCache)) return;

  QHash<QString, QString> movedTo;  // old path -> new path of each file copied (rows that share a file share its copy)
  try {
    RunInTransaction(m_DB, [&](DBLink& db) {
      const RecordSet rows =
          Query(db, QStringLiteral("SELECT FilePath, CacheTime FROM RewindCache ORDER BY CacheTime ASC"));
      if (!rows.IsTable()) return;
      // Paths that belong to a track. A copy never replaces a file, neither the
      // user's nor another track's: a name in use makes the track take a free one.
      QSet<QString> taken;
      for (int i = 1; i <= rows.UpperBound(); ++i) taken.insert(ToText(rows.At(i, 0)));
      const auto isTaken = [&taken](const QString& path) { return taken.contains(path); };
      for (int i = 1; i <= rows.UpperBound(); ++i) {
        const QString oldPath = ToText(rows.At(i, 0));
        QString newPath = movedTo.value(oldPath);
        if (newPath.isEmpty()) {
          const QString name = CacheFileName(oldPath);
          // A track already in the new folder stays where it is.
          if (name.isEmpty() || IsSameFolder(QFileInfo(oldPath).absolutePath(), newCache)) continue;
          // A row moves only when its file arrived whole; otherwise it keeps its old file.
          newPath = CopyFileToFreeName(oldPath, newCache, name, isTaken);
          if (newPath.isEmpty()) continue;
          taken.insert(newPath);
          movedTo.insert(oldPath, newPath);
        }
        db.ExecSQL(QStringLiteral("UPDATE RewindCache SET FilePath = ") + DBLink::StringParam(newPath) +
                   QStringLiteral(" WHERE FilePath = ") + DBLink::StringParam(oldPath) +
                   QStringLiteral(" AND CacheTime = ") + DBLink::DateParam(ToDate(ToText(rows.At(i, 1)))));
      }
    });
  } catch (const StoreError&) {
    // The index still names the old files: the copies would only be strays
    // that push the next move's tracks to numbered names.
    for (const QString& copy : std::as_const(movedTo)) QFile::remove(copy);
    throw;
  }

  // Only files that now live in the new folder go, and the old folder only when nothing is left in it.
  for (const QString& copied : movedTo.keys()) {
    if (IsSameFolder(QFileInfo(copied).absolutePath(), oldCache)) QFile::remove(copied);
  }
  QDir().rmdir(oldCache);
}

void classOptions::CompactSQLiteDB() { m_DB->ExecSQL(QStringLiteral("VACUUM")); }
