// The small notice the main window shows while it asks the catalog service
// whether a catalog update exists (a synchronous call): a caption, one line of
// text and the common background. The main window shows it modeless, repaints
// it, makes the call and then closes it (close() + deleteLater()).
#pragma once

#include <QWidget>

namespace player {

class frmCheckingUpdates : public QWidget {
  Q_OBJECT

 public:
  explicit frmCheckingUpdates(QWidget* owner);
};

}  // namespace player
