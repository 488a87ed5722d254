/*
 * Builds the view "lvStations" over a StationListModel: a flat, read-only tree showing one
 * selected row at a time, with clickable headers in fixed places. The parent owns the view;
 * setModel leaves the model with the caller.
 */
#include "player/menus/station_list_view.h"

#include "player/menus/station_list_model.h"

#include <QHeaderView>
#include <QTreeView>

namespace player {

QTreeView* MakeStationListView(StationListModel* model, QWidget* parent) {
  auto* list = new QTreeView(parent);
  list->setObjectName(QStringLiteral("lvStations"));
  list->setModel(model);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  // Uniform row heights let the view skip measuring each row.
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  QHeaderView* header = list->header();
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);
  header->setSectionsMovable(false);
  return list;
}

}  // namespace player
