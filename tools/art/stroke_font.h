// The player's lettering: a small set of chamfered capitals drawn as strokes,
// so that the art needs no installed font and comes out the same everywhere.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

namespace art {

// Width of the text in pixels at the cap height.
qreal LetteringWidth(const QString& text, qreal capHeight);

// Draws the text with its top-left corner at `topLeft`.
void DrawLettering(QPainter& painter, const QString& text, QPointF topLeft, qreal capHeight, const QColor& colour);

// Lettering cut into the body: a dark line under a light one.
void DrawEngraved(QPainter& painter, const QString& text, QPointF centre, qreal capHeight, const QColor& light,
                  const QColor& dark);

}  // namespace art
