/*
 * Turns a list of elements into one block of bytes and back, and moves such blocks through global
 * memory for the clipboard. Rendering goes through MakeBlock, which skips what does not fit the
 * format; reading goes through ReadFromBlock to ReadBlock, which refuses the whole block instead.
 * The two converters share all of this and differ in their own format, the order in which they
 * list formats and whether reading accepts links only.
 */
#include "documents/element_scrap_converter.h"

#include "documents/clipboard_formats.h"
#include "documents/generic_element.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "items/db_constructors.h"
#include "platform/core/error.h"
#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <algorithm>
#include <cstring>

namespace {

// Shifts fix the byte order whatever the machine's own: 0x0102 is stored as 02 01 00 00.
void Put32(std::vector<uint8_t>& theBytes, size_t theAt, uint32_t theValue)
{
    for (int theShift = 0; theShift < 4; ++theShift)
        theBytes[theAt + size_t(theShift)] = uint8_t(theValue >> (8 * theShift));
}

uint32_t Get32(const uint8_t* theBytes)
{
    return uint32_t(theBytes[0]) | uint32_t(theBytes[1]) << 8 | uint32_t(theBytes[2]) << 16 | uint32_t(theBytes[3]) << 24;
}

constexpr uint32_t kHeaderSize = 8;

} // namespace

zElementScrapConverter::zElementScrapConverter(int theCanRender, int theCanRead)
    : zElementScrapConverter(GetProgramClipboardFormat(kElementsClipboardFormat), theCanRender, theCanRead)
{
}

zElementScrapConverter::zElementScrapConverter(uint16_t theFormat, int theCanRender, int theCanRead)
    : cScrapConverter(theFormat, theCanRender, theCanRead)
{
}

std::vector<uint8_t> zElementScrapConverter::MakeBlock(const cObject& theCollection, bool theLinksOnly)
{
    std::vector<uint8_t> theBlock(kHeaderSize, 0);
    auto* theList = dynamic_cast<const cObjectList*>(&theCollection);
    // A scrap that is not a list gives eight zero bytes, which ReadBlock takes as an empty
    // collection.
    if (!theList)
        return theBlock;
    uint32_t theCount = 0;
    for (cObject* theMember : *theList) {
        auto* theElement = dynamic_cast<zGenericElement2*>(theMember);
        // Null members fail the cast too. Whatever is skipped stays out of the count, which must
        // match the records written.
        if (!theElement || (theLinksOnly && theElement->GetClassID() != zLinkElement::kClassID))
            continue;
        zLinearizer theRecord;
        theElement->LinearizeWithContent(theRecord);
        theBlock.insert(theBlock.end(), theRecord.GetBuffer(), theRecord.GetBuffer() + theRecord.GetLength());
        ++theCount;
    }
    // Filled in last, when both numbers are known. One plain element of 6 bytes gives total 6,
    // count 1 and a block of 14 bytes.
    Put32(theBlock, 0, uint32_t(theBlock.size() - kHeaderSize));
    Put32(theBlock, 4, theCount);
    return theBlock;
}

std::unique_ptr<zOrderedCollection> zElementScrapConverter::ReadBlock(std::span<const uint8_t> theBlock, bool theLinksOnly)
{
    if (theBlock.size() < kHeaderSize)
        zDecompressor::RaiseMalformed("an element block is shorter than its header");
    const uint32_t theTotal = Get32(theBlock.data());
    const uint32_t theCount = Get32(theBlock.data() + 4);
    // Global memory can be larger than was asked for, so the stated total ends the records: total
    // 6 in a 16-byte block leaves the last 2 bytes unread. A total beyond the block is cut to what
    // is there. The check that follows multiplies in 64 bits, because a count of 0x80000000
    // doubled in 32 bits would wrap to 0 and pass.
    const uint32_t theLength = uint32_t(std::min<size_t>(theTotal, theBlock.size() - kHeaderSize));
    // Every record holds at least its class id.
    if (uint64_t(theCount) * 2 > theLength)
        zDecompressor::RaiseMalformed("an element block counts more records than it holds");
    zDecompressor theSource(theBlock.data() + kHeaderSize, theLength, 0);
    // The stated count is passed on only up to 64, so a huge one cannot set the size asked for
    // here.
    auto theCollection = std::make_unique<zOrderedCollection>(int32_t(std::min<uint32_t>(theCount, 64)));
    for (uint32_t theIndex = 0; theIndex < theCount; ++theIndex) {
        if (theSource.GetRemaining() < 2)
            zDecompressor::RaiseMalformed("an element block ends inside a record");
        // Looks ahead without moving the position, since CreateStorable needs the class id still
        // unread. Bytes 68 04 (hex) give 1128, a link.
        const uint16_t theClass = uint16_t(theSource.GetBuffer()[theSource.GetPosition()] |
                                           theSource.GetBuffer()[theSource.GetPosition() + 1] << 8);
        // Only element classes are built from foreign bytes.
        if (!zGenericElement2::IsElementClassID(theClass) || (theLinksOnly && theClass != zLinkElement::kClassID))
            zDecompressor::RaiseMalformed("an element block holds a record that is not an element");
        std::unique_ptr<zTransferable> theObject = CreateStorable(theSource);
        auto* theElement = dynamic_cast<zGenericElement2*>(theObject.get());
        if (!theElement)
            zDecompressor::RaiseMalformed("an element block holds a record that is not an element");
        // Must run for each element, as the next record starts right after the content. theObject
        // still owns the element here, so an exception frees it; ownership is let go only once the
        // record is complete.
        theElement->ReadContent(theSource);
        theObject.release();
        theCollection->Add(theElement);
    }
    return theCollection;
}

HGLOBAL zElementScrapConverter::RenderToClipboard(const cObject& theScrap, uint16_t theFormat)
{
    // The requested format decides, not the converter's class: a mixed collection rendered as
    // links loses its other elements.
    const std::vector<uint8_t> theBytes =
        MakeBlock(theScrap, FindProgramClipboardFormat(theFormat) == kLinksClipboardFormat);
    // The clipboard requires movable memory, unlocked before it is handed over.
    HGLOBAL theBlock = GlobalAlloc(GMEM_MOVEABLE, uint32_t(theBytes.size()));
    std::memcpy(GlobalLock(theBlock), theBytes.data(), theBytes.size());
    GlobalUnlock(theBlock);
    return theBlock;
}

namespace {

std::unique_ptr<cObject> ReadFromBlock(HGLOBAL theBlock, bool theLinksOnly)
{
    const auto* theBytes = static_cast<const uint8_t*>(GlobalLock(theBlock));
    // Memory that cannot be locked gives null, not an error; past this point each way out has to
    // unlock.
    if (!theBytes)
        return nullptr;
    const uint32_t theSize = GlobalSize(theBlock);
    try {
        auto theCollection = zElementScrapConverter::ReadBlock({theBytes, theSize}, theLinksOnly);
        GlobalUnlock(theBlock);
        return theCollection;
    } catch (const xKesGeneral& theError) {
        // The error's text is kept under the code kPasteFailed; other exceptions pass through
        // unchanged.
        GlobalUnlock(theBlock);
        throw xKesGeneral(zElementScrapConverter::kPasteFailed, xKesGeneral::KeepRunning, theError.what());
    } catch (...) {
        GlobalUnlock(theBlock);
        throw;
    }
}

} // namespace

std::unique_ptr<cObject> zElementScrapConverter::ReadFromClipboard(HGLOBAL theBlock)
{
    // Links are accepted here as well, since 1128 lies within the element class range.
    return ReadFromBlock(theBlock, false);
}

void zElementScrapConverter::ListFormats(std::vector<uint16_t>& theFormats) const
{
    theFormats.push_back(GetProgramClipboardFormat(kElementsClipboardFormat));
    theFormats.push_back(GetProgramClipboardFormat(kLinksClipboardFormat));
}

zLinkScrapConverter::zLinkScrapConverter(int theCanRender, int theCanRead)
    : zElementScrapConverter(GetProgramClipboardFormat(kLinksClipboardFormat), theCanRender, theCanRead)
{
}

std::unique_ptr<cObject> zLinkScrapConverter::ReadFromClipboard(HGLOBAL theBlock)
{
    // One record that is not a link fails the whole read.
    return ReadFromBlock(theBlock, true);
}

void zLinkScrapConverter::ListFormats(std::vector<uint16_t>& theFormats) const
{
    theFormats.push_back(GetProgramClipboardFormat(kLinksClipboardFormat));
    theFormats.push_back(GetProgramClipboardFormat(kElementsClipboardFormat));
}
