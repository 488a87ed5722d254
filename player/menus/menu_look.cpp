/*
 * Supplies the look every station menu shares. The fonts and pictures are built anew on each call,
 * and the title bar is a label styled through its palette. The raised frame is drawn from
 * one-pixel filled rectangles in palette colours.
 */
#include "player/menus/menu_look.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>

namespace player::menu_look {

QFont ItemFont() { return QFont(QStringLiteral("Arial"), 9); }

QFont TitleFont() {
  QFont font(QStringLiteral("Verdana"));
  font.setPointSizeF(9.75);
  font.setBold(true);
  font.setItalic(true);
  return font;
}

// The label is created as a child of `menu`, so the menu's widget tree owns it. Automatic
// background fill is needed for the palette's Window colour to paint behind the text.
QLabel* MakeTitle(const QString& text, int width, QWidget* menu) {
  auto* title = new QLabel(text, menu);
  title->setObjectName(QStringLiteral("lblTitle"));
  title->setFont(TitleFont());
  title->setAlignment(Qt::AlignCenter);
  title->setAutoFillBackground(true);
  QPalette colours = title->palette();
  colours.setColor(QPalette::Window, kTitleBackColor);
  colours.setColor(QPalette::WindowText, kTitleTextColor);
  title->setPalette(colours);
  title->setGeometry(kTitleLeft, kTitleTop, width, kTitleHeight);
  return title;
}

// Each call loads the picture again from the Qt resource path; a path that is not in the resources
// gives a null pixmap.
QPixmap Background() { return QPixmap(QStringLiteral(":/skin/menu/MENUBACKGROUND_SM.png")); }
QPixmap ArrowNormal() { return QPixmap(QStringLiteral(":/skin/menu/ARROW_NORMAL.png")); }
QPixmap ArrowHilight() { return QPixmap(QStringLiteral(":/skin/menu/ARROW_HILIGHT.png")); }

namespace {

// One-pixel lines with both end points included.
void HorizontalLine(QPainter& painter, int x1, int x2, int y, const QColor& colour) {
  // The width counts both end points: x1 = 0, x2 = 9 fills 10 pixels. A reversed range draws
  // nothing.
  if (x2 >= x1) painter.fillRect(x1, y, x2 - x1 + 1, 1, colour);
}
void VerticalLine(QPainter& painter, int x, int y1, int y2, const QColor& colour) {
  if (y2 >= y1) painter.fillRect(x, y1, 1, y2 - y1 + 1, colour);
}
void Box(QPainter& painter, int left, int top, int right, int bottom, const QColor& colour) {
  HorizontalLine(painter, left, right, top, colour);
  HorizontalLine(painter, left, right, bottom, colour);
  VerticalLine(painter, left, top, bottom, colour);
  VerticalLine(painter, right, top, bottom, colour);
}

}  // namespace

void DrawRaisedFrame(QPainter& painter, QSize size, const QPalette& colours) {
  const int w = size.width();
  const int h = size.height();
  // Below 2 x 2 there is no room for the inner ring, so nothing is drawn.
  if (w < 2 || h < 2) return;
  const QColor highlight = colours.color(QPalette::Light);
  const QColor darkShadow = colours.color(QPalette::Shadow);
  const QColor shadow = colours.color(QPalette::Dark);
  // The order matters. The two boxes paint every edge first, and the four lines after them paint
  // over the right and bottom edges. For a 100 x 50 frame, column 99 and row 49 end in the dark
  // shadow, and column 98 (rows 1 to 48) and row 48 (columns 1 to 98) end in the button shadow.
  Box(painter, 0, 0, w - 1, h - 1, kBackColor);
  Box(painter, 1, 1, w - 2, h - 2, highlight);
  VerticalLine(painter, w - 1, 0, h - 1, darkShadow);
  VerticalLine(painter, w - 2, 1, h - 2, shadow);
  HorizontalLine(painter, 0, w - 1, h - 1, darkShadow);
  HorizontalLine(painter, 1, w - 2, h - 2, shadow);
}

}  // namespace player::menu_look
