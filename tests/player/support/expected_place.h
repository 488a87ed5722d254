// Where the placement tests expect a window's frame.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace player {

// A frame of that size centred over the owner's frame, then pushed inside
// the area from each side it sticks out of.
inline QPoint CentredWithin(const QRect& owner, const QSize& size, const QRect& area) {
  QRect centred(QPoint(0, 0), size);
  centred.moveCenter(owner.center());
  return {std::clamp(centred.left(), area.left(), area.right() + 1 - size.width()),
          std::clamp(centred.top(), area.top(), area.bottom() + 1 - size.height())};
}

}  // namespace player
