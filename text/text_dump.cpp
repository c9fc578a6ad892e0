/*
 * Prints values and text model objects as indented lines for debugging. The printers turn their
 * arguments into strings and pass them to Emit, which adds the prefix and indentation and hands
 * the line to the installed sink or to standard error. The channel flag, the nesting depth and the
 * sink live in one shared cDumpState, so a printer indents under whatever group its caller has
 * open. DumpBegin and DumpEnd have to be paired, as DumpStyling and DumpRun do around their
 * contents.
 */
#include "text/text_dump.h"

#include "platform/core/point.h"
#include "platform/core/rect.h"
#include "text/embedded_styling.h"
#include "text/font.h"
#include "text/paragraph_styling.h"
#include "text/position.h"
#include "text/run.h"
#include "text/text_styling.h"

#include <cstdio>
#include <iostream>
#include <map>

namespace {

struct cDumpState {
    uint32_t myContext = 0;
    bool myOn = false;
    bool myChannelOpen = false;
    int myDepth = 0;
    std::map<uint16_t, uint16_t> myValues;
    std::function<void(const std::string&)> mySink;
};

cDumpState& State()
{
    static cDumpState theState;
    return theState;
}

// A line reaches the sink only while the channel is open, as a trace window shows only the
// channels that were opened.
void Emit(const std::string& theText, int theIndent)
{
    cDumpState& theState = State();
    if (!theState.myChannelOpen)
        return;
    std::string theLine = TextDump::kPrefix;
    // Two spaces for each level: at depth 1 with theIndent 2 the text follows six spaces. A
    // negative theIndent counts as 0.
    theLine.append(size_t(2 * (theState.myDepth + (theIndent > 0 ? theIndent : 0))), ' ');
    theLine += theText;
    if (theState.mySink)
        theState.mySink(theLine);
    else
        std::cerr << theLine << '\n';
}

std::string Number(uint32_t theValue, const char* theFormat)
{
    char theBuffer[16];
    std::snprintf(theBuffer, sizeof theBuffer, theFormat, theValue);
    return theBuffer;
}

void DumpEmbedded(const zEmbeddedStyling& theStyling, int theIndent)
{
    DumpWord(theStyling.GetObjectIndex(), theIndent);
    // Just the low 32 bits of the pointer are printed, so on a 64-bit build the number is not the
    // full address.
    DumpReference(uint32_t(reinterpret_cast<uintptr_t>(theStyling.GetObjectRef())), theIndent);
}

void DumpParagraphStyling(const zParagraphStyling& theStyling, int theIndent)
{
    DumpWord(uint16_t(theStyling.GetStyleId()), theIndent);
    // The wrap width appears for this line type alone, so a paragraph styling prints four or five
    // lines and a reader cannot count on fixed positions.
    if (theStyling.GetLineType() == zParagraphStyling::WrapAtWidth)
        DumpWord(theStyling.GetLineTypeValue(), theIndent);
    DumpWord(theStyling.GetLeftMargin(), theIndent);
    DumpWord(theStyling.GetRightMargin(), theIndent);
    DumpShort(theStyling.GetFirstIndent(), theIndent);
}

void DumpTextStyling(const zTextStyling& theStyling, int theIndent)
{
    DumpWord(uint16_t(theStyling.GetStyleId()), theIndent);
    // The family goes through a signed byte: a low byte of 0xFF prints as -1.
    DumpShort(static_cast<int8_t>(theStyling.GetFamily()), theIndent);
    DumpWord(theStyling.GetSize(), theIndent);
    DumpWord(theStyling.GetColor(), theIndent);
}

} // namespace

void SetTextDump(uint32_t theContext, bool theOn)
{
    cDumpState& theState = State();
    theState.myContext = theContext;
    theState.myOn = theOn;
    theState.myChannelOpen = theOn;
}

bool IsTextDumpOn()
{
    return State().myOn;
}

void SetTextDumpSink(std::function<void(const std::string&)> theSink)
{
    State().mySink = std::move(theSink);
}

void SetTextDumpValue(uint16_t theIndex, uint16_t theValue)
{
    State().myValues[theIndex] = theValue;
}

uint16_t GetTextDumpValue(uint16_t theIndex)
{
    // A lookup with find leaves the table as it is, where operator[] would add an entry. An index
    // that was not set reads as 0, the same as one set to 0.
    auto theFound = State().myValues.find(theIndex);
    return theFound == State().myValues.end() ? 0 : theFound->second;
}

void DumpIndent()
{
    Emit("", 0);
}

void DumpBegin()
{
    Emit("{", 0);
    // The depth moves even while the channel is closed, so a dump turned on inside a group is
    // indented correctly.
    ++State().myDepth;
}

void DumpEnd()
{
    // The depth drops before the brace is printed, which puts it under its opening brace; a
    // DumpEnd without a DumpBegin leaves the depth at 0.
    if (State().myDepth > 0)
        --State().myDepth;
    Emit("}", 0);
}

void DumpText(std::string_view theText, int theIndent) { Emit(std::string(theText), theIndent); }
void DumpBool(bool theValue, int theIndent) { Emit(theValue ? "T" : "F", theIndent); }
void DumpWord(uint16_t theValue, int theIndent) { Emit(Number(theValue, "%u"), theIndent); }
void DumpShort(int16_t theValue, int theIndent) { Emit(std::to_string(theValue), theIndent); }
void DumpLong(uint32_t theValue, int theIndent) { Emit(Number(theValue, "%u"), theIndent); }
void DumpReference(uint32_t theValue, int theIndent) { Emit(Number(theValue, "0x%08X"), theIndent); }
void DumpEnum(int theIndent) { Emit("", theIndent); }

void DumpPoint(const cPoint& thePoint, int theIndent)
{
    Emit(std::to_string(thePoint.GetX()) + " " + std::to_string(thePoint.GetY()), theIndent);
}

void DumpRect(const cRect& theRect, int theIndent)
{
    Emit(std::to_string(theRect.GetLeft()) + " " + std::to_string(theRect.GetTop()) + " " +
             std::to_string(theRect.GetRight()) + " " + std::to_string(theRect.GetBottom()),
         theIndent);
}

void DumpFont(const zFont& theFont, int theIndent)
{
    DumpText(theFont.GetFaceName(), theIndent);
    DumpWord(theFont.myFamilyId, theIndent);
    DumpWord(theFont.GetSize(), theIndent);
    DumpWord(theFont.myMetrics[0], theIndent);
    DumpWord(theFont.myMetrics[1], theIndent);
    DumpWord(4, theIndent);
    DumpWord(theFont.myMetrics[3], theIndent);
    DumpWord(theFont.myMeasureValue, theIndent);
}

void DumpPosition(const zPosition& thePosition, int theIndent)
{
    DumpLong(thePosition.myOffset, theIndent);
    DumpLong(uint32_t(thePosition.myParagraphIndex), theIndent);
    DumpWord(thePosition.myOffsetInParagraph, theIndent);
    DumpLong(uint32_t(thePosition.myLineIndex), theIndent);
}

void DumpRun(const zRun& theRun, int theIndent)
{
    DumpWord(theRun.myStart, theIndent);
    DumpWord(theRun.myLength, theIndent);
    // The run's group encloses the one DumpStyling opens, so a styled run shows two nested pairs
    // of braces and an unstyled one an empty pair.
    DumpBegin();
    if (theRun.myStyling)
        DumpStyling(*theRun.myStyling, theIndent);
    DumpEnd();
}

void DumpStyling(const zStyling& theStyling, int theIndent)
{
    DumpBegin();
    // GetKind has to agree with the object's real class, because the casts below are unchecked.
    // Other kinds print just the style id before the reference count and table index.
    switch (theStyling.GetKind()) {
    case zStyling::EmbeddedKind:
        DumpEmbedded(static_cast<const zEmbeddedStyling&>(theStyling), theIndent);
        break;
    case zStyling::ParagraphKind:
        DumpParagraphStyling(static_cast<const zParagraphStyling&>(theStyling), theIndent);
        break;
    case zStyling::TextKind:
        DumpTextStyling(static_cast<const zTextStyling&>(theStyling), theIndent);
        break;
    default:
        DumpWord(uint16_t(theStyling.GetStyleId()), theIndent);
        break;
    }
    DumpLong(uint32_t(theStyling.GetRefCount()), theIndent);
    DumpWord(theStyling.GetTableIndex(), theIndent);
    DumpEnd();
}
