/*
 * Builds the add-artist dialog: a name field, OK as the default button and Cancel, set out under a
 * heading. The typed name stays in txtArtist for the caller, and reject clears it, so every way of
 * closing except OK leaves it empty.
 */
#include "player/dialogs/frmAddArtist.h"

#include "player/common/failure_report.h"
#include "player/dialogs/dialog_look.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace player {

frmAddArtist::frmAddArtist(QWidget* owner) : QDialog(owner) {
  ApplyDialogLook(*this, QStringLiteral("Add Artist"));

  txtArtist = new QLineEdit(this);
  txtArtist->setMinimumWidth(220);
  pbOK = new QPushButton(QStringLiteral("&OK"), this);
  pbOK->setDefault(true);
  pbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  // Cancel never becomes the default when it has focus, so Enter in the name field still goes to
  // OK.
  pbCancel->setAutoDefault(false);
  connect(pbOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(pbCancel, &QPushButton::clicked, this, &frmAddArtist::reject);

  auto* name = new QHBoxLayout;
  name->setContentsMargins(24, 0, 0, 0);
  name->addWidget(new QLabel(QStringLiteral("Artist Name:"), this));
  name->addWidget(txtArtist, 1);
  auto* hint = new QHBoxLayout;
  hint->addStretch(1);
  hint->addWidget(new QLabel(QStringLiteral("(First, Last, or Both)"), this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(pbOK);
  buttons->addWidget(pbCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->addWidget(MakeHeading(QStringLiteral("Artist"), this));
  layout->addLayout(name);
  layout->addLayout(hint);
  layout->addSpacing(6);
  layout->addLayout(buttons);

  // A failure while loading the background picture goes to ReportFailures instead of ending the
  // constructor.
  ReportFailures(this, [this] { SetBackgroundPicture(*this); });
}

void frmAddArtist::reject() {
  // Clearing must come before the base reject so the caller, reading after exec(), sees no name.
  txtArtist->clear();
  QDialog::reject();
}

}  // namespace player
