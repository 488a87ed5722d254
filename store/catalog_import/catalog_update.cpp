/*
 * Gathers the catalog from the file's Date, Menu and Station lines: each Menu line's genre and
 * sub-genres are numbered by their position, and each Station line is matched against the maps
 * those lines built. A Station line can therefore only place a station in genres that earlier Menu
 * lines added. Station names go into one UTF-8 block, with the start offset of each name kept in a
 * parallel vector. Excerpt and ReadBitrate shorten and check file text for the error messages.
 */
#include "store/catalog_import/catalog_update.h"

#include "store/database/db_link.h"
#include "store/database/store_error.h"
#include "store/database/value_conversion.h"

#include <limits>

namespace catalog_import {

namespace {

// The number of characters of file text that a message quotes before cutting it off with "...".
constexpr qsizetype kShownTextLength = 60;

[[noreturn]] void FailBitrate(const QString& field, const QString& stationName) {
  throw StoreError(QStringLiteral("The bitrate \"%1\" of the station \"%2\" is not a whole number.")
                       .arg(Excerpt(field), Excerpt(stationName)));
}

}  // namespace

QString Excerpt(const QString& text) {
  return text.size() <= kShownTextLength ? text : text.left(kShownTextLength) + QStringLiteral("...");
}

qint32 ReadBitrate(const QString& field, const QString& stationName) {
  const QString text = TrimSpaces(field);
  const bool negative = text.startsWith(u'-');
  // A lone sign, or an empty field, leaves i equal to the size and fails.
  qsizetype i = negative || text.startsWith(u'+') ? 1 : 0;
  if (i == text.size()) FailBitrate(field, stationName);
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') FailBitrate(field, stationName);
    value = value * 10 + (c - u'0');
    // Allows one above the 32-bit maximum so that "-2147483648" can be read: it builds 2147483648
    // here, is negated, and passes the range check. "2147483648" passes here but fails that check.
    if (value > qint64(std::numeric_limits<qint32>::max()) + 1) FailBitrate(field, stationName);
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
    FailBitrate(field, stationName);
  return static_cast<qint32>(value);
}

void CatalogUpdate::AddDateLine(const QString& line) {
  try {
    // Each Date line overwrites the last, so the final one wins; a failure from ToDate is raised
    // again quoting the line.
    refreshDate_ = ToDate(TrimSpaces(line));
  } catch (const StoreError&) {
    throw StoreError(QStringLiteral("The date \"%1\" of the station update cannot be read.").arg(Excerpt(line)));
  }
}

void CatalogUpdate::AddMenuLine(const QStringList& fields) {
  if (fields.isEmpty()) throw StoreError(QStringLiteral("The station update holds an empty genre line."));
  const QString genre = TrimSpaces(fields[0]);
  if (fields.size() > 1) {
    genres_.append(genre);
    // With genres at 1 and 2, a new line's genre gets ID 3, but a repeated name keeps mapping to
    // its first ID.
    if (!firstGenreId_.contains(genre)) firstGenreId_.insert(genre, static_cast<qint32>(genres_.size()));
  }
  const auto found = firstGenreId_.constFind(genre);
  if (found == firstGenreId_.cend()) return;
  for (qsizetype i = 1; i < fields.size(); ++i) {
    SubGenre subGenre{found.value(), TrimSpaces(fields[i]), false};
    // A repeated genre and sub-genre pair gets one more ID in the list, and each of those IDs
    // receives the station rows.
    subGenreIds_[{subGenre.genreId, subGenre.name}].append(static_cast<qint32>(subGenres_.size() + 1));
    subGenres_.push_back(std::move(subGenre));
  }
}

void CatalogUpdate::AddStationLine(const QStringList& fields) {
  if (fields.size() < 2) return;  // no placement: nothing to read
  const QString name = TrimSpaces(fields[0]);
  const qint32 bitrate = ReadBitrate(fields[1], name);
  // The bitrate is read first, so a bad bitrate is reported before an odd field count.
  if (fields.size() % 2 != 0)
    throw StoreError(QStringLiteral("The station \"%1\" names the genre \"%2\" without a sub-genre.")
                         .arg(Excerpt(name), Excerpt(TrimSpaces(fields.last()))));
  qint32 nameIndex = -1;
  for (qsizetype i = 2; i + 1 < fields.size(); i += 2) {
    const auto genre = firstGenreId_.constFind(TrimSpaces(fields[i]));
    if (genre == firstGenreId_.cend()) continue;
    const auto subGenres = subGenreIds_.constFind({genre.value(), TrimSpaces(fields[i + 1])});
    if (subGenres == subGenreIds_.cend()) continue;
    // The name is stored only once a pair matches, and then once for all of the station's rows.
    if (nameIndex < 0) nameIndex = AddStationName(name);
    for (const qint32 subGenreId : subGenres.value()) {
      stations_.push_back({subGenreId, bitrate, nameIndex});
      // Marks the sub-genre so that it is written; IDs are 1-based, so the vector index is one
      // less.
      subGenres_[static_cast<size_t>(subGenreId - 1)].hasStations = true;
    }
  }
}

qint32 CatalogUpdate::AddStationName(const QString& name) {
  // For the names "ab" and then "cd", the starts are 0 and 2.
  nameStart_.push_back(static_cast<qint32>(nameText_.size()));
  nameText_.append(name.toUtf8());
  return static_cast<qint32>(nameStart_.size() - 1);
}

QString CatalogUpdate::StationName(qint32 nameIndex) const {
  const auto index = static_cast<size_t>(nameIndex);
  const qint32 start = nameStart_[index];
  // The last name ends at the block's end. With starts {0, 2} and a 4-byte block, index 1 spans
  // bytes 2 to 4.
  const qint32 end = index + 1 < nameStart_.size() ? nameStart_[index + 1] : static_cast<qint32>(nameText_.size());
  return QString::fromUtf8(nameText_.constData() + start, end - start);
}

}  // namespace catalog_import
