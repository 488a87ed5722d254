// The symbols the buttons, icons and toolbar images carry, as filled shapes
// in a box, so that one shape can be inked, lit or greyed.
#pragma once

#include <QPainterPath>
#include <QRectF>

namespace art {

enum class Glyph {
  Power, Record, Capture, Speaker, SpeakerMuted, Plus, Minus, Tower, Gear, Previous, Next, History,
  Live, Minimize, Close, Note, Star, Play, Person, Ribbon, Disc, Cross,
};

QPainterPath GlyphPath(Glyph glyph, const QRectF& box);

}  // namespace art
