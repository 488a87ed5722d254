/*
 * Builds the flat, single-selection lists used as tables, and converts between their selection and
 * a 0-based top-level row position; SelectRow accepts what SelectedRowIndex returns.
 */
#include "player/dialogs/list_view.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace player {

QTreeWidget* MakeReportList(const QStringList& headers, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setColumnCount(static_cast<int>(headers.size()));
  list->setHeaderLabels(headers);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->header()->setSectionsMovable(false);
  list->header()->setStretchLastSection(true);
  return list;
}

int SelectedRowIndex(const QTreeWidget& list) {
  const QList<QTreeWidgetItem*> selected = list.selectedItems();
  if (selected.isEmpty()) return -1;
  // The focused row wins when it is itself selected; otherwise the first of the selected items is
  // taken.
  QTreeWidgetItem* row = list.currentItem() && list.currentItem()->isSelected() ? list.currentItem() : selected.first();
  return list.indexOfTopLevelItem(row);
}

void SelectRow(QTreeWidget& list, int index) {
  QTreeWidgetItem* row = list.topLevelItem(index);
  // An index out of range, -1 included, finds no row, so the current selection is left as it was.
  if (!row) return;
  list.clearSelection();
  list.setCurrentItem(row);
  row->setSelected(true);
}

}  // namespace player
