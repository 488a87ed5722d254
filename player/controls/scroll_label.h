// A label that scrolls a text cheaply. The frames of the scroll are shown in
// place of the label's text and look exactly as the label draws a text of
// its own, but each frame is laid out once, the first time it is shown, and
// kept: the frames of every later cycle only paint, at once. (Setting a
// label's text for each frame would lay it out and shape it again on every
// paint, one pass of the event loop later.)
//
// While frames show, the label's own text is empty and its accessible name
// is the frame. setText and clear end the frames; so does any other text
// that reaches the label through QLabel itself.
#pragma once

#include <QHash>
#include <QLabel>
#include <QString>

#include <memory>

class QTextLayout;

namespace player {

class ScrollLabel : public QLabel {
 public:
  explicit ScrollLabel(QWidget* parent = nullptr);
  ~ScrollLabel() override;

  // Shows `frame` until the next frame, setText or clear.
  void ShowFrame(const QString& frame);
  // What the label shows: the present frame, else its text.
  QString ShownText() const;

  // QLabel's own, ending the frames first.
  void setText(const QString& text);
  void clear();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void EndFrames();
  // Where QLabel draws a text of its own that reads in `direction`.
  QRect TextArea(Qt::LayoutDirection direction) const;
  // What is kept of a frame from its first paint on.
  struct KeptFrame {
    QString text;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool hasCharactersOfItsOwn = false;  // ones the painter turns into others
    std::shared_ptr<QTextLayout> layout;  // made on first use
  };
  KeptFrame& Kept(const QString& frame);
  // The frame's layout; null when only the style's own text drawing gives
  // the label's look (see the .cpp).
  const QTextLayout* LayoutOf(KeptFrame& kept, int flags);
  void DrawLaidOut(QPainter& painter, const QTextLayout& layout, const QRect& area, int flags) const;

  bool framed_ = false;
  QString frame_;
  QHash<QString, KeptFrame> kept_;
};

}  // namespace player
