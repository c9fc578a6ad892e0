/*
 * Turns colour values into plain RGB, through a 256-entry logical palette that the whole program
 * shares and a fixed table of system colours. ResolveColor sorts a value by its top byte and sends
 * palette indexes on to GetPaletteEntry. A palette change therefore shows in colours resolved
 * after it, while RGB values resolved earlier stay as they were.
 */
#include "platform/ui/colors.h"

#include <array>

namespace {

// The window system's default palette: its twenty static colours at both ends, black between.
std::array<COLORREF, kPaletteSize> DefaultPalette()
{
    std::array<COLORREF, kPaletteSize> thePalette{};
    const COLORREF theLow[10] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),   RGB(128, 128, 0),   RGB(0, 0, 128),
        RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    };
    const COLORREF theHigh[10] = {
        RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),
        RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255), RGB(255, 255, 255),
    };
    for (int i = 0; i < 10; ++i) {
        thePalette[static_cast<size_t>(i)] = theLow[i];
        thePalette[static_cast<size_t>(246 + i)] = theHigh[i];
    }
    return thePalette;
}

// Built on first use, so code that runs during static initialisation of another source file also
// finds a filled palette.
std::array<COLORREF, kPaletteSize>& Palette()
{
    static std::array<COLORREF, kPaletteSize> thePalette = DefaultPalette();
    return thePalette;
}

// The position in the table is the COLOR_ constant, so the rows must keep the order of the
// constants: COLOR_BTNFACE is 15 and reads the sixteenth row.
constexpr COLORREF kSystemColors[kSystemColorCount] = {
    RGB(192, 192, 192),   // COLOR_SCROLLBAR
    RGB(0, 128, 128),     // COLOR_BACKGROUND
    RGB(0, 0, 128),       // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),   // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),   // COLOR_MENU
    RGB(255, 255, 255),   // COLOR_WINDOW
    RGB(0, 0, 0),         // COLOR_WINDOWFRAME
    RGB(0, 0, 0),         // COLOR_MENUTEXT
    RGB(0, 0, 0),         // COLOR_WINDOWTEXT
    RGB(255, 255, 255),   // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),   // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),   // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),   // COLOR_APPWORKSPACE
    RGB(0, 0, 128),       // COLOR_HIGHLIGHT
    RGB(255, 255, 255),   // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),   // COLOR_BTNFACE
    RGB(128, 128, 128),   // COLOR_BTNSHADOW
    RGB(128, 128, 128),   // COLOR_GRAYTEXT
    RGB(0, 0, 0),         // COLOR_BTNTEXT
    RGB(192, 192, 192),   // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),   // COLOR_BTNHIGHLIGHT
};

}   // namespace

COLORREF ResolveColor(COLORREF theColor)
{
    if (IsColorNone(theColor))
        return kColorNone;
    // With the default palette, 0x01000009 is cut to index 9 and gives RGB(166, 202, 240).
    if (IsPaletteIndex(theColor))
        return GetPaletteEntry(static_cast<uint16_t>(theColor & 0xFF));
    return theColor & 0x00FFFFFF;
}

COLORREF GetPaletteEntry(uint16_t theIndex)
{
    return Palette()[theIndex % kPaletteSize];
}

void SetPaletteEntries(uint16_t theFirst, std::span<const COLORREF> theColors)
{
    // Ten colours from entry 250 fill 250 to 255 and lose the last four. The mask clears the flag
    // byte, so a stored entry is plain RGB and needs no second resolving.
    for (size_t i = 0; i < theColors.size() && theFirst + i < kPaletteSize; ++i)
        Palette()[theFirst + i] = theColors[i] & 0x00FFFFFF;
}

void ResetPalette()
{
    Palette() = DefaultPalette();
}

COLORREF GetSysColor(int theIndex)
{
    if (theIndex < 0 || theIndex >= kSystemColorCount)
        return RGB(0, 0, 0);
    return kSystemColors[theIndex];
}
