/*
 * Backs a plain QTreeView with a flat table of texts whose column count comes from the headers
 * given at construction; Reopen and Refill swap in new rows, then run pending events so that a
 * caller timing either call also pays for layout and painting.
 */
#include "bench/menus_plain_list.h"

#include <QApplication>

namespace menus_bench {

void PlainTableModel::SetRows(QList<QStringList> rows) {
  // The reset around the swap makes the view drop every index it holds into the old rows.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int PlainTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PlainTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant PlainTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // A row shorter than the headers shows empty cells, since value() gives an empty text past the
  // row's end.
  return rows_[index.row()].value(index.column());
}

QVariant PlainTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return headers_.value(section);
}

PlainList::PlainList(QStringList headers, QSize size) : model_(std::move(headers)) {
  view_.setModel(&model_);
  view_.setRootIsDecorated(false);
  view_.setUniformRowHeights(true);
  view_.resize(size);
}

void PlainList::Reopen(QList<QStringList> rows) {
  view_.hide();
  model_.SetRows(std::move(rows));
  view_.show();
  QApplication::processEvents();
}

void PlainList::Refill(QList<QStringList> rows) {
  model_.SetRows(std::move(rows));
  QApplication::processEvents();
}

}  // namespace menus_bench
