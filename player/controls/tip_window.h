// The tooltip window: a small top-level window that watches one tool widget
// and pops up over it when the mouse rests on it. It shows a text, optionally
// a title with a standard icon, as a plain rectangle or as a balloon.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace player {

class TipWindow : public QWidget {
  Q_OBJECT

 public:
  enum class Delay { AutoPop, Initial, Reshow };

  TipWindow(QWidget* tool, bool balloon, bool centered);
  ~TipWindow() override;

  // What the tooltip class tells the window; each takes effect at once.
  void setText(const QString& text);
  // icon: 0 none, 1 information, 2 warning, 3 error.
  void setTitle(int icon, const QString& title);
  void setTextColor(const QColor& color);
  void setBackColor(const QColor& color);
  void setDelayTime(Delay which, int milliseconds);

  QWidget* tool() const { return tool_; }
  bool balloon() const { return balloon_; }
  bool centered() const { return centered_; }
  QString text() const { return text_; }
  QString title() const { return title_; }
  int icon() const { return icon_; }
  // Invalid while the system's colour is used.
  QColor textColor() const { return textColor_; }
  QColor backColor() const { return backColor_; }
  int delayTime(Delay which) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Arm();
  void Pop();
  void Hide();
  void Layout();
  QColor EffectiveTextColor() const;
  QColor EffectiveBackColor() const;

  QPointer<QWidget> tool_;
  bool balloon_;
  bool centered_;
  QString text_;
  QString title_;
  int icon_ = 0;
  QColor textColor_;
  QColor backColor_;
  int autoPopMs_ = 5000;
  int initialMs_ = 500;
  int reshowMs_ = 100;
  QTimer showTimer_;
  QTimer hideTimer_;
  // The tip popped and timed out; it shows again only after the mouse left the tool.
  bool spent_ = false;
};

}  // namespace player
