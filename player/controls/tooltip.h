// A tooltip attached to one tool window: the settings live here, the window
// is made by Create (and made again by every later Create) and goes with
// Destroy. Settings written while the window exists reach it at once where
// the rules below say so; the rest wait for the next Create.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace player {

class TipWindow;

class Tooltip {
 public:
  Tooltip();
  ~Tooltip();
  Tooltip(const Tooltip&) = delete;
  Tooltip& operator=(const Tooltip&) = delete;

  // Colours are 0x00BBGGRR; 0 keeps the system's colour when the window is
  // made, but is sent as black to a window that exists.
  void SetBackColor(std::int32_t vData);
  void SetForeColor(std::int32_t vData);
  // The title reaches a live window only together with an icon.
  void SetTitle(const QString& vData);
  // 0 none, 1 information, 2 warning, 3 error.
  void SetIcon(std::int32_t vData);
  void SetCentered(bool vData) { Centered_ = vData; }
  // 0 standard tip, 1 balloon.
  void SetStyle(std::int32_t vData) { Style_ = vData; }
  void SetTipText(const QString& vData);
  // Milliseconds: how long the tip stays up, the wait before it shows, and
  // the wait before the tip of another tool shows.
  void SetVisibleTime(std::int32_t lData) { VisibleTime_ = lData; }
  void SetDelayTime(std::int32_t lData) { DelayTime_ = lData; }
  void SetReshowTime(std::int32_t lData) { ReshowTime_ = lData; }

  // Makes the tooltip window for the tool window, replacing any earlier one.
  void Create(QWidget* ParentHwnd);
  void Destroy();

  // The tooltip window; nullptr when there is none.
  TipWindow* window() const { return m_lTipHwnd.get(); }

 private:
  std::int32_t BackColor_ = 0;
  QString Title_;
  std::int32_t ForeColor_ = 0;
  std::int32_t Icon_ = 0;
  bool Centered_ = false;
  std::int32_t Style_ = 0;
  QString TipText_;
  std::int32_t VisibleTime_ = 5000;
  std::int32_t DelayTime_ = 500;
  std::int32_t ReshowTime_ = 0;
  std::unique_ptr<TipWindow> m_lTipHwnd;
  QWidget* m_lParentHwnd = nullptr;
};

}  // namespace player
