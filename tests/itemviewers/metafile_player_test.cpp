// The picture player against streams written by hand from the format's tables: the compact
// encodings, the records that are skipped or eat a byte, the bounds that lines, buttons and shapes
// share, the arcs' end points, polygons, bitmaps; and hostile streams, which end as damaged (or
// simply end) without reading or writing past what they hold.

#include "itemviewers/metafile_player.h"

#include "itemviewers/color_table.h"
#include "itemviewers/invisible_button_pointer.h"
#include "platform/ui/bitmap.h"
#include "tests/itemviewers/recording_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A version-8 stream of 200 x 100 with theRecords after the header.
Bytes Picture(const Bytes& theRecords, uint8_t theVersion = 8)
{
    Bytes theBytes{theVersion, 200, 0, 100, 0};
    theBytes.insert(theBytes.end(), theRecords.begin(), theRecords.end());
    return theBytes;
}

// An RGB colour table, as a display without a palette has.
const zColorTable& RGBTable()
{
    static const zColorTable theTable(nullptr, zColorTable::DisplayCaps{});
    return theTable;
}

struct Played {
    zMetaFilePlayer::Outcome myOutcome;
    std::string myProblem;
    RecordingCanvas myCanvas;
    std::vector<zInvisibleButtonPointer> myButtons;
};

Played Play(const Bytes& theBytes, const zColorTable& theTable = RGBTable())
{
    Played thePlayed;
    MemoryPicture thePicture(theBytes);
    zMetaFilePlayer thePlayer(thePicture.Reader(), theTable, thePlayed.myCanvas, &thePlayed.myButtons);
    thePlayed.myOutcome = thePlayer.Play();
    thePlayed.myProblem = thePlayer.GetProblem();
    return thePlayed;
}

struct Case {
    const char* myName;
    Bytes myRecords;
    std::vector<std::string> myShapes;
};

const Case kCases[] = {
    {"a coordinate 0xFF 0x01 0x2C is 300", {33, 0xFF, 0x01, 0x2C, 2, 3, 4, 6}, {"rectangle 3,2,300,4"}},
    {"deltas 0x80 0xFF 0xFE and 0xFE are both -2",
     {37, 3, 10, 20, 0x80, 0xFF, 0xFE, 0xFE, 5, 0x80, 0x00, 0x07, 6},
     {"polyline 10,20 8,18 13,25"}},
    {"opcodes 1 to 5 and 18 are skipped without operands", {1, 2, 3, 4, 5, 18, 13, 1, 2, 3, 4, 6},
     {"line 1,2 3,4", "pixel 3,4 00000000"}},
    {"opcode 11 eats one byte", {11, 33, 13, 1, 2, 3, 4, 6}, {"line 1,2 3,4", "pixel 3,4 00000000"}},
    {"opcodes outside the table are skipped", {0x81, 0x61, 0xE3, 6}, {}},
    {"a fill-same rectangle after a line takes the line's points", {14, 1, 2, 30, 40, 193, 6},
     {"line 1,2 30,40", "pixel 30,40 00000000", "rectangle 1,2,31,41"}},
    {"an outline-same ellipse after a button takes the button's bounds", {27, 5, 6, 7, 8, 163, 6},
     {"comment 42 49 05 00 06 00 07 00 08 00", "ellipse 5,6,7,8"}},
    {"a rounded rectangle keeps its corners for the next same one", {34, 0, 0, 20, 10, 4, 3, 194, 6},
     {"round rectangle 0,0,20,10 corners 4,3", "round rectangle 0,0,21,11 corners 4,3"}},
    {"opcode 28 fills without the one more pixel", {28, 1, 1, 9, 9, 2, 2, 6},
     {"round rectangle 1,1,9,9 corners 2,2"}},
    // Start 0, extent 90: P1 (90 degrees) the right end of the horizontal axis, P2 (0) the bottom
    // of the vertical one; the device bounds grow by one to the right and down.
    {"an arc from 0 for 90 degrees", {36, 0, 0, 100, 50, 0, 0, 90, 0, 6}, {"arc 0,0,101,51 from 100,25 to 50,50"}},
    {"a filled arc is a pie, and a same arc reads its angles", {68, 0, 0, 100, 50, 0, 0, 90, 0, 196, 90, 0, 90, 0, 6},
     {"pie 0,0,101,51 from 100,25 to 50,50", "pie 0,0,101,51 from 50,0 to 100,25"}},
    {"an outline polygon whose last point is its first is closed", {37, 4, 0, 0, 10, 0, 0, 10, 0xF6, 0xF6, 6},
     {"polygon 0,0 10,0 10,10 0,0"}},
    {"a filled polygon is a polygon, and a same one reuses its points", {69, 3, 0, 0, 10, 0, 0, 10, 197, 6},
     {"polygon 0,0 10,0 10,10", "polygon 0,0 10,0 10,10"}},
    {"a polygon of no points reads its first and draws nothing", {37, 0, 9, 9, 13, 1, 1, 2, 2, 6},
     {"line 1,1 2,2", "pixel 2,2 00000000"}},
    {"a polygon of one point draws nothing", {37, 1, 9, 9, 6}, {}},
    {"text at its point in the current font", {17, 41, 12, 1, 21, 4, 5, 2, 'H', 'i', 6}, {"text 4,5 \"Hi\""}},
    {"records after the end are not played", {6, 33, 1, 2, 3, 4}, {}},
    {"an opcode 0 inside the content is a filler", {0, 0, 33, 1, 2, 3, 4}, {"rectangle 1,2,3,4"}},
    {"a stream without an end stops at its end", {33, 1, 2, 3, 4}, {"rectangle 1,2,3,4"}},
    // The text's length runs past the content: what is missing reads as 0, and the stream ends.
    {"a count beyond the bytes reads zeros and ends", {21, 1, 1, 200, 'A'}, {std::string("text 1,1 \"A") + std::string(199, '\0') + "\""}},
};

}   // namespace

TEST(MetaFilePlayer, PlaysEachRecordAsTheFormatTablesSay)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        const Played thePlayed = Play(Picture(c.myRecords));
        EXPECT_EQ(thePlayed.myOutcome, zMetaFilePlayer::Outcome::Played) << thePlayed.myProblem;
        EXPECT_EQ(thePlayed.myCanvas.Shapes(), c.myShapes);
    }
}

TEST(MetaFilePlayer, AVersionBelowEightDrawsNothing)
{
    const Played thePlayed = Play(Picture({33, 1, 2, 3, 4, 6}, 7));
    EXPECT_EQ(thePlayed.myOutcome, zMetaFilePlayer::Outcome::OldVersion);
    EXPECT_TRUE(thePlayed.myCanvas.myLines.empty());
    MemoryPicture thePicture(Picture({}, 7));
    const zMetaFilePlayer::Header theHeader = zMetaFilePlayer::ReadHeader(thePicture.Reader());
    EXPECT_EQ(theHeader.myVersion, 7);
    EXPECT_EQ(theHeader.myWidth, 0);
    EXPECT_EQ(theHeader.myHeight, 0);
}

TEST(MetaFilePlayer, TheHeaderGivesTheSizeAndTheFrameIsThePictureWhileItPlays)
{
    MemoryPicture thePicture(Bytes{9, 0x2C, 0x01, 0x80, 0x00, 6});
    const zMetaFilePlayer::Header theHeader = zMetaFilePlayer::ReadHeader(thePicture.Reader());
    EXPECT_EQ(theHeader.myWidth, 300);
    EXPECT_EQ(theHeader.myHeight, 128);

    // A canvas whose frame is seen at the first drawing.
    struct FrameCanvas : RecordingCanvas {
        void Rectangle(const cRect&) override { mySeen = GetClipRect(); }
        cRect mySeen;
    } theCanvas;
    MemoryPicture theDrawing(Picture({33, 1, 2, 3, 4, 6}));
    zMetaFilePlayer(theDrawing.Reader(), RGBTable(), theCanvas).Play();
    EXPECT_EQ(theCanvas.mySeen, cRect(0, 0, 200, 100));
    EXPECT_EQ(theCanvas.myClip, cRect(0, 0, 1000, 1000)) << "the frame is put back";
}

TEST(MetaFilePlayer, ColoursPensAndFontsChangeOnlyWhenARecordChangesThem)
{
    // Colour 19 (kOVWinRed), then two outline rectangles (one pen), a width of 0 (no outline), a
    // fill; and a font number of 40 or more is one of the program's families.
    const Played thePlayed = Play(Picture({7, 19, 33, 0, 0, 5, 5, 33, 1, 1, 6, 6, 9, 0, 33, 2, 2, 7, 7, 65, 0, 0, 4, 4,
                                           8, 0, 17, 40, 14, 1, 21, 0, 0, 1, 'x', 6}));
    const std::vector<std::string> theExpected{
        "text colour 000000FF", "brush 02000000", "pen 1 000000FF", "rectangle 0,0,5,5", "rectangle 1,1,6,6",
        "pen 0 02000000",       "rectangle 2,2,7,7", "brush 000000FF", "rectangle 0,0,5,5", "background 00FFFFFF",
        "font 1040 14 1",       "text 0,0 \"x\""};
    EXPECT_EQ(thePlayed.myCanvas.myLines, theExpected);
}

TEST(MetaFilePlayer, InvisibleButtonsAreCommentsAndAreCollected)
{
    const Played thePlayed = Play(Picture({27, 10, 20, 0xFF, 0x01, 0x2C, 40, 6}));
    ASSERT_EQ(thePlayed.myButtons.size(), 1u);
    EXPECT_EQ(thePlayed.myButtons[0].myX1, 10);
    EXPECT_EQ(thePlayed.myButtons[0].myY1, 20);
    EXPECT_EQ(thePlayed.myButtons[0].myX2, 300);
    EXPECT_EQ(thePlayed.myButtons[0].myY2, 40);
    EXPECT_EQ(thePlayed.myButtons[0].myWord, 0);
    EXPECT_EQ(thePlayed.myCanvas.Shapes(), std::vector<std::string>{"comment 42 49 0A 00 14 00 2C 01 28 00"});
}

TEST(MetaFilePlayer, BitmapRowsArePackedTopFirstAndStoredBottomUpAtTheStride)
{
    // 3 x 2 pixels, rows of 3 bytes: the top row three literals, the bottom one a run of 3; a run
    // of 128 in a third bitmap is cut at its row, and a -128 header skips its byte.
    const Played thePlayed = Play(Picture({25, 4, 5, 3, 2, 3, 4, 2, 10, 11, 12, 2, 0xFE, 7,
                                           25, 0, 0, 2, 1, 2, 4, 0x80, 9, 0x81, 5, 6}));
    ASSERT_EQ(thePlayed.myOutcome, zMetaFilePlayer::Outcome::Played) << thePlayed.myProblem;
    ASSERT_EQ(thePlayed.myCanvas.myBitmaps.size(), 2u);
    const RecordingCanvas::Bitmap& theFirst = thePlayed.myCanvas.myBitmaps[0];
    EXPECT_EQ(thePlayed.myCanvas.Shapes()[0], "bitmap 4,5,7,7");
    EXPECT_EQ(theFirst.myBits, (Bytes{7, 7, 7, 0, 10, 11, 12, 0}));
    EXPECT_EQ(theFirst.myUsage, cBitmap::DIB_RGB_COLORS);
    ASSERT_EQ(theFirst.myInfo.size(), 1064u);
    EXPECT_EQ(theFirst.myInfo[0], 40);
    EXPECT_EQ(theFirst.myInfo[4], 3);
    EXPECT_EQ(theFirst.myInfo[8], 2);
    EXPECT_EQ(theFirst.myInfo[12], 1);
    EXPECT_EQ(theFirst.myInfo[14], 8);
    // Entry 19 of the bitmap's table is the colour table's red, as blue, green, red.
    EXPECT_EQ((Bytes(theFirst.myInfo.begin() + 40 + 19 * 4, theFirst.myInfo.begin() + 40 + 19 * 4 + 3)), (Bytes{0, 0, 0xFF}));
    EXPECT_EQ(thePlayed.myCanvas.myBitmaps[1].myBits, (Bytes{5, 5, 0, 0}));
}

TEST(MetaFilePlayer, AFourBitBitmapCarriesItsSixteenIndexesAsPaletteIndexesOnAPaletteDisplay)
{
    cProfile* theNoProfile = nullptr;
    const zColorTable thePalette(theNoProfile, zColorTable::DisplayCaps{1, 8, 0x0100, 256});
    ASSERT_EQ(thePalette.GetMode(), zColorTable::PaletteIndex);
    Bytes theRecords{26, 0, 0, 3, 1, 2};
    for (uint8_t i = 0; i < 16; ++i)
        theRecords.push_back(uint8_t(100 + i));
    theRecords.insert(theRecords.end(), {2, 1, 0x12, 0x30, 6});
    const Played thePlayed = Play(Picture(theRecords), thePalette);
    ASSERT_EQ(thePlayed.myCanvas.myBitmaps.size(), 1u);
    const RecordingCanvas::Bitmap& theBitmap = thePlayed.myCanvas.myBitmaps[0];
    EXPECT_EQ(theBitmap.myUsage, cBitmap::DIB_PAL_COLORS);
    EXPECT_EQ(theBitmap.myInfo[14], 4);
    EXPECT_EQ(theBitmap.myInfo[40], 100);
    EXPECT_EQ(theBitmap.myInfo[40 + 15 * 2], 115);
    EXPECT_EQ(theBitmap.myBits, (Bytes{0x12, 0x30, 0, 0}));
}

TEST(MetaFilePlayer, HostileBitmapsEndThePictureAsDamagedAndKeepWhatWasDrawn)
{
    struct Hostile {
        const char* myName;
        Bytes myRecords;
        const char* myProblem;
    };
    const Hostile kHostile[] = {
        {"a bitmap larger than a picture may hold", {33, 1, 1, 2, 2, 25, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 33, 5, 5, 6, 6},
         "a bitmap of 65535 x 65535 pixels is larger than a picture may hold"},
        {"a bitmap of 2049 x 2048", {33, 1, 1, 2, 2, 25, 0, 0, 0xFF, 0x08, 0x01, 0xFF, 0x08, 0x00, 0xFF, 0x08, 0x01},
         "a bitmap of 2049 x 2048 pixels is larger than a picture may hold"},
        {"rows shorter than the width", {33, 1, 1, 2, 2, 25, 0, 0, 8, 1, 7, 1, 0, 0}, "a bitmap of 8 x 1 pixels has rows of 7 bytes, 8 needed"},
        {"four-bit rows shorter than the width", {33, 1, 1, 2, 2, 26, 0, 0, 9, 1, 4}, "a bitmap of 9 x 1 pixels has rows of 4 bytes, 5 needed"},
    };
    for (const Hostile& c : kHostile) {
        SCOPED_TRACE(c.myName);
        const Played thePlayed = Play(Picture(c.myRecords));
        EXPECT_EQ(thePlayed.myOutcome, zMetaFilePlayer::Outcome::Damaged);
        EXPECT_EQ(thePlayed.myProblem, c.myProblem);
        EXPECT_EQ(thePlayed.myCanvas.Shapes(), std::vector<std::string>{"rectangle 1,1,2,2"});
    }
}

TEST(MetaFilePlayer, ABitmapWhoseRowsRunPastTheContentStopsAtItsEnd)
{
    // 2000 rows announced, one given: the rest reads as nothing, and the bitmap is drawn once.
    const Played thePlayed = Play(Picture({25, 0, 0, 1, 0xFF, 0x07, 0xD0, 4, 2, 0, 9}));
    EXPECT_EQ(thePlayed.myOutcome, zMetaFilePlayer::Outcome::Played);
    ASSERT_EQ(thePlayed.myCanvas.myBitmaps.size(), 1u);
    EXPECT_EQ(thePlayed.myCanvas.myBitmaps[0].myBits.size(), 2000u * 4);
    EXPECT_EQ(thePlayed.myCanvas.myBitmaps[0].myBits[1999 * 4], 9) << "the top row is the block's last";
}
