/*
 * Forms the base of the category and sub-category menus: a frameless tool window that keeps
 * MenuItem records addressed by 1-based index, lays them out in fixed-height rows under a title
 * label and paints them itself. Subclasses call Reset, append slots with AppendSlot, set captions
 * with PlaceItem, which can only widen the shared item width, and then call ResizeForm.
 * m_lHotIndex (0 for none) is the item that acts, and m_lLitIndex (-1 for none) is the item drawn
 * highlighted. Pointer moves and arrow keys change these, a single-shot timer calls
 * tmrSubMenu_Timer once the pointer rests, and presses and keys reach the subclass hooks.
 */
#include "player/menus/menu_item_window.h"

#include "player/menus/class_menu.h"
#include "player/menus/menu_look.h"
#include "player/menus/station_menu_chain.h"
#include "player/window_helpers.h"
#include "store/database/db_link.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace player {

namespace {

constexpr Qt::WindowFlags kMenuWindowFlags = Qt::Tool | Qt::FramelessWindowHint;

}  // namespace

MenuItemWindow::MenuItemWindow(StationMenuChain& menus, const QString& title, qint32 resetWidth,
                               QString errorPrefix)
    : QWidget(&menus.Owner(), kMenuWindowFlags),
      m_Menus(menus),
      m_lItemWidth(resetWidth),
      m_lResetWidth(resetWidth),
      m_strErrorPrefix(std::move(errorPrefix)),
      m_Background(menu_look::Background()),
      m_ArrowNormal(menu_look::ArrowNormal()),
      m_ArrowHilight(menu_look::ArrowHilight()) {
  setFont(menu_look::ItemFont());
  // The bold face is used both to measure and to paint emphasised captions.
  m_EmphasisFont = font();
  m_EmphasisFont.setBold(true);
  setMouseTracking(true);
  // Strong focus lets the window receive the arrow keys handled in keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);

  // The title is 16 pixels wider than the items, the same width ResizeForm gives it.
  lblTitle = menu_look::MakeTitle(title, m_lItemWidth + 16, this);
  // The window itself follows the pointer over its title, as over its margins.
  lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);

  tmrSubMenu.setObjectName(QStringLiteral("tmrSubMenu"));
  tmrSubMenu.setInterval(kSubMenuDelayMs);
  tmrSubMenu.setSingleShot(true);
  // The timeout runs tmrSubMenu_Timer through Report, like the other handlers.
  connect(&tmrSubMenu, &QTimer::timeout, this, [this] { Report([this] { tmrSubMenu_Timer(); }); });
  Reset();
}

MenuItemWindow::~MenuItemWindow() = default;

void MenuItemWindow::Reset() {
  // Every step runs; nothing here fails.
  m_FrameSize = QSize();
  m_lItemWidth = m_lResetWidth;
  m_lHotIndex = 0;
  // A lit index of -1 matches no item, so the next Highlight of any index repaints.
  m_lLitIndex = -1;
  m_Items.clear();
  update();
}

qint32 MenuItemWindow::AppendSlot(int kind) {
  MenuItem item;
  item.kind = kind;
  m_Items.append(item);
  // The new slot is last, so the count is its 1-based index.
  return ItemCount();
}

void MenuItemWindow::PlaceItem(qint32 Index, const QString& caption, bool emphasis, bool wide, int margin,
                               int maxWidth) {
  CheckIndex(Index);
  MenuItem& item = m_Items[Index - 1];
  item.caption = caption;
  item.emphasis = emphasis;
  item.wide = wide;
  // Measured in the face it is drawn in, so that an emphasised caption is not cut.
  const QFontMetricsF metrics(emphasis ? m_EmphasisFont : font());
  const int width = static_cast<int>(std::lround(metrics.horizontalAdvance(caption)));
  // The width only grows: a 10-pixel margin and a 200-pixel caption raise 170 to 210, while a
  // 400-pixel caption with maxWidth 320 stops at 320 and is clipped when painted. A maxWidth of 0
  // sets no cap.
  if (margin + width > m_lItemWidth) {
    m_lItemWidth = margin + width;
    if (maxWidth > 0 && m_lItemWidth > maxWidth) m_lItemWidth = maxWidth;
  }
  item.visible = true;
  update();
}

void MenuItemWindow::ResizeForm() {
  Report([&] {
    // The window height is the title height plus 10 plus one kItemHeight row for each item.
    resize(m_lItemWidth + 20, TitleRect().height() + 10 + kItemHeight * ItemCount());
    lblTitle->resize(m_lItemWidth + 16, lblTitle->height());
    m_FrameSize = size();
    update();
  });
}

void MenuItemWindow::SetItemIndex(qint32 Index) {
  Report([&] {
    CheckIndex(Index);
    // Makes the item both hot and lit; the other menus call this to keep the entry that opened
    // them lit.
    m_lHotIndex = Index;
    Highlight(Index);
  });
}

void MenuItemWindow::Highlight(qint32 Index) {
  // Repaints only when the lit item changes.
  if (Index == m_lLitIndex) return;
  m_lLitIndex = Index;
  update();
}

void MenuItemWindow::CheckIndex(qint32 Index) const {
  if (Index < 1 || Index > ItemCount()) throw ProgramError("Control array element '" + std::to_string(Index) +
                                                           "' doesn't exist");
}

const MenuItemWindow::MenuItem& MenuItemWindow::Item(qint32 Index) const {
  CheckIndex(Index);
  return m_Items[Index - 1];
}

void MenuItemWindow::SetTitleText(const QString& title) { lblTitle->setText(title); }

QString MenuItemWindow::Title() const { return lblTitle->text(); }

QRect MenuItemWindow::TitleRect() const { return lblTitle->geometry(); }

QString MenuItemWindow::HotItemText() const { return TrimSpaces(Item(m_lHotIndex).caption); }

// A wide item's label takes in the arrow column.
int MenuItemWindow::LabelWidth(const MenuItem& item) const { return m_lItemWidth + (item.wide ? kArrowWidth : 0); }

QRect MenuItemWindow::ItemRect(qint32 Index) const {
  const MenuItem& item = Item(Index);
  // Rows stack below the title: item 3's top is the title height plus kItemsTopGap plus 2 *
  // kItemHeight.
  const int top = TitleRect().height() + kItemsTopGap + (Index - 1) * kItemHeight;
  return QRect(kItemLeft, top, LabelWidth(item), kItemHeight);
}

QRect MenuItemWindow::ArrowRect(qint32 Index) const {
  const QRect label = ItemRect(Index);
  return QRect(label.left() + label.width(), label.top(), kArrowWidth, kItemHeight);
}

QString MenuItemWindow::ItemCaption(qint32 Index) const { return Item(Index).caption; }
bool MenuItemWindow::ItemEmphasis(qint32 Index) const { return Item(Index).emphasis; }
bool MenuItemWindow::ItemHasArrow(qint32 Index) const {
  const MenuItem& item = Item(Index);
  // Wide items and hidden items draw no arrow and are not hit through one.
  return item.visible && !item.wide;
}

void MenuItemWindow::Adopt(QWidget& child) {
  if (child.parentWidget() == this) return;
  // The child keeps its own window flags, so it stays a separate frameless tool window.
  child.setParent(this, child.windowFlags());
}

void MenuItemWindow::ShowSubMenuBesideHotItem() {
  // The child overlaps this window's right frame by 3 pixels; its first item
  // stands 1 pixel above the hot item.
  ControllerOrFail().ShowSubMenu(0, static_cast<qint16>(width() - 3),
                          static_cast<qint16>((m_lHotIndex - 1) * kItemHeight - 1));
}

classMenu& MenuItemWindow::ControllerOrFail() const {
  classMenu* controller = Controller();
  if (!controller) throw ProgramError(kObjectNotSet);
  return *controller;
}

qint32 MenuItemWindow::ItemAt(QPoint point) const {
  for (qint32 i = 1; i <= ItemCount(); ++i) {
    if (!m_Items[i - 1].visible) continue;
    // The first visible item whose label, or whose arrow, contains the point is returned; 0 means
    // none.
    if (ItemRect(i).contains(point) || (ItemHasArrow(i) && ArrowRect(i).contains(point))) return i;
  }
  return 0;
}

void MenuItemWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const qint32 index = ItemAt(point);
  Report([&] {
    if (index > 0) {
      mnuItem_MouseMove(index);
    } else {
      Form_MouseMove(point);
    }
  });
}

void MenuItemWindow::mnuItem_MouseMove(qint32 Index) {
  // Activating the window lets it take the key presses while the pointer is over it.
  if (!isActiveWindow()) activateWindow();
  // The hook runs on every move over an item, including the hot one.
  AfterItemActivation();
  // Moving within the hot item does not restart the timer.
  if (Index == m_lHotIndex) return;
  tmrSubMenu.stop();
  m_lHotIndex = Index;
  Highlight(Index);
  // The half second counts from this moment.
  tmrSubMenu.start();
}

void MenuItemWindow::Form_MouseMove(QPoint point) {
  if (m_lHotIndex == 0) return;
  const bool onLabel = ItemRect(m_lHotIndex).contains(point);
  // The arrow column counts as part of the hot item only when the subclass says so.
  const bool onArrow = ArrowKeepsItemHot() && ArrowRect(m_lHotIndex).contains(point);
  if (onLabel || onArrow) return;
  // The item keeps its highlight until another one is lit.
  tmrSubMenu.stop();
  // m_lLitIndex is left as it is, so the highlight remains while no item is hot.
  m_lHotIndex = 0;
}

void MenuItemWindow::leaveEvent(QEvent* event) {
  // The pointer left the window: it is on neither the hot item nor its arrow.
  Report([&] { Form_MouseMove(QPoint(-1, -1)); });
  QWidget::leaveEvent(event);
}

void MenuItemWindow::mousePressEvent(QMouseEvent*) {
  // Any button; the press acts on the hot item, not on what lies under it.
  Report([&] {
    if (m_lHotIndex > 0) ActOnHotItem();
  });
}

void MenuItemWindow::MoveHotItem(int step) {
  const qint32 count = ItemCount();
  // The walk starts from the hot item, else the lit one, else just outside the list, so that the
  // first step reaches an end. For example, with 5 items and nothing hot or lit, Up starts at 6
  // and lands on 5.
  qint32 index = m_lHotIndex > 0 ? m_lHotIndex : (m_lLitIndex > 0 ? m_lLitIndex : (step > 0 ? 0 : count + 1));
  // At most count steps, wrapping at both ends and skipping hidden items.
  for (qint32 tried = 0; tried < count; ++tried) {
    index += step;
    if (index < 1) index = count;
    if (index > count) index = 1;
    if (m_Items[index - 1].visible) break;
  }
  // With no visible item, including an empty list, nothing changes.
  if (index < 1 || index > count || !m_Items[index - 1].visible) return;
  // The keyboard opens a sub-menu only when asked (Enter or Right).
  tmrSubMenu.stop();
  m_lHotIndex = index;
  Highlight(index);
}

void MenuItemWindow::keyPressEvent(QKeyEvent* event) {
  bool handled = true;
  Report([&] {
    switch (event->key()) {
      case Qt::Key_Escape:
        if (Controller()) Controller()->Hide();
        break;
      case Qt::Key_Up: MoveHotItem(-1); break;
      case Qt::Key_Down: MoveHotItem(1); break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (m_lHotIndex > 0) ActOnHotItem();
        break;
      case Qt::Key_Right:
        if (m_lHotIndex > 0) OpenHotItem();
        break;
      case Qt::Key_Left:
        if (LeftClosesMenu() && Controller()) Controller()->Hide();
        break;
      default: handled = false; break;
    }
  });
  // Keys not handled above go on to QWidget.
  if (!handled) QWidget::keyPressEvent(event);
}

void MenuItemWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), menu_look::kBackColor);
  // The background pixmap is drawn over the fill from the top-left corner; the fill covers
  // whatever the pixmap does not.
  painter.drawPixmap(0, 0, m_Background);
  for (qint32 i = 1; i <= ItemCount(); ++i) {
    if (m_Items[i - 1].visible) PaintItem(painter, i);
  }
  if (m_FrameSize.isValid()) menu_look::DrawRaisedFrame(painter, m_FrameSize, palette());
}

void MenuItemWindow::PaintItem(QPainter& painter, qint32 Index) const {
  const MenuItem& item = m_Items[Index - 1];
  const QRect label = ItemRect(Index);
  const bool lit = Index == m_lLitIndex;
  // The highlight fills the label only; the arrow shows its lit state through its own pixmap.
  if (lit) painter.fillRect(label, menu_look::kHilightBackColor);
  painter.save();
  // The clip cuts captions wider than the capped item width at the label's edge.
  painter.setClipRect(label);
  painter.setFont(item.emphasis ? m_EmphasisFont : font());
  painter.setPen(lit ? menu_look::kHilightTextColor : menu_look::kItemTextColor);
  painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.caption);
  painter.restore();
  if (ItemHasArrow(Index)) painter.drawPixmap(ArrowRect(Index).topLeft(), lit ? m_ArrowHilight : m_ArrowNormal);
}

}  // namespace player
