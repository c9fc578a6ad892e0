/*
 * Decodes the record stream and turns each record into canvas calls. Play reads the header and
 * then loops: one opcode byte goes to PlayRecord, which picks a handler, and the handler reads its
 * own operands, so it must take exactly the bytes of its record or the rest is read out of step.
 * Colours, pen width, font, bounds, corner sizes and polygon points persist between records,
 * because later records draw with them or repeat the last shape. A handler that gives up leaves a
 * text in myProblem, from which Play derives its outcome.
 */
#include "itemviewers/metafile_player.h"

#include "itemviewers/color_table.h"
#include "itemviewers/element_reader.h"
#include "itemviewers/invisible_button_pointer.h"
#include "itemviewers/metafile_canvas.h"
#include "platform/core/error.h"
#include "platform/ui/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum Opcode : uint8_t {
    kFiller = 0,
    kEnd = 6,
    kForeground = 7,
    kBackground = 8,
    kPenWidth = 9,
    kIgnoredByte = 11,
    // The First and Last pairs are inclusive ranges: 13 to 16 all draw a line, 21 to 24 all draw
    // text.
    kFirstLine = 13,
    kLastLine = 16,
    kFont = 17,
    kFontToo = 19,
    kFontAlso = 20,
    kFirstText = 21,
    kLastText = 24,
    kBitmap8 = 25,
    kBitmap4 = 26,
    kButton = 27,
    kRoundedFill = 28,
};

// The shape opcodes: the low five bits the shape, the high three the verb.
enum Shape : uint8_t { kRectangle = 1, kRoundRect = 2, kEllipse = 3, kArc = 4, kPolygon = 5 };
constexpr uint8_t kShapeMask = 0x1F;
// For example 0x21 outlines a rectangle, 0x43 fills an ellipse, and 0xA1 outlines a rectangle
// again with the bounds read last.
constexpr uint8_t kOutline = 0x20, kFill = 0x40, kSame = 0x80;

// The pen the drawing pen is made with: one pixel, colour number 8 (black), and the value the
// class library takes after the colour.
constexpr uint8_t kInitialColor = 8;
constexpr uint32_t kPenReserved = 1000;
// A font number of 40 or more names one of the program's own families.
constexpr uint16_t kFirstProgramFont = 40;
constexpr uint32_t kMaxFontSize = 1000;
// The comment record's tag, "BI" read as a little-endian word.
constexpr uint16_t kButtonTag = 0x4942;
constexpr uint32_t kInfoHeaderSize = 40;

// Rounds half away from zero, as the arcs' end points are rounded.
int32_t RoundAway(double theValue)
{
    // The cast cuts toward zero, so the half is added on the value's own side: 2.5 gives 3 and
    // -2.5 gives -3.
    return static_cast<int32_t>(theValue >= 0 ? theValue + 0.5 : theValue - 0.5);
}

// The point at theDegrees on the ellipse of centre (theX, theY) and radii theRX, theRY. The format
// turns its angles by 90 degrees, t = (a - 90) * 2 pi / 360: 0 is the bottom of the vertical axis
// and 90 the right end of the horizontal one.
cPoint ArcPoint(int32_t theX, int32_t theY, int32_t theRX, int32_t theRY, int32_t theDegrees)
{
    constexpr double kPi = 3.1415926535;
    // The sine is negated because y grows downwards. With centre (50, 50) and radii 20 and 10, 180
    // degrees gives t = pi / 2 and the point (50, 40), the top of the ellipse.
    const double t = (theDegrees - 90) * 2 * kPi / 360;
    return cPoint(theX + RoundAway(theRX * std::cos(t)), theY + RoundAway(-theRY * std::sin(t)));
}

// Stores the low 16 bits, least significant byte first: 300 becomes 2C 01. The vector must already
// reach theAt + 2, as nothing here makes it grow.
void PutU16(std::vector<uint8_t>& theBytes, size_t theAt, uint32_t theValue)
{
    theBytes[theAt] = uint8_t(theValue);
    theBytes[theAt + 1] = uint8_t(theValue >> 8);
}

void PutU32(std::vector<uint8_t>& theBytes, size_t theAt, uint32_t theValue)
{
    PutU16(theBytes, theAt, theValue & 0xFFFF);
    PutU16(theBytes, theAt + 2, theValue >> 16);
}

}   // namespace

zMetaFilePlayer::Header zMetaFilePlayer::ReadHeader(zReader& theReader)
{
    Header theHeader;
    // Rewinding makes the call repeatable: the pane reads the header when it is made and every
    // replay reads it again. Afterwards the reader stands at the first record, unless the version
    // was too old.
    theReader.Rewind();
    theHeader.myVersion = theReader.ReadByte();
    if (theHeader.myVersion < kMinimumVersion)
        return theHeader;
    theHeader.myWidth = uint16_t(theReader.ReadByte() | (theReader.ReadByte() << 8));
    theHeader.myHeight = uint16_t(theReader.ReadByte() | (theReader.ReadByte() << 8));
    return theHeader;
}

zMetaFilePlayer::zMetaFilePlayer(zReader& theReader, const zColorTable& theTable, zMetaFileCanvas& theCanvas,
                                 std::vector<zInvisibleButtonPointer>* theButtons)
    : myReader(theReader), myTable(theTable), myCanvas(theCanvas), myButtons(theButtons),
      myPenColor(theTable.GetColor(kInitialColor)), myFillColor(theTable.GetColor(kInitialColor))
{
}

zMetaFilePlayer::Outcome zMetaFilePlayer::Play()
{
    const Header theHeader = ReadHeader(myReader);
    myVersion = theHeader.myVersion;
    if (myVersion < kMinimumVersion)
        return Outcome::OldVersion;
    // The clip is narrowed to the picture, so that records with coordinates beyond its size leave
    // the surroundings alone. The former clip is put back after the loop.
    const cRect theFrame = myCanvas.GetClipRect();
    myCanvas.SetClipRect(cRect(0, 0, theHeader.myWidth, theHeader.myHeight));
    myCanvas.SetTransparentText();
    for (;;) {
        myOpcode = ReadByte();
        if (!PlayRecord(myOpcode))
            break;
    }
    // A damaged stream comes through here too, so the canvas gets its defaults and its clip back
    // after either kind of ending.
    myCanvas.RestoreDefaults();
    myCanvas.SetClipRect(theFrame);
    // PlayRecord's false means a plain end as well as damage, and only the text tells them apart;
    // a problem must therefore never be an empty string.
    return myProblem.empty() ? Outcome::Played : Outcome::Damaged;
}

uint8_t zMetaFilePlayer::ReadByte()
{
    return myReader.ReadByte();
}

// 0x64 is 100 in one byte, and FF 01 2C is 0x012C, that is 300. The value 255 itself needs the
// long form, FF 00 FF.
int32_t zMetaFilePlayer::ReadUnsigned()
{
    const uint8_t theByte = ReadByte();
    if (theByte != 0xFF)
        return theByte;
    const uint8_t theHigh = ReadByte();
    return (theHigh << 8) | ReadByte();
}

// 0xFE is -2 and 80 01 00 is 256. Since 0x80 announces the long form, -128 has to be written as 80
// FF 80.
int32_t zMetaFilePlayer::ReadSigned()
{
    const uint8_t theByte = ReadByte();
    if (theByte != 0x80)
        return int8_t(theByte);
    const uint8_t theHigh = ReadByte();
    return int16_t((theHigh << 8) | ReadByte());
}

// Signed, and least significant byte first, unlike the long compact forms: A6 FF gives -90.
int32_t zMetaFilePlayer::ReadWord()
{
    const uint8_t theLow = ReadByte();
    return int16_t(theLow | (ReadByte() << 8));
}

// The four values stay until the next record that reads bounds. Lines and buttons read them too,
// so a repeated shape after a line takes the line's bounds.
void zMetaFilePlayer::ReadBounds()
{
    for (int32_t& theValue : myBounds)
        theValue = ReadUnsigned();
}

bool zMetaFilePlayer::PlayRecord(uint8_t theOpcode)
{
    switch (theOpcode) {
    // A zero between records is passed over; a zero read when nothing is left ends the replay as
    // played.
    case kFiller: return !myReader.AtEnd();
    case kEnd: return false;
    case kForeground: SetForeground(ReadByte()); return true;
    case kBackground: myCanvas.SetBkColor(myTable.GetColor(ReadByte())); return true;
    case kPenWidth: myPenWidth = ReadByte(); return true;
    case kIgnoredByte: ReadByte(); return true;
    case kFont:
    case kFontToo:
    case kFontAlso: ChangeFont(); return true;
    case kBitmap8: return DrawBitmap(false);
    case kBitmap4: return DrawBitmap(true);
    case kButton: DrawButton(); return true;
    case kRoundedFill: DrawRoundedFill(); return true;
    default: break;
    }
    if (theOpcode >= kFirstLine && theOpcode <= kLastLine)
        DrawLine();
    else if (theOpcode >= kFirstText && theOpcode <= kLastText)
        DrawText();
    else if (IsShapeOpcode(theOpcode))
        DrawShape(theOpcode);
    return true;
}

bool zMetaFilePlayer::IsShapeOpcode(uint8_t theOpcode) const
{
    const uint8_t theShape = theOpcode & kShapeMask, theVerb = theOpcode & ~kShapeMask;
    // Exactly one of outline and fill must be set: 0x61 has both and 0x81 has neither, so both are
    // turned down.
    const bool isVerb = theVerb == kOutline || theVerb == kFill || theVerb == (kSame | kOutline) || theVerb == (kSame | kFill);
    return isVerb && theShape >= kRectangle && theShape <= kPolygon;
}

// Pen and fill colour change together. The text colour goes to the canvas at once, while pen and
// brush wait until a record that draws selects them.
void zMetaFilePlayer::SetForeground(uint8_t theIndex)
{
    const COLORREF theColor = myTable.GetColor(theIndex);
    myPenColor = theColor;
    myFillColor = theColor;
    myCanvas.SetTextColor(theColor);
}

void zMetaFilePlayer::ChangeFont()
{
    uint16_t theNumber = ReadByte();
    const uint8_t theSize = ReadByte(), theStyle = ReadByte();
    // Number 40 becomes kProgramFamilyBase + 40, and 39 stays 39. The values are only stored here;
    // DrawText makes the font from them.
    if (theNumber >= kFirstProgramFont)
        theNumber = uint16_t(theNumber + cFont::kProgramFamilyBase);
    myFontNumber = theNumber;
    // A size the class library cannot make keeps the one before.
    if (theSize != 0 && theSize <= kMaxFontSize)
        myFontSize = theSize;
    myFontStyle = theStyle;
}

void zMetaFilePlayer::DrawLine()
{
    ReadBounds();
    Select(cPen(myPenWidth, myPenColor, kPenReserved));
    const cPoint theFrom(myBounds[0], myBounds[1]), theTo(myBounds[2], myBounds[3]);
    myCanvas.Line(theFrom, theTo);
    // A line leaves its last point out: it is set apart, so that both ends show.
    myCanvas.SetPixel(theTo, myPenColor);
}

void zMetaFilePlayer::DrawText()
{
    const int32_t theX = ReadUnsigned(), theY = ReadUnsigned();
    // The length is a single byte, so a text has at most 255 characters; a length of 0 reads no
    // more bytes.
    std::string theText(ReadByte(), '\0');
    for (char& theChar : theText)
        theChar = char(ReadByte());
    const cFont theFont(myFontNumber, myFontSize, myFontStyle);
    // The comparison is with the font last put into the canvas, so font records that repeat the
    // same values cause no new selection. Before any font record, number 0 in size 10 is used.
    if (!mySelectedFont || !mySelectedFont->IsEqual(theFont)) {
        myCanvas.SelectFont(theFont);
        mySelectedFont = theFont;
    }
    myCanvas.TextOut(cPoint(theX, theY), theText);
}

bool zMetaFilePlayer::DrawBitmap(bool theIsFourBit)
{
    const int32_t theX = ReadUnsigned(), theY = ReadUnsigned();
    const uint32_t theWidth = uint32_t(ReadUnsigned()), theHeight = uint32_t(ReadUnsigned());
    const uint32_t theRowBytes = uint32_t(ReadUnsigned());
    std::array<uint8_t, 16> theIndexes{};
    // The four-bit form carries 16 colour table indexes between the row length and the rows, one
    // for each pixel value.
    if (theIsFourBit)
        for (uint8_t& theIndex : theIndexes)
            theIndex = ReadByte();
    const uint32_t theBits = theIsFourBit ? 4 : 8;
    const std::string theSize = std::to_string(theWidth) + " x " + std::to_string(theHeight);
    // The product cannot overflow 32 bits: two sides of 32767 give 1073676289.
    if (theWidth > kMaxBitmapSide || theHeight > kMaxBitmapSide || theWidth * theHeight > kMaxBitmapPixels)
        return Damaged("a bitmap of " + theSize + " pixels is larger than a picture may hold");
    // Bits are rounded up to whole bytes: 5 pixels of four bits are 20 bits and need 3 bytes.
    const uint32_t theNeeded = (theWidth * theBits + 7) / 8;
    if (theRowBytes < theNeeded)
        return Damaged("a bitmap of " + theSize + " pixels has rows of " + std::to_string(theRowBytes) + " bytes, "
                       + std::to_string(theNeeded) + " needed");
    // Rows are kept at the device-independent stride, whatever the stream's row length: a stream's
    // rows may be shorter than that.
    const uint32_t theStride = ((theWidth * theBits + 31) / 32) * 4;
    std::vector<uint8_t> theBlock(size_t(theStride) * theHeight, 0);
    // Rows come top first; the block is bottom-up.
    for (uint32_t theRow = 0; theRow < theHeight; ++theRow) {
        // The first row goes into the block's last stride. For a stride of 12, rows of 10 bytes
        // leave two bytes zero and rows of 20 are cut at 12. When the content runs out, the loop
        // ends without damage: the rows unpacked so far are drawn and the others stay zero.
        if (!ReadPackedRow(theBlock.data() + size_t(theHeight - 1 - theRow) * theStride, std::min(theRowBytes, theStride)))
            break;
    }
    // This test comes after the rows, so that an empty bitmap has still consumed its operands and
    // the next opcode is found.
    if (theWidth == 0 || theHeight == 0)
        return true;

    const bool isPalette = myTable.GetMode() == zColorTable::PaletteIndex;
    const uint32_t theEntries = theIsFourBit ? 16 : 256;
    // Room for the larger of the two table forms: palette mode stores 2 bytes for an entry, the
    // other mode 4.
    std::vector<uint8_t> theInfo(kInfoHeaderSize + 256 * 4, 0);
    PutU32(theInfo, 0, kInfoHeaderSize);
    PutU32(theInfo, 4, theWidth);
    // These are the fields of a BITMAPINFOHEADER. A positive height declares the rows bottom-up,
    // which is the order the block was filled in; the fields left at zero mean no compression and
    // a full colour table.
    PutU32(theInfo, 8, theHeight);
    PutU16(theInfo, 12, 1);
    PutU16(theInfo, 14, theBits);
    for (uint32_t i = 0; i < theEntries; ++i) {
        const uint8_t theIndex = theIsFourBit ? theIndexes[i] : uint8_t(i);
        if (isPalette) {
            PutU16(theInfo, kInfoHeaderSize + i * 2, theIndex);
            continue;
        }
        // A display without a palette gets the colour table's own colours for the indexes.
        const COLORREF theColor = myTable.GetColor(theIndex);
        const size_t theAt = kInfoHeaderSize + i * 4;
        // An RGBQUAD holds blue, green, red and a reserved byte, the reverse of a COLORREF's
        // order; the fourth byte keeps its zero.
        theInfo[theAt] = GetBValue(theColor);
        theInfo[theAt + 1] = GetGValue(theColor);
        theInfo[theAt + 2] = GetRValue(theColor);
    }
    try {
        myCanvas.StretchDIBits(theX, theY, int32_t(theWidth), int32_t(theHeight), theBlock, theInfo,
                               isPalette ? cBitmap::DIB_PAL_COLORS : cBitmap::DIB_RGB_COLORS);
    } catch (const cError& theError) {
        return Damaged(std::string("a bitmap cannot be drawn: ") + theError.what());
    }
    return true;
}

// Unpacks one run-length coded row, which begins with the count of its packed bytes. A header n of
// 0 to 127 copies the next n + 1 bytes; -1 to -127 repeats the next byte 1 - n times. With a count
// of 6, the bytes 02 0A 0B 0C FE 07 give 0A 0B 0C 07 07 07.
bool zMetaFilePlayer::ReadPackedRow(uint8_t* theRow, uint32_t theCapacity)
{
    const uint32_t theCount = uint32_t(ReadUnsigned());
    uint32_t theConsumed = 0, theOut = 0;
    auto Put = [&](uint8_t theByte, uint32_t theRepeat) {
        // A full row leaves no room and takes nothing more, but the packed bytes are still read,
        // which keeps the stream in step for the next row.
        const uint32_t theRoom = theCapacity - std::min(theOut, theCapacity), theTaken = std::min(theRepeat, theRoom);
        if (theTaken == 0)
            return;
        std::memset(theRow + theOut, theByte, theTaken);
        theOut += theTaken;
    };
    while (theConsumed < theCount && !myReader.AtEnd()) {
        const int8_t theHeader = int8_t(ReadByte());
        ++theConsumed;
        if (theHeader >= 0) {
            for (int i = 0; i <= theHeader; ++i, ++theConsumed)
                Put(ReadByte(), 1);
        } else if (theHeader != -128) {
            Put(ReadByte(), uint32_t(1 - theHeader));
            ++theConsumed;
        } else {
            // A header of -128 writes nothing, yet the byte after it is consumed and counted.
            ReadByte();
            ++theConsumed;
        }
    }
    // Tells whether content follows, not whether this row was whole: a row that ends exactly with
    // the content returns false too.
    return !myReader.AtEnd();
}

void zMetaFilePlayer::DrawButton()
{
    ReadBounds();
    // Ten bytes: the tag, then the four bounds as 16-bit words from offset 2. The comment goes to
    // the canvas in every replay, while the list is filled only when the caller gave one.
    std::vector<uint8_t> theRecord(10, 0);
    PutU16(theRecord, 0, kButtonTag);
    for (size_t i = 0; i < myBounds.size(); ++i)
        PutU16(theRecord, 2 + i * 2, uint32_t(myBounds[i]));
    myCanvas.Comment(theRecord);
    if (myButtons)
        myButtons->emplace_back(myBounds[0], myBounds[1], myBounds[2], myBounds[3]);
}

void zMetaFilePlayer::DrawRoundedFill()
{
    // A local array, so that this record leaves myBounds and the corner sizes as they were for a
    // later repeated shape. The rectangle is used as read, without the ordering and widening of
    // BoundsRect.
    int32_t theValues[6];
    for (int32_t& theValue : theValues)
        theValue = ReadUnsigned();
    Select(cPen(1, kColorNone));
    Select(cBrush(myFillColor));
    myCanvas.RoundRect(cRect(theValues[0], theValues[1], theValues[2], theValues[3]), theValues[4], theValues[5]);
}

cRect zMetaFilePlayer::BoundsRect(bool theIsFill) const
{
    // Filling leaves the right and bottom edges out: one more makes the fill cover the outline's.
    const int32_t theMore = theIsFill ? 1 : 0;
    // The corners may come in either order: bounds of 30, 40, 10, 20 give (10, 20, 30, 40) for an
    // outline and (10, 20, 31, 41) for a fill.
    return cRect(std::min(myBounds[0], myBounds[2]), std::min(myBounds[1], myBounds[3]),
                 std::max(myBounds[0], myBounds[2]) + theMore, std::max(myBounds[1], myBounds[3]) + theMore);
}

void zMetaFilePlayer::DrawShape(uint8_t theOpcode)
{
    const uint8_t theShape = theOpcode & kShapeMask;
    const bool isSame = (theOpcode & kSame) != 0, isOutline = (theOpcode & kOutline) != 0;
    // A polygon has operands of its own, so it must branch off before any bounds are read.
    if (theShape == kPolygon) {
        DrawPolygon(isSame, isOutline);
        return;
    }
    // A repeated shape brings neither bounds nor corner sizes and uses the ones read last. A
    // repeated arc still brings its two angles, which DrawArc reads in both cases.
    if (!isSame) {
        ReadBounds();
        if (theShape == kRoundRect) {
            myCornerWidth = ReadUnsigned();
            myCornerHeight = ReadUnsigned();
        }
    }
    PrepareShape(isOutline);
    switch (theShape) {
    case kRectangle: myCanvas.Rectangle(BoundsRect(!isOutline)); break;
    case kRoundRect: myCanvas.RoundRect(BoundsRect(!isOutline), myCornerWidth, myCornerHeight); break;
    case kEllipse: myCanvas.Ellipse(BoundsRect(!isOutline)); break;
    case kArc: DrawArc(isOutline); break;
    default: break;
    }
}

void zMetaFilePlayer::DrawArc(bool theIsOutline)
{
    // The angles are read before the conversion can fail, so that giving up does not leave them to
    // be taken for opcodes.
    const int32_t theStart = ReadWord(), theExtent = ReadWord();
    cPoint theCorners[2] = {cPoint(myBounds[0], myBounds[1]), cPoint(myBounds[2], myBounds[3])};
    if (!myCanvas.LPtoDP(theCorners, 2))
        return;
    const int32_t theLeft = theCorners[0].GetX(), theTop = theCorners[0].GetY();
    // One more on each side takes in the last pixel column and row. Device corners (10, 10) and
    // (50, 30) give right 51 and bottom 31, and by whole division centre (30, 20) and radii 20 and
    // 10.
    const int32_t theRight = theCorners[1].GetX() + 1, theBottom = theCorners[1].GetY() + 1;
    const int32_t theX = (theLeft + theRight) / 2, theY = (theTop + theBottom) / 2;
    const int32_t theRX = (theRight - theLeft) / 2, theRY = (theBottom - theTop) / 2;
    // The end of the sweep is passed first and its start second. With that ellipse, start 0 and
    // extent 90 give (50, 20) and then (30, 30).
    const cPoint theFirst = ArcPoint(theX, theY, theRX, theRY, theStart + theExtent);
    const cPoint theSecond = ArcPoint(theX, theY, theRX, theRY, theStart);
    myCanvas.DeviceArc(cRect(theLeft, theTop, theRight, theBottom), theFirst, theSecond, !theIsOutline);
}

void zMetaFilePlayer::DrawPolygon(bool theIsSame, bool theIsOutline)
{
    if (!theIsSame) {
        const uint8_t theCount = ReadByte();
        myPoints.assign(std::max<size_t>(theCount, 1), cPoint());
        myPointsFit = true;
        // The starting point is read even when the count is 0; the list is then emptied below, and
        // repeating that polygon draws nothing.
        int32_t theX = ReadUnsigned(), theY = ReadUnsigned();
        for (size_t i = 0; i < theCount; ++i) {
            if (i > 0) {
                // Each delta counts from the point before: 10, 10 followed by 5, -3 gives 15, 7.
                // The sum stays in logical coordinates, and only the stored copy is converted.
                theX += ReadSigned();
                theY += ReadSigned();
            }
            myPoints[i] = cPoint(theX, theY);
            // The conversion stands left of the &&, so it is made for every point, even after one
            // has failed.
            myPointsFit = myCanvas.LPtoDP(&myPoints[i], 1) && myPointsFit;
        }
        if (theCount == 0)
            myPoints.clear();
    }
    // Applies to repeats as well: a polygon with a point that did not fit stays undrawn until a
    // new one is read.
    if (myPoints.size() < 2 || !myPointsFit)
        return;
    PrepareShape(theIsOutline);
    const bool isOpen = myPoints.front().GetX() != myPoints.back().GetX() || myPoints.front().GetY() != myPoints.back().GetY();
    // An outline whose ends differ is left open. A closed outline, and every fill, goes out as a
    // polygon.
    if (theIsOutline && isOpen)
        myCanvas.DevicePolyline(myPoints);
    else
        myCanvas.DevicePolygon(myPoints);
}

void zMetaFilePlayer::PrepareShape(bool theIsOutline)
{
    if (theIsOutline) {
        Select(cBrush::None());
        // An outline of width 0 gets the same colourless pen that fills use.
        Select(myPenWidth != 0 ? cPen(myPenWidth, myPenColor, kPenReserved) : cPen(1, kColorNone));
        return;
    }
    Select(cPen(1, kColorNone));
    Select(cBrush(myFillColor));
}

void zMetaFilePlayer::Select(const cPen& thePen)
{
    // The first selection finds nothing remembered and goes through. The pane makes a new player
    // for each replay, so what is remembered belongs to the canvas in use.
    if (mySelectedPen && *mySelectedPen == thePen)
        return;
    myCanvas.SelectPen(thePen);
    mySelectedPen = thePen;
}

void zMetaFilePlayer::Select(const cBrush& theBrush)
{
    if (mySelectedBrush && *mySelectedBrush == theBrush)
        return;
    myCanvas.SelectBrush(theBrush);
    mySelectedBrush = theBrush;
}

// Returns false so that a handler can pass it straight up to Play's loop. The pane sets the text
// between "The picture is damaged: " and a full stop, so it should start in lower case and end
// without one.
bool zMetaFilePlayer::Damaged(std::string theProblem)
{
    myProblem = std::move(theProblem);
    return false;
}
