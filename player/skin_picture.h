// A borderless picture box: shows one picture at its top-left corner on its
// back colour, and gives its drawing surface to the skin routines.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace player {

class SkinPicture : public QWidget {
  Q_OBJECT

 public:
  explicit SkinPicture(QWidget* parent = nullptr);

  const QImage& picture() const { return picture_; }
  // Shows the picture; with auto-size on, the box takes the picture's size.
  void setPicture(const QImage& picture);
  void setAutoSize(bool autoSize);
  bool autoSize() const { return autoSize_; }

  // What the box shows, pixel for pixel, at the box's own size; a null image
  // when the box has no area.
  QImage surface() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor backColor() const;

  QImage picture_;
  bool autoSize_ = false;
};

}  // namespace player
