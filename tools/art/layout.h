// Where everything sits on the main window's skin: the face panel, every
// image button with its look, and the text labels. The skin is drawn from
// this table and the table is written out for the main window to place its
// controls by.
#pragma once

#include "tools/art/glyphs.h"

#include <QColor>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QVector>

namespace art {

inline constexpr QSize kMainSize(491, 300);
inline constexpr QRect kFaceRect(113, 40, 264, 183);

enum class ButtonShape { Round, Pill, Bar, Bare };

struct ButtonSpec {
  QString name;       // the control's name; a picture per state is named after it
  QRect rect;         // on the main skin
  ButtonShape shape;
  Glyph glyph;
  QString word;       // lettering on a pill
  QColor lamp;        // the colour of the checked (lit) picture
  Glyph checkedGlyph; // the symbol when checked (the mute button's changes)
};

struct LabelSpec {
  QString name;
  QRect rect;
};

const QVector<ButtonSpec>& MainButtons();
const QVector<LabelSpec>& MainLabels();

// Outlines in main-skin coordinates.
QPainterPath BodyOutline();
QPainterPath FaceOutline();
// The outline of a button within its own picture.
QPainterPath ButtonOutline(const ButtonSpec& button);

}  // namespace art
