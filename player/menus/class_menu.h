// classMenu: turns a frameless form into a popup menu. One controller drives
// one menu form: it keeps the form above other windows, shows it at a screen
// point kept on the screen (with the popup sound and an optional animation),
// links menus into a chain of parent and child menus, and closes the whole
// chain at once when an item is chosen, when a window that belongs to no menu
// becomes active (or none does: another program took over), or when the
// auto-hide time runs out.
//
// Every menu window (each bound form and each controller's hidden helper
// window) carries the menu marker as a property, so activation moving from one
// menu window to another closes nothing.
//
// The controller borrows the form; the form must stay alive while the
// controller uses it (a form deleted earlier is simply forgotten). Errors of
// the operations reach the caller as ProgramError 0x800403E9 with the
// description "An unexpected error occurred with the menu: " + the cause.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QPointer>
#include <QTimer>

#include <cstdint>

class QWidget;

namespace player {

class classMenu : public QObject {
  Q_OBJECT

 public:
  // The window property that names a window's controller, and the menu marker
  // every menu window carries.
  static constexpr char kControllerProperty[] = "tmpMENUProp1";
  static constexpr char kMarkerProperty[] = "tmpMENUProp2";
  static constexpr qint32 kMenuMarker = 0xFFFFFF;
  // The gap kept below a menu that would pass the screen's bottom edge.
  static constexpr int kBottomMargin = 40;
  // Animation kinds; any other value slides.
  static constexpr qint32 kAnimationNone = 0;
  static constexpr qint32 kAnimationBackground = 1;
  static constexpr qint32 kAnimationSlide = 2;

  explicit classMenu(QObject* parent = nullptr);
  ~classMenu() override;

  // Binds the controller to the form (nothing when already bound); with a
  // parent, registers itself as the parent's next child.
  void Init(QWidget& Form, classMenu* Parent = nullptr);
  // Drops the child references; the child count becomes 0.
  void DeInit();
  // Appends the child when both it and this controller are bound; its index,
  // or 0 when nothing was added.
  qint16 AddSubMenu(classMenu* SubPop);
  bool Initialized() const { return m_bInitialized; }

  bool Silent() const { return m_bSilent; }
  void SetSilent(bool bNewValue) { m_bSilent = bNewValue; }
  // Auto-hide delay in ms after Show; 0 = none. Values from 1 to 49 are refused.
  qint16 TimeOut() const { return m_nTimeOut; }
  void SetTimeOut(qint16 nNewValue);
  // Slide direction: 1 from the left, 2 from the right, 3 from below, 4 from above.
  qint32 Direction() const { return m_lDirection; }
  void SetDirection(qint32 lNewValue) { m_lDirection = lNewValue; }
  qint32 Animation() const { return m_lAnimation; }
  void SetAnimation(qint32 lNewValue) { m_lAnimation = lNewValue; }
  // Pixels per slide step; writing 0 stores 10.
  std::uint8_t MoveValue() const { return m_byMoveValue; }
  void SetMoveValue(std::uint8_t byNewValue);
  // Milliseconds per animation step.
  std::uint8_t Delay() const { return m_byDelay; }
  void SetDelay(std::uint8_t byNewValue) { m_byDelay = byNewValue; }
  // The bound form; nullptr before Init.
  QWidget* FormHwnd() const { return m_Form.data(); }
  // The hidden helper window (for the background animation); nullptr before Init.
  QWidget* HelperHwnd() const { return m_Helper.data(); }
  qint16 SubMenuCount() const { return m_nSubMenuCount; }
  classMenu* SubMenu(qint16 Index) const;
  classMenu* ParentMenu() const { return m_Parent.data(); }

  // Hides this menu only, then raises Hidden.
  void Hide();
  // Hides every child.
  void HideSubMenu();
  // Hides every child and the children's whole subtree.
  void HideAllSubMenu();
  // Shows the form with its top-left corner at (X, Y), kept on the screen the
  // point lies on, then raises Shown.
  void Show(qint16 X, qint16 Y);
  // The form is visible and Show has finished.
  bool Visible() const;
  // Shows child Index at this form's top-left corner plus (X, Y).
  void ShowSubMenu(qint16 Index, qint16 X, qint16 Y);
  // Closes the whole chain at once, then raises MenuItemSelected as soon as
  // control is back in the event loop (the chooser's own handling has
  // returned). The event carries that name, so the method that chooses
  // is called SelectItem.
  void SelectItem();
  // Closes the whole chain.
  void HideAll();

  // Where Show puts a menu of the given size asked for at (X, Y) on a screen
  // with that geometry. Throws the menu error on a 16-bit overflow.
  static QPoint KeepOnScreen(qint16 X, qint16 Y, QSize size, const QRect& screen);

  // True when the window carries the menu marker.
  static bool IsMenuWindow(const QWidget* window);

 signals:
  // An item was chosen; every menu of the chain is hidden already.
  void MenuItemSelected();
  // A window that is no menu window became active and the chain closed while
  // this controller's menu was visible.
  void AllClosed();
  void Hidden();
  void Shown();
  void ShownSubMenu(qint16 Index, QWidget* hwnd);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseMenuChain(classMenu* Target = nullptr);
  // Hides this menu; with handOver, an active form gives the activation to its owner menu.
  void HideMenu(bool handOver);
  void ShowWithoutAnimation(QPoint target, QSize size);
  bool RunSlideAnimation(QPoint target, QSize size);
  bool RunBackgroundAnimation(QPoint target, QSize size);
  void StartAutoHide();
  void AutoHideElapsed();
  void FormDeactivated();
  // Activation left the menus while a menu hands it to its owner menu:
  // decides once the hand-over has had time to arrive.
  void JudgeActivationLater();
  void Release();

  qint16 m_nTimeOut = 0;
  QPointer<QWidget> m_Form;
  bool m_bInitialized = false;
  QPointer<classMenu> m_Parent;
  QList<QPointer<classMenu>> m_SubMenus;
  qint16 m_nSubMenuCount = 0;
  bool m_bAnimDone = true;
  QPointer<QWidget> m_Helper;
  std::uint8_t m_byMoveValue = 10;
  std::uint8_t m_byDelay = 5;
  bool m_bSilent = false;
  qint32 m_lDirection = 4;
  qint32 m_lAnimation = 2;
  bool m_bWasVisible = false;
  // Set while this controller hides its form.
  bool m_bHidingForm = false;
  QTimer m_AutoHide;
};

}  // namespace player
