// The rows of a station list (the station menu, the search dialog): one text
// per column, sorted by the text of one key column, compared without regard
// to case, ascending or descending. A column whose visible text does not sort
// in its own order has a hidden twin holding a text that does (a bitrate
// padded with zeros to three digits).
//
// Rows are added in bulk: AppendRow only collects them, and the view sees
// them, sorted, at the next Flush (which every reader calls) or when control
// returns to the event loop.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace player {

class StationListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit StationListModel(QStringList headers, QObject* parent = nullptr);

  // Removes every row.
  void Clear();
  // Collects one row (one text per column).
  void AppendRow(QStringList texts);
  // Shows the collected rows, in sort order when sorting is on.
  void Flush();

  int RowCount();
  QString Text(int row, int column);

  int SortKey() const { return m_SortKey; }
  Qt::SortOrder SortOrder() const { return m_SortOrder; }
  // Sorts by the key column in that order, and keeps sorting on.
  void SetSort(int key, Qt::SortOrder order);
  // A click on a column header that sorts by `key`: the key sorted by now
  // turns its order round, another key sorts ascending. Returns the order.
  Qt::SortOrder SortOnHeaderClick(int key);
  // Sets the sort without sorting now (the next rows are sorted by it).
  void SetSortState(int key, Qt::SortOrder order, bool sorted);

  // The bitrate padded to three digits: "005", "024", "128", "1000".
  static QString PaddedBitrate(qint32 lBitrate);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void SortRows(QList<QStringList>& rows) const;

  QStringList m_Headers;
  QList<QStringList> m_Rows;
  QList<QStringList> m_Pending;
  bool m_FlushQueued = false;
  int m_SortKey = 0;
  Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
  bool m_Sorted = false;
};

}  // namespace player
