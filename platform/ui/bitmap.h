#pragma once
// The class library's bitmap: an image of pixels, loaded from a bitmap resource, made off-screen
// to draw into (a device context on a bitmap), or read from a device-independent bitmap. Drawn
// onto a device context at a point, whole or in part (one frame of a strip of frames).

#include "platform/core/object.h"
#include "platform/core/rect.h"
#include "platform/ui/colors.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>
#include <span>

class cBitmapPeer;

class cBitmap : public cObject {
    OV_CLASS(cBitmap, cObject)

    // Bitmap resource theId of the program's resources, converted to display form. A missing
    // resource throws xResourceNotFound, an image that does not decode xResourceNotLoaded; both
    // name the resource (ids from stored or service data fail the same clean way).
    static std::unique_ptr<cBitmap> FromResource(uint16_t theId);
    // A device-independent bitmap: theInfo is the BITMAPINFO (a 40-byte header, then the colour
    // table), theBits the rows, bottom-up, each padded to 4 bytes. 1, 4, 8, 24 and 32 bits per
    // pixel, uncompressed. theUsage DIB_RGB_COLORS takes the table as RGB quads, DIB_PAL_COLORS as
    // 16-bit indices into the logical palette. Every read is checked against the two spans: a
    // short or malformed bitmap throws xResourceNotLoaded.
    static constexpr uint16_t DIB_RGB_COLORS = 0;
    static constexpr uint16_t DIB_PAL_COLORS = 1;
    static std::unique_ptr<cBitmap> FromDIB(std::span<const uint8_t> theInfo, std::span<const uint8_t> theBits,
                                            uint16_t theUsage = DIB_RGB_COLORS);

    // An off-screen bitmap of theWidth x theHeight, filled with theFill (white by default).
    cBitmap(int32_t theWidth, int32_t theHeight, COLORREF theFill = RGB(255, 255, 255));
    cBitmap(const cBitmap& theOther);
    cBitmap& operator=(const cBitmap& theOther);
    ~cBitmap() override;

    int32_t GetWidth() const;
    int32_t GetHeight() const;
    uint16_t GetResourceId() const { return myResourceId; }   // 0 when not from a resource

    // Draws the whole bitmap with its top left corner at (theX, theY) in theDC's coordinates.
    void Draw(cDeviceContext& theDC, int32_t theX, int32_t theY) const;
    // Draws the part theSource of the bitmap (bitmap pixels) at (theX, theY).
    void DrawPart(cDeviceContext& theDC, int32_t theX, int32_t theY, const cRect& theSource) const;
    // For a strip of theFrameCount frames side by side: the width of one frame, and frame theFrame
    // drawn at (theX, theY).
    int32_t GetFrameWidth(uint16_t theFrameCount) const;
    void DrawFrame(cDeviceContext& theDC, int32_t theX, int32_t theY, uint16_t theFrame, uint16_t theFrameCount) const;

    // The colour of one pixel (RGB); kColorNone where the pixel is transparent or outside.
    COLORREF GetPixel(int32_t theX, int32_t theY) const;

    cBitmapPeer& GetPeer() const { return *myPeer; }

private:
    friend class cIcon;
    explicit cBitmap(std::unique_ptr<cBitmapPeer> thePeer, uint16_t theResourceId = 0);
    // The image of a bitmap or icon resource of theType.
    static std::unique_ptr<cBitmap> FromImageResource(uint16_t theType, uint16_t theId);

    std::unique_ptr<cBitmapPeer> myPeer;
    uint16_t myResourceId = 0;
};
