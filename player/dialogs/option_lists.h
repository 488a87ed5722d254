// The lists the options dialog and its two sub-dialogs edit together: the
// favourite stations and the artist restrictions. The options dialog loads
// them from the store, the favourites and restrictions dialogs change them in
// place, and the options dialog's OK stores them. Lists keep element 0 empty
// and hold their entries at 1..N, as the store hands them over; the three
// favourite lists are parallel.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace player {

inline constexpr qint16 kNoPreset = 99;

struct OptionLists {
  QStringList g_strFavoriteStationNames{QString()};
  QList<qint32> g_lFavoriteBitrates{0};    // kbit/s
  QList<qint16> g_nFavoritePresets{0};     // 1 to 9, or kNoPreset
  qint16 g_nRestrictionType = 0;           // 0 none, 1 record only these artists, 2 never record them
  QStringList g_strRestrictionArtists{QString()};

  // Empties every list (each keeps its element 0).
  void Erase();
  qsizetype FavoriteCount() const { return g_strFavoriteStationNames.size() - 1; }
  void AddFavorite(const QString& name, qint32 bitrate, qint16 preset);
  // Removes favourite i (1-based) from the three lists.
  void RemoveFavorite(qsizetype i);
};

// The one set of lists of the program.
OptionLists& SharedOptionLists();

// The list row (0-based) to select after row `removedRow` was removed and
// `rowsLeft` rows remain: the row that moved into its place, else the new
// last row; -1 when none is left.
int RowAfterRemoval(int removedRow, int rowsLeft);

}  // namespace player
