/*
 * Lists the favourite stations from the shared option lists and edits those lists in place.
 * Deleting removes an entry from both the view and the lists, and a preset number moves to the
 * selected favourite from whichever favourite held it before. The shared lists are indexed from 1
 * while view rows start at 0, so each method adds one to a row index to reach its entry. Every
 * change sets g_bChangesMade, which Form_Load clears.
 */
#include "player/dialogs/frmConfigureFavoriteStations.h"

#include "player/common/failure_report.h"
#include "player/dialogs/dialog_look.h"
#include "player/dialogs/list_view.h"
#include "player/dialogs/option_lists.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace player {

namespace {

// The order must match the header texts passed to MakeReportList.
enum FavoriteColumn { kNameColumn = 0, kBitrateColumn, kPresetColumn };

// The "Preset #" text: the number, or a single blank for none.
QString PresetText(qint16 preset) { return preset == kNoPreset ? QStringLiteral(" ") : QString::number(preset); }

}  // namespace

frmConfigureFavoriteStations::frmConfigureFavoriteStations(QWidget* owner) : QDialog(owner) {
  BuildControls();
  // The controls must exist before Form_Load fills them; a load failure is reported instead of
  // ending the constructor.
  ReportFailures(this, [this] { Form_Load(); });
}

void frmConfigureFavoriteStations::BuildControls() {
  ApplyDialogLook(*this, QStringLiteral("Configure Favorite Stations"));
  resize(540, 400);

  lvFavoriteStations = MakeReportList(
      {QStringLiteral("Station Name"), QStringLiteral("Bitrate"), QStringLiteral("Preset #")}, this);
  lvFavoriteStations->setColumnWidth(kNameColumn, 330);
  lvFavoriteStations->setColumnWidth(kBitrateColumn, 70);

  tbPresets = MakeToolbar(this);
  tbPresets->setIconSize(QSize(16, 16));
  // Each lambda captures its own k, so the third button calls SetPreset(3).
  for (qint16 k = 1; k <= 9; ++k) {
    QToolButton* button =
        AddToolbarButton(*tbPresets, QString::number(k) + QStringLiteral("     "),
                         QStringLiteral("Set Preset ") + QString::number(k), QStringLiteral("preset"));
    connect(button, &QToolButton::clicked, this, [this, k] { SetPreset(k); });
  }
  tbOptions = MakeToolbar(this);
  QToolButton* deleteButton = AddToolbarButton(*tbOptions, QStringLiteral("Delete Favorite"),
                                               QStringLiteral("Delete Favorite Station"),
                                               QStringLiteral("delete_favorite"));
  connect(deleteButton, &QToolButton::clicked, this, &frmConfigureFavoriteStations::DeleteFavorite);

  pbClose = new QPushButton(QStringLiteral("&Close"), this);
  pbClose->setAutoDefault(false);
  connect(pbClose, &QPushButton::clicked, this, &QDialog::reject);

  auto* tools = new QHBoxLayout;
  tools->addWidget(tbPresets);
  tools->addStretch(1);
  tools->addWidget(tbOptions);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("(access presets using CTRL-SHIFT-<num> on main screen)"), this));
  bottom->addStretch(1);
  bottom->addWidget(pbClose);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->addWidget(MakeHeading(QStringLiteral("Stations"), this));
  layout->addWidget(lvFavoriteStations, 1);
  layout->addLayout(tools);
  layout->addLayout(bottom);
}

void frmConfigureFavoriteStations::Form_Load() {
  SetBackgroundPicture(*this);
  SetListBackgroundPicture(*lvFavoriteStations, QStringLiteral("bk_blur.jpg"));
  const OptionLists& lists = SharedOptionLists();
  // Entries run from 1 to FavoriteCount inclusive; slot 0 of the shared lists is never shown.
  for (qsizetype i = 1; i <= lists.FavoriteCount(); ++i) {
    new QTreeWidgetItem(lvFavoriteStations, {lists.g_strFavoriteStationNames[i],
                                             QString::number(lists.g_lFavoriteBitrates[i]),
                                             PresetText(lists.g_nFavoritePresets[i])});
  }
  SelectRow(*lvFavoriteStations, 0);
  // Filling the view is not counted as a change.
  g_bChangesMade = false;
}

void frmConfigureFavoriteStations::DeleteFavorite() {
  ReportFailures(this, [this] {
    const int row = SelectedRowIndex(*lvFavoriteStations);
    if (row < 0) return;
    // Row 0 is entry 1, so the same favourite leaves both the shared lists and the view.
    SharedOptionLists().RemoveFavorite(row + 1);
    // takeTopLevelItem detaches the item and hands it over, so it is deleted here.
    delete lvFavoriteStations->takeTopLevelItem(row);
    SelectRow(*lvFavoriteStations, RowAfterRemoval(row, lvFavoriteStations->topLevelItemCount()));
    g_bChangesMade = true;
  });
}

void frmConfigureFavoriteStations::SetPreset(qint16 n) {
  ReportFailures(this, [this, n] {
    const int row = SelectedRowIndex(*lvFavoriteStations);
    if (row < 0) return;
    QList<qint16>& presets = SharedOptionLists().g_nFavoritePresets;
    // Clearing n everywhere first keeps each number on one favourite. For example, if entry 2
    // holds preset 3 and row 4 (entry 5) is selected, entry 2 becomes kNoPreset and then entry 5
    // takes 3.
    for (qsizetype i = 1; i < presets.size(); ++i) {
      if (presets[i] == n) presets[i] = kNoPreset;
    }
    presets[row + 1] = n;
    const QString number = QString::number(n);
    // The view is brought in line the same way, by matching the Preset # text against the number.
    for (int i = 0; i < lvFavoriteStations->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = lvFavoriteStations->topLevelItem(i);
      if (item->text(kPresetColumn) == number) item->setText(kPresetColumn, PresetText(kNoPreset));
    }
    lvFavoriteStations->topLevelItem(row)->setText(kPresetColumn, number);
    g_bChangesMade = true;
  });
}

}  // namespace player
