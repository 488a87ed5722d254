// The skinned button of the main window. It shows one of four pictures (up,
// down, disabled, checked), takes the outline of the picture it shows, works
// as a push button or as a toggle, and raises Click. Its picture area receives
// the mouse; the window's own outline decides what counts as inside.
#pragma once

#include "player/controls/property_bag.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace player {

class SkinPicture;
class Tooltip;

class ImageButton : public QWidget {
  Q_OBJECT

 public:
  // Which picture is shown.
  enum ButtonState : std::int32_t { kStateUp = 1, kStateDown = 2, kStateDisabled = 3, kStateChecked = 4 };
  // Style 1 is a push button; any other value a toggle (the main window uses 2).
  static constexpr std::int32_t kStylePush = 1;
  static constexpr std::int32_t kStyleToggle = 2;

  // A new button: a push button, up, unchecked, unlocked, enabled, no pictures
  // and no tooltip window yet.
  explicit ImageButton(QWidget* parent = nullptr);
  ~ImageButton() override;

  QImage ImageUp() const { return ImageUp_; }
  void SetImageUp(const QImage& picNew);
  QImage ImageDown() const { return ImageDown_; }
  // Stored only: a down picture on show now changes at the next press or move.
  void SetImageDown(const QImage& picNew);
  QImage ImageDisabled() const { return ImageDisabled_; }
  void SetImageDisabled(const QImage& picNew);
  QImage ImageChecked() const { return ImageChecked_; }
  void SetImageChecked(const QImage& picNew);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool bNewValue);
  // Written by code the button re-draws and raises no Click.
  bool Checked() const { return Checked_; }
  void SetChecked(bool bNewValue);
  QString CoolTip() const { return CoolTip_; }
  void SetCoolTip(const QString& strNewValue);
  QString CoolTipTitle() const { return CoolTipTitle_; }
  void SetCoolTipTitle(const QString& strNewValue);
  std::int32_t Style() const { return Style_; }
  void SetStyle(std::int32_t styleNewValue);
  // While locked the button ignores the mouse and shows the arrow pointer.
  bool Locked() const { return Locked_; }
  void SetLocked(bool bNewValue);

  // The picture now shown (ButtonState).
  std::int32_t ButtonState() const { return m_lButtonState; }
  // The area that shows the picture and receives the mouse.
  SkinPicture* pictureArea() const { return picCtrl_; }
  // Made on first use, kept for the button's life.
  Tooltip& tooltip();

  // Loads the ten saved properties (defaults for missing keys) and makes the tooltip window.
  void ReadProperties(const PropertyBag& bag);
  // Writes all ten, in their fixed order.
  void WriteProperties(PropertyBag& bag) const;

 signals:
  void Click();
  // The property under this key changed; the holder saves it.
  void PropertyChanged(const QString& key);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Stores a property's new value and announces it to the holder.
  template <typename T>
  void Store(T& field, const T& value, const char* key) {
    field = value;
    emit PropertyChanged(QLatin1String(key));
  }
  void RefreshImage();
  void SetImage(const QImage& picture);
  bool ShowIfPresent(const QImage& picture, std::int32_t state);
  bool HitTest(const QPoint& position) const;
  bool IsPush() const { return Style_ == kStylePush; }

  void MouseDown();
  void MouseMove(const QPoint& position);
  void MouseUp(const QPoint& position);
  void ClickNow();
  void DoubleClick();

  SkinPicture* picCtrl_;
  std::int32_t Style_ = kStylePush;
  std::int32_t m_lButtonState = kStateUp;
  bool Checked_ = false;
  std::unique_ptr<Tooltip> tooltip_;
  QString CoolTip_;
  QString CoolTipTitle_;
  bool Locked_ = false;
  QImage ImageUp_;
  QImage ImageDown_;
  QImage ImageDisabled_;
  QImage ImageChecked_;
  bool m_bPressed = false;
};

}  // namespace player
