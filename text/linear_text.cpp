/*
 * Turns styled paragraphs into a stream of 16- and 32-bit values and rebuilds them from it.
 * Writing numbers the stylings in use table by table, then lets paragraphs and runs refer to those
 * numbers; reading fills theNumbers in the same order, so a number is a position in that vector.
 * Both directions carry the last paragraph styling and the last run styling from one paragraph to
 * the next, because the records leave out what has not changed. The tables must therefore come
 * before the paragraphs, and both sides must change together. Failures surface as one reading or
 * one writing error code.
 */
#include "text/linear_text.h"

#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "text/embedded_styling.h"
#include "text/paragraph_styling.h"
#include "text/run.h"
#include "text/styling_set.h"
#include "text/text_aggregate_paragraph.h"
#include "text/text_styling.h"

#include <memory>
#include <string>

namespace {

// Serves as the mask for a 14-bit length and as the first length that needs the long form. A short
// header for length 0x3FFF with a styling number would be 0x8000 + 0x4000 + 0x3FFF = 0xFFFF, which
// is the long marker, so that length already goes long.
constexpr uint16_t kShortLimit = 0x3FFF;
constexpr uint16_t kHeaderBit = 0x8000;
constexpr uint16_t kNumberFollows = 0x4000;
// Shares its value with kNumberFollows; the header bit tells them apart. The top two bits 10 or 11
// open a paragraph, 01 opens a run, and 00 is left for the end flag.
constexpr uint16_t kRunWord = 0x4000;
constexpr uint16_t kLongMarker = 0xFFFF;

// The counting pass and the writing pass both ask this, so a table's count matches its records. A
// styling nobody references is left out and gets no number.
bool IsCounted(const zStyling& theStyling, uint16_t theKind)
{
    return theStyling.GetRefCount() > 0 && theStyling.GetKind() == theKind;
}

void NumberAndWrite(zLinearizer& theLinearizer, zStyling& theStyling, uint16_t& theCounter)
{
    // Counting up first makes the first number 1 and keeps 0 free for the reader's default. The
    // index must be set before any styling based on this one, or any run using it, is written.
    theStyling.SetTableIndex(++theCounter);
    theStyling.Linearize(theLinearizer);
}

void WriteParagraph(zLinearizer& theLinearizer, const zParagraph& theParagraph, zParagraphStyling*& thePreviousStyling,
                    zStyling*& thePreviousRun)
{
    const auto* theStyled = dynamic_cast<const zStyledParagraph*>(&theParagraph);
    zParagraphStyling* theStyling = theStyled ? theStyled->GetParagraphStyling() : nullptr;
    if (!theStyling)
        RaiseLinearTextError(kLinearTextWriteError, "paragraph without a paragraph styling");
    const bool theIsShort = theParagraph.myLength < kShortLimit;
    const uint16_t theFollows = theStyling != thePreviousStyling ? kNumberFollows : 0;
    if (theIsShort) {
        // Five characters under a new paragraph styling give 0xC005 followed by the styling's
        // number; under the same styling as before they give 0x8005 alone.
        theLinearizer.WriteUShort(uint16_t(kHeaderBit | theParagraph.myLength | theFollows));
    } else {
        theLinearizer.WriteUShort(kLongMarker);
        // The length needs a whole word here, so the flags travel in a word of their own ahead of
        // it.
        theLinearizer.WriteUShort(uint16_t(kHeaderBit | theFollows));
        theLinearizer.WriteUShort(theParagraph.myLength);
    }
    if (theFollows)
        theLinearizer.WriteUShort(theStyling->GetTableIndex());
    thePreviousStyling = theStyling;

    const zRun* theFirst = theStyled->GetRun(0);
    // With two or more runs every run is written, even if the first continues the previous
    // styling, since the reader needs the lengths to place the later ones.
    if (!theFirst || (theFirst->myStyling == thePreviousRun && theStyled->GetRunCount() <= 1))
        return;
    for (size_t theIndex = 0; theIndex < theStyled->GetRunCount(); ++theIndex) {
        const zRun& theRun = *theStyled->GetRun(theIndex);
        if (theRun.myLength == 0)
            RaiseLinearTextError(kLinearTextWriteError, "empty run");
        if (theIsShort) {
            theLinearizer.WriteUShort(uint16_t(kRunWord | theRun.myLength));
        } else {
            // The length bits stay zero in the long form, and the word after it holds the length.
            theLinearizer.WriteUShort(kRunWord);
            theLinearizer.WriteUShort(theRun.myLength);
        }
        theLinearizer.WriteUShort(theRun.myStyling->GetTableIndex());
        thePreviousRun = theRun.myStyling;
    }
}

// The reader's cursor: every short read is the linear form's reading error.
class cLinearReader {
public:
    explicit cLinearReader(zDecompressor& theSource) : mySource(theSource) {}
    uint16_t Word() { return mySource.ReadUShort(); }
    // A count of records of at least theMinimum bytes each that the rest of the data can hold.
    uint32_t Count(uint32_t theMinimum)
    {
        const uint32_t theCount = mySource.ReadULong();
        // Dividing the remaining bytes avoids the overflow that multiplying a huge count could
        // cause. With 10 bytes left and records of at least 2, a count of 5 passes and 6 is
        // refused before any record is read.
        if (theCount > mySource.GetRemaining() / theMinimum)
            RaiseLinearTextError(kLinearTextReadError, "count past the end of the data");
        return theCount;
    }

private:
    zDecompressor& mySource;
};

void Number(uint16_t& theCounter, std::vector<zStyling*>& theNumbers, zStyling* theStyling)
{
    // Numbers are 16 bits wide, so another step from 0xFFFF would wrap to 0, the number of the
    // default.
    if (theCounter == 0xFFFF)
        RaiseLinearTextError(kLinearTextReadError, "more stylings than numbers");
    ++theCounter;
    // The vector starts with one placeholder, so the entry pushed here lands at the position equal
    // to theCounter.
    theNumbers.push_back(theStyling);
}

// Enters a styling just read into the set (or finds its equal there, with theMerge) and numbers it.
void Enter(std::unique_ptr<zBasedStyling> theRead, zStylingSet& theSet, uint16_t& theCounter,
           std::vector<zStyling*>& theNumbers, bool theMerge)
{
    // When an equal member is found, theRead is destroyed on return and its number refers to the
    // member. Based stylings and runs read later then resolve to the set's own object.
    zStyling* theUsed = theMerge ? theSet.Find(*theRead) : nullptr;
    if (!theUsed) {
        if (theRead->GetTableIndex() != 0)
            RaiseLinearTextError(kLinearTextReadError, "styling numbered twice");
        theUsed = theRead.release();
        theSet.Add(theUsed);
    }
    Number(theCounter, theNumbers, theUsed);
}

// A kind other than text is read as a paragraph styling, and the default is cast without a check.
// ReadStyleTable makes sure beforehand that the default is of theKind.
std::unique_ptr<zBasedStyling> ReadStyling(zDecompressor& theSource, const std::vector<zStyling*>& theNumbers,
                                           bool theBased, uint16_t theKind, zBasedStyling* theDefault)
{
    if (theKind == zStyling::TextKind)
        return std::make_unique<zTextStyling>(theSource, theNumbers, theBased, static_cast<zTextStyling*>(theDefault));
    return std::make_unique<zParagraphStyling>(theSource, theNumbers, theBased, static_cast<zParagraphStyling*>(theDefault));
}

// Reads the runs of one paragraph, from theWord on; answers the word that ended them.
uint16_t ReadRuns(cLinearReader& theReader, zTextAggregateParagraph& theParagraph, bool theIsLong, uint16_t theWord,
                  const std::vector<zStyling*>& theNumbers, zStylingSet& theSet, zTextStyling*& theCurrentText,
                  zTextStyling* theDefaultText)
{
    uint32_t theRunStart = 0;
    // A next header (top bits 10 or 11) or the end flag (00) stops the loop, so a paragraph
    // without run records ends here at once.
    while ((theWord & 0xC000) == kRunWord) {
        const uint16_t theLength = theIsLong ? theReader.Word() : uint16_t(theWord & kShortLimit);
        if (theLength == 0)
            RaiseLinearTextError(kLinearTextReadError, "empty run");
        // The sum is formed in 32 bits: a start of 0xFFF0 and a length of 0x20 give 0x10010 and
        // are refused, where 16 bits would wrap to 0x10 and pass. It also keeps theRunStart within
        // 16 bits for the cast below.
        if (theRunStart + theLength > theParagraph.myLength)
            RaiseLinearTextError(kLinearTextReadError, "run past the end of its paragraph");
        const uint16_t theNumber = theReader.Word();
        const auto theFrom = uint16_t(theRunStart);
        if (zTextStyling* theText = FindTextStyling(theNumber, theNumbers, theDefaultText)) {
            theParagraph.ApplyStyling(theFrom, uint16_t(theFrom + theLength), *theText, theSet, zTextStyling::Replace);
            // Carried to the next paragraph, which may have no run records of its own. An embedded
            // run leaves it alone, since it stands for one object and not for text.
            theCurrentText = theText;
        } else {
            // Tried after the text lookup found nothing of that number. An embedded object takes
            // up exactly one character, so any other length is refused.
            zEmbeddedStyling* theEmbedded = FindEmbeddedStyling(theNumber, theNumbers);
            if (theLength != 1 || !theEmbedded)
                RaiseLinearTextError(kLinearTextReadError, "run with no styling of its number");
            theParagraph.InsertEmbedded(theFrom, theEmbedded, theSet);
        }
        theRunStart += theLength;
        theWord = theReader.Word();
    }
    return theWord;
}

void ReadParagraphs(cLinearReader& theReader, zParagraphList& theParagraphs, zStylingSet& theSet,
                    const std::vector<zStyling*>& theNumbers, zParagraphStyling* theDefaultParagraph,
                    zTextStyling* theDefaultText)
{
    const uint32_t theCount = theReader.Count(2);
    if (theCount == 0)
        RaiseLinearTextError(kLinearTextReadError, "no paragraphs");
    // Starts empty while the text styling starts at its default. The first header must therefore
    // bring a styling number, or the check in the loop refuses it.
    zParagraphStyling* theCurrentParagraph = nullptr;
    zTextStyling* theCurrentText = theDefaultText;
    uint16_t thePreviousLength = 0;
    uint16_t theWord = theReader.Word();
    for (uint32_t theIndex = 0; theIndex < theCount; ++theIndex) {
        uint16_t theLength = 0;
        uint16_t theFlags = 0;
        // Tested before the header bit, because 0xFFFF has that bit set too and would otherwise be
        // read as a short paragraph of 0x3FFF characters.
        const bool theIsLong = theWord == kLongMarker;
        if (theIsLong) {
            theFlags = theReader.Word();
            theLength = theReader.Word();
        } else if (theWord & kHeaderBit) {
            theFlags = theWord;
            theLength = uint16_t(theWord & kShortLimit);
        } else {
            RaiseLinearTextError(kLinearTextReadError, "paragraph header expected");
        }
        // An unknown number, or one of another kind, gives null here and is refused by the next
        // check.
        if (theFlags & kNumberFollows)
            theCurrentParagraph = FindParagraphStyling(theReader.Word(), theNumbers, theDefaultParagraph);
        if (!theCurrentParagraph || !theCurrentText)
            RaiseLinearTextError(kLinearTextReadError, "paragraph without its stylings");
        // The writer leaves empty paragraphs out.
        if (theLength == 0)
            RaiseLinearTextError(kLinearTextReadError, "empty paragraph");
        auto theParagraph = std::make_unique<zTextAggregateParagraph>(thePreviousLength, theLength, theCurrentParagraph,
                                                                      theCurrentText);
        zTextAggregateParagraph& theNew = *theParagraph;
        // The list takes ownership before the runs are read, so an error in a run leaves this
        // paragraph in the list. The reference stays good because moving the pointer does not move
        // the paragraph.
        theParagraphs.push_back(std::move(theParagraph));
        thePreviousLength = theLength;
        // One word is read ahead: ReadRuns returns the word it could not use, which is the next
        // paragraph's header or, after the last one, the end flag.
        theWord = ReadRuns(theReader, theNew, theIsLong, theReader.Word(), theNumbers, theSet, theCurrentText, theDefaultText);
    }
    // Each round adds one paragraph, so the sizes differ when the list passed in was not empty.
    if (theParagraphs.size() != theCount || theParagraphs.empty())
        RaiseLinearTextError(kLinearTextReadError, "paragraph count");
    if (theWord > 1)
        RaiseLinearTextError(kLinearTextReadError, "end flag");
    theParagraphs.back()->SetEndFlag(theWord == 1);
}

} // namespace

void RaiseLinearTextError(uint16_t theCode, std::string_view theWhat)
{
    throw xKesGeneral(theCode, xKesGeneral::KeepRunning, std::string("linear text: ") + std::string(theWhat));
}

// Each count stands before its records, so the set is walked twice, first to count and then to
// write. The shared counter runs on: two embedded stylings take 1 and 2, three paragraph roots 3
// to 5, one based paragraph styling 6, and the first text root 7.
void WriteStyleTable(zLinearizer& theLinearizer, zStylingSet& theSet, uint16_t theKind, uint16_t& theCounter)
{
    if (theKind == zStyling::EmbeddedKind) {
        uint32_t theCount = 0;
        for (zStyling* theStyling : theSet)
            theCount += IsCounted(*theStyling, theKind) ? 1 : 0;
        theLinearizer.WriteULong(theCount);
        for (zStyling* theStyling : theSet)
            if (IsCounted(*theStyling, theKind))
                NumberAndWrite(theLinearizer, *theStyling, theCounter);
        return;
    }
    // Roots before based stylings, so that a base number names a styling already read.
    for (const bool theRoots : {true, false}) {
        auto theTaken = [&](zStyling* theStyling) {
            if (!IsCounted(*theStyling, theKind))
                return false;
            auto* theBased = static_cast<zBasedStyling*>(theStyling);
            // A styling with style id 0 and no base falls into neither pass, so it gets no number
            // and no record.
            return theRoots ? theBased->IsRoot() : theBased->HasBase();
        };
        uint32_t theCount = 0;
        for (zStyling* theStyling : theSet)
            theCount += theTaken(theStyling) ? 1 : 0;
        theLinearizer.WriteULong(theCount);
        for (zStyling* theStyling : theSet)
            if (theTaken(theStyling))
                NumberAndWrite(theLinearizer, *theStyling, theCounter);
    }
}

void WriteLinearText(zLinearizer& theLinearizer, const zParagraphList& theParagraphs, zStylingSet& theSet)
{
    theLinearizer.SetContentForm();
    try {
        theLinearizer.WriteUShort(kLinearTextVersion);
        uint16_t theCounter = 0;
        for (uint16_t theKind : {zStyling::EmbeddedKind, zStyling::ParagraphKind, zStyling::TextKind})
            WriteStyleTable(theLinearizer, theSet, theKind, theCounter);
        // Empty paragraphs are left out of the count as out of the records, so the text reads again.
        uint32_t theCount = 0;
        for (const auto& theParagraph : theParagraphs)
            theCount += theParagraph->myLength > 0 ? 1 : 0;
        theLinearizer.WriteULong(theCount);
        // Null matches no paragraph styling, so the first paragraph written brings its number.
        zParagraphStyling* thePreviousStyling = nullptr;
        zStyling* thePreviousRun = nullptr;
        for (const auto& theParagraph : theParagraphs)
            if (theParagraph->myLength > 0)
                WriteParagraph(theLinearizer, *theParagraph, thePreviousStyling, thePreviousRun);
        if (theParagraphs.empty())
            RaiseLinearTextError(kLinearTextWriteError, "no paragraphs");
        theLinearizer.WriteUShort(theParagraphs.back()->IsEndFlagSet() ? 1 : 0);
    } catch (const xKesGeneral& theError) {
        // Only the linearizer's size error is translated; the errors raised above pass through
        // with their own code and text.
        if (theError.GetCode() != zLinearizer::kTooLarge)
            throw;
        RaiseLinearTextError(kLinearTextWriteError, "text too large");
    }
}

void ReadStyleTable(zDecompressor& theSource, zStylingSet& theSet, uint16_t& theCounter, std::vector<zStyling*>& theNumbers,
                    uint16_t theKind, bool theMerge, zBasedStyling* theDefault)
{
    cLinearReader theReader(theSource);
    if (theKind == zStyling::EmbeddedKind) {
        const uint32_t theCount = theReader.Count(2);
        for (uint32_t theIndex = 0; theIndex < theCount; ++theIndex) {
            // Embedded stylings are added without regard to theMerge, so each record becomes a
            // styling of its own.
            auto* theStyling = new zEmbeddedStyling(theSource);
            theSet.Add(theStyling);
            Number(theCounter, theNumbers, theStyling);
        }
        return;
    }
    // Demanded even when the table turns out to be empty, because ReadStyling casts the default
    // for every record.
    const bool theRightClass = theDefault && theDefault->GetKind() == theKind;
    if (!theRightClass)
        RaiseLinearTextError(kLinearTextReadError, "no default styling of the kind");
    // The first pass puts the roots into theNumbers, where the based records of the second pass
    // look up their bases.
    for (const bool theBased : {false, true}) {
        const uint32_t theCount = theReader.Count(2);
        for (uint32_t theIndex = 0; theIndex < theCount; ++theIndex)
            Enter(ReadStyling(theSource, theNumbers, theBased, theKind, theDefault), theSet, theCounter, theNumbers, theMerge);
    }
}

void ReadLinearText(zDecompressor& theSource, zParagraphList& theParagraphs, zStylingSet& theSet, bool theMerge,
                    zParagraphStyling* theDefaultParagraph, zTextStyling* theDefaultText)
{
    try {
        // The reader holds just a reference to theSource. ReadStyleTable makes another over the
        // same source, and all of them move one shared position.
        cLinearReader theReader(theSource);
        if (theReader.Word() != kLinearTextVersion)
            RaiseLinearTextError(kLinearTextReadError, "version");
        // The null at place 0 lets numbers serve as positions from 1 on. The Find functions deal
        // with 0 before they index, since this entry cannot be dereferenced.
        std::vector<zStyling*> theNumbers{nullptr};
        uint16_t theCounter = 0;
        ReadStyleTable(theSource, theSet, theCounter, theNumbers, zStyling::EmbeddedKind, theMerge, nullptr);
        ReadStyleTable(theSource, theSet, theCounter, theNumbers, zStyling::ParagraphKind, theMerge, theDefaultParagraph);
        ReadStyleTable(theSource, theSet, theCounter, theNumbers, zStyling::TextKind, theMerge, theDefaultText);
        ReadParagraphs(theReader, theParagraphs, theSet, theNumbers, theDefaultParagraph, theDefaultText);
    } catch (const xKesGeneral& theError) {
        // Running out of data arrives as the decompressor's own code and is turned into the
        // reading error. Refusals raised while reading keep their message.
        if (theError.GetCode() != zDecompressor::kMalformed)
            throw;
        RaiseLinearTextError(kLinearTextReadError, "cut short");
    }
}

zParagraphStyling* FindParagraphStyling(uint16_t theNumber, const std::vector<zStyling*>& theNumbers,
                                        zParagraphStyling* theDefault)
{
    if (theNumber == 0)
        return theDefault;
    // The range is tested first, so the lookup stays inside the vector: with four stylings its
    // size is 5, and number 5 gives null.
    if (theNumber >= theNumbers.size() || theNumbers[theNumber]->GetKind() != zStyling::ParagraphKind)
        return nullptr;
    return static_cast<zParagraphStyling*>(theNumbers[theNumber]);
}

zTextStyling* FindTextStyling(uint16_t theNumber, const std::vector<zStyling*>& theNumbers, zTextStyling* theDefault)
{
    if (theNumber == 0)
        return theDefault;
    if (theNumber >= theNumbers.size() || theNumbers[theNumber]->GetKind() != zStyling::TextKind)
        return nullptr;
    return static_cast<zTextStyling*>(theNumbers[theNumber]);
}

zEmbeddedStyling* FindEmbeddedStyling(uint16_t theNumber, const std::vector<zStyling*>& theNumbers)
{
    // There is no default embedded styling, so 0 names nothing here.
    if (theNumber == 0 || theNumber >= theNumbers.size() || theNumbers[theNumber]->GetKind() != zStyling::EmbeddedKind)
        return nullptr;
    return static_cast<zEmbeddedStyling*>(theNumbers[theNumber]);
}
