/*
 * Helpers shared by the menu tests. WriteCatalog fills the Genres, SubGenres and Stations tables
 * inside one transaction. The pointer functions send synthetic mouse events straight to widgets
 * with QApplication::sendEvent. MovePointer remembers the last window it moved over, so a move
 * into another window first sends the old one a Leave event. HoverItem and PressItem aim at an
 * item through MenuItemWindow::ItemRect. WaitUntil polls a condition while letting queued events
 * run.
 */
#include "tests/player/menus/menu_test_support.h"

#include "player/menus/menu_item_window.h"
#include "store/database/db_link.h"
#include "store/options/class_options.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QDeadlineTimer>
#include <QHash>
#include <QTest>

namespace player {

void WriteCatalog(const QList<CatalogStation>& stations) {
  DBLink db;
  db.ConnectSQLite(classOptions::DatabasePath());
  db.BeginTrans();
  // Genre and sub-genre ids are numbered from 1 in order of first appearance; with the fixture's
  // catalog Jazz gets 1, Rock 2 and [Live] Mix 3, while Smooth is sub-genre 1 and Quiet 4.
  QHash<QString, int> genres;
  QHash<QString, int> subGenres;
  for (const CatalogStation& station : stations) {
    if (!genres.contains(station.genre)) {
      const int id = static_cast<int>(genres.size()) + 1;
      genres.insert(station.genre, id);
      db.ExecSQL(QStringLiteral("INSERT INTO Genres (GenreID, GenreName) VALUES (%1, %2)")
                     .arg(id)
                     .arg(DBLink::StringParam(station.genre)));
    }
    // The key joins genre and sub-genre name, so the same sub-genre name under two genres gives
    // two rows.
    const QString subKey = station.genre + u'\n' + station.subGenre;
    if (!subGenres.contains(subKey)) {
      const int id = static_cast<int>(subGenres.size()) + 1;
      subGenres.insert(subKey, id);
      db.ExecSQL(QStringLiteral("INSERT INTO SubGenres (SubGenreID, GenreID, SubGenreName) VALUES (%1, %2, %3)")
                     .arg(id)
                     .arg(genres.value(station.genre))
                     .arg(DBLink::StringParam(station.subGenre)));
    }
    if (station.name.isEmpty()) continue;  // a sub-genre without stations
    db.ExecSQL(QStringLiteral("INSERT INTO Stations (SubGenreID, StationName, Bitrate) VALUES (%1, %2, %3)")
                   .arg(subGenres.value(subKey))
                   .arg(DBLink::StringParam(station.name))
                   .arg(station.bitrate));
  }
  db.CommitTrans();
}

namespace {

// The window the pointer is over, to tell it when the pointer leaves.
QPointer<QWidget>& PointerWindow() {
  // A QPointer, so a window destroyed between calls reads as null and is sent no Leave.
  static QPointer<QWidget> window;
  return window;
}

void SendMouse(QWidget& window, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // The global position is mapped from the local point; the buttons argument is the state after
  // the event, which is why a release passes NoButton.
  QMouseEvent event(type, QPointF(point), QPointF(window.mapToGlobal(point)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&window, &event);
}

}  // namespace

void MovePointer(QWidget& window, QPoint point) {
  // Leave goes to the previous window only when the pointer changes windows; moves within one
  // window send only MouseMove, and the new window gets no Enter.
  if (PointerWindow() != &window) {
    if (PointerWindow()) {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(PointerWindow(), &leave);
    }
    PointerWindow() = &window;
  }
  SendMouse(window, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
}

void HoverItem(MenuItemWindow& menu, int index) { MovePointer(menu, menu.ItemRect(index).center()); }

void PressItem(MenuItemWindow& menu, int index) {
  HoverItem(menu, index);
  const QPoint point = menu.ItemRect(index).center();
  // The press can destroy the menu; the QPointer then reads null and the release is skipped
  // instead of going to a deleted widget.
  QPointer<QWidget> window = &menu;
  SendMouse(menu, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
  if (window) SendMouse(menu, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

void ClickAt(QWidget& widget, QPoint point) {
  QPointer<QWidget> target = &widget;
  SendMouse(widget, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
  if (target) SendMouse(widget, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

// Polls every 5 ms with QTest::qWait, which runs events meanwhile; the condition is tested before
// the deadline, so one already true returns true even with a timeout of 0.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(5);
  }
  return true;
}

}  // namespace player
