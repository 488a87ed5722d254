// The artist restrictions dialog: the restriction type (none, record only the
// listed artists, never record them) and the artist list, edited in the
// shared lists the options dialog loaded. g_bChangesMade tells the options
// dialog whether it changed them; nothing is stored here.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace player {

class frmConfigureRestrictions : public QDialog {
  Q_OBJECT

 public:
  explicit frmConfigureRestrictions(QWidget* owner);

  bool g_bChangesMade = false;

  // Asks for a name and adds it unless it is empty or already listed (letter case aside).
  void AddArtist();
  void DeleteArtist();

 private:
  friend class frmConfigureRestrictionsTestAccess;

  void BuildControls();
  void Form_Load();
  void cmbRestrictionType_Click();

  QComboBox* cmbRestrictionType = nullptr;
  QTreeWidget* lvRestrictions = nullptr;
  QToolBar* tbOptions = nullptr;
  QPushButton* pbClose = nullptr;
};

}  // namespace player
