// The main window's fixture on a desktop of two screens side by side (Qt's
// offscreen platform, given two screens): the primary screen on the left, a
// taller one on its right.
#pragma once

#include "tests/player/support/main_window_fixture.h"
#include "tests/player/support/offscreen_screens.h"

#include <QRect>
#include <QTemporaryDir>

namespace player {

class TwoScreensFixture : public MainWindowFixture {
 protected:
  static inline const QRect kLeft{0, 0, 1024, 768};
  static inline const QRect kRight{1024, 0, 1280, 1024};

  void SetUp() override {
    ASSERT_TRUE(config_.isValid());
    ASSERT_TRUE(UseOffscreenScreens(config_.path(), {{"left", kLeft}, {"right", kRight}}));
    MainWindowFixture::SetUp();
  }

 private:
  QTemporaryDir config_;
};

}  // namespace player
