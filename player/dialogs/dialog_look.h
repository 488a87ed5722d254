// The look the program's dialogs share: Tahoma 8.25 pt text, Arial 9.75 pt
// bold italic headings, dark blue underlined link labels with the pointing
// hand, toolbars of picture buttons and the background pictures.
#pragma once

#include <QLabel>
#include <QString>

class QAbstractItemView;
class QDialog;
class QFont;
class QToolBar;
class QToolButton;
class QWidget;

namespace player {

QFont DialogTextFont();
QFont HeadingFont();

// Makes the dialog modal with that title, without a help button in its title
// bar, gives it the text font (its controls inherit it) and has it open
// centred over its owner (see window_placement.h).
void ApplyDialogLook(QDialog& dialog, const QString& title);

// A section heading.
QLabel* MakeHeading(const QString& text, QWidget* parent);

// A label that acts as a link: dark blue, bold and underlined, with the
// pointing hand over it; a left click raises clicked().
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  LinkLabel(const QString& text, QWidget* parent);
  // The arrow while the link's work runs, the hand again afterwards.
  void ShowBusyPointer(bool busy);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A toolbar of buttons with their caption under their picture.
QToolBar* MakeToolbar(QWidget* parent);
// Adds a button with the caption, tooltip and one of the program's toolbar
// pictures ("favorites", "capture", ...; none for an empty name).
QToolButton* AddToolbarButton(QToolBar& toolbar, const QString& caption, const QString& tip,
                              const QString& picture);

// The window's background picture: the common one for an empty name,
// otherwise the named picture (for example "bk_blur.jpg" behind a list).
void SetBackgroundPicture(QWidget& window, const QString& fileName = QString());
// The same picture behind a list's rows.
void SetListBackgroundPicture(QAbstractItemView& list, const QString& fileName);

}  // namespace player
