#include "player/controls/image_button.h"

#include "player/controls/tooltip.h"
#include "player/skin.h"
#include "player/skin_picture.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

namespace player {

namespace {

// The tooltip every button carries once its properties are loaded.
constexpr std::int32_t kTipStyleStandard = 0;
constexpr std::int32_t kTipIconInformation = 1;
constexpr std::int32_t kTipReshowMs = 0;
constexpr std::int32_t kTipDelayMs = 500;
constexpr std::int32_t kTipVisibleMs = 30000;

bool Present(const QImage& picture) { return !picture.isNull(); }

// A press, double click or release of any mouse button but the left one.
bool IsOtherButton(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
      return static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton;
    default:
      return false;
  }
}

}  // namespace

ImageButton::ImageButton(QWidget* parent) : QWidget(parent), picCtrl_(new SkinPicture(this)) {
  picCtrl_->setGeometry(rect());
  picCtrl_->installEventFilter(this);
}

ImageButton::~ImageButton() = default;

Tooltip& ImageButton::tooltip() {
  if (!tooltip_) tooltip_ = std::make_unique<Tooltip>();
  return *tooltip_;
}

void ImageButton::SetImageUp(const QImage& picNew) {
  Store(ImageUp_, picNew, "ImageUp");
  RefreshImage();
}

void ImageButton::SetImageDown(const QImage& picNew) { Store(ImageDown_, picNew, "ImageDown"); }

void ImageButton::SetImageDisabled(const QImage& picNew) {
  Store(ImageDisabled_, picNew, "ImageDisabled");
  RefreshImage();
}

void ImageButton::SetImageChecked(const QImage& picNew) {
  Store(ImageChecked_, picNew, "ImageChecked");
  RefreshImage();
}

void ImageButton::SetEnabled(bool bNewValue) {
  setEnabled(bNewValue);
  emit PropertyChanged(QStringLiteral("Enabled"));
  RefreshImage();
}

void ImageButton::SetChecked(bool bNewValue) {
  Store(Checked_, bNewValue, "Checked");
  RefreshImage();
}

void ImageButton::SetCoolTip(const QString& strNewValue) {
  Store(CoolTip_, strNewValue, "CoolTip");
  tooltip().SetTipText(strNewValue);
}

void ImageButton::SetCoolTipTitle(const QString& strNewValue) {
  Store(CoolTipTitle_, strNewValue, "CoolTipTitle");
  tooltip().SetTitle(strNewValue);
}

void ImageButton::SetStyle(std::int32_t styleNewValue) {
  Store(Style_, styleNewValue, "Style");
  RefreshImage();
}

void ImageButton::SetLocked(bool bNewValue) {
  Store(Locked_, bNewValue, "Locked");
  RefreshImage();
}

void ImageButton::ReadProperties(const PropertyBag& bag) {
  Style_ = kStylePush;
  m_lButtonState = kStateUp;
  Checked_ = false;
  ImageUp_ = bag.ReadProperty(QStringLiteral("ImageUp"), QImage()).value<QImage>();
  ImageDown_ = bag.ReadProperty(QStringLiteral("ImageDown"), QImage()).value<QImage>();
  ImageDisabled_ = bag.ReadProperty(QStringLiteral("ImageDisabled"), QImage()).value<QImage>();
  ImageChecked_ = bag.ReadProperty(QStringLiteral("ImageChecked"), QImage()).value<QImage>();
  setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
  Checked_ = bag.ReadProperty(QStringLiteral("Checked"), false).toBool();
  Style_ = bag.ReadProperty(QStringLiteral("Style"), kStylePush).toInt();
  CoolTip_ = bag.ReadProperty(QStringLiteral("CoolTip"), QString()).toString();
  CoolTipTitle_ = bag.ReadProperty(QStringLiteral("CoolTipTitle"), QString()).toString();
  Locked_ = bag.ReadProperty(QStringLiteral("Locked"), false).toBool();

  Tooltip& tip = tooltip();
  tip.SetStyle(kTipStyleStandard);
  tip.SetIcon(kTipIconInformation);
  tip.SetReshowTime(kTipReshowMs);
  tip.SetDelayTime(kTipDelayMs);
  tip.SetVisibleTime(kTipVisibleMs);
  tip.Create(picCtrl_);
  tip.SetTipText(CoolTip_);
  tip.SetTitle(CoolTipTitle_);

  m_bPressed = false;
  RefreshImage();
}

void ImageButton::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty(QStringLiteral("ImageUp"), ImageUp_);
  bag.WriteProperty(QStringLiteral("ImageDown"), ImageDown_);
  bag.WriteProperty(QStringLiteral("ImageDisabled"), ImageDisabled_);
  bag.WriteProperty(QStringLiteral("ImageChecked"), ImageChecked_);
  bag.WriteProperty(QStringLiteral("Enabled"), isEnabled());
  bag.WriteProperty(QStringLiteral("Checked"), Checked_);
  bag.WriteProperty(QStringLiteral("Style"), Style_);
  bag.WriteProperty(QStringLiteral("CoolTip"), CoolTip_);
  bag.WriteProperty(QStringLiteral("CoolTipTitle"), CoolTipTitle_);
  bag.WriteProperty(QStringLiteral("Locked"), Locked_);
}

void ImageButton::resizeEvent(QResizeEvent*) {
  // The picture area always fills the button; the outline follows the
  // picture, not the size, so it is not cut again here.
  picCtrl_->setGeometry(rect());
}

void ImageButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) RefreshImage();
  QWidget::changeEvent(event);
}

void ImageButton::SetImage(const QImage& picture) {
  picCtrl_->setGeometry(rect());
  picCtrl_->setPicture(picture);
  const QRegion region = CreateSkinRegion(*picCtrl_);
  if (region.isEmpty()) {
    clearMask();
  } else {
    setMask(region);
  }
}

bool ImageButton::ShowIfPresent(const QImage& picture, std::int32_t state) {
  if (!Present(picture)) return false;
  SetImage(picture);
  m_lButtonState = state;
  return true;
}

void ImageButton::RefreshImage() {
  bool shown;
  if (!isEnabled()) {
    shown = ShowIfPresent(ImageDisabled_, kStateDisabled);
  } else if (IsPush()) {
    shown = ShowIfPresent(ImageUp_, kStateUp);
  } else if (Checked_) {
    shown = ShowIfPresent(ImageChecked_, kStateChecked);
  } else {
    shown = ShowIfPresent(ImageUp_, kStateUp);
  }
  if (!shown) ShowIfPresent(ImageUp_, kStateUp);
  picCtrl_->setCursor(Locked_ ? QCursor(Qt::ArrowCursor) : HandCursor());
}

bool ImageButton::HitTest(const QPoint& position) const {
  // A button whose picture has no outline has no region, and nothing is inside it.
  return mask().contains(position);
}

void ImageButton::MouseDown() {
  if (Locked_) return;
  m_bPressed = true;
  if (IsPush()) {
    ShowIfPresent(ImageDown_, kStateDown);
    m_lButtonState = kStateDown;
  } else if (!Checked_) {
    if (!ShowIfPresent(ImageChecked_, kStateChecked)) ShowIfPresent(ImageDown_, kStateDown);
  }
}

void ImageButton::MouseMove(const QPoint& position) {
  if (Locked_ || !m_bPressed) return;
  const bool follows = IsPush() || !Checked_;  // a checked toggle keeps its picture
  if (!follows) return;
  if (!HitTest(position)) {
    if (m_lButtonState != kStateUp) {
      ShowIfPresent(ImageUp_, kStateUp);
      m_lButtonState = kStateUp;
    }
  } else if (m_lButtonState != kStateDown) {
    ShowIfPresent(ImageDown_, kStateDown);
    m_lButtonState = kStateDown;
  }
}

void ImageButton::MouseUp(const QPoint& position) {
  if (Locked_) return;
  if (m_bPressed) {
    if (IsPush()) {
      ShowIfPresent(ImageUp_, kStateUp);
      m_lButtonState = kStateUp;
    } else if (HitTest(position)) {
      if (Checked_) {
        ShowIfPresent(ImageUp_, kStateUp);
        m_lButtonState = kStateUp;
      } else if (!ShowIfPresent(ImageChecked_, kStateChecked)) {
        ShowIfPresent(ImageUp_, kStateUp);
      }
      Checked_ = !Checked_;
    }
  }
  m_bPressed = false;
  if (QWidget::mouseGrabber() == picCtrl_) picCtrl_->releaseMouse();
}

void ImageButton::ClickNow() {
  if (Locked_) return;
  m_bPressed = false;
  Tooltip& tip = tooltip();
  tip.Destroy();
  QPointer<ImageButton> alive(this);
  emit Click();
  // The handler may have closed the window that holds the button.
  if (alive) tip.Create(picCtrl_);
}

void ImageButton::DoubleClick() {
  if (Locked_) return;
  // The second press of a double click already holds the mouse for the
  // picture area until its release, so no capture needs to be taken here.
  MouseDown();
}

bool ImageButton::eventFilter(QObject* watched, QEvent* event) {
  // A disabled button receives no mouse input at all.
  if (watched != picCtrl_ || !isEnabled()) return QWidget::eventFilter(watched, event);
  // Only the left button presses and releases the button: another one would
  // flip a toggle that raises no Click, so the picture would lie.
  if (IsOtherButton(event)) {
    event->accept();
    return true;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      MouseDown();
      break;
    case QEvent::MouseButtonDblClick:
      DoubleClick();
      break;
    case QEvent::MouseMove:
      MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint position = mouse->position().toPoint();
      // A press and its release inside the outline make a click. This holds
      // for the release that ends a double click too, so that a toggle that
      // flipped twice has raised Click twice and its holder stays in step.
      const bool click = m_bPressed && HitTest(position);
      MouseUp(position);
      if (click) ClickNow();
      break;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
  event->accept();
  return true;
}

}  // namespace player
