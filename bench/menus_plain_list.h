// The reference of the menus benchmark: a plain Qt list view, a QTreeView in
// a window of its own over a minimal table model of texts, with none of the
// menus' own work (no sorting, sizing, width estimates or hot rows).
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTreeView>

namespace menus_bench {

class PlainTableModel : public QAbstractTableModel {
 public:
  explicit PlainTableModel(QStringList headers) : headers_(std::move(headers)) {}

  // Puts these rows (one text per column) in place of the old ones.
  void SetRows(QList<QStringList> rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QStringList headers_;
  QList<QStringList> rows_;
};

// The view over its model, as big as the list it stands for.
class PlainList {
 public:
  PlainList(QStringList headers, QSize size);

  // Opens the window anew with these rows, as a menu opens: the window
  // hidden, the rows set, the window shown and every pending event (the
  // painting included) run.
  void Reopen(QList<QStringList> rows);
  // Puts these rows into the open window, as a dialog's list is filled again,
  // and runs every pending event.
  void Refill(QList<QStringList> rows);

 private:
  PlainTableModel model_;
  QTreeView view_;
};

}  // namespace menus_bench
