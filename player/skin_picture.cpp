#include "player/skin_picture.h"

#include <QPainter>

namespace player {

SkinPicture::SkinPicture(QWidget* parent) : QWidget(parent) {
  // The box paints every pixel itself (the picture on its back colour).
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkinPicture::setPicture(const QImage& picture) {
  picture_ = picture;
  if (autoSize_ && !picture_.isNull()) resize(picture_.size());
  update();
}

void SkinPicture::setAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_ && !picture_.isNull()) resize(picture_.size());
}

QColor SkinPicture::backColor() const { return palette().color(QPalette::Window); }

QImage SkinPicture::surface() const {
  if (width() <= 0 || height() <= 0) return QImage();
  // An opaque picture of the box's own size covers every pixel: it is what
  // the box shows, without painting it again (the buttons ask at every change).
  if (!picture_.isNull() && !picture_.hasAlphaChannel() && picture_.size() == size()) {
    return picture_.convertToFormat(QImage::Format_RGB32);
  }
  QImage surface(size(), QImage::Format_RGB32);
  surface.fill(backColor());
  QPainter painter(&surface);
  painter.drawImage(0, 0, picture_);
  return surface;
}

void SkinPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), backColor());
  painter.drawImage(0, 0, picture_);
}

}  // namespace player
