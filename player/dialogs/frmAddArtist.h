// Asks for one artist name. The caller reads txtArtist after exec(): the name
// as typed after OK, empty after Cancel or any other way of closing.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace player {

class frmAddArtist : public QDialog {
  Q_OBJECT

 public:
  explicit frmAddArtist(QWidget* owner);

  QLineEdit* txtArtist = nullptr;

  // Cancel, Escape and the window's close button: no name.
  void reject() override;

 private:
  QPushButton* pbOK = nullptr;
  QPushButton* pbCancel = nullptr;
};

}  // namespace player
