// The item machinery that the category and the sub-category menus share: a
// frameless window with a title, a column of items 17 pixels high under it,
// each with an arrow beside it, drawn on the menu texture; highlighting,
// hot-tracking with the 500 ms sub-menu timer, the raised frame, and the keys
// (Escape closes the menu, Up and Down move the hot item, Enter acts on it,
// Right opens its sub-menu, Left closes a sub-menu).
//
// Item i (1-based) has its label at left 5, top = title height + 5 +
// (i - 1) * 17, height 17; its arrow (10 x 17) follows the label. A wide item
// (the search entry, or a station of a station list) covers the arrow column
// and shows no arrow.
#pragma once

#include "player/common/failure_report.h"

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace player {

class classMenu;
class StationMenuChain;

class MenuItemWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kItemHeight = 17;
  static constexpr int kItemLeft = 5;
  static constexpr int kArrowWidth = 10;
  static constexpr int kSubMenuDelayMs = 500;
  // The gap between the title and the first item.
  static constexpr int kItemsTopGap = 5;
  // The margin a caption keeps to the arrow column.
  static constexpr int kCaptionMargin = 10;

  ~MenuItemWindow() override;

  // Removes every item: an empty menu with the starting item width.
  void Reset();
  // Sizes the window to its items and draws the raised frame.
  void ResizeForm();
  // Makes item Index the hot and the highlighted item.
  void SetItemIndex(qint32 Index);

  // What the window shows, for its callers and for tests.
  qint32 ItemCount() const { return static_cast<qint32>(m_Items.size()); }
  qint32 ItemWidth() const { return m_lItemWidth; }
  qint32 HotIndex() const { return m_lHotIndex; }
  qint32 LitIndex() const { return m_lLitIndex; }
  QString Title() const;
  QRect TitleRect() const;
  QRect ItemRect(qint32 Index) const;
  QRect ArrowRect(qint32 Index) const;
  QString ItemCaption(qint32 Index) const;
  bool ItemEmphasis(qint32 Index) const;
  // True when the item shows an arrow (normal or highlighted).
  bool ItemHasArrow(qint32 Index) const;
  bool SubMenuTimerActive() const { return tmrSubMenu.isActive(); }

 protected:
  // resetWidth: the item width after Reset; errorPrefix: the text before a
  // failure's description in this window's messages.
  MenuItemWindow(StationMenuChain& menus, const QString& title, qint32 resetWidth, QString errorPrefix);

  struct MenuItem {
    QString caption;      // three spaces and the text
    int kind = 0;         // what the item stands for, as the window counts it
    bool emphasis = false;
    bool wide = false;    // covers the arrow column, never shows an arrow
    bool visible = false; // a slot whose filling failed stays invisible
  };

  // Appends an invisible slot for an item of that kind; its index.
  qint32 AppendSlot(int kind);
  // Fills the slot and shows it; widens every item when the caption needs
  // more than the current width: margin + caption width, at most maxWidth
  // (0 = no limit).
  void PlaceItem(qint32 Index, const QString& caption, bool emphasis, bool wide, int margin, int maxWidth);
  const MenuItem& Item(qint32 Index) const;
  void SetTitleText(const QString& title);
  // The hot item's caption without its leading and trailing spaces.
  QString HotItemText() const;
  // Makes the child menu window owned by this one (the first time it opens).
  void Adopt(QWidget& child);
  // Opens the child menu beside the hot item through the controller.
  void ShowSubMenuBesideHotItem();

  // The window's controller and what the hot item does.
  virtual classMenu* Controller() const = 0;
  // The controller; a failure when the window has none.
  classMenu& ControllerOrFail() const;
  // A press (or Enter) on the hot item.
  virtual void ActOnHotItem() = 0;
  // Right arrow: opens the hot item's sub-menu where it has one.
  virtual void OpenHotItem() = 0;
  // The 500 ms timer fired.
  virtual void tmrSubMenu_Timer() = 0;
  // Every mouse move over an item, after this window became active.
  virtual void AfterItemActivation() {}
  // Whether the pointer on the hot item's arrow keeps the item hot.
  virtual bool ArrowKeepsItemHot() const { return true; }
  // Left arrow closes a sub-menu; the top menu ignores it.
  virtual bool LeftClosesMenu() const { return false; }

  // Runs work; a failure shows this window's message.
  template <typename Work>
  void Report(Work&& work) {
    ReportFailures(this, std::forward<Work>(work), m_strErrorPrefix);
  }

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  StationMenuChain& m_Menus;
  QTimer tmrSubMenu;
  qint32 m_lHotIndex = 0;

 private:
  qint32 ItemAt(QPoint point) const;
  void mnuItem_MouseMove(qint32 Index);
  void Form_MouseMove(QPoint point);
  void Highlight(qint32 Index);
  void MoveHotItem(int step);
  int LabelWidth(const MenuItem& item) const;
  void CheckIndex(qint32 Index) const;
  void PaintItem(QPainter& painter, qint32 Index) const;

  QLabel* lblTitle = nullptr;
  QList<MenuItem> m_Items;
  qint32 m_lLitIndex = -1;
  qint32 m_lItemWidth = 0;
  const qint32 m_lResetWidth;
  const QString m_strErrorPrefix;
  QPixmap m_Background;
  QPixmap m_ArrowNormal;
  QPixmap m_ArrowHilight;
  QFont m_EmphasisFont;
  // The frame drawn by the last ResizeForm (empty after Reset).
  QSize m_FrameSize;
};

}  // namespace player
