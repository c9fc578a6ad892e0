/*
 * Exercises a scrolling text view in a pane 200 pixels wide: its scroll units and ranges, the
 * shifting of tab stops, the clamping of points and the cutting of pages. Where lines matter, a
 * test lays out a fixed layout first, lends it to the view by pointer, and sets the document
 * height separately. The scroll units are worked out from these only when SetScrollUnits is
 * called.
 */
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/text/fixed_layout.h"
#include "text/font.h"
#include "text/text_panorama.h"

#include <gtest/gtest.h>

namespace {

class TextPanoramaTest : public cPaneTest {
protected:
    zTextPanorama& Make(int32_t theHeight = 100)
    {
        // A second call destroys the panorama of the first, so a reference kept from an earlier
        // Make dangles.
        myPanorama = std::make_unique<zTextPanorama>(myWindow.get(), nullptr, PaneBox(0, 0, 200, theHeight));
        myPanorama->SetDocumentRect(1, cRect(0, 0, 200, 0));
        return *myPanorama;
    }
    void TearDown() override
    {
        // The panorama was built on myWindow, so it goes before the base fixture is taken down.
        myPanorama.reset();
        cPaneTest::TearDown();
    }
    std::unique_ptr<zTextPanorama> myPanorama;
};

std::string Paragraphs(int theCount)
{
    std::string theText;
    for (int theIndex = 0; theIndex < theCount; ++theIndex)
        theText += "line\r";
    return theText;
}

TEST_F(TextPanoramaTest, TheVerticalScrollUnitIsTheAverageLineHeightNoHigherThanTheView)
{
    zFont theFont;
    theFont.myMetrics[0] = 12;
    theFont.myMetrics[1] = 2;
    theFont.myMeasureValue = 7;

    cFixedLayout theLayout(Paragraphs(120), 200);
    theLayout.Lay();
    zTextPanorama& thePanorama = Make();
    thePanorama.SetLineMetrics(theFont);
    EXPECT_EQ(thePanorama.GetScrollUnit(SB_VERT), 18) << "no lines yet: the font's line height";
    thePanorama.SetLayout(&theLayout);
    thePanorama.SetDocumentHeight(2400);
    thePanorama.SetScrollUnits();
    // 2400 pixels over 120 lines average 20, which fits into the view's 100.
    EXPECT_EQ(thePanorama.GetScrollUnit(SB_VERT), 20);
    EXPECT_EQ(thePanorama.GetScrollUnit(SB_HORZ), 7);

    zTextPanorama& theLow = Make(15);
    theLow.SetLayout(&theLayout);
    theLow.SetLineMetrics(theFont);
    theLow.SetDocumentHeight(2400);
    theLow.SetScrollUnits();
    // The average is still 20, but a unit may not exceed the 15-pixel view.
    EXPECT_EQ(theLow.GetScrollUnit(SB_VERT), 15);
    theLow.SetDocumentHeight(100);   // not more than the number of lines
    theLow.SetScrollUnits();
    // 100 pixels over 120 lines give no whole pixel per line, so the font's height is used, here
    // without the cap of 15.
    EXPECT_EQ(theLow.GetScrollUnit(SB_VERT), 18);
}

TEST_F(TextPanoramaTest, APartialLastUnitCanBeScrolledTo)
{
    cFixedLayout theLayout(Paragraphs(120), 200);
    theLayout.Lay();
    zTextPanorama& thePanorama = Make();
    thePanorama.SetLayout(&theLayout);
    thePanorama.SetScrollUnits(7, 20);
    thePanorama.SetDocumentHeight(2410);
    // 2310 / 20 is 115 with 10 pixels left over, and these need step 116; below, 2300 divides
    // evenly into 115.
    EXPECT_EQ(thePanorama.GetScrollRange(SB_VERT), (2410 - 100) / 20 + 1);
    thePanorama.SetDocumentHeight(2400);
    EXPECT_EQ(thePanorama.GetScrollRange(SB_VERT), (2400 - 100) / 20);
}

TEST_F(TextPanoramaTest, TabStopsMoveWithTheTextStartAndPointsAreClampedIntoTheDocument)
{
    const std::vector<int32_t> theStops = {36, 72, 108, 144};
    // 36 - 50 is negative, so that stop is dropped; 72, 108 and 144 become 22, 58 and 94.
    EXPECT_EQ(zTextPanorama::ShiftTabStops(theStops, 50), (std::vector<int32_t>{22, 58, 94}));
    EXPECT_TRUE(zTextPanorama::ShiftTabStops(theStops, 200).empty());

    zTextPanorama& thePanorama = Make();
    EXPECT_EQ(thePanorama.ClampToDocument(cPoint(5, 5)), cPoint(0, 0)) << "an empty document";
    thePanorama.SetDocumentHeight(300);
    // The far edges are exclusive: a height of 300 ends at 299 and a width of 200 at 199.
    EXPECT_EQ(thePanorama.ClampToDocument(cPoint(-5, 400)), cPoint(0, 299));
    EXPECT_EQ(thePanorama.ClampToDocument(cPoint(250, 10)), cPoint(199, 10));
}

TEST_F(TextPanoramaTest, PagesEndAtLineBoundaries)
{
    cFixedLayout theLayout(Paragraphs(10), 200);   // ten lines of 18 pixels
    theLayout.Lay();
    zTextPanorama& thePanorama = Make();
    thePanorama.SetLayout(&theLayout);
    thePanorama.SetDocumentHeight(theLayout.GetDocumentHeight());
    const cPoint thePage(200, 50);
    // Two lines fill 36 of the 50 pixels and a third would end at 54, so each page takes two lines
    // and ten lines need five pages.
    EXPECT_EQ(thePanorama.GetPageCount(thePage), 5);
    EXPECT_EQ(thePanorama.GetPageRect(1, thePage), cRect(0, 0, 200, 36));
    EXPECT_EQ(thePanorama.GetPageRect(2, thePage), cRect(0, 36, 200, 72));
    EXPECT_EQ(thePanorama.GetPageRect(5, thePage), cRect(0, 144, 200, 180));
    EXPECT_EQ(thePanorama.ClampPageSize(cPoint(500, 500)), cPoint(200, 100)) << "no larger than the view";
}

} // namespace
