/*
 * Turns styled text with its objects into one block of bytes and back. BuildTagImage writes the
 * elements, the linear text and the characters; ReadTagImage checks such a block and fills the
 * scrap from it, and RebindTo then reads the kept linear text again for another styling set. mySet
 * mixes stylings the scrap owns with shared ones listed in myShared, and the shared ones must be
 * taken out before DeleteAll.
 */
#include "text/text_aggregate_scrap.h"

#include "documents/element.h"
#include "documents/element_scrap_converter.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "documents/text_element.h"
#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "text/embedded_styling.h"
#include "text/linear_text.h"
#include "text/run.h"
#include "text/styling.h"
#include "text/text_aggregate_element.h"
#include "text/text_aggregate_paragraph.h"

#include <algorithm>

namespace {

// Writes the low byte first, as Read32 expects: 258 becomes 2, 1, 0, 0.
void Put32(std::vector<uint8_t>& theBytes, uint32_t theValue)
{
    for (int theShift = 0; theShift < 32; theShift += 8)
        theBytes.push_back(uint8_t(theValue >> theShift));
}

[[noreturn]] void FailPaste(const char* theWhat)
{
    throw xKesGeneral(zTextAggregateScrap::kPasteFailed, xKesGeneral::KeepRunning, theWhat);
}

// A bounded reader over a block: every read is checked against what is left.
class cBlockReader {
public:
    explicit cBlockReader(std::span<const uint8_t> theBlock) : myBlock(theBlock) {}
    uint32_t Read32(const char* theWhat)
    {
        const std::span<const uint8_t> theBytes = Take(4, theWhat);
        return uint32_t(theBytes[0]) | uint32_t(theBytes[1]) << 8 | uint32_t(theBytes[2]) << 16 |
               uint32_t(theBytes[3]) << 24;
    }
    std::span<const uint8_t> Take(uint64_t theCount, const char* theWhat)
    {
        // Compares with what is left instead of adding to myAt, so a huge count cannot wrap
        // around. With 16 bytes and myAt at 12, a count of 4 passes and 5 fails.
        if (theCount > myBlock.size() - myAt)
            FailPaste(theWhat);
        const std::span<const uint8_t> theBytes = myBlock.subspan(myAt, size_t(theCount));
        myAt += size_t(theCount);
        return theBytes;
    }
    size_t GetPosition() const { return myAt; }

private:
    std::span<const uint8_t> myBlock;
    size_t myAt = 0;
};

}   // namespace

zTextAggregateScrap::zTextAggregateScrap(zParagraphStyling* theParagraphStyling, zTextStyling* theTextStyling)
    : zTextScrap(512), myParagraphStyling(theParagraphStyling), myTextStyling(theTextStyling)
{
}

zTextAggregateScrap::~zTextAggregateScrap()
{
    // Must run before the set's own destructor, which would delete the shared stylings as well.
    Clear();
}

void zTextAggregateScrap::Clear()
{
    // The runs count the stylings: they go first; then the shared stylings leave the set
    // undeleted, and the set deletes what the scrap made.
    GetParagraphs().clear();
    for (zStyling* theShared : myShared)
        mySet.Release(theShared);
    myShared.clear();
    mySet.DeleteAll();
    myElements.clear();
    GetCharacters().clear();
    myTagImage.clear();
    myLinearText.clear();
}

void zTextAggregateScrap::RebindTo(zStylingSet& theSet)
{
    // The old runs go before the stylings they count. The new ones are read from the linear text
    // that ReadTagImage kept, this time with theSet; the characters and elements stay as they are.
    GetParagraphs().clear();
    for (zStyling* theShared : myShared)
        mySet.Release(theShared);
    myShared.clear();
    mySet.DeleteAll();
    try {
        zDecompressor theSource(myLinearText.data(), uint32_t(myLinearText.size()), 1);
        ReadLinearText(theSource, GetParagraphs(), theSet, true, myParagraphStyling, myTextStyling);
    } catch (const xKesGeneral& theError) {
        GetParagraphs().clear();
        FailPaste(theError.what());
    }
}

void zTextAggregateScrap::AddShared(zStyling* theStyling)
{
    // Null ends the walk up the base chain. A styling already held is skipped, so myShared lists
    // it once, and one entered through AddOwn stays the scrap's to delete.
    if (!theStyling || mySet.Contains(theStyling))
        return;
    // The base chain first, so that the roots are numbered before the stylings based on them.
    AddShared(theStyling->GetBaseRaw());
    mySet.Add(theStyling);
    myShared.push_back(theStyling);
}

void zTextAggregateScrap::AddOwn(zStyling* theStyling)
{
    // Not listed in myShared, so DeleteAll deletes it; unlike AddShared, this does not enter its
    // base.
    mySet.Add(theStyling);
}

bool zTextAggregateScrap::HasLink() const
{
    return std::any_of(myElements.begin(), myElements.end(),
                       [](const auto& theElement) { return theElement->GetClassID() == zLinkElement::kClassID; });
}

std::vector<uint8_t> zTextAggregateScrap::MakeElementBlock(bool theLinksOnly) const
{
    // The block writer walks a list of elements; it borrows ours and hands them back.
    zOrderedCollection theList;
    for (const auto& theElement : myElements)
        theList.Add(theElement.get());
    std::vector<uint8_t> theBlock = zElementScrapConverter::MakeBlock(theList, theLinksOnly);
    while (theList.GetCount() > 0)
        theList.RemoveAt(theList.GetCount() - 1);
    return theBlock;
}

void zTextAggregateScrap::BuildTagImage()
{
    zLinearizer theText(256, 1);
    WriteLinearText(theText, GetParagraphs(), mySet);
    std::vector<uint8_t> theImage;
    // Holds the place of the total size, which is known only at the end and counts these four
    // bytes too. Without elements, 20 bytes of text and 5 characters give 4 + 4 + 4 + 20 + 4 + 5 =
    // 41.
    Put32(theImage, 0);
    if (myElements.empty()) {
        Put32(theImage, 0);
    } else {
        const std::vector<uint8_t> theElements = MakeElementBlock(false);
        theImage.insert(theImage.end(), theElements.begin(), theElements.end());
    }
    Put32(theImage, theText.GetLength());
    theImage.insert(theImage.end(), theText.GetBuffer(), theText.GetBuffer() + theText.GetLength());
    Put32(theImage, uint32_t(GetCharacters().size()));
    theImage.insert(theImage.end(), GetCharacters().begin(), GetCharacters().end());
    const uint32_t theTotal = uint32_t(theImage.size());
    for (int theByte = 0; theByte < 4; ++theByte)
        theImage[size_t(theByte)] = uint8_t(theTotal >> (8 * theByte));
    myTagImage = std::move(theImage);
}

void zTextAggregateScrap::ReadElementBlock(std::span<const uint8_t> theBlock)
{
    std::unique_ptr<zOrderedCollection> theList;
    try {
        theList = zElementScrapConverter::ReadBlock(theBlock, false);
    } catch (const xKesGeneral& theError) {
        FailPaste(theError.what());
    }
    while (theList->GetCount() > 0) {
        std::unique_ptr<cObject> theObject(theList->RemoveAt(0));
        auto* theElement = dynamic_cast<zElement*>(theObject.get());
        if (!theElement)
            continue;
        // Texts are never pasted as objects; an element with children would name elements of
        // the body it came from, and deleting it later would delete unrelated ones here.
        const uint16_t theClass = theElement->GetClassID();
        if (theClass == zTextElement::kClassID || theClass == zTextAggregateElement::kClassID ||
            theElement->GetChildCount() != 0)
            continue;
        // From here myElements owns the element; on each continue above, theObject still owns the
        // entry and deletes it.
        theObject.release();
        myElements.emplace_back(theElement);
    }
}

void zTextAggregateScrap::ReadTagImage(std::span<const uint8_t> theBlock)
{
    Clear();
    try {
        cBlockReader theReader(theBlock);
        const uint32_t theTotal = theReader.Read32("a zTAG block shorter than its size");
        // The four 32-bit counts alone take 16 bytes. The block may be longer than its total; the
        // bytes beyond it are ignored.
        if (theTotal < 16 || theTotal > theBlock.size())
            FailPaste("a zTAG block's size does not match the block");
        cBlockReader theBounded(theBlock.first(theTotal));
        // Steps over the size already read. It cannot run short, since theTotal is at least 16, so
        // it needs no message.
        theBounded.Read32("");
        const uint32_t theElementBytes = theBounded.Read32("a zTAG block ends in its element part");
        if (theElementBytes != 0) {
            // The element part's header, then the bytes it counts.
            const size_t theStart = theBounded.GetPosition() - 4;
            theBounded.Take(uint64_t(theElementBytes) + 4, "a zTAG element part longer than the block");
            ReadElementBlock(theBlock.subspan(theStart, size_t(theElementBytes) + 8));
        }
        const uint32_t theTextBytes = theBounded.Read32("a zTAG block ends before its text");
        const std::span<const uint8_t> theText = theBounded.Take(theTextBytes, "a zTAG text longer than the block");
        const uint32_t theCharacters = theBounded.Read32("a zTAG block ends before its characters");
        const std::span<const uint8_t> theChars = theBounded.Take(theCharacters, "zTAG characters longer than the block");
        GetCharacters().assign(theChars.begin(), theChars.end());
        // Kept as bytes because RebindTo decodes them a second time.
        myLinearText.assign(theText.begin(), theText.end());
        try {
            zDecompressor theSource(theText.data(), uint32_t(theText.size()), 1);
            ReadLinearText(theSource, GetParagraphs(), mySet, false, myParagraphStyling, myTextStyling);
        } catch (const xKesGeneral& theError) {
            FailPaste(theError.what());
        }
        CheckDecoded();
    } catch (...) {
        // Whatever failed, the caller finds an empty scrap and not a half-filled one.
        Clear();
        throw;
    }
}

void zTextAggregateScrap::CheckDecoded() const
{
    // The characters and the paragraphs must agree, or the text they are pasted into could no
    // longer be checked or saved.
    uint64_t theLength = 0;
    std::vector<bool> theUsed(myElements.size(), false);
    for (const auto& theParagraph : GetParagraphs()) {
        const auto* theEntry = dynamic_cast<const zTextAggregateParagraph*>(theParagraph.get());
        if (!theEntry)
            FailPaste("a zTAG paragraph of the wrong kind");
        for (size_t theIndex = 0; theIndex < theEntry->GetRunCount(); ++theIndex) {
            const zRun& theRun = *theEntry->GetRun(theIndex);
            for (uint16_t theAt = 0; theAt < theRun.myLength; ++theAt) {
                // Run starts count from their paragraph, and theLength is where that paragraph
                // begins. After a first paragraph of 6, the second character of a run starting at
                // 2 is at 6 + 2 + 1 = 9.
                const uint64_t theOffset = theLength + theRun.myStart + theAt;
                if (theOffset >= GetCharacters().size())
                    FailPaste("zTAG paragraphs longer than its characters");
                const bool thePlaceholder = GetCharacters()[size_t(theOffset)] == zTextAggregateParagraph::kPlaceholder;
                // Fails both ways: a placeholder in a text run, and another character in an object
                // run.
                if (thePlaceholder != theRun.IsEmbedded())
                    FailPaste("a zTAG placeholder without its object run");
            }
            if (const zEmbeddedStyling* theObject = theRun.GetEmbeddedStyling()) {
                const uint16_t theElement = theObject->GetObjectIndex();
                // The object index is a position in myElements, and two runs may not share one
                // element.
                if (theRun.myLength != 1 || theElement >= theUsed.size() || theUsed[theElement])
                    FailPaste("a zTAG object run names no element of the block, or one twice");
                theUsed[theElement] = true;
            }
        }
        theLength += theEntry->myLength;
    }
    // The loop catches runs that reach past the characters; this also catches characters that no
    // paragraph covers.
    if (theLength != GetCharacters().size())
        FailPaste("zTAG paragraphs and characters differ in length");
}
