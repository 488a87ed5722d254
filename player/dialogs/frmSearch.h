// frmSearch: the station search dialog. The user types a part of a station's
// name; the dialog lists the catalog's matching stations with genre and
// bitrate, sorts them on a header click, and hands the chosen one to the main
// window as the station menu does. Opened modally with exec(); it has no
// public members beyond its construction.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeView;

namespace player {

class StationListModel;
class StationMenuChain;

class frmSearch : public QDialog {
  Q_OBJECT

 public:
  // Columns of the list; BitrateRaw is hidden and sorts the bitrates.
  enum Column { kColumnStation = 0, kColumnGenre = 1, kColumnBitrate = 2, kColumnBitrateRaw = 3 };

  frmSearch(StationMenuChain& menus, QWidget* owner);
  ~frmSearch() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void pbSearch_Click();
  void lvStations_ColumnClick(int p);
  void SelectStation();
  void SetDefaultButton(QPushButton* button);

  StationMenuChain& m_Menus;
  QLineEdit* txtSearch = nullptr;
  QPushButton* pbSearch = nullptr;
  QTreeView* lvStations = nullptr;
  QPushButton* pbSelectStation = nullptr;
  QPushButton* pbCancel = nullptr;
  StationListModel* m_Model = nullptr;
};

}  // namespace player
