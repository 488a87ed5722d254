/*
 * Builds its popup menu, flash timer and steady icon in the constructor, then follows whichever
 * StationSession SetSession hands it. That session's signals keep the Exit item's enabled state
 * current and hide the icon once unloading starts. Show, Exit and a double click only forward
 * requests to the session, and do nothing without one. Flashing swaps two pictures on each timer
 * tick.
 */
#include "player/tray/frmSysTray.h"

#include "player/session/station_session.h"
#include "player/skin.h"

#include <QMenu>

namespace player {

namespace {

constexpr char kTip[] = "Tolvarine Streaming Media Recorder";

// NoFlash, and any value outside the three named ones, falls through to the steady picture after
// the switch.
QIcon IconPicture(frmSysTray::TrayIcon icon) {
  switch (icon) {
    case frmSysTray::TrayIcon::Flash1:
      return LoadSkinIcon(QStringLiteral("tray/flash1"));
    case frmSysTray::TrayIcon::Flash2:
      return LoadSkinIcon(QStringLiteral("tray/flash2"));
    case frmSysTray::TrayIcon::NoFlash:
      break;
  }
  return LoadSkinIcon(QStringLiteral("tray/noflash"));
}

}  // namespace

// The menu has no Qt parent; the unique_ptr owns it, and the tray icon only points at it through
// setContextMenu.
frmSysTray::frmSysTray(QObject* parent) : QObject(parent), menuPopup(std::make_unique<QMenu>()) {
  menuPopup->setTitle(QStringLiteral("&Popup Menu"));
  menuShow = menuPopup->addAction(QStringLiteral("&Show Tolvarine"), this, &frmSysTray::menuShow_Click);
  menuPopup->addSeparator();
  menuClose = menuPopup->addAction(QStringLiteral("&Exit"), this, &frmSysTray::menuClose_Click);
  // Some notification hosts open the menu themselves; either way it is
  // brought up to date just before it shows.
  connect(menuPopup.get(), &QMenu::aboutToShow, this, &frmSysTray::UpdateExitItem);
  // No session is set yet, so Exit starts disabled. menuClose must already exist here, or
  // UpdateExitItem would dereference a null action.
  UpdateExitItem();
  m_trayIcon.setContextMenu(menuPopup.get());
  connect(&m_trayIcon, &QSystemTrayIcon::activated, this, &frmSysTray::TrayIcon_Activated);

  tmrIconFlash.setInterval(kFlashIntervalMs);
  connect(&tmrIconFlash, &QTimer::timeout, this, &frmSysTray::tmrIconFlash_Timer);

  m_trayIcon.setToolTip(QString::fromLatin1(kTip));
  SetIcon(TrayIcon::NoFlash);
  m_trayIcon.show();
}

frmSysTray::~frmSysTray() { m_trayIcon.hide(); }

void frmSysTray::SetSession(StationSession* session) {
  // Drops the previous session's connections first, so a replaced session no longer drives the
  // Exit item or the unload.
  disconnect(m_canExitConnection);
  disconnect(m_unloadConnection);
  m_session = session;
  if (session) {
    m_canExitConnection = connect(session, &StationSession::CanExitChanged, this, &frmSysTray::UpdateExitItem);
    m_unloadConnection = connect(session, &StationSession::UnloadStarted, this, &frmSysTray::MainForm_Unload);
  }
  // Also runs for a null session, which disables Exit.
  UpdateExitItem();
}

void frmSysTray::SetFlashIcon(bool bFlashIcon) {
  if (bFlashIcon) {
    // The step is not reset, so when it is 0 the first tick, 1500 ms later, shows Flash2 again
    // before alternating.
    SetIcon(TrayIcon::Flash2);
    tmrIconFlash.start();
  } else {
    tmrIconFlash.stop();
    SetIcon(TrayIcon::NoFlash);
  }
}

void frmSysTray::tmrIconFlash_Timer() {
  SetIcon(m_nFlashStep == 0 ? TrayIcon::Flash2 : TrayIcon::Flash1);
  // Cycles the step 0, 1, 0, 1: the ticks show Flash2, Flash1, Flash2 and so on.
  m_nFlashStep = m_nFlashStep + 1 > 1 ? 0 : m_nFlashStep + 1;
}

void frmSysTray::SetIcon(TrayIcon icon) {
  m_currentIcon = icon;
  m_trayIcon.setIcon(IconPicture(icon));
}

void frmSysTray::TrayIcon_Activated(QSystemTrayIcon::ActivationReason reason) {
  // Only a double click shows the window; single clicks (Trigger, also the
  // first click of a double click) are ignored.
  if (reason == QSystemTrayIcon::DoubleClick) menuShow_Click();
}

void frmSysTray::UpdateExitItem() {
  // m_session is a QPointer, so a session that has been destroyed reads as null here and Exit is
  // disabled.
  menuClose->setEnabled(m_session && m_session->CanExit() && !m_session->Unloading());
}

void frmSysTray::menuShow_Click() {
  if (m_session) m_session->RequestShowWindow();
}

void frmSysTray::menuClose_Click() {
  if (m_session) m_session->RequestExit();
}

void frmSysTray::MainForm_Unload() {
  // Stops the timer so that no later tick changes the picture of the hidden icon.
  tmrIconFlash.stop();
  m_trayIcon.hide();
  UpdateExitItem();
}

bool frmSysTray::NotificationAreaAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace player
