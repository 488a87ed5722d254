// frmMnuStation: the third level of the station menus, the stations of one
// sub-genre with their names and bitrates, sortable by either column. A click
// on a row chooses the station: the session takes it and mnuStation's chain
// closes and raises MenuItemSelected. Its controller is the chain's mnuStation.
#pragma once

#include "player/menus/text_widths.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;
class QTreeView;

namespace player {

class StationListModel;
class StationMenuChain;

class frmMnuStation : public QWidget {
  Q_OBJECT

 public:
  // Columns of the list: the visible name and bitrate, and the hidden padded
  // bitrate that sorts.
  enum Column { kColumnName = 0, kColumnBitrate = 1, kColumnBitrateSort = 2 };

  explicit frmMnuStation(StationMenuChain& menus);
  ~frmMnuStation() override;

  // Called by the sub-category menu in this order each time it opens this
  // menu: SetParentItemIndex, SetCategoryName, SetSubCategoryName, Reset,
  // AddItem for every station, ResizeForm.
  void SetParentItemIndex(qint32 Index);
  void SetCategoryName(const QString& strName);
  void SetSubCategoryName(const QString& strName);
  // Empties the list and the drawing; sorts by name, ascending.
  void Reset();
  void AddItem(const QString& strItem, qint32 lBitrate);
  // Sizes the list, the title and the window to the rows (at most three
  // quarters of the screen high, the name column at most a quarter of its
  // width) and draws the frame. Fails on an empty list.
  void ResizeForm();

  // The header click on the column at 1-based position p: sorts by it, or
  // reverses the order when it is already the sorted column.
  void lvStations_ColumnClick(int p);
  // Chooses the selected station.
  void lvStations_Click();

  qint32 ParentItemIndex() const { return m_lParentItemIndex; }
  QString CategoryName() const { return m_strCategoryName; }
  QString SubCategoryName() const { return m_strSubCategoryName; }
  qint32 MaxItemWidth() const { return m_lMaxItemWidth; }
  StationListModel& Stations() const { return *m_Model; }
  QTreeView* List() const { return lvStations; }
  QLabel* TitleLabel() const { return lblTitle; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <typename Work>
  void Report(Work&& work);
  void ChooseRow(int row);
  void KeepParentItemLit();
  const QString& BitrateText(qint32 lBitrate);
  const QString& PaddedBitrateText(qint32 lBitrate);

  StationMenuChain& m_Menus;
  QLabel* lblTitle = nullptr;
  QTreeView* lvStations = nullptr;
  StationListModel* m_Model = nullptr;
  qint32 m_lMaxItemWidth = 0;
  TextWidths m_NameWidths;
  qreal m_WidestEstimate = 0;
  QHash<qint32, QString> m_BitrateTexts;
  QHash<qint32, QString> m_PaddedBitrateTexts;
  qint32 m_lParentItemIndex = 0;
  QString m_strCategoryName;
  QString m_strSubCategoryName;
  // The frame drawn by the last ResizeForm (empty after Reset).
  QSize m_FrameSize;
};

}  // namespace player
