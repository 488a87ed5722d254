// The favourite stations dialog: deletes favourites and gives them preset
// numbers 1 to 9 (one favourite per number), working on the shared lists the
// options dialog loaded. g_bChangesMade tells the options dialog whether it
// changed them; nothing is stored here.
#pragma once

#include <QDialog>

class QPushButton;
class QToolBar;
class QTreeWidget;

namespace player {

class frmConfigureFavoriteStations : public QDialog {
  Q_OBJECT

 public:
  explicit frmConfigureFavoriteStations(QWidget* owner);

  bool g_bChangesMade = false;

  void DeleteFavorite();
  // Gives the selected favourite preset n, taking it from any other.
  void SetPreset(qint16 n);

 private:
  friend class frmConfigureFavoriteStationsTestAccess;

  void BuildControls();
  void Form_Load();

  QTreeWidget* lvFavoriteStations = nullptr;
  QToolBar* tbPresets = nullptr;
  QToolBar* tbOptions = nullptr;
  QPushButton* pbClose = nullptr;
};

}  // namespace player
