/*
 * Holds station rows as lists of texts. AppendRow gathers rows in a pending list, and a single
 * zero-delay Flush hands them to the view. The handover is an insertion at the end, or, when
 * sorting is on, a model reset after every row is sorted again. RowCount and Text flush first, so
 * they see each row appended so far. SetSort reorders the rows inside a layout change and moves
 * the persistent indexes with them. Both sorting paths share SortedOrder.
 */
#include "player/menus/station_list_model.h"

#include <QTimer>

#include <algorithm>
#include <numeric>
#include <vector>

namespace player {

StationListModel::StationListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_Headers(std::move(headers)) {}

void StationListModel::Clear() {
  beginResetModel();
  m_Rows.clear();
  m_Pending.clear();
  endResetModel();
}

void StationListModel::AppendRow(QStringList texts) {
  while (texts.size() < m_Headers.size()) texts.append(QString());
  m_Pending.append(std::move(texts));
  // The flag lets many appends in one pass of the event loop queue only one Flush. Flush clears it
  // first, so a later append queues a new one.
  if (!m_FlushQueued) {
    m_FlushQueued = true;
    QTimer::singleShot(0, this, &StationListModel::Flush);
  }
}

void StationListModel::Flush() {
  m_FlushQueued = false;
  if (m_Pending.isEmpty()) return;
  // With sorting on, new rows may belong anywhere, so the whole model is reset instead of
  // announcing an insertion at the end.
  if (m_Sorted) {
    beginResetModel();
    m_Rows.append(std::move(m_Pending));
    m_Pending = {};
    SortRows(m_Rows);
    endResetModel();
    return;
  }
  // With 3 rows shown and 2 pending, rows 3 to 4 are announced.
  beginInsertRows({}, static_cast<int>(m_Rows.size()), static_cast<int>(m_Rows.size() + m_Pending.size() - 1));
  m_Rows.append(std::move(m_Pending));
  m_Pending = {};
  endInsertRows();
}

int StationListModel::RowCount() {
  Flush();
  return static_cast<int>(m_Rows.size());
}

QString StationListModel::Text(int row, int column) {
  Flush();
  // A row or column out of range gives an empty text instead of failing.
  if (row < 0 || row >= m_Rows.size() || column < 0 || column >= m_Headers.size()) return {};
  return m_Rows[row][column];
}

namespace {

// The rows' numbers in the order of the key column's texts, compared without
// regard to case; rows of equal texts keep their order.
std::vector<int> SortedOrder(const QList<QStringList>& rows, int key, bool ascending) {
  std::vector<int> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  // Lists often arrive in order already (the store sorts by name).
  const bool inOrder = std::is_sorted(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
    const int compared = a[key].compare(b[key], Qt::CaseInsensitive);
    return ascending ? compared < 0 : compared > 0;
  });
  if (inOrder) return order;
  std::vector<QString> folded;
  folded.reserve(rows.size());
  // Each key is case folded once here, rather than once per comparison during the sort.
  for (const QStringList& row : rows) folded.push_back(row[key].toCaseFolded());
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    // Descending order swaps the operands instead of reversing the result, so the stable sort
    // still keeps rows with equal texts in their arrival order.
    return ascending ? folded[a] < folded[b] : folded[b] < folded[a];
  });
  return order;
}

}  // namespace

void StationListModel::SortRows(QList<QStringList>& rows) const {
  const std::vector<int> order = SortedOrder(rows, m_SortKey, m_SortOrder == Qt::AscendingOrder);
  QList<QStringList> sorted;
  sorted.reserve(rows.size());
  for (int row : order) sorted.append(std::move(rows[row]));
  rows = std::move(sorted);
}

Qt::SortOrder StationListModel::SortOnHeaderClick(int key) {
  Qt::SortOrder order = Qt::AscendingOrder;
  // If key 2 is sorted ascending, a click on 2 gives descending, and a click on 0 then gives
  // ascending.
  if (key == m_SortKey) order = m_SortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  SetSort(key, order);
  return order;
}

void StationListModel::SetSortState(int key, Qt::SortOrder order, bool sorted) {
  // A key outside the columns is pulled to the nearest one: with 4 headers, 7 becomes 3 and -1
  // becomes 0.
  m_SortKey = std::clamp(key, 0, static_cast<int>(m_Headers.size()) - 1);
  m_SortOrder = order;
  m_Sorted = sorted;
}

void StationListModel::SetSort(int key, Qt::SortOrder order) {
  // Flushing first makes the pending rows part of this sort, rather than rows appended after it.
  Flush();
  SetSortState(key, order, true);
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Sort the row numbers, so that the selection and the current row follow
  // their rows to their new places.
  const std::vector<int> order_ = SortedOrder(m_Rows, m_SortKey, order == Qt::AscendingOrder);
  QList<QStringList> sorted;
  sorted.reserve(m_Rows.size());
  std::vector<int> newRowOf(m_Rows.size());
  for (int i = 0; i < static_cast<int>(order_.size()); ++i) {
    sorted.append(std::move(m_Rows[order_[i]]));
    // newRowOf maps an old row number to its new one. For order_ {2, 0, 1}, old row 2 moves to 0,
    // old row 0 to 1 and old row 1 to 2.
    newRowOf[order_[i]] = i;
  }
  m_Rows = std::move(sorted);
  // The persistent indexes still hold the old row numbers at this point, which is what newRowOf
  // translates.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) after.append(this->index(newRowOf[index.row()], index.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString StationListModel::PaddedBitrate(qint32 lBitrate) {
  // Padding makes the texts sort in number order: 5 becomes "005" and 24 becomes "024". Negative
  // bitrates, and those of 1000 or more, are left unpadded.
  if (lBitrate >= 0 && lBitrate < 10) return QStringLiteral("00") + QString::number(lBitrate);
  if (lBitrate >= 0 && lBitrate < 100) return QStringLiteral("0") + QString::number(lBitrate);
  return QString::number(lBitrate);
}

int StationListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_Rows.size());
}

int StationListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_Headers.size());
}

QVariant StationListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_Rows.size()) return {};
  return m_Rows[index.row()][index.column()];
}

QVariant StationListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_Headers.size()) {
    return {};
  }
  return m_Headers[section];
}

}  // namespace player
