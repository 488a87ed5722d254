/*
 * Free functions that map the window's state and key input to what its controls show; the only
 * state carried between calls is the scroll position that the caller owns.
 */
#include "player/main_window/controls_rules.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace player {

int LitVolumeLevels(bool bPowerOn, bool bMuted, qint32 lVolume) {
  if (!bPowerOn || bMuted || lVolume < 1) return 0;
  if (lVolume >= 100) return kVolumeLevelButtons;
  // Volume 5 gives max(0-1,0)+1 = 1, volume 35 gives 3, and volume 99 gives 9.
  return std::max(lVolume / 10 - 1, 0) + 1;
}

int ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  int shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
  if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
  if (modifiers & Qt::AltModifier) shift |= kAltMask;
  return shift;
}

int MainDigitKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
  // The main keyboard's row of digits: evdev codes 2 (key 1) to 11 (key 0).
  constexpr quint32 kScanCodeOfKey1 = 2 + 8;
  constexpr quint32 kScanCodeOfKey0 = 11 + 8;
  if (nativeScanCode != 0) {
    if (nativeScanCode < kScanCodeOfKey1 || nativeScanCode > kScanCodeOfKey0) return 0;
    // Scan code 10 gives 49, 18 gives 57, and 19, the last key of the row, gives 48.
    return nativeScanCode == kScanCodeOfKey0 ? kKeyCode0 : kKeyCode1 + int(nativeScanCode - kScanCodeOfKey1);
  }
  if ((modifiers & Qt::KeypadModifier) || qtKey < Qt::Key_0 || qtKey > Qt::Key_9) return 0;
  return kKeyCode0 + (qtKey - Qt::Key_0);
}

int PresetOfKey(int keyCode, int shiftState) {
  // Key 0 is never a preset: key code 48 with Shift gives 0.
  if (shiftState == 0 || keyCode < kKeyCode1 || keyCode > kKeyCode9) return 0;
  return keyCode - kKeyCode0;
}

QString NextScrollFrame(const QString& station, qint16& position) {
  // Whole characters, so that a frame's edge never splits one.
  QList<uint> text(kScrollWidth, uint(' '));
  text += station.toUcs4();
  ++position;
  QString frame;
  // For "ABC" the text holds 26 characters: position 2 shows 22 spaces and "A", position 26 shows
  // "C" alone, and position 27 gives an empty frame, which resets the position.
  if (position >= 1 && position <= text.size()) {
    const QList<uint> shown = text.mid(position - 1, kScrollWidth);
    frame = QString::fromUcs4(reinterpret_cast<const char32_t*>(shown.constData()), shown.size());
  }
  if (frame.isEmpty()) position = 0;
  return frame;
}

QString WebPageAddress(const QString& text) {
  // "name:" starts a scheme unless what follows the colon is a port number.
  static const QRegularExpression kScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(/|$))"));
  if (text.isEmpty() || kScheme.match(text).hasMatch()) return text;
  return QStringLiteral("http://") + text;
}

}  // namespace player
