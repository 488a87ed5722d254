/*
 * Keeps a tooltip's settings and mirrors them into a TipWindow for one parent widget. Each setter
 * stores its value and forwards it only while a window exists. Create builds a new window from all
 * stored values, so settings made before it are applied then.
 */
#include "player/controls/tooltip.h"

#include "player/controls/tip_window.h"

#include <QColor>

namespace player {

namespace {

// The low byte is red, then green, then blue: 0x00FF0000 gives blue 255.
QColor FromBgr(std::int32_t color) {
  const auto bgr = static_cast<std::uint32_t>(color);
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

}  // namespace

Tooltip::Tooltip() = default;

Tooltip::~Tooltip() { Destroy(); }

void Tooltip::SetBackColor(std::int32_t vData) {
  BackColor_ = vData;
  if (m_lTipHwnd) m_lTipHwnd->setBackColor(FromBgr(vData));
}

void Tooltip::SetForeColor(std::int32_t vData) {
  ForeColor_ = vData;
  if (m_lTipHwnd) m_lTipHwnd->setTextColor(FromBgr(vData));
}

void Tooltip::SetTitle(const QString& vData) {
  Title_ = vData;
  // A live window gets the title only while it is non-empty and the icon is non-zero.
  if (m_lTipHwnd && !Title_.isEmpty() && Icon_ != 0) m_lTipHwnd->setTitle(Icon_, Title_);
}

void Tooltip::SetIcon(std::int32_t vData) {
  Icon_ = vData;
  if (m_lTipHwnd && !Title_.isEmpty() && Icon_ != 0) m_lTipHwnd->setTitle(Icon_, Title_);
}

void Tooltip::SetTipText(const QString& vData) {
  TipText_ = vData;
  if (m_lTipHwnd) m_lTipHwnd->setText(TipText_);
}

void Tooltip::Create(QWidget* ParentHwnd) {
  // A second Create replaces the window; the old one is destroyed first.
  Destroy();
  m_lParentHwnd = ParentHwnd;
  // Style 1 gives a balloon, any other value a rectangle.
  m_lTipHwnd = std::make_unique<TipWindow>(ParentHwnd, Style_ == 1, Centered_);
  m_lTipHwnd->setText(TipText_);
  if (!Title_.isEmpty() || Icon_ != 0) m_lTipHwnd->setTitle(Icon_, Title_);
  // Zero leaves the window's colour invalid, so the system tooltip colour is used.
  if (ForeColor_ != 0) m_lTipHwnd->setTextColor(FromBgr(ForeColor_));
  if (BackColor_ != 0) m_lTipHwnd->setBackColor(FromBgr(BackColor_));
  m_lTipHwnd->setDelayTime(TipWindow::Delay::AutoPop, VisibleTime_);
  m_lTipHwnd->setDelayTime(TipWindow::Delay::Initial, DelayTime_);
  m_lTipHwnd->setDelayTime(TipWindow::Delay::Reshow, ReshowTime_);
}

void Tooltip::Destroy() { m_lTipHwnd.reset(); }

}  // namespace player
