// The desktop a window may lie on: the available areas of all screens
// together (what panels leave free), so that a window may lie across two
// screens side by side. Plain rectangles, with no windows involved.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace player {

// The top-left of the place nearest to the rectangle (the least move, in a
// straight line) where it lies whole on the areas, the areas together
// included: its own place when it lies whole already. None when the
// rectangle is larger than every place the areas offer.
std::optional<QPoint> NearestWholePlace(const QRect& rect, const QList<QRect>& areas);

// The top-left of the place nearest to the rectangle inside one area; a
// rectangle larger than the area keeps its top-left corner in sight.
QPoint PlaceWithin(const QRect& rect, const QRect& area);

}  // namespace player
