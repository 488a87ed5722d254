/*
 * Checks the row, then that row's own length, before returning a reference into the table.
 */
#include "store/database/record_set.h"

#include "store/database/store_error.h"

const QVariant& RecordSet::At(int row, int column) const {
  if (row < 0 || row >= rows_.size() || column < 0 || column >= rows_[row].size())
    throw StoreError(kSubscriptOutOfRange);
  return rows_[row][column];
}
