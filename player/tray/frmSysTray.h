// frmSysTray: the player's icon in the desktop's notification area. It asks
// for the main window on a double click, offers a small menu (show, exit), flashes
// while the main window reports a lost connection, and goes when the main
// window begins to unload. The main window makes one at its start and hands
// it its station session, through which the icon hears the busy state and
// the unload and asks for the window or the end of the program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class QAction;
class QMenu;

namespace player {

class StationSession;

class frmSysTray : public QObject {
  Q_OBJECT

 public:
  // The three pictures the icon shows.
  enum class TrayIcon { NoFlash, Flash1, Flash2 };

  static constexpr int kFlashIntervalMs = 1500;

  // Puts the steady icon with its tip into the notification area.
  explicit frmSysTray(QObject* parent = nullptr);
  ~frmSysTray() override;

  void SetSession(StationSession* session);
  // Flashes the icon (true) or shows the steady one (false).
  void SetFlashIcon(bool bFlashIcon);
  // The menu's Show: asks for the main window in normal state, visible and in
  // front (nothing once it has begun to unload).
  void menuShow_Click();
  // The menu's Exit: asks for the end of the program (the main window closes
  // from its normal state; a close asked for while it is busy runs when it
  // no longer is).
  void menuClose_Click();
  // True when the desktop offers a notification area to show the icon in.
  static bool NotificationAreaAvailable();

  // What the icon shows now, and whether it is in the notification area.
  TrayIcon CurrentIcon() const { return m_currentIcon; }
  bool IconShown() const { return m_trayIcon.isVisible(); }
  QMenu& PopupMenu() const { return *menuPopup; }

 private:
  friend class frmSysTrayTestAccess;

  void tmrIconFlash_Timer();
  void SetIcon(TrayIcon icon);
  void TrayIcon_Activated(QSystemTrayIcon::ActivationReason reason);
  // Exit is offered exactly while the main window may close.
  void UpdateExitItem();
  void MainForm_Unload();

  QPointer<StationSession> m_session;
  QSystemTrayIcon m_trayIcon;
  std::unique_ptr<QMenu> menuPopup;
  QAction* menuShow = nullptr;
  QAction* menuClose = nullptr;
  QTimer tmrIconFlash;
  // Which of the two flashing pictures the next tick shows; kept from one
  // flashing to the next.
  qint16 m_nFlashStep = 0;
  TrayIcon m_currentIcon = TrayIcon::NoFlash;
  QMetaObject::Connection m_canExitConnection;
  QMetaObject::Connection m_unloadConnection;
};

}  // namespace player
