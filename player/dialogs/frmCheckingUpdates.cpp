#include "player/dialogs/frmCheckingUpdates.h"

#include "player/common/background_picture.h"
#include "player/common/failure_report.h"
#include "player/dialogs/update_window_look.h"

#include <QLabel>

namespace player {

namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 64;

}  // namespace

frmCheckingUpdates::frmCheckingUpdates(QWidget* owner) : QWidget(owner) {
  SetUpUpdateWindow(*this, kWidth, kHeight);
  auto* Label1 = new QLabel(QStringLiteral("Checking for station updates.   Please wait..."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(UpdateWindowFont(true));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setGeometry(8, 0, kWidth - 16, kHeight);
  // Form_Load: only the background. A missing picture is reported; the notice still shows.
  ReportFailures(owner, [this] { LoadBackgroundPicture(*this); });
}

}  // namespace player
