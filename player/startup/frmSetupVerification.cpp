/*
 * Form_Load runs the playback probe and judges its version text. When the version is enough, it
 * makes a frmMain, emits MainWindowCreated, loads it with the command line and closes this window
 * unseen. Otherwise it builds a notice listing the missing components and shows it. A left-button
 * release on the link label, caught by the event filter, opens the setup page and closes the
 * window. WA_DeleteOnClose makes every close also delete this widget.
 */
#include "player/startup/frmSetupVerification.h"

#include "platform/shell/shell.h"
#include "player/common/background_picture.h"
#include "player/common/window_placement.h"
#include "player/main_window/frmMain.h"
#include "player/skin.h"
#include "store/failure_log.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace player {

bool MediaPlayerVersionIsSufficient(const QString& versionText) {
  if (versionText.isEmpty()) return false;
  const QString major = versionText.section(QLatin1Char(','), 0, 0).trimmed();
  // The field converts as a 16-bit whole number would (a decimal rounds to
  // the even neighbour); a field that does not convert counts as enough.
  bool ok = false;
  // Worked cases: "12,0,1" gives 12, which is enough. "8.5" rounds to even, giving 8, which is
  // not. "9.5" rounds to 10, which is enough. "40000" is outside the qint16 range and counts as
  // enough, as does "abc", which fails to convert.
  const double value = major.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return true;
  const double rounded = std::nearbyint(value);
  if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max()) return true;
  return rounded >= 9;
}

frmSetupVerification::frmSetupVerification(PlaybackProbe probe)
    : QWidget(nullptr), probe_(std::move(probe)) {
  setWindowTitle(QStringLiteral("Tolvarine Setup Verification"));
  setAttribute(Qt::WA_DeleteOnClose);
  CentreWhenFirstShown(*this);
}

frmMain* frmSetupVerification::MainWindow() const { return mainWindow_; }

void frmSetupVerification::Form_Load(const QString& commandLine) {
  // No step shows a failure: a step that fails is skipped, and logged.
  mediaplayer::PlaybackSupport support;
  try {
    // If the probe throws, support keeps its default value and the version check decides from
    // that.
    support = probe_();
  } catch (...) {
    LogCurrentFailure("Asking the media framework what it can play");
  }
  if (MediaPlayerVersionIsSufficient(support.versionText)) {
    mainWindow_ = new frmMain;
    emit MainWindowCreated(mainWindow_);
    try {
      mainWindow_->Form_Load(commandLine);
    } catch (...) {
      // Deleting through the QPointer clears mainWindow_, so MainWindow() returns nullptr.
      // Rethrowing lets the caller end the program.
      delete mainWindow_.data();
      Unload();
      throw;
    }
    // The main window has no parent, so it outlives this window's close and deletion.
    Unload();
    return;
  }
  BuildControls(support.missing);
  try {
    LoadBackgroundPicture(*this);
  } catch (...) {
    LogCurrentFailure("Loading the notice's background picture");
  }
  lblSetupLink->setCursor(HandCursor());
  show();
}

void frmSetupVerification::BuildControls(const QStringList& missing) {
  QStringList wanted = missing;
  // An empty list still gets one entry, so the notice always names something to install.
  if (wanted.isEmpty()) wanted << QStringLiteral("the GStreamer media framework with its player (playbin)");
  QString needed = QStringLiteral(
      "Tolvarine plays radio stations through the GStreamer media framework, and this system lacks parts of it "
      "that Tolvarine needs:");
  for (const QString& component : wanted) needed += QStringLiteral("\n  \u2022 ") + component;

  QFont large;
  large.setPointSizeF(9.75);
  large.setBold(true);
  QFont small;
  small.setPointSizeF(8.25);
  small.setBold(true);
  QFont link;
  link.setPointSizeF(8.25);
  link.setUnderline(true);

  Label1 = new QLabel(needed, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(large);
  Label1->setWordWrap(true);
  Label2 = new QLabel(
      QStringLiteral("Please install them with your system's package manager. The following page explains how..."),
      this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setFont(small);
  Label2->setWordWrap(true);
  lblSetupLink = new QLabel(QStringLiteral("Installing GStreamer on Linux"), this);
  lblSetupLink->setObjectName(QStringLiteral("lblSetupLink"));
  lblSetupLink->setFont(link);
  QPalette palette = lblSetupLink->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
  lblSetupLink->setPalette(palette);
  // The filter makes the label clickable, since a plain QLabel gives no click signal.
  lblSetupLink->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(lblSetupLink);
  layout->addStretch();
  // Only the width is fixed; with word wrap, the layout sets the height from the length of the
  // component list.
  setFixedWidth(460);
}

bool frmSetupVerification::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblSetupLink && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    lblSetupLink_Click();
    // Returning true consumes the release, so the label does not handle it further.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void frmSetupVerification::lblSetupLink_Click() {
  // A failing browser start still closes the window.
  shell::OpenWebPage(QString::fromLatin1(kMediaSetupPage));
  Unload();
}

void frmSetupVerification::Unload() {
  // Because of WA_DeleteOnClose, this also deletes the window, so callers must not use it after
  // Unload returns.
  close();
}

}  // namespace player
