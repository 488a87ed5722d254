// The scrolling label against a plain QLabel: every frame of a scroll shows
// the very pixels the label shows when the frame is its text, and a text of
// its own ends the frames.
#include "player/controls/scroll_label.h"

#include "tests/player/test_app.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <memory>

using namespace player;

namespace {

constexpr int kScrollWidth = 23;

// An opaque patterned panel for the label to sit on, as the skin is.
class Panel : public QWidget {
 public:
  Panel() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(220, 40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int x = 0; x < width(); x += 4) {
      painter.fillRect(QRect(x, 0, 4, height()), QColor::fromHsv((x * 3) % 360, 90, 230));
    }
  }
};

// The main window's station label: a fixed-pitch font, dark ink on the
// panel, no background of its own; `look` varies the rest.
void StyleLikeTheStationLabel(QLabel& label, const std::function<void(QLabel&)>& look) {
  label.setGeometry(20, 11, 178, 18);
  QFont font;
  font.setFamilies({"Courier New", "Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"});
  font.setPixelSize(13);
  label.setFont(font);
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
  label.setPalette(palette);
  label.setAttribute(Qt::WA_TranslucentBackground);
  label.setTextFormat(Qt::PlainText);
  look(label);
}

// The frames of a whole cycle: the name entering a window of 23 characters
// from the right, crossing it and leaving on the left.
QStringList Frames(const QString& name) {
  const QString text = QString(kScrollWidth, u' ') + name;
  QStringList frames;
  for (qsizetype start = 0; start <= text.size(); ++start) frames << text.mid(start, kScrollWidth);
  return frames;
}

TEST(ScrollLabel, EveryFrameLooksAsTheLabelShowsItAsItsText) {
  TestApp();
  struct Look {
    const char* what;
    std::function<void(QLabel&)> apply;
  };
  const Look looks[] = {
      {"the station label", [](QLabel&) {}},
      {"at the top left in a box with a margin",
       [](QLabel& label) {
         label.setFrameStyle(QFrame::Box);
         label.setMargin(2);
         label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
       }},
      {"centred", [](QLabel& label) { label.setAlignment(Qt::AlignCenter); }},
      {"at the bottom right, indented",
       [](QLabel& label) {
         label.setAlignment(Qt::AlignRight | Qt::AlignBottom);
         label.setIndent(5);
       }},
      {"disabled", [](QLabel& label) { label.setEnabled(false); }},
  };
  const QString names[] = {
      "Night Owl Jazz & Blues",
      QString::fromUtf8("Ünïcødé Ράδιο 東京 FM 🎵"),  // other scripts, a character outside the basic plane
      QString::fromUtf8("Radio عربي FM"),             // frames that read right to left
      "Tab\there, a long name that is wider than the window of the scroll",
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.what);
    Panel plainPanel, scrollPanel;
    auto* plain = new QLabel(&plainPanel);
    auto* scroll = new ScrollLabel(&scrollPanel);
    StyleLikeTheStationLabel(*plain, look.apply);
    StyleLikeTheStationLabel(*scroll, look.apply);
    for (const QString& name : names) {
      SCOPED_TRACE(name.toStdString());
      // Two cycles: the second one paints the frames laid out in the first.
      for (int cycle = 0; cycle < 2; ++cycle) {
        for (const QString& frame : Frames(name)) {
          plain->setText(frame);
          scroll->ShowFrame(frame);
          ASSERT_EQ(scroll->ShownText(), frame);
          ASSERT_EQ(scrollPanel.grab().toImage(), plainPanel.grab().toImage()) << "frame \"" << frame.toStdString() << "\"";
        }
      }
    }
  }
}

TEST(ScrollLabel, ATextOfItsOwnEndsTheFrames) {
  TestApp();
  Panel panel;
  auto* label = new ScrollLabel(&panel);
  StyleLikeTheStationLabel(*label, [](QLabel&) {});
  label->setText("Connecting...");
  label->ShowFrame("  Night Owl");
  // The frame is what the label shows, to the eye and to assistive tools.
  EXPECT_EQ(label->ShownText(), "  Night Owl");
  EXPECT_EQ(label->accessibleName(), "  Night Owl");
  EXPECT_TRUE(label->text().isEmpty());

  const auto showsOwnText = [&](const QString& text) {
    EXPECT_EQ(label->ShownText(), text);
    EXPECT_TRUE(label->accessibleName().isEmpty());
    Panel reference;
    auto* plain = new QLabel(&reference);
    StyleLikeTheStationLabel(*plain, [](QLabel&) {});
    plain->setText(text);
    EXPECT_EQ(panel.grab().toImage(), reference.grab().toImage());
  };
  label->setText("Connecting...");  // the same caption as before the frames
  showsOwnText("Connecting...");
  label->ShowFrame("Owl");
  label->clear();
  showsOwnText(QString());
  // Through QLabel itself, as code that knows only a label sets it.
  label->ShowFrame("Owl");
  static_cast<QLabel*>(label)->setText("Stopped");
  panel.grab();
  showsOwnText("Stopped");
}

}  // namespace
