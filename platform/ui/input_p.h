#pragma once
// Input at the window system's edge: Qt keys and modifiers to the Windows numbering the system's
// code uses, and back (for the test driver's input). Private to platform/ui.

#include <Qt>

#include <cstdint>

class QString;

// The virtual-key code of a Qt key; 0 when it has none.
uint16_t ToVirtualKey(int theQtKey);
// The Qt key of a virtual-key code; 0 when it has none.
int ToQtKey(uint16_t theVirtualKey);
// MK_SHIFT, MK_CONTROL and 0x10 for Alt.
uint16_t ToKeyModifiers(Qt::KeyboardModifiers theModifiers);
Qt::KeyboardModifiers ToQtModifiers(uint16_t theKeyModifiers);
uint16_t ToMouseButtons(Qt::MouseButtons theButtons);
// The Windows-1252 character of a key's text; 0 when there is none (or it is outside the page).
uint8_t ToCharacter(const QString& theText);
// Alt in the modifier words of this layer.
constexpr uint16_t kAltModifier = 0x10;
