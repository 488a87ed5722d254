// The cached tracks dialog: lists every track of the rewind cache (after
// dropping index entries whose files are gone, empty or unreadable), plays one
// of them in the main window or copies the selected ones into the record
// folder. The main window shows it with exec().
#pragma once

#include "store/database/record_set.h"

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace player {

class PlayerLink;

class frmGoBack : public QDialog {
  Q_OBJECT

 public:
  // The dialog on any player link (tests use their own).
  frmGoBack(PlayerLink& link, QWidget* owner);
  // The dialog on a link of its own (the main window's).
  frmGoBack(std::unique_ptr<PlayerLink> ownLink, QWidget* owner);
  ~frmGoBack() override;

  void PlaySelectedTrack();
  void CaptureSelectedTracks();

 private:
  friend class frmGoBackTestAccess;

  void BuildControls();
  void Form_Load();
  void DropVanishedFiles();
  void FillList();
  void lvCachedFiles_ColumnClick(int column);
  // The row of m_rsCachedFiles a list row stands for.
  int RowOf(const QTreeWidgetItem& item) const;
  void Unload();

  std::unique_ptr<PlayerLink> m_ownLink;
  PlayerLink& m_link;
  RecordSet m_rsCachedFiles;
  int m_nSortColumn = -1;
  bool m_bSortAscending = false;

  QToolButton* m_captureButton = nullptr;
  QToolButton* m_playButton = nullptr;
  QTreeWidget* lvCachedFiles = nullptr;
  QPushButton* pbClose = nullptr;
};

}  // namespace player
