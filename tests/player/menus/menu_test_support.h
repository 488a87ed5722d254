// What the menu window tests share: a catalog written into the test's
// database, and the pointer moved over the menus as the user moves it.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace player {

class MenuItemWindow;

struct CatalogStation {
  QString genre;
  QString subGenre;
  QString name;
  qint32 bitrate;
};

// Writes the genres, sub-genres and stations into the catalog of the
// per-user database (which must exist).
void WriteCatalog(const QList<CatalogStation>& stations);

// Moves the pointer onto item `index` of a menu window (the middle of its
// label), and presses there.
void HoverItem(MenuItemWindow& menu, int index);
void PressItem(MenuItemWindow& menu, int index);
// Moves the pointer to a point of a window (the window it leaves hears of it).
void MovePointer(QWidget& window, QPoint point);
// A left click at a point of a widget.
void ClickAt(QWidget& widget, QPoint point);

// Lets events run until the condition holds; false after the time.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

}  // namespace player
