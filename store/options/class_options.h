// classOptions: the player's store object. One instance is one connection to
// the per-user database; its members are the settings, the station lists, the
// index of cached tracks and the artist restrictions. Every member is one
// transaction: on failure it is rolled back and a StoreError is raised, so the
// database is left as it was.
//
// Lists follow one convention: element 0 exists and stays empty, entries are
// 1..N (an empty list has the single element 0). Lists of several values are
// parallel lists of equal length.
#pragma once

#include "store/database/db_link.h"
#include "store/database/record_set.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The neighbour of a cached track, as the navigation members find it.
struct CachedTrack {
  QString strArtist;
  QString strTrack;
  QString strStation;
  QString strStationWebAddress;
  QString strGenre;
  QString strDuration;   // "h:mm:ss"
  QString strBitRate;    // for example "128K/sec"
  QString strCacheTime;  // the stored "yyyy-mm-dd hh:nn:ss" text
  QString strFilePath;
};

// Columns of the list that GetCachedFileList returns, newest first.
enum CachedFileRow {
  kCachedCacheTime = 0,
  kCachedGenre,
  kCachedArtist,
  kCachedTrack,
  kCachedDurationSec,
  kCachedBitrate,  // bits per second
  kCachedStationName,
  kCachedStationWebAddress,
  kCachedFilePath,
};

class classOptions {
 public:
  // Connects to the per-user database and creates the tables that are missing.
  classOptions();
  ~classOptions();
  classOptions(const classOptions&) = delete;
  classOptions& operator=(const classOptions&) = delete;

  // $XDG_DATA_HOME/Tolvarine/Database/Tolvarine_<user>.db. The player makes sure
  // the folder exists before the first instance is created.
  static QString DatabasePath();

  // Writes the default rows into empty single-row tables and creates the default
  // record and cache folders (a folder that cannot be created is no failure).
  void SetDefaults();

  // Settings. Reads fall back to fixed values when the row is missing.
  qint32 Volume();
  void SetVolume(qint32 lNewValue);
  bool RecordMode();
  void SetRecordMode(bool bNewValue);
  QString ScreenPosition();
  void SetScreenPosition(const QString& strNewValue);
  qint32 MaxRewindSpace();
  void SetMaxRewindSpace(qint32 lNewValue);
  // Both folders read with a final "/" unless empty.
  QString WorkingDirectory();
  void SetWorkingDirectory(const QString& strNewValue);
  QString RecordDirectory();
  void SetRecordDirectory(const QString& strNewValue);
  qint16 OutputFormat();
  void SetOutputFormat(qint16 nNewValue);
  QString LastMenuRefreshDate();
  qint32 MaxBroadcastingRate();
  void SetMaxBroadcastingRate(qint32 lMaxRate);
  qint32 NumConfiguredStations();
  qint32 NumHistoryStations();
  // Also cuts the recent list to the new length.
  void SetNumHistoryStations(qint32 lMaxStations);

  // Station lists.
  void GetRecentList(QStringList& strStationNames, QList<qint32>& lBitrates);
  void AppendToRecentList(const QString& strStationName, qint32 lBitrate);
  void GetFavoriteList(QStringList& strStationNames, QList<qint32>& lBitrates, QList<qint16>& nPresets);
  void SetFavoriteList(const QStringList& strStationNames, const QList<qint32>& lBitrates,
                       const QList<qint16>& nPresets);
  void GetGenres(QStringList& strGenres);
  void GetSubGenres(const QString& strGenre, QStringList& strSubGenres);
  void GetStations(const QString& strGenre, const QString& strSubGenre, QStringList& strStationNames,
                   QList<qint32>& lBitrates);
  // Columns: station name, genre + " " + sub-genre, bitrate.
  void SearchStations(const QString& strSearchText, RecordSet& strRecordSet);

  // The index of cached tracks.
  void AddCachedFile(const QDateTime& dtCacheDate, const QString& strFilePath, const QString& strArtist,
                     const QString& strTrack, const QString& strGenre, const QString& strStationName,
                     const QString& strStationWebAddress, qint32 lDurationSec, qint32 lBitrate,
                     qint32 lFileSizeBytes);
  void DeleteCachedFile(const QString& strFilePath);
  // The newest track older than the given time (the newest of all for "").
  bool GetPreviousCacheFile(const QString& strCurrentCacheTime, CachedTrack& previous);
  // The oldest track newer than the given time (never found for "").
  bool GetNextCacheFile(const QString& strCurrentCacheTime, CachedTrack& next);
  void GetCachedFileList(RecordSet& strRecordSet);
  // Moves the cached files from strFrom's "RewindCache" folder into strTo's.
  void TransportCacheFiles(const QString& strFrom, const QString& strTo);
  // Rewrites the database file; runs outside any transaction.
  void CompactSQLiteDB();

  // Artist restrictions: 0 none, 1 record only the listed artists, 2 never record them.
  void GetRestrictionArtists(qint16& nRestrictionType, QStringList& strArtistArray);
  void SetRestrictionArtists(qint16 nRestrictionType, const QStringList& strArtistArray);

 private:
  void CreateMissingTables();
  qint32 ReadNumberSetting(const QString& sql, qint32 fallback, bool nullKeepsFallback);
  QString ReadTextSetting(const QString& sql, const QString& fallback, bool nullKeepsFallback);
  QString ReadFolderSetting(const QString& column);
  void WriteSetting(const QStringList& statements);
  bool FindCachedNeighbour(const QString& strCurrentCacheTime, bool older, CachedTrack& found);

  std::shared_ptr<DBLink> m_DB;
};
