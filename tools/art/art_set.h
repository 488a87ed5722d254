// The pictures one run draws, each with its path under the output folder.
// Pictures that the program compiles in are listed in its resource file;
// the rest (the dialog backgrounds) are files beside the program.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

namespace art {

struct ArtFile {
  QString path;      // relative to the output folder, with its extension
  QImage image;
  bool compiledIn;   // listed in skin.qrc
};

using ArtSet = QVector<ArtFile>;

// The main skin, the face panel and every button picture.
void DrawSkin(ArtSet& set);
// The program icon, the tray icons and the pointing-hand cursor.
void DrawIcons(ArtSet& set);
// The menu background and the menu arrows.
void DrawMenuArt(ArtSet& set);
// The images of the dialogs' toolbars.
void DrawToolbarArt(ArtSet& set);
// The dialog backgrounds.
void DrawBackgrounds(ArtSet& set);

}  // namespace art
