// The report-style lists of the favourites, restrictions and cached tracks
// dialogs: columns with headers, whole-row selection, no tree lines.
#pragma once

#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace player {

QTreeWidget* MakeReportList(const QStringList& headers, QWidget* parent);

// The 0-based position of the list's current selected row; -1 when no row is selected.
int SelectedRowIndex(const QTreeWidget& list);
// Makes row `index` the one selected row (nothing for -1).
void SelectRow(QTreeWidget& list, int index);

}  // namespace player
