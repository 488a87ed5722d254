// The look the station menus share: their colours, fonts and pictures, the
// title bar over the items and the raised two-pixel frame each menu draws
// around itself.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>

class QLabel;
class QPainter;
class QPalette;
class QString;
class QWidget;

namespace player::menu_look {

inline const QColor kBackColor{184, 201, 255};
inline const QColor kTitleBackColor{151, 175, 255};
inline const QColor kTitleTextColor{64, 64, 64};
inline const QColor kItemTextColor{0, 0, 128};
inline const QColor kHilightBackColor{128, 128, 255};
inline const QColor kHilightTextColor{255, 255, 255};

// The title's position and height, and the item font.
inline constexpr int kTitleLeft = 2;
inline constexpr int kTitleTop = 2;
inline constexpr int kTitleHeight = 20;
QFont ItemFont();
QFont TitleFont();

// The menu's title bar "lblTitle", `width` wide at the title's position.
QLabel* MakeTitle(const QString& text, int width, QWidget* menu);

QPixmap Background();
QPixmap ArrowNormal();
QPixmap ArrowHilight();

// The raised frame of a menu of that inner size: outer top and left edges in
// the menu colour, inner top and left in the 3D highlight, outer right and
// bottom in the 3D dark shadow, inner right and bottom in the button shadow.
void DrawRaisedFrame(QPainter& painter, QSize size, const QPalette& colours);

}  // namespace player::menu_look
