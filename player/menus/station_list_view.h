// The list that shows a StationListModel in the station menu and the search
// dialog: read-only, whole rows selected one at a time, no tree lines, and
// column headers that stay in place and sort when clicked.
#pragma once

class QTreeView;
class QWidget;

namespace player {

class StationListModel;

// The list "lvStations" on the model.
QTreeView* MakeStationListView(StationListModel* model, QWidget* parent);

}  // namespace player
