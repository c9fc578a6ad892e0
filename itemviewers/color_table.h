#pragma once
// The colour table: turns the colour numbers of book designs (0 to 235) into colours the display
// shows: a palette index (mode 0) on a palette display, an RGB value (mode 1) on other colour
// displays, a grey (modes 2 and 3) on monochrome displays or when [DISPLAY] ColorMode asks for
// grey. One table exists while the viewer layer runs.

#include "platform/core/object.h"

#include <cstdint>

class cProfile;

class zColorTableBase : public cObject {
    OV_CLASS(zColorTableBase, cObject)
};

class zColorTable : public zColorTableBase {
    OV_CLASS(zColorTable, zColorTableBase)

    enum Mode : uint16_t { PaletteIndex = 0, RGBColor = 1, Grey = 2, Monochrome = 3 };
    static constexpr uint16_t kEntryCount = 236;
    // A Windows colour value that names palette entry n is this plus n.
    static constexpr uint32_t kPaletteIndexBase = 0x01000000;

    // What the mode is chosen from on a display without the setting.
    struct DisplayCaps {
        int32_t myPlanes = 1;
        int32_t myBitsPerPixel = 32;
        int32_t myRasterCaps = 0;
        int32_t myNumColors = -1;
    };

    // The mode from the program's profile, else from the display.
    zColorTable();
    // The mode from theProfile (may be null), else from theCaps. A ColorMode outside 0 to 3 has no
    // colours in the table: it is ignored, as if absent.
    zColorTable(const cProfile* theProfile, const DisplayCaps& theCaps);

    // The Windows colour value (0x00BBGGRR, or the palette index) of colour number theNumber;
    // black for a number past the table.
    virtual uint32_t GetColor(uint16_t theNumber) const;
    virtual uint16_t GetMode() const { return myMode; }

    // The mode a display of theCaps gets without the setting.
    static uint16_t DetectMode(const DisplayCaps& theCaps);

private:
    uint16_t myMode = RGBColor;
    uint16_t myCount = kEntryCount;
};
