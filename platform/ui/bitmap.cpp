/*
 * Builds bitmaps from a plain fill, a copy, an image resource or device-independent bitmap (DIB)
 * data, and draws them whole, in part or by frame. The pixels live in the peer that a bitmap owns,
 * and sizes, pixel reads and copies go through it. Resource images pass through a decode cache,
 * while DIB data is checked field by field and unpacked into a 32-bit image. Frame drawing reduces
 * to part drawing, which clips, cuts out a temporary bitmap and hands that to the device context.
 * Bad input to the factories ends in an exception, not an empty bitmap.
 */
#include "platform/ui/bitmap.h"

#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"
#include "platform/core/resource_templates.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/bitmap_peer.h"
#include "platform/ui/device_context.h"
#include "platform/ui/pane_peer.h"

#include <map>
#include <string>
#include <tuple>

// The cache key is the address and length of the bytes plus the format, not their content, so the
// bytes must stay unchanged at that address for the life of the process.
QImage DecodedResourceImage(std::span<const uint8_t> theBytes, const char* theFormat)
{
    static std::map<std::tuple<const uint8_t*, size_t, std::string>, QImage> theDecoded;
    // A null format is keyed as an empty string, because std::string can't be built from a null
    // pointer.
    auto [at, isNew] = theDecoded.try_emplace({theBytes.data(), theBytes.size(), theFormat ? theFormat : ""});
    // The entry exists before decoding, so a failed decode stays cached as a null image and isn't
    // tried again. Callers test isNull().
    if (isNew)
        at->second.loadFromData(theBytes.data(), static_cast<int>(theBytes.size()), theFormat);
    // The returned QImage shares its pixels with the cached one until either is written to, which
    // makes a repeat load cheap.
    return at->second;
}

namespace {

// Little-endian, whatever the host's byte order. There is no bounds check: the caller has to make
// sure that theAt + 3 lies inside the span.
uint32_t ReadU32(std::span<const uint8_t> theBytes, size_t theAt)
{
    return static_cast<uint32_t>(theBytes[theAt]) | (static_cast<uint32_t>(theBytes[theAt + 1]) << 8)
           | (static_cast<uint32_t>(theBytes[theAt + 2]) << 16) | (static_cast<uint32_t>(theBytes[theAt + 3]) << 24);
}

uint16_t ReadU16(std::span<const uint8_t> theBytes, size_t theAt)
{
    return static_cast<uint16_t>(theBytes[theAt] | (theBytes[theAt + 1] << 8));
}

[[noreturn]] void BadDib(const std::string& theFault)
{
    throw xResourceNotLoaded("device-independent bitmap: " + theFault);
}

// The colour table of a DIB of 8 bits or fewer per pixel, as RGB values.
std::vector<QRgb> ReadColorTable(std::span<const uint8_t> theInfo, uint32_t theHeaderSize, uint16_t theBitCount,
                                 uint32_t theColorsUsed, uint16_t theUsage)
{
    // Zero colours used means a full table, such as 256 entries at 8 bits.
    uint32_t theCount = theColorsUsed != 0 ? theColorsUsed : (1u << theBitCount);
    if (theCount > (1u << theBitCount))
        BadDib("colour table of " + std::to_string(theCount) + " entries for " + std::to_string(theBitCount) + " bits per pixel");
    uint32_t theEntrySize = theUsage == cBitmap::DIB_PAL_COLORS ? 2 : 4;
    // The sum is made in 64 bits so that it can't wrap, and it must pass before the loop reads any
    // entry.
    if (static_cast<uint64_t>(theHeaderSize) + static_cast<uint64_t>(theCount) * theEntrySize > theInfo.size())
        BadDib("colour table of " + std::to_string(theCount) + " entries is longer than the " + std::to_string(theInfo.size())
               + "-byte header");
    // Sized for every index the pixel bits can express, not just for the stored entries. With 10
    // colours at 4 bits, indexes 10 to 15 read as black instead of running off the table.
    std::vector<QRgb> theTable(1u << theBitCount, qRgb(0, 0, 0));
    for (uint32_t i = 0; i < theCount; ++i) {
        size_t theAt = theHeaderSize + static_cast<size_t>(i) * theEntrySize;
        if (theUsage == cBitmap::DIB_PAL_COLORS) {
            // Here the entries are 16-bit palette indexes, not colours.
            COLORREF theColor = GetPaletteEntry(ReadU16(theInfo, theAt));
            theTable[i] = qRgb(GetRValue(theColor), GetGValue(theColor), GetBValue(theColor));
        } else {
            // Stored order is blue, green, red and an unused fourth byte.
            theTable[i] = qRgb(theInfo[theAt + 2], theInfo[theAt + 1], theInfo[theAt]);
        }
    }
    return theTable;
}

}   // namespace

cBitmap::cBitmap(std::unique_ptr<cBitmapPeer> thePeer, uint16_t theResourceId)
    : myPeer(std::move(thePeer)), myResourceId(theResourceId)
{
}

// Negative dimensions count as zero.
cBitmap::cBitmap(int32_t theWidth, int32_t theHeight, COLORREF theFill)
    : myPeer(std::make_unique<cBitmapPeer>(std::max(0, theWidth), std::max(0, theHeight), ToQColor(theFill)))
{
}

// QImage::copy() duplicates the pixels, so drawing into one bitmap leaves the other alone.
cBitmap::cBitmap(const cBitmap& theOther)
    : cObject(theOther), myPeer(std::make_unique<cBitmapPeer>(theOther.myPeer->GetImage().copy())),
      myResourceId(theOther.myResourceId)
{
}

cBitmap& cBitmap::operator=(const cBitmap& theOther)
{
    if (this != &theOther) {
        // The new peer is complete before the old one is released, so an exception while copying
        // leaves this bitmap as it was.
        myPeer = std::make_unique<cBitmapPeer>(theOther.myPeer->GetImage().copy());
        myResourceId = theOther.myResourceId;
    }
    return *this;
}

cBitmap::~cBitmap() = default;

std::unique_ptr<cBitmap> cBitmap::FromResource(uint16_t theId)
{
    return FromImageResource(cResourceStore::Bitmap, theId);
}

std::unique_ptr<cBitmap> cBitmap::FromImageResource(uint16_t theType, uint16_t theId)
{
    const auto type = static_cast<cResourceStore::Type>(theType);
    // Any type other than Icon is looked up as a bitmap.
    std::optional<cImageResource> theResource =
        type == cResourceStore::Icon ? cImageResource::FindIcon(theId) : cImageResource::FindBitmap(theId);
    if (!theResource)
        throw xResourceNotFound(cResourceStore::Describe(type, theId) + " is not among the program's resources");
    cApplicationPeer::EnsureQtApplication();
    const char* theFormat = theResource->myFormat == cImageResource::Xpm ? "XPM" : "PNG";
    QImage theImage = DecodedResourceImage(theResource->myImage, theFormat);
    if (theImage.isNull())
        throw xResourceNotLoaded(cResourceStore::Describe(type, theId) + " does not decode as " + theFormat);
    return std::unique_ptr<cBitmap>(new cBitmap(std::make_unique<cBitmapPeer>(std::move(theImage)), theId));
}

std::unique_ptr<cBitmap> cBitmap::FromDIB(std::span<const uint8_t> theInfo, std::span<const uint8_t> theBits, uint16_t theUsage)
{
    // The fixed fields read below end at byte 36, so this check covers them all.
    if (theInfo.size() < 40)
        BadDib("header of " + std::to_string(theInfo.size()) + " bytes, at least 40 needed");
    uint32_t theHeaderSize = ReadU32(theInfo, 0);
    int32_t theWidth = static_cast<int32_t>(ReadU32(theInfo, 4));
    int32_t theStoredHeight = static_cast<int32_t>(ReadU32(theInfo, 8));
    uint16_t theBitCount = ReadU16(theInfo, 14);
    uint32_t theCompression = ReadU32(theInfo, 16);
    uint32_t theColorsUsed = ReadU32(theInfo, 32);
    if (theHeaderSize < 40 || theHeaderSize > theInfo.size())
        BadDib("header size " + std::to_string(theHeaderSize));
    if (theCompression != 0)
        BadDib("compression " + std::to_string(theCompression) + " is not supported");
    if (theBitCount != 1 && theBitCount != 4 && theBitCount != 8 && theBitCount != 24 && theBitCount != 32)
        BadDib(std::to_string(theBitCount) + " bits per pixel");
    bool isTopDown = theStoredHeight < 0;
    // Widened before negating, since the lowest 32-bit value has no positive counterpart.
    int64_t theHeight = isTopDown ? -static_cast<int64_t>(theStoredHeight) : theStoredHeight;
    if (theWidth <= 0 || theWidth > 32767 || theHeight <= 0 || theHeight > 32767)
        BadDib("size " + std::to_string(theWidth) + " x " + std::to_string(theHeight));
    // Rows are padded to a multiple of 4 bytes. A width of 5 at 24 bits gives 120 bits, rounded up
    // to 4 words, or 16 bytes.
    uint64_t theStride = ((static_cast<uint64_t>(theWidth) * theBitCount + 31) / 32) * 4;
    if (theStride * static_cast<uint64_t>(theHeight) > theBits.size())
        BadDib(std::to_string(theHeight) + " rows of " + std::to_string(theStride) + " bytes in " + std::to_string(theBits.size())
               + " bytes of bits");
    std::vector<QRgb> theTable;
    if (theBitCount <= 8)
        theTable = ReadColorTable(theInfo, theHeaderSize, theBitCount, theColorsUsed, theUsage);

    cApplicationPeer::EnsureQtApplication();
    QImage theImage(theWidth, static_cast<int>(theHeight), QImage::Format_ARGB32_Premultiplied);
    for (int64_t theRow = 0; theRow < theHeight; ++theRow) {
        const uint8_t* theLine = theBits.data() + theStride * static_cast<uint64_t>(theRow);
        // A positive stored height means the bottom row comes first: with 3 rows, stored row 0
        // lands at y = 2.
        int theY = static_cast<int>(isTopDown ? theRow : theHeight - 1 - theRow);
        auto* theOut = reinterpret_cast<QRgb*>(theImage.scanLine(theY));
        for (int32_t x = 0; x < theWidth; ++x) {
            switch (theBitCount) {
            // The leftmost pixel is the highest bit. For x = 10 that is byte 1, shifted right by
            // 5.
            case 1: theOut[x] = theTable[(theLine[x / 8] >> (7 - x % 8)) & 1]; break;
            // Even x takes the high half of the byte, odd x the low half.
            case 4: theOut[x] = theTable[(theLine[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
            case 8: theOut[x] = theTable[theLine[x]]; break;
            case 24: theOut[x] = qRgb(theLine[3 * x + 2], theLine[3 * x + 1], theLine[3 * x]); break;
            // The fourth byte is ignored. qRgb sets full alpha, so the value is already valid in
            // premultiplied form.
            default: theOut[x] = qRgb(theLine[4 * x + 2], theLine[4 * x + 1], theLine[4 * x]); break;
            }
        }
    }
    return std::unique_ptr<cBitmap>(new cBitmap(std::make_unique<cBitmapPeer>(std::move(theImage))));
}

int32_t cBitmap::GetWidth() const
{
    return myPeer->GetSurface().GetWidth();
}

int32_t cBitmap::GetHeight() const
{
    return myPeer->GetSurface().GetHeight();
}

void cBitmap::Draw(cDeviceContext& theDC, int32_t theX, int32_t theY) const
{
    theDC.DrawBitmap(*this, theX, theY);
}

void cBitmap::DrawPart(cDeviceContext& theDC, int32_t theX, int32_t theY, const cRect& theSource) const
{
    cRect theClipped = theSource.Intersection(cRect(0, 0, GetWidth(), GetHeight()));
    if (theClipped.IsEmpty())
        return;
    QImage thePart = myPeer->GetImage().copy(theClipped.GetLeft(), theClipped.GetTop(), theClipped.GetWidth(), theClipped.GetHeight());
    cBitmap thePiece(std::make_unique<cBitmapPeer>(std::move(thePart)));
    // The target moves by as much as clipping cut from the left and top. A source starting at -5
    // and drawn at x = 100 puts its first real column at 105.
    theDC.DrawBitmap(thePiece, theX + theClipped.GetLeft() - theSource.GetLeft(), theY + theClipped.GetTop() - theSource.GetTop());
}

int32_t cBitmap::GetFrameWidth(uint16_t theFrameCount) const
{
    // Whole division leaves spare columns at the right: 100 pixels in 3 frames gives 33 each. A
    // count of 0 means one frame of full width.
    return theFrameCount == 0 ? GetWidth() : GetWidth() / theFrameCount;
}

void cBitmap::DrawFrame(cDeviceContext& theDC, int32_t theX, int32_t theY, uint16_t theFrame, uint16_t theFrameCount) const
{
    int32_t theWidth = GetFrameWidth(theFrameCount);
    DrawPart(theDC, theX, theY, cRect(theFrame * theWidth, 0, (theFrame + 1) * theWidth, GetHeight()));
}

COLORREF cBitmap::GetPixel(int32_t theX, int32_t theY) const
{
    // QImage::pixel needs a valid position, so points outside are answered here with kColorNone.
    if (theX < 0 || theY < 0 || theX >= GetWidth() || theY >= GetHeight())
        return kColorNone;
    return FromQRgb(myPeer->GetImage().pixel(theX, theY));
}
