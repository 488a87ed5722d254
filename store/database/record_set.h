// The result of one statement: either the empty result (no data rows) or a
// table of values indexed (row, column) from 0, where row 0 holds the column
// names and rows 1..N the data. A NULL value is an invalid QVariant, which
// converts to 0 or the empty text.
#pragma once

#include <QList>
#include <QVariant>

class RecordSet {
 public:
  using Row = QList<QVariant>;

  // The empty result.
  RecordSet() = default;
  // A table: the header row followed by the data rows (at least one).
  explicit RecordSet(QList<Row> rows) : rows_(std::move(rows)) {}

  // Readers test this before indexing.
  bool IsTable() const { return !rows_.isEmpty(); }
  // N, the number of data rows (the table's upper bound in its first dimension); 0 for the empty result.
  int UpperBound() const { return rows_.isEmpty() ? 0 : static_cast<int>(rows_.size()) - 1; }
  int ColumnCount() const { return rows_.isEmpty() ? 0 : static_cast<int>(rows_[0].size()); }
  // Throws StoreError "Subscript out of range" outside the table (and on the empty result).
  const QVariant& At(int row, int column) const;

 private:
  QList<Row> rows_;
};
