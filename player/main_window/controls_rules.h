// The rules behind the main window's own controls, free of the window so that
// each can be checked alone: the volume display, the preset keys, the
// station-name scroll and the station's web page address.
#pragma once

#include <QString>
#include <Qt>

namespace player {

// Where the "No stations are currently available." message sends the user.
inline constexpr char kHelpDeskAddress[] = "help@tolvarine.example";

// ---- Volume ----
inline constexpr int kVolumeLevelButtons = 10;
inline constexpr int kVolumeStep = 2;
// How many of the ten level buttons are lit, from button 0 up: none while the
// power is off or the sound muted, all from 100, else one per full ten with
// at least one from volume 1 on.
int LitVolumeLevels(bool bPowerOn, bool bMuted, qint32 lVolume);

// ---- Preset keys ----
// Key codes and shift-state bits as the key-down handler receives them.
inline constexpr int kKeyCode0 = 48;
inline constexpr int kKeyCode1 = 49;
inline constexpr int kKeyCode9 = 57;
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

int ShiftStateOf(Qt::KeyboardModifiers modifiers);
// The key code (48 to 57) of a digit key of the main keyboard, 0 for any other
// key. The key is told by its position where the platform gives one (a
// non-zero native scan code: the evdev code + 8 on X11 and Wayland), since a
// layout may give another symbol for it, Shift+3 "#" for example; without a
// position, by the digit key Qt reports. Keypad keys are never digits here.
int MainDigitKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);
// The preset (1 to 9) that a key-down chooses: a main-keyboard digit 1 to 9
// with Shift, Ctrl or Alt held; 0 for any other key.
int PresetOfKey(int keyCode, int shiftState);

// ---- Station-name scroll ----
inline constexpr int kScrollWidth = 23;
// The next frame of the scrolling name: the name enters from the right edge
// of a 23-character window one character per call, leaves on the left, and
// after one empty frame (which puts `position` back to 0) starts again.
QString NextScrollFrame(const QString& station, qint16& position);

// ---- Station web page ----
// The station's web page as an address to open: "http://" is put before a
// text that names no scheme (a bare host, "host:port/..."). Whether the result
// may be opened at all (http and https only) is the opener's decision.
QString WebPageAddress(const QString& text);

}  // namespace player
