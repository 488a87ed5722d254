/*
 * Turns stored option values into the list positions and summary texts the options dialog shows,
 * and checks what the user types for folders and disk space; apart from reading the home folder,
 * nothing here touches the window or the store.
 */
#include "player/dialogs/options_rules.h"

#include "store/database/db_link.h"

#include <QDir>

#include <limits>

namespace player {

namespace {

// The program's version.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 0;

}  // namespace

int RateIndexOf(qint32 storedRate) {
  for (int i = 0; i < static_cast<int>(kRateChoices.size()); ++i) {
    if (kRateChoices[i].rate == storedRate) return i;
  }
  // A rate not in the table falls back to the last position, the "ALL" entry.
  return static_cast<int>(kRateChoices.size()) - 1;
}

qint32 RateAt(int index) {
  // Positions outside the table, such as -1 for no selection, store 0, the no-ceiling value.
  if (index < 0 || index >= static_cast<int>(kRateChoices.size())) return 0;
  return kRateChoices[index].rate;
}

QString FavoriteStationText(qsizetype count) {
  if (count < 1) return QString::fromLatin1(kNoFavoriteStations);
  return QStringLiteral("[%1] favorite stations").arg(count);
}

QString RecordingRestrictionsText(qint16 type, const QString& current) {
  switch (type) {
    case 0: return QString::fromLatin1(kNoArtistRestrictions);
    case 1: return QStringLiteral("Artist Restrictions: Record selected artists");
    case 2: return QStringLiteral("Artist Restrictions: Exclude selected artists");
    default: return current;
  }
}

QString MasterStationText(qint32 count, const QString& lastRefresh) {
  if (count < 1) return QString::fromLatin1(kNoStationsConfigured);
  return QStringLiteral("[%1] stations on ").arg(count) + lastRefresh;
}

QString VersionText(int major, int minor, int revision) {
  // The minor number is zero-padded to 2 digits and the revision to 3, so 1, 0, 0 gives
  // "1.00.000".
  return QStringLiteral("%1.%2.%3").arg(major).arg(minor, 2, 10, QLatin1Char('0')).arg(revision, 3, 10,
                                                                                        QLatin1Char('0'));
}

QString ProgramVersionText() { return VersionText(kVersionMajor, kVersionMinor, kVersionRevision); }

// Clamps the stored count into 0..10: 15 gives position 10, -3 gives position 0.
int RecentCountIndexOf(qint32 storedCount) { return qBound(0, storedCount, kMaxRecentStations); }

int OutputFormatIndexOf(qint16 storedFormat) {
  if (storedFormat < 1) return -1;
  // Formats 1 and 2 map to positions 0 and 1; anything above 2 is capped at 2, so 7 also gives
  // position 1.
  return qMin<int>(storedFormat, 2) - 1;
}

QString NormalisedFolder(const QString& typed) {
  QString folder = typed;
  folder.replace(u'\\', u'/');
  // Only a lone "~" or a "~/" prefix is expanded; "~name" stays as typed.
  if (folder == u'~' || folder.startsWith(QStringLiteral("~/"))) {
    QString home = QDir::homePath();
    // Dropping the home path's trailing slash keeps "~/x" from gaining a double slash; a home of
    // "/" turns "~/x" into "/x".
    if (home.endsWith(u'/')) home.chop(1);
    folder = home + folder.mid(1);
  }
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

bool IsAbsoluteFolder(const QString& folder) { return folder.startsWith(u'/'); }

std::optional<qint32> WholeMegabytes(const QString& typed) {
  const QString text = TrimSpaces(typed);
  if (text.isEmpty()) return std::nullopt;
  // Only ASCII digits pass, so signs, decimal points and inner blanks are refused before any
  // conversion.
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // Digits alone can still exceed qint32, such as 3000000000, so the 64-bit value is
  // range-checked; toLongLong reports failure for even longer input.
  if (!ok || value > std::numeric_limits<qint32>::max()) return std::nullopt;
  return static_cast<qint32>(value);
}

}  // namespace player
