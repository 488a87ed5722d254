/*
 * Builds the shared dialog look from plain Qt parts. The two fonts are made fresh on each call,
 * and ApplyDialogLook sets a dialog's title, title-bar flags, modality and font, then asks for
 * centring. The remaining helpers make headings, link labels, toolbars and background pictures.
 * Nothing here keeps state between calls; each helper changes or returns only the widget it is
 * given.
 */
#include "player/dialogs/dialog_look.h"

#include "player/common/background_picture.h"
#include "player/common/window_placement.h"
#include "player/skin.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QFont>
#include <QMouseEvent>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>

namespace player {

QFont DialogTextFont() {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSizeF(8.25);
  return font;
}

QFont HeadingFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(9.75);
  font.setBold(true);
  font.setItalic(true);
  return font;
}

void ApplyDialogLook(QDialog& dialog, const QString& title) {
  dialog.setWindowTitle(title);
  // Masking out only this hint keeps every other title-bar flag the dialog already had.
  dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
  dialog.setModal(true);
  dialog.setFont(DialogTextFont());
  CentreWhenFirstShown(dialog);
}

QLabel* MakeHeading(const QString& text, QWidget* parent) {
  auto* heading = new QLabel(text, parent);
  heading->setFont(HeadingFont());
  return heading;
}

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Starts from the label's own font, so the link keeps the inherited family and size and only
  // gains bold and underline.
  QFont linkFont = font();
  linkFont.setBold(true);
  linkFont.setUnderline(true);
  setFont(linkFont);
  QPalette colours = palette();
  // Setting WindowText in the label's own palette colours this label alone, not its siblings.
  colours.setColor(QPalette::WindowText, QColor(0, 0, 192));
  setPalette(colours);
  setCursor(HandCursor());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkLabel::ShowBusyPointer(bool busy) {
  if (busy)
    setCursor(Qt::ArrowCursor);
  else
    setCursor(HandCursor());
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The base handler runs first; clicked() is raised only for a left-button release inside the
  // label, so pressing and then dragging off before releasing raises nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

QToolBar* MakeToolbar(QWidget* parent) {
  auto* toolbar = new QToolBar(parent);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar->setIconSize(QSize(24, 24));
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  return toolbar;
}

QToolButton* AddToolbarButton(QToolBar& toolbar, const QString& caption, const QString& tip,
                              const QString& picture) {
  QAction* action = toolbar.addAction(caption);
  action->setToolTip(tip);
  // Names are looked up under "toolbar/" in the skin, so "capture" loads "toolbar/capture"; an
  // empty name leaves the button with its caption only.
  if (!picture.isEmpty()) action->setIcon(QIcon(QPixmap::fromImage(LoadSkinBitmap("toolbar/" + picture))));
  // qobject_cast yields nullptr if the widget the toolbar made for the action is not a
  // QToolButton.
  return qobject_cast<QToolButton*>(toolbar.widgetForAction(action));
}

void SetBackgroundPicture(QWidget& window, const QString& fileName) { LoadBackgroundPicture(window, fileName); }

void SetListBackgroundPicture(QAbstractItemView& list, const QString& fileName) {
  const QPixmap picture = LoadResourcePicture(fileName);
  QPalette colours = list.palette();
  // A brush made from the pixmap fills the Base role, the area behind the rows, tiling the picture
  // where it is smaller than the list.
  colours.setBrush(QPalette::Base, QBrush(picture));
  list.setPalette(colours);
}

}  // namespace player
