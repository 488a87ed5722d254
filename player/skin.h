// Skinned windows: a window takes the outline of its skin bitmap. The colour
// of a picture's top-left pixel is its key colour; every pixel of exactly that
// colour is outside the window, every other pixel inside.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QVector>

class QWidget;

namespace player {

class SkinPicture;

// The opaque runs of a picture, row by row from the top and left to right in
// each row: one rectangle one pixel high per run, none continuing into the
// next row.
QVector<QRect> SkinRuns(const QImage& picture);

// The region of a picture's opaque pixels, in the picture's own coordinates;
// an empty region when it has none. A null picture raises ProgramError.
QRegion CreateSkinRegion(const QImage& picture);
// The same for what a picture box shows, at the box's size.
QRegion CreateSkinRegion(const SkinPicture& pictureBox);

// Loads the skin bitmap `name` ("MAIN", "FACE", ...) into the picture box and
// cuts `form` (or, without one, the picture box itself) to its outline. A
// missing bitmap raises ProgramError and leaves the window its shape.
void ApplySkin(SkinPicture& pictureBox, const QString& name, QWidget* form = nullptr);

// The program's own pictures, compiled into it: "MAIN", "FACE",
// "buttons/pbPower_up", "menu/MENUBACKGROUND_SM", ... A null image when there
// is none of that name. Each is decoded once; callable on any thread once
// the application object exists.
QImage LoadSkinBitmap(const QString& name);

// Decodes the pictures the main window shows as it opens (its skin, the face
// panel, the hand pointer, every button picture, the program's icon and the
// notification-area icons) ahead of their first use, so that LoadSkinBitmap
// and LoadSkinIcon find them; for a thread of its own at start-up.
void DecodeMainWindowSkin();

// An icon with every size drawn for it: "icons/MAIN" (the program's icon),
// and the tray's "tray/noflash", "tray/flash1" and "tray/flash2".
QIcon LoadSkinIcon(const QString& name);

// The pointing hand (the "HAND" cursor): 32 x 32 pixels, hot spot (12, 2).
QCursor HandCursor();

}  // namespace player
