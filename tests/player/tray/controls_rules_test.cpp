/*
 * Tests the plain rules behind the main window's controls, with no window: which key and modifier
 * combinations pick a preset, how many volume level buttons light, the frames of the scrolling
 * station name, and how the station's web page text becomes an address. Each rule is a free
 * function fed a table of cases or a fixed run of ticks.
 */
#include "player/main_window/controls_rules.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace player;

namespace {

// X11 and Wayland report the evdev code + 8: the main row's "3" is 4 + 8, the
// keypad's "3" 81 + 8.
constexpr quint32 kMainRow3 = 12;
constexpr quint32 kMainRow2 = 11;
// Main-row 0 is evdev 11, so 19; it is never a preset.
constexpr quint32 kMainRow0 = 19;
constexpr quint32 kKeypad3 = 89;

TEST(PresetKeys, AreTheMainRowDigitsOneToNineWithShiftCtrlOrAltTakenByPosition) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    int preset;
  };
  // The cases show the key's position winning over the reported key: Shift+3 picks preset 3
  // whether it arrives as # or as 3, while keypad 3 never does. With no scan code only an
  // unshifted digit key still counts, so Shift+# then gives 0.
  const Case cases[] = {
      {"Ctrl+3", Qt::Key_3, Qt::ControlModifier, kMainRow3, 3},
      {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, kMainRow2, 2},
      {"Alt+3", Qt::Key_3, Qt::AltModifier, kMainRow3, 3},
      {"Shift+3 arrives as #", Qt::Key_NumberSign, Qt::ShiftModifier, kMainRow3, 3},
      {"Shift+3 on a layout whose unshifted key is a quote", Qt::Key_3, Qt::ShiftModifier, kMainRow3, 3},
      {"3 alone", Qt::Key_3, Qt::NoModifier, kMainRow3, 0},
      {"Ctrl+0", Qt::Key_0, Qt::ControlModifier, kMainRow0, 0},
      {"Ctrl+keypad 3", Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier, kKeypad3, 0},
      {"Ctrl+keypad 3 with the keypad's own code only", Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier, 0, 0},
      {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 38, 0},
      {"Ctrl+3 where the platform gives no position", Qt::Key_3, Qt::ControlModifier, 0, 3},
      {"Shift+3 where the platform gives no position", Qt::Key_NumberSign, Qt::ShiftModifier, 0, 0},
  };
  for (const Case& c : cases) {
    // MainDigitKeyCode reduces the event to a key code first, and PresetOfKey combines that with
    // the shift-state bits.
    const int keyCode = MainDigitKeyCode(c.key, c.modifiers, c.scanCode);
    EXPECT_EQ(PresetOfKey(keyCode, ShiftStateOf(c.modifiers)), c.preset) << c.what;
  }
  // Shift, Ctrl and Alt together give 7, while keypad and Meta add no bits.
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
  EXPECT_EQ(ShiftStateOf(Qt::KeypadModifier | Qt::MetaModifier), 0);
}

TEST(VolumeDisplay, LightsOneButtonPerFullTenAndNoneWhileOffOrMuted) {
  struct Case {
    bool power;
    bool muted;
    int volume;
    int lit;
  };
  // Each full ten lights one more level, yet any volume above zero lights at least one: 1 and 19
  // give 1, 99 gives 9, 100 gives 10; a negative volume, mute or power off give 0.
  const Case cases[] = {{true, false, 0, 0},  {true, false, 1, 1},   {true, false, 19, 1}, {true, false, 20, 2},
                        {true, false, 50, 5}, {true, false, 99, 9},  {true, false, 100, 10},
                        {true, true, 50, 0},  {false, false, 100, 0}, {true, false, -3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(LitVolumeLevels(c.power, c.muted, c.volume), c.lit)
        << "power " << c.power << " muted " << c.muted << " volume " << c.volume;
  }
}

TEST(StationScroll, ShortNameEntersFromTheRightCrossesAndStartsAgainAfterOneEmptyFrame) {
  qint16 position = 0;
  QStringList frames;
  for (int tick = 0; tick < 2 * 27; ++tick) frames << NextScrollFrame(QStringLiteral("Abc"), position);

  // The display is 23 wide: for "Abc", frame n from 1 to 23 shows 23 - n spaces and the name's
  // start, by frame 25 only "c" is left, and frame 26 is empty, so one cycle is 23 + 3 + 1 = 27
  // ticks.
  const QString blank(23, u' ');
  EXPECT_EQ(frames[0], blank);  // 23 blanks
  EXPECT_EQ(frames[1], QString(22, u' ') + "A");  // the name enters on the right
  EXPECT_EQ(frames[3], QString(20, u' ') + "Abc");
  EXPECT_EQ(frames[23], "Abc");  // at the left edge
  EXPECT_EQ(frames[25], "c");  // and leaves it
  EXPECT_EQ(frames[26], "");  // the 27th tick: empty
  // And again from the start.
  for (int tick = 0; tick < 27; ++tick) EXPECT_EQ(frames[27 + tick], frames[tick]) << tick;
  for (const QString& frame : frames) EXPECT_LE(frame.size(), 23);
}

TEST(StationScroll, NeverSplitsACharacterOutsideTheBasicPlane) {
  qint16 position = 0;
  const QString name = QString::fromUtf8("\xF0\x9F\x8E\xB5 Jazz");  // a note sign, then " Jazz"
  for (int tick = 0; tick < 40; ++tick) {
    const QString frame = NextScrollFrame(name, position);
    // The width is counted in code points here, so the 23 limit applies to characters, not UTF-16
    // units.
    EXPECT_LE(frame.toUcs4().size(), 23);
    EXPECT_FALSE(!frame.isEmpty() && frame.back().isHighSurrogate()) << tick;
    EXPECT_FALSE(!frame.isEmpty() && frame.front().isLowSurrogate()) << tick;
  }
}

TEST(StationWebPage, TextWithoutASchemeIsTakenAsAnHttpAddress) {
  EXPECT_EQ(WebPageAddress("http://radio.example/"), "http://radio.example/");
  EXPECT_EQ(WebPageAddress("HTTPS://radio.example/x"), "HTTPS://radio.example/x");
  EXPECT_EQ(WebPageAddress("radio.example"), "http://radio.example");
  EXPECT_EQ(WebPageAddress("radio.example:8000/live"), "http://radio.example:8000/live");
  // Other schemes keep theirs, so that the opener refuses them.
  EXPECT_EQ(WebPageAddress("file:///etc/passwd"), "file:///etc/passwd");
  EXPECT_EQ(WebPageAddress("mailto:dj@radio.example"), "mailto:dj@radio.example");
  // Empty text stays empty rather than becoming a bare scheme.
  EXPECT_EQ(WebPageAddress(""), "");
}

}  // namespace
