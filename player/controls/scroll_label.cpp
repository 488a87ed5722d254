#include "player/controls/scroll_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

namespace player {

namespace {

// More frames than any name's cycle has: past this, the kept frames belong
// to names shown before and are dropped.
constexpr qsizetype kMostKeptFrames = 512;

// Wider than any line: the text is laid out on one line without wrapping,
// as the painter lays out a label's text.
constexpr qreal kUnlimitedLineWidth = 0x01000000;

// Characters the painter's text drawing turns into something else (blanks,
// line breaks, length variants): frames holding them are drawn by the style.
bool HasCharactersOfItsOwn(const QString& frame) {
  for (const QChar c : frame) {
    if (c == u'\t' || c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == u'\x9c') return true;
  }
  return false;
}

}  // namespace

ScrollLabel::ScrollLabel(QWidget* parent) : QLabel(parent) {}

ScrollLabel::~ScrollLabel() = default;

void ScrollLabel::ShowFrame(const QString& frame) {
  if (!framed_) {
    QLabel::clear();
    framed_ = true;
  } else if (frame == frame_) {
    return;
  }
  frame_ = frame;
  setAccessibleName(frame);
  // At once, rather than on the next pass of the event loop: one pass less
  // every frame.
  repaint(contentsRect());
}

QString ScrollLabel::ShownText() const { return framed_ ? frame_ : text(); }

void ScrollLabel::setText(const QString& text) {
  EndFrames();
  QLabel::setText(text);
}

void ScrollLabel::clear() {
  EndFrames();
  QLabel::clear();
}

void ScrollLabel::EndFrames() {
  if (!framed_) return;
  framed_ = false;
  frame_.clear();
  setAccessibleName(QString());
  update(contentsRect());
}

void ScrollLabel::changeEvent(QEvent* event) {
  // The layouts were made with the old font, for the old style.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) kept_.clear();
  QLabel::changeEvent(event);
}

void ScrollLabel::paintEvent(QPaintEvent* event) {
  // A text set through QLabel itself replaces the frames.
  if (framed_ && !text().isEmpty()) EndFrames();
  if (!framed_) {
    QLabel::paintEvent(event);
    return;
  }
  // As QLabel paints a plain text of its own.
  QPainter painter(this);
  if (frameShape() != QFrame::NoFrame) drawFrame(&painter);
  KeptFrame& kept = Kept(frame_);
  const Qt::LayoutDirection direction = kept.direction;
  const QRect area = TextArea(direction);
  // A label always expands tabs (and wraps when told to).
  const int flags = int(QStyle::visualAlignment(direction, alignment())) | Qt::TextExpandTabs |
                    (wordWrap() ? Qt::TextWordWrap : 0) |
                    (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
  if (const QTextLayout* layout = LayoutOf(kept, flags)) {
    DrawLaidOut(painter, *layout, area, flags);
    return;
  }
  QStyleOption option;
  option.initFrom(this);
  style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), frame_, foregroundRole());
}

QRect ScrollLabel::TextArea(Qt::LayoutDirection direction) const {
  QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
  int inset = indent();
  if (inset < 0 && frameWidth() != 0) inset = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
  if (inset > 0) {
    if (align & Qt::AlignLeft) area.setLeft(area.left() + inset);
    if (align & Qt::AlignRight) area.setRight(area.right() - inset);
    if (align & Qt::AlignTop) area.setTop(area.top() + inset);
    if (align & Qt::AlignBottom) area.setBottom(area.bottom() - inset);
  }
  return area;
}

ScrollLabel::KeptFrame& ScrollLabel::Kept(const QString& frame) {
  if (const auto kept = kept_.find(frame); kept != kept_.end()) return *kept;
  if (kept_.size() >= kMostKeptFrames) kept_.clear();
  KeptFrame made;
  made.text = frame;
  made.direction = frame.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  made.hasCharactersOfItsOwn = HasCharactersOfItsOwn(frame);
  return *kept_.insert(frame, made);
}

const QTextLayout* ScrollLabel::LayoutOf(KeptFrame& kept, int flags) {
  // Kept layouts cover what the painter does for one left-to-right line on
  // the left in an enabled label with a plain font; everything else goes to
  // the style, which lays the text out on every paint.
  const bool onTheLeft = (flags & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) == Qt::AlignLeft;
  const QFont& shown = font();
  if (kept.text.isEmpty() || kept.direction != Qt::LeftToRight || kept.hasCharactersOfItsOwn || !onTheLeft ||
      wordWrap() || !isEnabled() || buddy() != nullptr || shown.underline() || shown.strikeOut() ||
      shown.overline()) {
    return nullptr;
  }
  if (!kept.layout) {
    kept.layout = std::make_shared<QTextLayout>(kept.text, shown);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    kept.layout->setTextOption(option);
    kept.layout->setCacheEnabled(true);
    kept.layout->beginLayout();
    QTextLine line = kept.layout->createLine();
    line.setLineWidth(kUnlimitedLineWidth);
    line.setPosition(QPointF(0, 0));
    kept.layout->endLayout();
  }
  return kept.layout.get();
}

void ScrollLabel::DrawLaidOut(QPainter& painter, const QTextLayout& layout, const QRect& area, int flags) const {
  const QTextLine line = layout.lineAt(0);
  const QRectF box(area);
  const qreal height = line.naturalTextRect().height();
  qreal top = 0;
  if (flags & Qt::AlignBottom) {
    top = box.height() - height;
  } else if (flags & Qt::AlignVCenter) {
    top = (box.height() - height) / 2;
  }
  QStyleOption option;
  option.initFrom(this);
  painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
  const QRectF bounds(box.x(), box.y() + top, line.naturalTextWidth(), height);
  const bool clip = !box.contains(bounds);
  if (clip) {
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
  }
  line.draw(&painter, QPointF(box.x(), box.y() + top));
  if (clip) painter.restore();
}

}  // namespace player
