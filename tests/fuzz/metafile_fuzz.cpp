// Arbitrary bytes as the content of a picture element, played as a pane plays it: through the
// element reader onto a device context (a small bitmap, so that what lies outside is clipped),
// with an RGB and with a palette colour table. Every bitmap the player hands on must hold the rows
// its header names, within the player's bound; nothing may read outside the content.

#include "itemviewers/color_table.h"
#include "itemviewers/element_reader.h"
#include "itemviewers/invisible_button_pointer.h"
#include "itemviewers/metafile_canvas.h"
#include "itemviewers/metafile_player.h"
#include "platform/core/memory_stream.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/device_context.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

uint32_t U32At(std::span<const uint8_t> theBytes, size_t theAt)
{
    return uint32_t(theBytes[theAt]) | uint32_t(theBytes[theAt + 1]) << 8 | uint32_t(theBytes[theAt + 2]) << 16
           | uint32_t(theBytes[theAt + 3]) << 24;
}

// The device context's canvas, with a check of each bitmap before it is drawn.
class CheckedCanvas : public zDeviceContextCanvas {
public:
    using zDeviceContextCanvas::zDeviceContextCanvas;
    void StretchDIBits(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight, std::span<const uint8_t> theBits,
                       std::span<const uint8_t> theInfo, uint16_t theUsage) override
    {
        const uint32_t theBitCount = theInfo[14], theInfoWidth = U32At(theInfo, 4), theInfoHeight = U32At(theInfo, 8);
        const uint64_t theStride = ((uint64_t(theInfoWidth) * theBitCount + 31) / 32) * 4;
        if (theInfoWidth != uint32_t(theWidth) || theInfoHeight != uint32_t(theHeight)
            || uint64_t(theInfoWidth) * theInfoHeight > zMetaFilePlayer::kMaxBitmapPixels
            || theStride * theInfoHeight != theBits.size()) {
            std::fprintf(stderr, "a bitmap of %u x %u at %u bits in %zu bytes\n", theInfoWidth, theInfoHeight, theBitCount,
                         theBits.size());
            std::abort();
        }
        zDeviceContextCanvas::StretchDIBits(theX, theY, theWidth, theHeight, theBits, theInfo, theUsage);
    }
};

void PlayOn(const std::vector<uint8_t>& theBytes, const zColorTable& theTable)
{
    cMemoryStream theStream(theBytes.data(), uint32_t(theBytes.size()));
    zElementReader theReader([&theStream]() -> cStream* { return &theStream; });
    cBitmap theBitmap(64, 64);
    cDeviceContext theDC(theBitmap);
    CheckedCanvas theCanvas(theDC);
    std::vector<zInvisibleButtonPointer> theButtons;
    zMetaFilePlayer thePlayer(theReader, theTable, theCanvas, &theButtons);
    const zMetaFilePlayer::Outcome theOutcome = thePlayer.Play();
    if ((theOutcome == zMetaFilePlayer::Outcome::Damaged) == thePlayer.GetProblem().empty())
        std::abort();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;
    static const zColorTable theRGB(nullptr, zColorTable::DisplayCaps{});
    static const zColorTable thePalette(nullptr, zColorTable::DisplayCaps{1, 8, 0x0100, 256});
    const std::vector<uint8_t> theBytes(data, data + size);
    return OrvaneFuzzRun([&] {
        PlayOn(theBytes, theRGB);
        PlayOn(theBytes, thePalette);
    });
}

namespace {

std::string Bytes(std::initializer_list<int> theBytes)
{
    std::string theText;
    for (int theByte : theBytes)
        theText += char(theByte);
    return theText;
}

}   // namespace

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    const std::string theHeader = Bytes({8, 64, 0, 48, 0});
    // Colours, a line, the shapes with their verbs and "same" forms, arcs, polygons, a font and
    // text, a button and a rounded fill.
    seeds.push_back(theHeader + Bytes({7, 19, 9, 2, 13, 1, 2, 60, 40, 33, 0, 0, 32, 32, 193, 34, 2, 2, 16, 16, 3, 3, 162,
                                       35, 4, 4, 48, 32, 68, 0, 0, 64, 48, 0, 0, 90, 0, 196, 90, 0, 90, 0, 37, 4, 1, 1,
                                       10, 0, 0, 10, 0xF6, 0xF6, 69, 3, 32, 32, 0x80, 0xFF, 0xF0, 5, 5, 197, 17, 41, 12,
                                       1, 21, 2, 2, 2, 'H', 'i', 27, 1, 2, 3, 4, 28, 0, 0, 8, 8, 2, 2, 6}));
    // An 8-bit and a 4-bit bitmap with literal, run and skip headers.
    std::string theBitmaps = theHeader + Bytes({25, 2, 2, 3, 2, 3, 4, 2, 10, 11, 12, 2, 0xFE, 7, 26, 0, 0, 4, 1, 2});
    for (int i = 0; i < 16; ++i)
        theBitmaps += char(100 + i);
    theBitmaps += Bytes({4, 0x80, 9, 0x81, 5, 6});
    seeds.push_back(theBitmaps);
    // A version the player refuses, and a stream that ends without its end record.
    seeds.push_back(Bytes({7, 10, 0, 10, 0, 33, 1, 1, 2, 2}));
    seeds.push_back(theHeader + Bytes({33, 1, 1}));
}
