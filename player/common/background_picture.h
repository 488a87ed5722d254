// The common background picture of the program's windows, loaded from the
// Resources folder beside the program.
#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

namespace player {

inline constexpr char kCommonBackgroundPicture[] = "bk.jpg";

// The picture Resources/<fileName> beside the program ("bk.jpg" for an empty
// name). Throws ProgramError naming the file when it cannot be loaded. Each
// file is decoded once per process.
QPixmap LoadResourcePicture(const QString& fileName);

// Decodes that picture ahead of its first use, so that LoadResourcePicture
// finds it; for a thread of its own at start-up, once the application object
// exists. Reports nothing: the load that needs the picture reports it.
void DecodeResourcePicture(const QString& fileName = QString());

// Gives the window that picture as its background, drawn from its top left
// corner at its own size (the controls on it show it through); a picture box
// (a QLabel) shows it as its picture instead. Throws as LoadResourcePicture.
void LoadBackgroundPicture(QWidget& target, const QString& fileName = QString());

}  // namespace player
