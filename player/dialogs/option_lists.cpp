/*
 * Holds the one shared set of favourite and restriction lists; favourites are added and removed in
 * all three parallel lists together so their positions stay aligned.
 */
#include "player/dialogs/option_lists.h"

namespace player {

void OptionLists::Erase() {
  g_strFavoriteStationNames = {QString()};
  g_lFavoriteBitrates = {0};
  g_nFavoritePresets = {0};
  g_nRestrictionType = 0;
  g_strRestrictionArtists = {QString()};
}

void OptionLists::AddFavorite(const QString& name, qint32 bitrate, qint16 preset) {
  g_strFavoriteStationNames.append(name);
  g_lFavoriteBitrates.append(bitrate);
  g_nFavoritePresets.append(preset);
}

void OptionLists::RemoveFavorite(qsizetype i) {
  g_strFavoriteStationNames.removeAt(i);
  g_lFavoriteBitrates.removeAt(i);
  g_nFavoritePresets.removeAt(i);
}

OptionLists& SharedOptionLists() {
  static OptionLists lists;
  return lists;
}

int RowAfterRemoval(int removedRow, int rowsLeft) {
  if (rowsLeft <= 0) return -1;
  // Example: removing row 3 of four leaves 3 rows; 3 < 3 fails, so row 2, the new last row, is
  // selected.
  return removedRow < rowsLeft ? removedRow : rowsLeft - 1;
}

}  // namespace player
