// The colours of the player's look: a deep indigo body, periwinkle glass and
// steel, navy ink, and a few lamp colours. The menus' own colours (light
// periwinkle, navy) come from the same family.
#pragma once

#include <QColor>

namespace art {

inline const QColor kKey(255, 0, 0);  // key colour of every skin picture

inline const QColor kBodyTop(0x3A, 0x47, 0x86);
inline const QColor kBodyBottom(0x17, 0x1D, 0x3E);
inline const QColor kBodyRim(0x0B, 0x0E, 0x22);
inline const QColor kBodyHighlight(0x8C, 0x9C, 0xE6);
inline const QColor kEngraveLight(0xB8, 0xC9, 0xFF);
inline const QColor kEngraveDark(0x0A, 0x0D, 0x1F);

inline const QColor kGlassTop(0xE2, 0xE9, 0xFF);
inline const QColor kGlassBottom(0xAE, 0xC0, 0xF6);
inline const QColor kGlassInk(0x00, 0x00, 0x80);
inline const QColor kGlassFaint(0x7E, 0x92, 0xD6);

inline const QColor kSteelTop(0xDC, 0xE3, 0xFA);
inline const QColor kSteelBottom(0x84, 0x92, 0xC9);
inline const QColor kSteelPressedTop(0x7A, 0x87, 0xBE);
inline const QColor kSteelPressedBottom(0xA6, 0xB3, 0xE4);
inline const QColor kSteelDisabledTop(0x9C, 0xA0, 0xB2);
inline const QColor kSteelDisabledBottom(0x6C, 0x70, 0x82);
inline const QColor kInk(0x16, 0x1C, 0x44);
inline const QColor kInkDisabled(0x50, 0x54, 0x66);

inline const QColor kLampPower(0x4C, 0xF5, 0x86);
inline const QColor kLampRecord(0xFF, 0x4D, 0x5E);
inline const QColor kLampAmber(0xFF, 0xB8, 0x3D);
inline const QColor kLampCyan(0x62, 0xE4, 0xFF);
inline const QColor kLampOff(0x2A, 0x33, 0x66);

inline const QColor kMenuBack(184, 201, 255);
inline const QColor kMenuTitle(151, 175, 255);
inline const QColor kMenuHilight(128, 128, 255);
inline const QColor kMenuArrow(0, 0, 153);

}  // namespace art
