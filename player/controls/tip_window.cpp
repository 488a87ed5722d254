/*
 * Watches one tool widget through an event filter and pops this frameless top-level window near it
 * once the mouse rests there. Entering or moving over the tool arms a single-shot show timer,
 * whose timeout runs Pop: it lays the window out, places it under the cursor or centred under the
 * tool, keeps it on the screen's free area and starts the auto-pop timer. Hide stops both timers.
 * The file-wide shown tip and hide time are shared by every instance, so a tip that follows
 * another one soon after uses the shorter reshow delay. Layout sizes the window and masks a
 * balloon, and paintEvent draws the same shapes inside it.
 */
#include "player/controls/tip_window.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

namespace player {

namespace {

constexpr int kPadding = 6;
constexpr int kIconSize = 16;
constexpr int kStemHeight = 10;
constexpr int kStemOffset = 16;
constexpr int kBalloonRadius = 8;

// The tip that is up now, and when the last one went down: a tip of another
// tool that follows closely shows after the reshow delay instead.
TipWindow* g_shownTip = nullptr;
// Milliseconds since the epoch; zero until a visible tip has gone down.
qint64 g_lastHiddenAt = 0;

// Icon 2 gives the warning picture and 3 the critical one; 1 and any other value give the
// information picture. Callers skip icon 0 before asking.
QStyle::StandardPixmap IconPixmapFor(int icon) {
  switch (icon) {
    case 2: return QStyle::SP_MessageBoxWarning;
    case 3: return QStyle::SP_MessageBoxCritical;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

QFont TitleFont(QFont font) {
  font.setBold(true);
  return font;
}

}  // namespace

// No parent, so it is a window of its own; showing it without activating leaves the keyboard focus
// where it was.
TipWindow::TipWindow(QWidget* tool, bool balloon, bool centered)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint),
      tool_(tool),
      balloon_(balloon),
      centered_(centered) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(QToolTip::font());
  showTimer_.setSingleShot(true);
  hideTimer_.setSingleShot(true);
  connect(&showTimer_, &QTimer::timeout, this, &TipWindow::Pop);
  // Marks the tip spent, so later moves over the tool do not arm it again until the mouse leaves
  // and comes back.
  connect(&hideTimer_, &QTimer::timeout, this, [this] {
    Hide();
    spent_ = true;
  });
  // With no tool there is no filter and Pop returns at once, so the tip never shows.
  if (tool_) tool_->installEventFilter(this);
}

// Clears the shared pointer so that no other tip calls Hide on a destroyed window.
TipWindow::~TipWindow() {
  if (g_shownTip == this) g_shownTip = nullptr;
}

// A hidden tip is laid out by Pop instead, just before it shows.
void TipWindow::setText(const QString& text) {
  text_ = text;
  if (isVisible()) Layout();
}

void TipWindow::setTitle(int icon, const QString& title) {
  icon_ = icon;
  title_ = title;
  if (isVisible()) Layout();
}

void TipWindow::setTextColor(const QColor& color) {
  textColor_ = color;
  update();
}

void TipWindow::setBackColor(const QColor& color) {
  backColor_ = color;
  update();
}

void TipWindow::setDelayTime(Delay which, int milliseconds) {
  switch (which) {
    case Delay::AutoPop: autoPopMs_ = milliseconds; break;
    case Delay::Initial: initialMs_ = milliseconds; break;
    case Delay::Reshow: reshowMs_ = milliseconds; break;
  }
}

int TipWindow::delayTime(Delay which) const {
  switch (which) {
    case Delay::AutoPop: return autoPopMs_;
    case Delay::Initial: return initialMs_;
    case Delay::Reshow: return reshowMs_;
  }
  return 0;
}

// Always returns false, so the tool still receives every event it watches.
bool TipWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != tool_) return false;
  switch (event->type()) {
    case QEvent::Enter:
      spent_ = false;
      Arm();
      break;
    case QEvent::MouseMove:
      // The tip waits for the mouse to rest: every move before it shows restarts the wait.
      if (!isVisible() && !spent_) Arm();
      break;
    case QEvent::Leave:
      spent_ = false;
      Hide();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Hide:
      Hide();
      break;
    default:
      break;
  }
  return false;
}

// Restarting the single-shot timer drops any earlier wait. Example: initial 500 ms and reshow 100
// ms, with a tip that went down 200 ms ago, gives 200 < 500, so the tip shows after 100 ms.
void TipWindow::Arm() {
  const bool anotherTipJustShown =
      (g_shownTip && g_shownTip != this) || QDateTime::currentMSecsSinceEpoch() - g_lastHiddenAt < initialMs_;
  showTimer_.start(anotherTipJustShown ? reshowMs_ : initialMs_);
}

void TipWindow::Pop() {
  // An empty text or a hidden or destroyed tool shows nothing.
  if (!tool_ || !tool_->isVisible() || text_.isEmpty()) return;
  if (g_shownTip && g_shownTip != this) g_shownTip->Hide();
  Layout();
  const QRect toolArea(tool_->mapToGlobal(QPoint(0, 0)), tool_->size());
  // Centred tips hang one pixel below the tool's bottom centre, others 20 px below the cursor. A
  // balloon moves left so its stem tip meets the anchor: by half the width when centred, else by
  // the stem offset.
  QPoint anchor = centered_ ? QPoint(toolArea.center().x(), toolArea.bottom() + 1) : QCursor::pos() + QPoint(0, 20);
  QPoint topLeft = centered_ ? anchor - QPoint(width() / 2, 0) : anchor;
  if (balloon_) topLeft = anchor - QPoint(centered_ ? width() / 2 : kStemOffset, 0);
  if (const QScreen* screen = tool_->screen()) {
    const QRect free = screen->availableGeometry();
    // qMax keeps the bounds ordered when the window is wider or taller than the free area; it then
    // sits at the left or top edge. Example: free right edge 1919, width 200, x 1800 gives 1719.
    topLeft.setX(qBound(free.left(), topLeft.x(), qMax(free.left(), free.right() - width())));
    topLeft.setY(qBound(free.top(), topLeft.y(), qMax(free.top(), free.bottom() - height())));
  }
  move(topLeft);
  show();
  raise();
  g_shownTip = this;
  hideTimer_.start(autoPopMs_);
}

void TipWindow::Hide() {
  showTimer_.stop();
  hideTimer_.stop();
  // Only a tip that really was up sets the hide time, so cancelling a pending show does not
  // shorten the next delay.
  if (isVisible()) {
    hide();
    g_lastHiddenAt = QDateTime::currentMSecsSinceEpoch();
  }
  if (g_shownTip == this) g_shownTip = nullptr;
}

void TipWindow::Layout() {
  const QFontMetrics textMetrics(font());
  const QFontMetrics titleMetrics(TitleFont(font()));
  // Text wraps at 400 px wide; the title line adds its icon, a 4 px gap and the bold title, at
  // least 16 px high plus 2 px below, as paintEvent draws it.
  QSize content = textMetrics.boundingRect(QRect(0, 0, 400, 1000), Qt::TextWordWrap, text_).size();
  if (!title_.isEmpty() || icon_ != 0) {
    const int titleWidth = (icon_ != 0 ? kIconSize + 4 : 0) + titleMetrics.horizontalAdvance(title_);
    content.setWidth(qMax(content.width(), titleWidth));
    content.setHeight(content.height() + qMax(kIconSize, titleMetrics.height()) + 2);
  }
  const int top = balloon_ ? kStemHeight : 0;
  resize(content.width() + 2 * kPadding, content.height() + 2 * kPadding + top);
  if (balloon_) {
    QPainterPath outline;
    // The stem triangle's base reaches one pixel into the body so the joined outline has no gap.
    outline.addRoundedRect(QRectF(0, top, width(), height() - top), kBalloonRadius, kBalloonRadius);
    const qreal stemX = centered_ ? width() / 2.0 : kStemOffset;
    QPolygonF stem;
    stem << QPointF(stemX - 6, top + 1) << QPointF(stemX, 0) << QPointF(stemX + 6, top + 1);
    outline.addPolygon(stem);
    setMask(QRegion(outline.simplified().toFillPolygon().toPolygon()));
  } else {
    clearMask();
  }
  update();
}

QColor TipWindow::EffectiveTextColor() const {
  return textColor_.isValid() ? textColor_ : QToolTip::palette().color(QPalette::ToolTipText);
}

QColor TipWindow::EffectiveBackColor() const {
  return backColor_.isValid() ? backColor_ : QToolTip::palette().color(QPalette::ToolTipBase);
}

void TipWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int top = balloon_ ? kStemHeight : 0;
  painter.fillRect(rect(), EffectiveBackColor());
  // The border uses the text colour lightened to 160 %.
  painter.setPen(EffectiveTextColor().lighter(160));
  if (balloon_) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // Half-pixel offsets put the antialiased one-pixel outline on whole pixels inside the mask.
    outline.addRoundedRect(QRectF(0.5, top + 0.5, width() - 1, height() - top - 1), kBalloonRadius, kBalloonRadius);
    painter.drawPath(outline);
  } else {
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  painter.setPen(EffectiveTextColor());
  QRect area = rect().adjusted(kPadding, kPadding + top, -kPadding, -kPadding);
  if (!title_.isEmpty() || icon_ != 0) {
    int x = area.left();
    const int lineHeight = qMax(kIconSize, QFontMetrics(TitleFont(font())).height());
    if (icon_ != 0) {
      const QIcon icon = QApplication::style()->standardIcon(IconPixmapFor(icon_));
      icon.paint(&painter, QRect(x, area.top() + (lineHeight - kIconSize) / 2, kIconSize, kIconSize));
      x += kIconSize + 4;
    }
    painter.setFont(TitleFont(font()));
    painter.drawText(QRect(x, area.top(), area.right() - x, lineHeight), Qt::AlignVCenter | Qt::AlignLeft, title_);
    painter.setFont(font());
    // The body text starts under the title line and its 2 px gap, as Layout measured.
    area.setTop(area.top() + lineHeight + 2);
  }
  painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
}

}  // namespace player
