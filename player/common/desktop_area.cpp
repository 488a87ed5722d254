#include "player/common/desktop_area.h"

#include <QRegion>

#include <algorithm>
#include <limits>
#include <vector>

namespace player {

namespace {

QRegion Together(const QList<QRect>& areas) {
  QRegion together;
  for (const QRect& area : areas) together += area;
  return together;
}

bool Covers(const QRegion& desktop, const QRect& rect) { return (QRegion(rect) - desktop).isEmpty(); }

// The edges of the areas along one axis, in order: where a room on the
// desktop may begin or end.
std::vector<int> Edges(const QList<QRect>& areas, bool horizontal) {
  std::vector<int> edges;
  for (const QRect& area : areas) {
    edges.push_back(horizontal ? area.left() : area.top());
    edges.push_back(horizontal ? area.right() + 1 : area.bottom() + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

// The rooms of the desktop of at least that size: rectangles between edges of
// the areas that the areas cover whole. Every place where a rectangle of that
// size lies whole lies inside one of them.
std::vector<QRect> Rooms(const QList<QRect>& areas, const QSize& atLeast) {
  const QRegion desktop = Together(areas);
  const std::vector<int> xs = Edges(areas, true);
  const std::vector<int> ys = Edges(areas, false);
  std::vector<QRect> rooms;
  for (size_t left = 0; left < xs.size(); ++left) {
    for (size_t right = left + 1; right < xs.size(); ++right) {
      for (size_t top = 0; top < ys.size(); ++top) {
        for (size_t bottom = top + 1; bottom < ys.size(); ++bottom) {
          const QRect room(QPoint(xs[left], ys[top]), QPoint(xs[right] - 1, ys[bottom] - 1));
          if (room.width() >= atLeast.width() && room.height() >= atLeast.height() && Covers(desktop, room))
            rooms.push_back(room);
        }
      }
    }
  }
  return rooms;
}

// Keeps one side of the rectangle inside the area; one larger than the area
// keeps its start (title bar, left edge) in sight.
int Within(int start, int length, int areaStart, int areaLength) {
  if (length >= areaLength) return areaStart;
  return std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

QPoint PlaceWithin(const QRect& rect, const QRect& area) {
  return QPoint(Within(rect.left(), rect.width(), area.left(), area.width()),
                Within(rect.top(), rect.height(), area.top(), area.height()));
}

std::optional<QPoint> NearestWholePlace(const QRect& rect, const QList<QRect>& areas) {
  if (Covers(Together(areas), rect)) return rect.topLeft();
  std::optional<QPoint> nearest;
  qint64 nearestDistance = std::numeric_limits<qint64>::max();
  for (const QRect& room : Rooms(areas, rect.size())) {
    // Within a room the nearest place is the rectangle pushed in from each
    // side it sticks out of.
    const QPoint place = PlaceWithin(rect, room);
    const QPoint move = place - rect.topLeft();
    const qint64 distance = qint64(move.x()) * move.x() + qint64(move.y()) * move.y();
    if (distance < nearestDistance) {
      nearest = place;
      nearestDistance = distance;
    }
  }
  return nearest;
}

}  // namespace player
