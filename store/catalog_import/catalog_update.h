// The new station catalog as the update file describes it, gathered in memory
// before anything is written: genres and sub-genres numbered as they will be
// stored, and one row per station placement. Menu and station lines follow
// the rules of the stored catalog exactly:
//  - a menu line with at least one sub-genre adds a genre row, also when a
//    genre of that name exists; its sub-genres attach to the first genre of
//    that name (a line naming the genre alone adds nothing);
//  - a station line adds one row for every sub-genre of each named genre and
//    sub-genre pair; a pair that names no sub-genre adds nothing;
//  - names are compared and stored with the spaces around them removed.
// Station names are kept as UTF-8 in one block, so a catalog of 200,000
// stations stays small.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace catalog_import {

class CatalogUpdate {
 public:
  struct SubGenre {
    qint32 genreId = 0;
    QString name;
    bool hasStations = false;
  };
  struct Station {
    qint32 subGenreId = 0;
    qint32 bitrate = 0;
    qint32 nameIndex = 0;
  };

  // A line of the Date section; the last one sets the refresh date. Fails on a text that is no date.
  void AddDateLine(const QString& line);
  // The fields of a Menu line (a genre, then its sub-genres). Fails on an empty line.
  void AddMenuLine(const QStringList& fields);
  // The fields of a Stations line (name, bitrate, then genre and sub-genre pairs).
  // Fails on a bitrate that is not a 32-bit whole number and on a genre without its sub-genre.
  void AddStationLine(const QStringList& fields);

  const std::optional<QDateTime>& RefreshDate() const { return refreshDate_; }
  // GenreID n is entry n - 1; SubGenreID likewise.
  const QStringList& Genres() const { return genres_; }
  const std::vector<SubGenre>& SubGenres() const { return subGenres_; }
  const std::vector<Station>& Stations() const { return stations_; }
  QString StationName(qint32 nameIndex) const;

 private:
  qint32 AddStationName(const QString& name);

  std::optional<QDateTime> refreshDate_;
  QStringList genres_;
  std::vector<SubGenre> subGenres_;
  std::vector<Station> stations_;
  QByteArray nameText_;
  std::vector<qint32> nameStart_;
  QHash<QString, qint32> firstGenreId_;
  QHash<std::pair<qint32, QString>, QList<qint32>> subGenreIds_;  // (genre ID, name) -> SubGenreIDs
};

// A text from the file as a message quotes it: never more than a line's worth.
QString Excerpt(const QString& text);

// A bitrate field read strictly: optional spaces around an optional sign and
// decimal digits, within 32 bits. Anything else fails with a StoreError.
qint32 ReadBitrate(const QString& field, const QString& stationName);

}  // namespace catalog_import
