#pragma once
// Colour values as the system passes them: 32 bits, RGB in the low three bytes (red lowest), or
// 0x01000000 + n for entry n of the program's logical palette, or 0x02000000 for "none" (nothing
// is drawn). The logical palette has 256 entries, filled by default with the window system's
// default palette, and the program may replace its entries (its colour table installs its own);
// 0x01000000 + n is always a palette index, never a system colour, so a colour
// table that fills the palette cannot be mistaken for one. The display is
// true-colour, so every value resolves to RGB when drawn.
//
// System colours (GetSysColor) come from a fixed classic table, the same on every machine.

#include <cstdint>
#include <span>

using COLORREF = uint32_t;

constexpr COLORREF RGB(uint8_t theRed, uint8_t theGreen, uint8_t theBlue)
{
    return static_cast<COLORREF>(theRed) | (static_cast<COLORREF>(theGreen) << 8) | (static_cast<COLORREF>(theBlue) << 16);
}
constexpr uint8_t GetRValue(COLORREF theColor) { return static_cast<uint8_t>(theColor & 0xFF); }
constexpr uint8_t GetGValue(COLORREF theColor) { return static_cast<uint8_t>((theColor >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF theColor) { return static_cast<uint8_t>((theColor >> 16) & 0xFF); }

constexpr COLORREF kPaletteIndexFlag = 0x01000000;
constexpr COLORREF kColorNone = 0x02000000;
constexpr COLORREF PALETTEINDEX(uint16_t theIndex) { return kPaletteIndexFlag | (theIndex & 0xFF); }
constexpr bool IsPaletteIndex(COLORREF theColor) { return (theColor & 0xFF000000) == kPaletteIndexFlag; }
constexpr bool IsColorNone(COLORREF theColor) { return (theColor & 0xFF000000) == kColorNone; }

// The RGB value of a colour value: a palette index becomes its entry's colour, RGB stays as it
// is. kColorNone stays kColorNone (the caller draws nothing).
COLORREF ResolveColor(COLORREF theColor);

// The logical palette.
constexpr uint16_t kPaletteSize = 256;
COLORREF GetPaletteEntry(uint16_t theIndex);   // RGB; index taken modulo 256
// Replaces entries theFirst.. with theColors (RGB values); entries past 255 are ignored.
void SetPaletteEntries(uint16_t theFirst, std::span<const COLORREF> theColors);
// Back to the default palette.
void ResetPalette();

// System colour indices.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int kSystemColorCount = 21;

// The classic table: COLOR_HIGHLIGHT navy (0, 0, 128), COLOR_HIGHLIGHTTEXT white, COLOR_BTNFACE
// light grey (192, 192, 192), COLOR_BTNSHADOW grey (128, 128, 128), COLOR_BTNTEXT black, ...
// An unknown index answers black.
COLORREF GetSysColor(int theIndex);
