#include "player/menus/class_menu.h"

#include "player/menus/popup_sound.h"
#include "player/window_helpers.h"
#include "store/failure_log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

namespace player {

namespace {

constexpr char kMenuErrorPrefix[] = "An unexpected error occurred with the menu: ";

// Runs one operation of the controller; a failure reaches the caller as the
// menu error, its description behind the menu's prefix.
template <typename Work>
void MenuCall(Work&& work) {
  try {
    work();
  } catch (const std::exception& failure) {
    throw ProgramError(std::string(kMenuErrorPrefix) + failure.what());
  } catch (...) {
    throw ProgramError(std::string(kMenuErrorPrefix) + "Unknown error");
  }
}

// Screen arithmetic is 16-bit: a result outside that range is an error.
qint16 Checked16(int value) {
  if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()) {
    throw ProgramError("Overflow");
  }
  return static_cast<qint16>(value);
}

// The hidden helper window: a still picture of what lies under the menu's
// place while the background animation runs.
class MenuHelperWindow : public QWidget {
 public:
  MenuHelperWindow()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(0, 0, 1, 1);
  }
  void SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
  }

 private:
  QPixmap picture_;
};

// Waits while the program's events go on being processed.
void WaitWithEvents(int milliseconds) {
  if (milliseconds <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// A menu that closes alone hands the activation to the menu that owns it.
// The window manager may first give it to another window for a moment (its
// own choice when the focused window goes away); activation that leaves the
// menus while a hand-over is under way is judged again once it has had time
// to arrive.
constexpr int kHandOverMs = 400;

struct HandOver {
  QPointer<QWidget> target;
  QElapsedTimer started;
  bool Pending() const {
    return target && target->isVisible() && started.isValid() && started.elapsed() < kHandOverMs;
  }
};

HandOver& PendingHandOver() {
  static HandOver handOver;
  return handOver;
}

void MarkAsMenuWindow(QWidget& window, classMenu* controller) {
  window.setProperty(classMenu::kControllerProperty, QVariant::fromValue(static_cast<QObject*>(controller)));
  window.setProperty(classMenu::kMarkerProperty, classMenu::kMenuMarker);
}

void UnmarkMenuWindow(QWidget& window) {
  window.setProperty(classMenu::kControllerProperty, QVariant());
  window.setProperty(classMenu::kMarkerProperty, QVariant());
}

// Sets or clears a window flag without moving, sizing or hiding the window.
void SetWindowFlagInPlace(QWidget& window, Qt::WindowType flag, bool on) {
  if (window.windowFlags().testFlag(flag) == on) return;
  const bool visible = window.isVisible();
  window.setWindowFlag(flag, on);
  if (visible) window.show();
}

}  // namespace

classMenu::classMenu(QObject* parent) : QObject(parent) {
  m_AutoHide.setSingleShot(true);
  connect(&m_AutoHide, &QTimer::timeout, this, &classMenu::AutoHideElapsed);
}

classMenu::~classMenu() { Release(); }

void classMenu::Release() {
  if (!m_bInitialized) return;
  // Errors at the end are ignored; every step runs.
  if (m_Form) {
    m_Form->removeEventFilter(this);
    SetWindowFlagInPlace(*m_Form, Qt::WindowStaysOnTopHint, false);
    UnmarkMenuWindow(*m_Form);
  }
  if (m_Helper) {
    m_Helper->removeEventFilter(this);
    UnmarkMenuWindow(*m_Helper);
    delete m_Helper.data();
  }
  m_bInitialized = false;
}

void classMenu::Init(QWidget& Form, classMenu* Parent) {
  MenuCall([&] {
    if (m_bInitialized) return;
    m_Form = &Form;
    m_Helper = new MenuHelperWindow();
    MarkAsMenuWindow(Form, this);
    MarkAsMenuWindow(*m_Helper, this);
    if (Parent) m_Parent = Parent;
    Form.installEventFilter(this);
    m_Helper->installEventFilter(this);
    SetWindowFlagInPlace(Form, Qt::WindowStaysOnTopHint, true);
    m_bInitialized = true;
    if (Parent) Parent->AddSubMenu(this);
  });
}

void classMenu::DeInit() {
  MenuCall([&] {
    m_SubMenus.clear();
    m_nSubMenuCount = 0;
  });
}

qint16 classMenu::AddSubMenu(classMenu* SubPop) {
  qint16 index = 0;
  MenuCall([&] {
    if (!SubPop || !SubPop->Initialized() || !m_bInitialized) return;
    m_SubMenus.append(SubPop);
    index = m_nSubMenuCount;
    m_nSubMenuCount = Checked16(m_nSubMenuCount + 1);
  });
  return index;
}

classMenu* classMenu::SubMenu(qint16 Index) const {
  return Index >= 0 && Index < m_SubMenus.size() ? m_SubMenus[Index].data() : nullptr;
}

void classMenu::SetTimeOut(qint16 nNewValue) {
  if (nNewValue == 0 || nNewValue >= 50) m_nTimeOut = nNewValue;
}

void classMenu::SetMoveValue(std::uint8_t byNewValue) { m_byMoveValue = byNewValue == 0 ? 10 : byNewValue; }

bool classMenu::IsMenuWindow(const QWidget* window) {
  if (!window) return false;
  bool ok = false;
  return window->property(kMarkerProperty).toInt(&ok) == kMenuMarker && ok;
}

bool classMenu::Visible() const { return m_Form && m_Form->isVisible() && m_bAnimDone; }

void classMenu::Hide() {
  MenuCall([&] { HideMenu(true); });
}

void classMenu::HideMenu(bool handOver) {
  if (!m_bInitialized) return;
  if (m_Form && m_Form->isVisible() && !m_bHidingForm) {
    // The window that owns this menu takes the activation back when it is a
    // menu too, so that closing a sub-menu leaves its parent menu open.
    QWidget* owner = m_Form->parentWidget() ? m_Form->parentWidget()->window() : nullptr;
    const bool giveBack = handOver && m_Form->isActiveWindow() && IsMenuWindow(owner) && owner->isVisible();
    if (giveBack) QApplication::setActiveWindow(owner);
    m_bWasVisible = true;
    m_bHidingForm = true;
    m_Form->hide();
    m_bHidingForm = false;
    if (giveBack) {
      PendingHandOver().target = owner;
      PendingHandOver().started.start();
      owner->activateWindow();
    }
  }
  if (m_Helper && m_Helper->isVisible()) {
    m_Helper->hide();
    m_bWasVisible = true;
  }
  emit Hidden();
}

void classMenu::HideSubMenu() {
  MenuCall([&] {
    for (const auto& child : QList<QPointer<classMenu>>(m_SubMenus)) {
      if (child) child->Hide();
    }
  });
}

void classMenu::HideAllSubMenu() {
  MenuCall([&] {
    for (const auto& child : QList<QPointer<classMenu>>(m_SubMenus)) {
      if (!child) continue;
      child->Hide();
      child->HideAllSubMenu();
    }
  });
}

QPoint classMenu::KeepOnScreen(qint16 X, qint16 Y, QSize size, const QRect& screen) {
  qint16 x = X;
  qint16 y = Y;
  const int right = screen.x() + screen.width();
  const int bottom = screen.y() + screen.height();
  // Opens to the left of the point when it would pass the right edge.
  if (Checked16(x + size.width()) > right) x = Checked16(x - size.width());
  // Keeps a margin above the bottom edge.
  if (Checked16(y + size.height()) > bottom) y = Checked16(bottom - size.height() - kBottomMargin);
  if (x < screen.x()) x = Checked16(screen.x());
  if (y < screen.y()) y = Checked16(screen.y());
  return {x, y};
}

void classMenu::Show(qint16 X, qint16 Y) {
  MenuCall([&] {
    if (!m_bInitialized || !m_Form) return;
    const QSize size = m_Form->size();
    if (!m_bSilent) PlayMenuPopupSound();
    m_Helper->clearMask();
    m_Form->clearMask();
    // A new showing starts the auto-hide count anew.
    m_AutoHide.stop();
    m_Helper->hide();
    // Without animation a menu already on screen just moves: hiding it would
    // hand the activation to another window for a moment, which closes the chain.
    if (m_lAnimation != kAnimationNone) m_Form->hide();

    QScreen* screen = QGuiApplication::screenAt(QPoint(X, Y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QPoint target = KeepOnScreen(X, Y, size, screen ? screen->geometry() : QRect(0, 0, 1024, 768));

    m_bAnimDone = false;
    bool finished = true;
    if (m_lAnimation == kAnimationNone) {
      ShowWithoutAnimation(target, size);
    } else if (m_lAnimation == kAnimationBackground) {
      finished = RunBackgroundAnimation(target, size);
    } else {
      finished = RunSlideAnimation(target, size);
    }
    if (!finished) return;
    StartAutoHide();
    emit Shown();
  });
}

void classMenu::ShowWithoutAnimation(QPoint target, QSize size) {
  const bool wasVisible = m_Form->isVisible();
  m_Form->setGeometry(QRect(target, size));
  m_Form->show();
  // A menu moved while on screen comes to the front as a new one does.
  if (wasVisible) m_Form->raise();
  m_Form->activateWindow();
  m_Helper->hide();
  m_bAnimDone = true;
}

bool classMenu::RunSlideAnimation(QPoint target, QSize size) {
  // Directions other than 1 to 4 come in from above, as the default does.
  const qint32 direction = m_lDirection >= 1 && m_lDirection <= 4 ? m_lDirection : 4;
  QPoint start = target;
  switch (direction) {
    case 1: start.setX(Checked16(target.x() - size.width())); break;
    case 2: start.setX(Checked16(target.x() + size.width())); break;
    case 3: start.setY(Checked16(target.y() + size.height())); break;
    default: start.setY(Checked16(target.y() - size.height())); break;
  }
  m_Form->setGeometry(QRect(start, size));
  const QPointer<QWidget> form = m_Form;
  while (!m_bAnimDone) {
    // One step towards the target; the last step lands exactly on it.
    QPoint next = form->pos();
    switch (direction) {
      case 1: next.setX(std::min(next.x() + m_byMoveValue, target.x())); break;
      case 2: next.setX(std::max(next.x() - m_byMoveValue, target.x())); break;
      case 3: next.setY(std::max(next.y() - m_byMoveValue, target.y())); break;
      default: next.setY(std::min(next.y() + m_byMoveValue, target.y())); break;
    }
    m_bAnimDone = direction <= 2 ? next.x() == target.x() : next.y() == target.y();
    form->setGeometry(QRect(next, size));
    // Only the part that has slid into its final place shows.
    form->setMask(QRegion(QRect(target - next, size)));
    if (!form->isVisible()) form->show();
    if (!form->isActiveWindow()) form->activateWindow();
    WaitWithEvents(m_byDelay);
    if (!form || !form->isVisible()) {
      m_bAnimDone = true;
      return false;
    }
  }
  form->clearMask();
  return true;
}

bool classMenu::RunBackgroundAnimation(QPoint target, QSize size) {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  QScreen* screen = QGuiApplication::screenAt(target);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QPixmap background = screen ? screen->grabWindow(0, target.x(), target.y(), size.width(), size.height())
                                    : QPixmap();
  auto* helper = static_cast<MenuHelperWindow*>(m_Helper.data());
  helper->setGeometry(QRect(QPoint(-size.width(), -size.height()), size));
  helper->SetPicture(background);
  helper->show();
  helper->move(target);
  const QPixmap menu = m_Form->grab();
  // Seventeen passes blend the menu in over the still background.
  for (int counter = 15; counter <= 255; counter += 15) {
    QPixmap pass(size);
    pass.fill(Qt::transparent);
    {
      QPainter painter(&pass);
      painter.drawPixmap(0, 0, background);
      painter.setOpacity(counter / 255.0);
      painter.drawPixmap(0, 0, menu);
    }
    helper->SetPicture(pass);
    helper->repaint();
    WaitWithEvents(m_byDelay);
    if (!m_Helper || !m_Helper->isVisible() || !m_Form) {
      m_bAnimDone = true;
      return false;
    }
  }
  ShowWithoutAnimation(target, size);
  return true;
}

void classMenu::StartAutoHide() {
  if (m_nTimeOut == 0) return;
  m_AutoHide.start(m_nTimeOut);
}

void classMenu::AutoHideElapsed() {
  try {
    HideAll();
  } catch (...) {
    // A failure of the timer's close ends the call; the menus stay as they are.
    LogCurrentFailure("Closing the menus when their time ran out");
  }
}

void classMenu::ShowSubMenu(qint16 Index, qint16 X, qint16 Y) {
  MenuCall([&] {
    if (Index < 0) throw ProgramError("Subscript out of range");
    if (Index >= m_nSubMenuCount || !m_bAnimDone || !m_bInitialized || !m_Form) return;
    classMenu* child = m_SubMenus[Index].data();
    if (!child || !child->Initialized()) return;
    const QRect rect = m_Form->geometry();
    child->Show(Checked16(rect.left() + X), Checked16(rect.top() + Y));
    emit ShownSubMenu(Index, child->FormHwnd());
  });
}

void classMenu::CloseMenuChain(classMenu* Target) {
  MenuCall([&] {
    if (Target) {
      Target->HideAll();
      return;
    }
    // The whole chain goes: no menu hands the activation to another.
    HideMenu(false);
    HideAllSubMenu();
    if (m_Parent) CloseMenuChain(m_Parent.data());
  });
}

void classMenu::HideAll() {
  MenuCall([&] {
    if (m_bInitialized) CloseMenuChain();
  });
}

void classMenu::SelectItem() {
  MenuCall([&] {
    if (!m_bInitialized) return;
    CloseMenuChain();
    // The menus are hidden now; the event is raised from the event loop, once
    // the call that chose (a menu's own mouse or key handling) has returned:
    // its handler ends the menus and lets events run, which frees them.
    QTimer::singleShot(0, this, [this] { emit MenuItemSelected(); });
  });
}

void classMenu::FormDeactivated() {
  if (m_bHidingForm) {
    // This controller is hiding its form: the menus close with it, and the
    // form was no longer visible when the activation left it.
    CloseMenuChain();
    return;
  }
  m_bWasVisible = false;
  CloseMenuChain();
  if (m_bWasVisible) emit AllClosed();
}

bool classMenu::eventFilter(QObject* watched, QEvent* event) {
  try {
    if (watched == m_Form.data()) {
      if (event->type() == QEvent::Hide) m_AutoHide.stop();
      if (event->type() == QEvent::WindowActivate && PendingHandOver().target == m_Form) PendingHandOver() = {};
      // The active window has already changed when the form hears of it.
      if (event->type() == QEvent::WindowDeactivate && !IsMenuWindow(QApplication::activeWindow())) {
        if (PendingHandOver().Pending()) {
          JudgeActivationLater();
        } else {
          FormDeactivated();
        }
      }
    } else if (watched == m_Helper.data()) {
      if (event->type() == QEvent::WindowDeactivate && !IsMenuWindow(QApplication::activeWindow())) {
        m_Helper->hide();
      }
    }
  } catch (...) {
    // A failure inside the window's own handling ends that call.
    LogCurrentFailure("A menu's own event handling");
  }
  return QObject::eventFilter(watched, event);
}

void classMenu::JudgeActivationLater() {
  const QPointer<QWidget> target = PendingHandOver().target;
  if (target) target->activateWindow();
  QTimer::singleShot(kHandOverMs, this, [this] {
    try {
      if (!IsMenuWindow(QApplication::activeWindow())) FormDeactivated();
    } catch (...) {
      // As in the window's own handling: a failure ends the call.
      LogCurrentFailure("Closing the menus after the activation left them");
    }
  });
}

}  // namespace player
