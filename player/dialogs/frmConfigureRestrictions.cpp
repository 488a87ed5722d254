/*
 * Shows and edits the restriction type and the artist list held in the shared option lists. The
 * combo box index is the stored type itself (0 none, 1 record, 2 exclude). Artists are added
 * through frmAddArtist and removed by the selected row. The shared artist list is indexed from 1
 * while the view starts at 0. Every change sets g_bChangesMade, which Form_Load clears.
 */
#include "player/dialogs/frmConfigureRestrictions.h"

#include "player/common/failure_report.h"
#include "player/dialogs/dialog_look.h"
#include "player/dialogs/frmAddArtist.h"
#include "player/dialogs/list_view.h"
#include "player/dialogs/option_lists.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace player {

frmConfigureRestrictions::frmConfigureRestrictions(QWidget* owner) : QDialog(owner) {
  BuildControls();
  ReportFailures(this, [this] { Form_Load(); });
  // The signal is connected only after Form_Load has set the index, so loading never runs
  // cmbRestrictionType_Click or marks a change.
  connect(cmbRestrictionType, &QComboBox::currentIndexChanged, this,
          &frmConfigureRestrictions::cmbRestrictionType_Click);
}

void frmConfigureRestrictions::BuildControls() {
  ApplyDialogLook(*this, QStringLiteral("Configure Recording Restrictions"));
  resize(460, 400);

  cmbRestrictionType = new QComboBox(this);
  cmbRestrictionType->addItems({QStringLiteral("None"), QStringLiteral("Record the following artists"),
                                QStringLiteral("Exclude the following artists")});
  lvRestrictions = MakeReportList({QStringLiteral("Artist Name")}, this);

  tbOptions = MakeToolbar(this);
  QToolButton* add = AddToolbarButton(*tbOptions, QStringLiteral("Add Artist"),
                                      QStringLiteral("Add Artist To Restrictions"), QStringLiteral("add_artist"));
  tbOptions->addSeparator();
  QToolButton* remove = AddToolbarButton(*tbOptions, QStringLiteral("Delete Artist"),
                                         QStringLiteral("Delete Artist From Restrictions"),
                                         QStringLiteral("delete_artist"));
  connect(add, &QToolButton::clicked, this, &frmConfigureRestrictions::AddArtist);
  connect(remove, &QToolButton::clicked, this, &frmConfigureRestrictions::DeleteArtist);

  pbClose = new QPushButton(QStringLiteral("&Close"), this);
  pbClose->setAutoDefault(false);
  connect(pbClose, &QPushButton::clicked, this, &QDialog::reject);

  auto* type = new QHBoxLayout;
  type->addWidget(new QLabel(QStringLiteral("Restriction type:"), this));
  type->addWidget(cmbRestrictionType);
  type->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(tbOptions);
  bottom->addStretch(1);
  bottom->addWidget(pbClose, 0, Qt::AlignBottom);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->addLayout(type);
  layout->addSpacing(6);
  layout->addWidget(MakeHeading(QStringLiteral("Restrictions"), this));
  layout->addWidget(lvRestrictions, 1);
  layout->addLayout(bottom);
}

void frmConfigureRestrictions::Form_Load() {
  SetBackgroundPicture(*this);
  SetListBackgroundPicture(*lvRestrictions, QStringLiteral("bk_blur.jpg"));
  const OptionLists& lists = SharedOptionLists();
  // A type the list cannot show stops the loading here.
  if (lists.g_nRestrictionType < 0 || lists.g_nRestrictionType >= cmbRestrictionType->count())
    throw std::out_of_range("Invalid property value");
  cmbRestrictionType->setCurrentIndex(lists.g_nRestrictionType);
  // Entry 0 is skipped; artists begin at 1, which is why DeleteArtist removes row + 1.
  for (qsizetype i = 1; i < lists.g_strRestrictionArtists.size(); ++i)
    new QTreeWidgetItem(lvRestrictions, {lists.g_strRestrictionArtists[i]});
  SelectRow(*lvRestrictions, 0);
  g_bChangesMade = false;
}

void frmConfigureRestrictions::cmbRestrictionType_Click() {
  ReportFailures(this, [this] {
    OptionLists& lists = SharedOptionLists();
    const int type = cmbRestrictionType->currentIndex();
    // An index of -1 means nothing is chosen, and choosing the type already stored is not a
    // change.
    if (type < 0 || type == lists.g_nRestrictionType) return;
    lists.g_nRestrictionType = static_cast<qint16>(type);
    g_bChangesMade = true;
  });
}

void frmConfigureRestrictions::AddArtist() {
  ReportFailures(this, [this] {
    // QPointer becomes null if the dialog is destroyed while exec() runs, so the name is read only
    // from a live dialog and is empty otherwise.
    QPointer<frmAddArtist> ask = new frmAddArtist(this);
    ask->exec();
    const QString name = ask ? ask->txtArtist->text() : QString();
    // Deleting a null pointer does nothing, so this line covers both outcomes.
    delete ask.data();
    if (name.isEmpty()) return;

    for (int i = 0; i < lvRestrictions->topLevelItemCount(); ++i) {
      // Matching ignores letter case: adding "abba" while "ABBA" is listed only selects the
      // existing row and changes nothing.
      if (lvRestrictions->topLevelItem(i)->text(0).toLower() == name.toLower()) {
        SelectRow(*lvRestrictions, i);
        return;
      }
    }
    // The new artist goes to the end of both the view and the shared list, keeping row r on entry
    // r + 1.
    new QTreeWidgetItem(lvRestrictions, {name});
    SelectRow(*lvRestrictions, lvRestrictions->topLevelItemCount() - 1);
    lvRestrictions->scrollToItem(lvRestrictions->currentItem());
    SharedOptionLists().g_strRestrictionArtists.append(name);
    g_bChangesMade = true;
  });
}

void frmConfigureRestrictions::DeleteArtist() {
  ReportFailures(this, [this] {
    const int row = SelectedRowIndex(*lvRestrictions);
    if (row < 0) return;
    // Row 0 is entry 1 of the shared list.
    SharedOptionLists().g_strRestrictionArtists.removeAt(row + 1);
    delete lvRestrictions->takeTopLevelItem(row);
    SelectRow(*lvRestrictions, RowAfterRemoval(row, lvRestrictions->topLevelItemCount()));
    g_bChangesMade = true;
  });
}

}  // namespace player
