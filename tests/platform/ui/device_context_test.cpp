/*
 * Draws through a device context on a small bitmap and reads the pixels back. myCanvas starts out
 * white, so any other colour counts as ink, and InkedColumns and HasInkIn turn that into checks of
 * where text and lines landed. Expected text positions are worked out from the context's own
 * metrics, which keeps them independent of the font's real size. Further tests cover block copies,
 * device-independent bitmaps, coordinate conversion, recorded pictures and a context that can
 * measure but not draw.
 */
#include "platform/ui/device_context.h"

#include "platform/core/library_errors.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/colors.h"
#include "platform/ui/picture.h"
#include "tests/fixtures/ui/ui_test.h"

#include <array>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class DeviceContextTest : public cUiTest {
protected:
    cBitmap myCanvas{100, 60, kWhite};

    // The columns [first, last] where anything but white was drawn in row theY; {-1, -1} when none.
    std::pair<int, int> InkedColumns(int theY)
    {
        int theFirst = -1, theLast = -1;
        for (int x = 0; x < myCanvas.GetWidth(); ++x)
            if (myCanvas.GetPixel(x, theY) != kWhite) {
                if (theFirst < 0)
                    theFirst = x;
                theLast = x;
            }
        return {theFirst, theLast};
    }
    // The right and bottom edges are left out, so cRect(0, 0, 100, 60) searches the whole canvas.
    bool HasInkIn(const cRect& theRect)
    {
        for (int y = theRect.GetTop(); y < theRect.GetBottom(); ++y)
            for (int x = theRect.GetLeft(); x < theRect.GetRight(); ++x)
                if (myCanvas.GetPixel(x, y) != kWhite)
                    return true;
        return false;
    }
};

TEST_F(DeviceContextTest, ColourValuesResolveThroughThePaletteAndTheSystemTable)
{
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), kWhite);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    cDeviceContext theDC(myCanvas);
    theDC.FillRect(cRect(0, 0, 10, 10), PALETTEINDEX(8));
    EXPECT_EQ(myCanvas.GetPixel(5, 5), RGB(192, 220, 192));
    const COLORREF theOwn[] = {RGB(1, 2, 3)};
    SetPaletteEntries(8, theOwn);
    // 0x01000008 is PALETTEINDEX(8) written out; entry 8 now holds the test's own colour.
    theDC.FillRect(cRect(10, 0, 20, 10), 0x01000008);
    // The palette is not part of theDC, so the test puts it back itself. The pixel keeps the
    // colour that was looked up when it was drawn.
    ResetPalette();
    EXPECT_EQ(myCanvas.GetPixel(15, 5), RGB(1, 2, 3));
    theDC.FillRect(cRect(0, 0, 10, 10), kColorNone);
    EXPECT_EQ(myCanvas.GetPixel(5, 5), RGB(192, 220, 192)) << "the colour none draws nothing";
}

TEST_F(DeviceContextTest, SettersAnswerThePreviousValue)
{
    cDeviceContext theDC(myCanvas);
    EXPECT_EQ(theDC.SetTextColor(RGB(1, 1, 1)), kBlack);
    EXPECT_EQ(theDC.SetTextColor(RGB(2, 2, 2)), RGB(1, 1, 1));
    EXPECT_EQ(theDC.SetBkColor(RGB(3, 3, 3)), kWhite);
    EXPECT_EQ(theDC.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(theDC.SetROP2(R2_XORPEN), R2_COPYPEN);
    cPen thePen(2, RGB(9, 9, 9), 1000);
    // A new context's pen compares equal to a default cPen, which also serves to put it back on
    // the next line.
    EXPECT_EQ(theDC.SelectPen(thePen), cPen());
    EXPECT_EQ(theDC.SelectPen(cPen()), thePen);
    cFont theFont(1046, 12, cFont::Bold);
    cFont thePrevious = theDC.SelectFont(theFont);
    {
        cFontSelection theScope(theDC, cFont(1048, 20, 0));
        EXPECT_EQ(theDC.GetFont().GetFamily(), 1048);
    }
    EXPECT_EQ(theDC.GetFont().GetFamily(), 1046) << "the scope put the font back";
    EXPECT_EQ(thePrevious.GetFamily(), cFont::kDefaultFamily);
}

TEST_F(DeviceContextTest, TabbedTextUsesTheStopsThenTheDefaultInterval)
{
    cDeviceContext theDC(myCanvas);
    int32_t b = theDC.GetTextWidth("b");
    // With no stops given, tabs fall every 8 average character widths.
    int32_t theDefault = 8 * theDC.GetTextMetrics().tmAveCharWidth;
    const int32_t kOne[] = {30};
    const int32_t kTwo[] = {10, 45};
    // The low 16 bits of the extent are the width and the high 16 bits the height.
    EXPECT_EQ(theDC.GetTabbedTextExtent("\tb", {}) & 0xFFFF, static_cast<uint32_t>(theDefault + b));
    // A single stop of 30 repeats at 30, 60 and so on, so the second tab ends at 60.
    EXPECT_EQ(theDC.GetTabbedTextExtent("\t\tb", kOne) & 0xFFFF, static_cast<uint32_t>(60 + b)) << "one stop repeats";
    // Two stops are used as they stand: the first tab goes to 10, the second to 45.
    EXPECT_EQ(theDC.GetTabbedTextExtent("\t\tb", kTwo) & 0xFFFF, static_cast<uint32_t>(45 + b));
    EXPECT_EQ(theDC.GetTabbedTextExtent("b", kTwo) >> 16, static_cast<uint32_t>(theDC.GetTextMetrics().tmHeight));
    // Drawn at x 20 with the origin at 0, the tab goes to the stop at 45.
    theDC.SetBkMode(TRANSPARENT);
    uint32_t theExtent = theDC.TabbedTextOut(20, 0, "\tI", kTwo, 0);
    // At x 20 the stop at 10 is already behind. The extent counts from the starting x, so the tab
    // adds 45 - 20 = 25.
    EXPECT_EQ(theExtent & 0xFFFF, static_cast<uint32_t>(25 + theDC.GetTextWidth("I")));
    EXPECT_FALSE(HasInkIn(cRect(0, 0, 45, 20)));
    EXPECT_TRUE(HasInkIn(cRect(45, 0, 55, 20)));
}

TEST_F(DeviceContextTest, DrawTextAlignsInTheRectangle)
{
    struct Case {
        const char* myName;
        uint16_t myFlags;
    };
    const Case kCases[] = {{"left", DT_LEFT}, {"centred", DT_CENTER}, {"right", DT_RIGHT}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // Each case gets a fresh white canvas, put in place before the context is made on it.
        myCanvas = cBitmap(100, 60, kWhite);
        cDeviceContext theDC(myCanvas);
        cRect theBox(10, 0, 90, 40);
        cRect theMeasure = theBox;
        // DT_CALCRECT fits theMeasure to the text and draws nothing, so the canvas is still white
        // for the ink checks.
        int32_t theHeight = theDC.DrawText("Hi", theMeasure, DT_CALCRECT | DT_SINGLELINE);
        EXPECT_EQ(theHeight, theDC.GetTextMetrics().tmHeight);
        EXPECT_EQ(theMeasure.GetWidth(), theDC.GetTextWidth("Hi"));
        theDC.DrawText("Hi", theBox, static_cast<uint16_t>(c.myFlags | DT_SINGLELINE | DT_VCENTER));
        // The box is 80 wide, from 10 to 90. A text 12 wide would start at 10, at 10 + 68 / 2 = 44
        // or at 90 - 12 = 78.
        int32_t theExpectedLeft = c.myFlags == DT_LEFT ? 10 : c.myFlags == DT_CENTER ? 10 + (80 - theMeasure.GetWidth()) / 2 : 90 - theMeasure.GetWidth();
        // Row 20 is the middle of the box, so a vertically centred line crosses it.
        auto [theFirst, theLast] = InkedColumns(20);
        EXPECT_GE(theFirst, theExpectedLeft);
        EXPECT_LE(theLast, theExpectedLeft + theMeasure.GetWidth());
        // A glyph's ink may begin a little right of its cell, so up to 3 pixels are allowed.
        EXPECT_LE(theFirst - theExpectedLeft, 3);
        EXPECT_FALSE(HasInkIn(cRect(0, 0, 100, (40 - theHeight) / 2))) << "vertically centred";
    }
}

TEST_F(DeviceContextTest, DrawTextBreaksWordsAndTakesMnemonicMarks)
{
    cDeviceContext theDC(myCanvas);
    int32_t theLine = theDC.GetTextMetrics().tmHeight;
    // Two pixels more than "alpha" needs, so "beta" has to go to a second line.
    cRect theNarrow(0, 0, theDC.GetTextWidth("alpha") + 2, 60);
    EXPECT_EQ(theDC.DrawText("alpha beta", theNarrow, DT_WORDBREAK | DT_CALCRECT), 2 * theLine);
    // CR LF and a lone LF each end one line.
    EXPECT_EQ(theDC.DrawText("one\r\ntwo\nthree", cRect(0, 0, 100, 60), DT_LEFT), 3 * theLine);
    cRect theMeasure(0, 0, 100, 20);
    theDC.DrawText("&Save && go", theMeasure, DT_CALCRECT | DT_SINGLELINE);
    // The single ampersand marks a mnemonic and takes no width, while the doubled one stands for
    // one ampersand.
    EXPECT_EQ(theMeasure.GetWidth(), theDC.GetTextWidth("Save & go"));
    cRect theRaw(0, 0, 100, 20);
    // DT_NOPREFIX makes the ampersand plain text, so it counts in the width.
    theDC.DrawText("&Save", theRaw, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(theRaw.GetWidth(), theDC.GetTextWidth("&Save"));
}

TEST_F(DeviceContextTest, XorLineDrawnTwiceLeavesNothing)
{
    cDeviceContext theDC(myCanvas);
    // XOR with white flips each colour bit: white turns black, and a second pass turns it white
    // again.
    theDC.SetROP2(R2_XORPEN);
    theDC.SelectPen(cPen(1, kWhite));
    const cPoint kCorner[] = {{0, 5}, {20, 5}, {20, 25}};
    theDC.Polyline(kCorner);
    EXPECT_EQ(myCanvas.GetPixel(10, 5), kBlack);
    // Drawn by both segments, the corner would have flipped back to white.
    EXPECT_EQ(myCanvas.GetPixel(20, 5), kBlack) << "the joint is drawn once, not twice";
    EXPECT_EQ(myCanvas.GetPixel(20, 25), kWhite) << "the end point is not drawn";
    theDC.Polyline(kCorner);
    EXPECT_FALSE(HasInkIn(cRect(0, 0, 100, 60)));
}

TEST_F(DeviceContextTest, BlockCopyMovesABandWithinTheImage)
{
    cDeviceContext theDC(myCanvas);
    theDC.FillRect(cRect(0, 0, 100, 10), RGB(255, 0, 0));
    theDC.FillRect(cRect(0, 10, 100, 20), RGB(0, 255, 0));
    // Overlapping: rows 0..19 move down by 10.
    theDC.BitBlt(0, 10, 100, 20, theDC, 0, 0, SRCCOPY);
    EXPECT_EQ(myCanvas.GetPixel(50, 15), RGB(255, 0, 0));
    // Row 25 comes from row 15, which the copy itself overwrites with red. A plain top-down copy
    // in place would read that red, so green proves the source was kept intact.
    EXPECT_EQ(myCanvas.GetPixel(50, 25), RGB(0, 255, 0));
    cBitmap theSource(10, 10, RGB(0, 0, 255));
    cDeviceContext theSourceDC(theSource);
    theDC.BitBlt(40, 40, 10, 10, theSourceDC, 0, 0, SRCCOPY);
    EXPECT_EQ(myCanvas.GetPixel(45, 45), RGB(0, 0, 255));
    theDC.BitBlt(40, 40, 10, 10, theSourceDC, 0, 0, SRCAND);
    // Blue AND blue is blue, so the pixel does not change.
    EXPECT_EQ(myCanvas.GetPixel(45, 45), RGB(0, 0, 255));
    // BLACKNESS paints black whatever the source holds.
    theDC.BitBlt(0, 40, 10, 10, theSourceDC, 0, 0, BLACKNESS);
    EXPECT_EQ(myCanvas.GetPixel(5, 45), kBlack);
}

TEST_F(DeviceContextTest, StretchDIBitsReadsBottomUpRowsThroughTheColourTable)
{
    // 2 x 2 at 8 bits: the first stored row is the bottom one. Table: 0 red, 1 green, 2 blue.
    std::vector<uint8_t> theInfo(40 + 256 * 4, 0);
    // The header fields, little-endian: size 40, width 2, height 2, 1 plane, 8 bits a pixel. The
    // colour count at offset 32 stays 0, which stands for the full table of 256.
    theInfo[0] = 40;
    theInfo[4] = 2;
    theInfo[8] = 2;
    theInfo[12] = 1;
    theInfo[14] = 8;
    // Table entries are stored as blue, green, red and a fourth byte that stays 0.
    auto SetEntry = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        theInfo[40 + 4 * i] = b;
        theInfo[41 + 4 * i] = g;
        theInfo[42 + 4 * i] = r;
    };
    SetEntry(0, 255, 0, 0);
    SetEntry(1, 0, 255, 0);
    SetEntry(2, 0, 0, 255);
    const std::vector<uint8_t> theBits = {0, 1, 0, 0, 2, 2, 0, 0};   // rows padded to 4 bytes
    cDeviceContext theDC(myCanvas);
    // Each source pixel becomes a 10 by 10 block, so the points read below lie in different
    // blocks. The result is the number of source rows.
    EXPECT_EQ(theDC.StretchDIBits(10, 10, 20, 20, 0, 0, 2, 2, theBits, theInfo, cBitmap::DIB_RGB_COLORS), 2);
    EXPECT_EQ(myCanvas.GetPixel(12, 12), RGB(0, 0, 255)) << "top row: the second stored row";
    EXPECT_EQ(myCanvas.GetPixel(12, 27), RGB(255, 0, 0));
    EXPECT_EQ(myCanvas.GetPixel(27, 27), RGB(0, 255, 0));

    // Three bytes do not fill even one padded row of 4.
    const std::vector<uint8_t> theShortBits = {0, 1, 0};
    EXPECT_THROW(theDC.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, theShortBits, theInfo, 0), xResourceNotLoaded);
    std::vector<uint8_t> theHugeTable = theInfo;
    // Offset 32 is the little-endian colour count: 1 + 2 * 256 = 513, while 8 bits can tell just
    // 256 apart.
    theHugeTable[32] = 0x01;
    theHugeTable[33] = 0x02;   // 513 colours for 8 bits
    EXPECT_THROW(theDC.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, theBits, theHugeTable, 0), xResourceNotLoaded);
    // One byte short of the 40-byte header.
    EXPECT_THROW(theDC.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, theBits, std::span<const uint8_t>(theInfo.data(), 39), 0),
                 xResourceNotLoaded);
}

TEST_F(DeviceContextTest, ShapesFillInsideTheirOutline)
{
    cDeviceContext theDC(myCanvas);
    theDC.SelectBrush(cBrush(RGB(255, 0, 0)));
    theDC.SelectPen(cPen(1, RGB(0, 0, 255)));
    theDC.Rectangle(cRect(0, 0, 10, 10));
    EXPECT_EQ(myCanvas.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(myCanvas.GetPixel(9, 9), RGB(0, 0, 255));
    EXPECT_EQ(myCanvas.GetPixel(10, 10), kWhite) << "right and bottom edges lie outside";
    EXPECT_EQ(myCanvas.GetPixel(5, 5), RGB(255, 0, 0));

    // A pie from 3 o'clock counter-clockwise to 12 o'clock: the upper right quarter.
    theDC.SelectPen(cPen(1, kColorNone));
    // The ellipse has its centre at (60, 20). The first point lies to its right and the second
    // above it, which fixes the two edges of the slice.
    theDC.Pie(cRect(40, 0, 81, 41), cPoint(80, 20), cPoint(60, 0));
    EXPECT_EQ(myCanvas.GetPixel(70, 10), RGB(255, 0, 0));
    EXPECT_EQ(myCanvas.GetPixel(50, 30), kWhite);
    EXPECT_EQ(myCanvas.GetPixel(50, 10), kWhite);

    // The slanted side runs from (0, 39) to (20, 59): (3, 55) lies below it, inside, and (18, 42)
    // above it, outside.
    const cPoint kTriangle[] = {{0, 59}, {20, 59}, {0, 39}};
    theDC.Polygon(kTriangle);
    EXPECT_EQ(myCanvas.GetPixel(3, 55), RGB(255, 0, 0));
    EXPECT_EQ(myCanvas.GetPixel(18, 42), kWhite);

    // Raised means light on the top and left edges and shadow on the bottom and right.
    theDC.Draw3DRect(cRect(85, 0, 95, 10), cDeviceContext::Border3D::Raised);
    EXPECT_EQ(myCanvas.GetPixel(85, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(myCanvas.GetPixel(94, 9), GetSysColor(COLOR_BTNSHADOW));
    theDC.SetBkColor(RGB(7, 8, 9));
    theDC.FillWithBackground(cRect(85, 20, 95, 30));
    EXPECT_EQ(myCanvas.GetPixel(90, 25), RGB(7, 8, 9));
}

TEST_F(DeviceContextTest, FocusRectangleDrawnTwiceGoesAway)
{
    cDeviceContext theDC(myCanvas);
    // The frame is drawn by inverting, so drawing it again at the same place restores what was
    // there.
    theDC.DrawFocusRect(cRect(10, 10, 30, 20));
    EXPECT_TRUE(HasInkIn(cRect(10, 10, 30, 11)));
    EXPECT_FALSE(HasInkIn(cRect(11, 11, 29, 19)));
    theDC.DrawFocusRect(cRect(10, 10, 30, 20));
    EXPECT_FALSE(HasInkIn(cRect(0, 0, 100, 60)));
}

TEST_F(DeviceContextTest, ConversionsFailOutsideDeviceCoordinates)
{
    cDeviceContext theDC(myCanvas);
    theDC.SetOrigin(cPoint(100, 1000));
    cPoint thePoints[2] = {{150, 1010}, {0, 0}};
    ASSERT_TRUE(theDC.LPtoDP(thePoints, 2));
    // The device point is the logical point less the origin: 150 - 100 = 50 and 1010 - 1000 = 10.
    EXPECT_EQ(thePoints[0], cPoint(50, 10));
    EXPECT_EQ(thePoints[1], cPoint(-100, -1000));
    // 40000 - 100 = 39900 is more than a signed 16-bit coordinate can hold.
    cPoint theFar(40000, 0);
    EXPECT_FALSE(theDC.LPtoDP(&theFar));
    EXPECT_EQ(theFar, cPoint(40000, 0)) << "a failed conversion changes nothing";
    // The count of 1 converts just the first point back.
    ASSERT_TRUE(theDC.DPtoLP(thePoints, 1));
    EXPECT_EQ(thePoints[0], cPoint(150, 1010));
    theDC.FillRect(cRect(100, 1000, 110, 1010), kBlack);
    EXPECT_EQ(myCanvas.GetPixel(5, 5), kBlack) << "logical coordinates drawn at their device place";
}

TEST_F(DeviceContextTest, PictureRecordsDrawingAndComments)
{
    cPicture thePicture;
    EXPECT_FALSE(thePicture.IsValid());
    {
        // The recorder has its own block, so it is finished before the picture is checked and
        // drawn.
        cDeviceContext theRecorder(thePicture);
        theRecorder.FillRect(cRect(0, 0, 5, 5), RGB(0, 128, 0));
        // Two leading bytes, then four little-endian 16-bit numbers: 1, 2, 3 and 4, ten bytes in
        // all.
        const uint8_t kComment[] = {0x42, 0x49, 1, 0, 2, 0, 3, 0, 4, 0};
        EXPECT_EQ(theRecorder.Escape(kEscapeComment, kComment), 1);
        // One byte short, so it is refused, and the count of one comment below shows that it was
        // not recorded.
        EXPECT_EQ(theRecorder.Escape(kEscapeComment, std::span<const uint8_t>(kComment, 9)), 0);
    }
    ASSERT_TRUE(thePicture.IsValid());
    ASSERT_EQ(thePicture.GetComments().size(), 1u);
    EXPECT_EQ(thePicture.GetComments()[0], (cPicture::Comment{1, 2, 3, 4}));
    cDeviceContext theDC(myCanvas);
    // The recorded square of 5 by 5 lands at columns 20 to 24 and then 40 to 44, so column 32
    // between them stays white.
    thePicture.Draw(theDC, 20, 20);
    thePicture.Draw(theDC, 40, 20);
    EXPECT_EQ(myCanvas.GetPixel(22, 22), RGB(0, 128, 0));
    EXPECT_EQ(myCanvas.GetPixel(42, 22), RGB(0, 128, 0));
    EXPECT_EQ(myCanvas.GetPixel(32, 22), kWhite);
}

TEST_F(DeviceContextTest, TheDisplayIsTrueColourWithoutAPalette)
{
    std::unique_ptr<cDeviceContext> theInfo = cDeviceContext::CreateInformationContext();
    EXPECT_EQ(theInfo->GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
    // Cut to 16 bits, both -1 and 65535 give 0xFFFF, so either answer passes.
    EXPECT_EQ(static_cast<uint16_t>(theInfo->GetDeviceCaps(NUMCOLORS)), 0xFFFF);
    // The product is the full colour depth, however it is split between planes and bits.
    EXPECT_EQ(theInfo->GetDeviceCaps(PLANES) * theInfo->GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_GT(theInfo->GetTextWidth("measure"), 0);
    theInfo->FillRect(cRect(0, 0, 10, 10), kBlack);   // draws nowhere
    // There is no surface behind this context, so the fill leaves nothing to read back.
    EXPECT_EQ(theInfo->GetPixel(1, 1), kColorNone);
}

}   // namespace
