/*
 * Checks scrolling panes: the arithmetic between document and view, the pixels moved and painted
 * by a scroll, the scroll bars around a panorama, panes that scroll together, and the division of
 * a document into pages. The test document is striped by row number, so a pixel's colour tells
 * which rows it can have come from. Scroll positions count units, not pixels; with the stripes'
 * unit of 10, position 12 puts document row 120 at the top of the view. A document rectangle has
 * to be set before there is a range to scroll in.
 */
#include "platform/ui/panorama.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/device_context.h"
#include "platform/ui/grid_pane.h"
#include "platform/ui/multi_scroll_pane.h"
#include "platform/ui/print_job.h"
#include "platform/ui/scroller_pane.h"
#include "platform/ui/pane_peer.h"
#include "tests/fixtures/ui/pane_test_window.h"

#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

namespace {

// A document of horizontal stripes: row y is red on even tens and blue on odd ones, drawn from
// document coordinates, so any pixel tells which document row it shows.
class cStripedPanorama : public cPanorama {
public:
    // Both scroll units are 10 pixels, the same as a stripe's height, so a vertical step of one
    // unit swaps the two colours.
    cStripedPanorama(cView* theEnclosure, const cPaneGeometry& theGeometry, std::vector<cRect>* theDraws = nullptr)
        : cPanorama(theEnclosure, nullptr, theGeometry, 10, 10), myDraws(theDraws) {}

    void Draw(cDeviceContext& theDC, const cRect& theUpdate) override
    {
        if (myDraws)
            myDraws->push_back(theUpdate);
        // The start is rounded down to a whole stripe: an update from row 35 begins at 35 / 10 *
        // 10 = 30, and 30 / 10 = 3 is odd, so blue. Starting at 35 itself would shift the stripes
        // and break the link between row and colour.
        for (int32_t y = theUpdate.GetTop() / 10 * 10; y < theUpdate.GetBottom(); y += 10)
            theDC.FillRect(cRect(theUpdate.GetLeft(), y, theUpdate.GetRight(), y + 10),
                           (y / 10) % 2 ? RGB(0, 0, 255) : RGB(255, 0, 0));
    }
    void OnActivated() override { myNotices.push_back("activated"); }
    void OnDeactivated() override { myNotices.push_back("deactivated"); }
    void OnExtentChanged(const cRect&) override { myNotices.push_back("extent"); }

    // Borrowed and optional. It collects the update rectangles in document coordinates, so after
    // scrolling they differ from client coordinates by the scrolled distance.
    std::vector<cRect>* myDraws;
    std::vector<std::string> myNotices;
};

cPaneGeometry Box(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return PaneBox(x, y, w, h);
}

class PanoramaTest : public cPaneTest {};

TEST_F(PanoramaTest, VisibleRectangleFollowsTheScrollPositionInUnits)
{
    // With a view of 100 x 50, the ranges are (1000 - 50) / 10 = 95 vertically and (400 - 100) /
    // 10 = 30 horizontally. The range is thus the last position at which the view is still filled
    // by the document.
    cStripedPanorama thePanorama(myWindow.get(), Box(0, 0, 100, 50));
    thePanorama.SetDocumentRect(1, cRect(0, 0, 400, 1000));
    EXPECT_EQ(thePanorama.GetVisibleRect(), cRect(0, 0, 100, 50));
    EXPECT_EQ(thePanorama.GetScrollRange(SB_VERT), 95);
    EXPECT_EQ(thePanorama.GetScrollRange(SB_HORZ), 30);
    // The result tells whether the view moved: 1 here, and 0 for the same position again.
    EXPECT_EQ(thePanorama.ScrollTo(SB_VERT, 12), 1);
    EXPECT_EQ(thePanorama.GetVisibleRect(), cRect(0, 120, 100, 170));
    EXPECT_EQ(thePanorama.ScrollTo(SB_VERT, 12), 0) << "no move, no scroll";
    EXPECT_EQ(thePanorama.ScrollTo(SB_VERT, 500), 1);
    EXPECT_EQ(thePanorama.GetScrollPosition(SB_VERT), 95) << "clamped to the range";
    // The view now starts at 95 * 10 = 950, so document row 960 is client row 10. The next call
    // checks the way back with the same pair of points.
    EXPECT_EQ(thePanorama.LogicalToClient(cPoint(5, 960)), cPoint(5, 10));
    EXPECT_EQ(thePanorama.ClientToLogical(cPoint(5, 10)), cPoint(5, 960));
    // Units are whole and rounded down: 25 / 10 gives 2 and 139 / 10 gives 13.
    EXPECT_EQ(thePanorama.PointToUnits(cPoint(25, 139)), cPoint(2, 13));
    thePanorama.SetScrollStep(SB_VERT, 20);
    EXPECT_EQ(thePanorama.GetScrollUnit(SB_VERT), 20);
    EXPECT_EQ(thePanorama.GetScrollUnit(SB_HORZ), 10);
    // The top was 950, which is 47.5 steps of 20. It is rounded down to 47, so the view begins at
    // 47 * 20 = 940.
    EXPECT_EQ(thePanorama.GetVisibleRect().GetTop(), 940) << "the view keeps its place in whole new units";
    thePanorama.SetScrollStep(SB_VERT, 10);

    // A document that shrinks below the view puts the view back at its top.
    thePanorama.SetDocumentRect(1, cRect(0, 0, 100, 40));
    EXPECT_EQ(thePanorama.GetScrollPosition(SB_VERT), 0);
    EXPECT_EQ(thePanorama.GetScrollRange(SB_VERT), 0);
}

TEST_F(PanoramaTest, ScrollCodesMoveByLinesPagesAndToTheEnds)
{
    cStripedPanorama thePanorama(myWindow.get(), Box(0, 0, 100, 50));
    thePanorama.SetDocumentRect(1, cRect(0, 0, 400, 1000));
    struct Step {
        uint16_t myOrientation;
        uint16_t myCode;
        int32_t myThumb;
        int32_t myExpected;
    };
    // The steps build on each other, so their order matters. A page is one unit less than the
    // view: 5 - 1 = 4 vertically, taking 1 to 5 and 40 to 36, and 10 - 1 = 9 horizontally, taking
    // 0 to 9 and 30 to 21. Line up at position 0 stays at 0. The thumb value counts only for
    // SB_THUMBPOSITION.
    const Step kSteps[] = {
        {SB_VERT, SB_LINEDOWN, 0, 1},      {SB_VERT, SB_PAGEDOWN, 0, 5},   {SB_VERT, SB_LINEUP, 0, 4},
        {SB_VERT, SB_THUMBPOSITION, 40, 40}, {SB_VERT, SB_PAGEUP, 0, 36},  {SB_VERT, SB_BOTTOM, 0, 95},
        {SB_VERT, SB_TOP, 0, 0},           {SB_VERT, SB_LINEUP, 0, 0},     {SB_HORZ, SB_PAGERIGHT, 0, 9},
        {SB_HORZ, SB_RIGHT, 0, 30},        {SB_HORZ, SB_PAGELEFT, 0, 21},  {SB_HORZ, SB_LEFT, 0, 0},
    };
    for (const Step& s : kSteps) {
        // The orientation belongs in the trace because horizontal and vertical codes share their
        // values, as SB_PAGERIGHT and SB_PAGEDOWN do.
        SCOPED_TRACE(std::to_string(s.myOrientation) + " code " + std::to_string(s.myCode));
        thePanorama.Scroll(s.myOrientation, s.myCode, s.myThumb);
        EXPECT_EQ(thePanorama.GetScrollPosition(s.myOrientation), s.myExpected);
    }
    // Replaces the page of 4. The table left the vertical position at 0, so a page down gives 3,
    // and a page up from the end gives 95 - 3 = 92. The same scrolling is now reached through a
    // window message and through commands.
    thePanorama.SetPageStep(SB_VERT, 3);
    thePanorama.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(thePanorama.GetScrollPosition(SB_VERT), 3);
    EXPECT_EQ(thePanorama.HandleCommand(cPanorama::kCmdScrollBottom, nullptr, 1), 1);
    EXPECT_EQ(thePanorama.GetScrollPosition(SB_VERT), 95);
    thePanorama.HandleCommand(cPanorama::kCmdPageUp, nullptr, 1);
    EXPECT_EQ(thePanorama.GetScrollPosition(SB_VERT), 92);
}

TEST_F(PanoramaTest, ScrollingCopiesThePixelsAndPaintsOnlyWhatCameIntoView)
{
    std::vector<cRect> theDraws;
    cStripedPanorama thePanorama(myWindow.get(), Box(0, 0, 100, 50), &theDraws);
    thePanorama.SetDocumentRect(1, cRect(0, 0, 100, 1000));
    // Uses up the first full paint, so that theDraws holds only what the scroll causes.
    thePanorama.Update();
    theDraws.clear();
    // The view goes from rows 0-49 to rows 20-69. Rows 20-49 were already on show and are copied
    // up, which leaves rows 50-69 to be drawn.
    thePanorama.ScrollTo(SB_VERT, 2);   // 20 pixels
    thePanorama.Update();
    ASSERT_EQ(theDraws.size(), 1u);
    EXPECT_EQ(theDraws[0], cRect(0, 50, 100, 70)) << "only the strip that came into view, in document coordinates";
    // Client row 0 shows document row 20 (red), row 15 document row 35 (blue): copied pixels.
    EXPECT_EQ(thePanorama.GetImagePixel(5, 0), RGB(255, 0, 0));
    EXPECT_EQ(thePanorama.GetImagePixel(5, 15), RGB(0, 0, 255));
    EXPECT_EQ(thePanorama.GetImagePixel(5, 45), RGB(255, 0, 0)) << "painted: document row 65";

    // Without pixel copies everything is painted again.
    thePanorama.SetCanCopyPixels(false);
    theDraws.clear();
    thePanorama.ScrollTo(SB_VERT, 3);
    thePanorama.Update();
    ASSERT_EQ(theDraws.size(), 1u);
    // Position 3 shows rows 30 to 80, and all 50 of them are drawn although 40 were already on
    // show. Client row 0 is now row 30, an odd stripe, so blue.
    EXPECT_EQ(theDraws[0], cRect(0, 30, 100, 80));
    EXPECT_EQ(thePanorama.GetImagePixel(5, 0), RGB(0, 0, 255));
}

TEST_F(PanoramaTest, EraseBrushFillsBeforeDrawing)
{
    // Draws nothing of its own, so the colour read below can only come from the erase brush.
    class cBlank : public cPanorama {
    public:
        using cPanorama::cPanorama;
    };
    cBlank thePanorama(myWindow.get(), nullptr, Box(0, 0, 40, 40));
    thePanorama.SetEraseBrush(cBrush(RGB(0, 255, 255)));
    thePanorama.Repaint(1);
    EXPECT_EQ(thePanorama.GetImagePixel(20, 20), RGB(0, 255, 255));
}

TEST_F(PanoramaTest, ActivationNoticesFollowTheKeyboardFocus)
{
    cStripedPanorama theFirst(myWindow.get(), Box(0, 0, 50, 50));
    cStripedPanorama theSecond(myWindow.get(), Box(60, 0, 50, 50));
    myWindow->SetFocus();
    theFirst.TakeFocus();
    // Waiting here makes sure the first pane really had the focus; otherwise it might never be
    // activated and the order of its notices would prove nothing.
    ASSERT_TRUE(Driver().RunUntil([&] { return theFirst.HasFocus(); }));
    theSecond.TakeFocus();
    ASSERT_TRUE(Driver().RunUntil([&] { return theSecond.HasFocus(); }));
    // The full lists are compared, so a repeated notice would fail too, and so would an "extent"
    // notice in a test that sets no document.
    EXPECT_EQ(theFirst.myNotices, (std::vector<std::string>{"activated", "deactivated"}));
    EXPECT_EQ(theSecond.myNotices, (std::vector<std::string>{"activated"}));
}

TEST_F(PanoramaTest, ChildPanesMoveWithTheDocument)
{
    cStripedPanorama thePanorama(myWindow.get(), Box(0, 0, 100, 50));
    thePanorama.SetDocumentRect(1, cRect(0, 0, 100, 1000));
    // The position is given in the document, the frame rectangle in the view. After scrolling by
    // 18 * 10 = 180 the top is 200 - 180 = 20, while ClientToEnclosure still answers with the
    // document's 200 + 1 = 201.
    cPane theEmbedded(&thePanorama, nullptr, Box(10, 200, 20, 20));
    EXPECT_EQ(theEmbedded.GetFrameRect(), cRect(10, 200, 30, 220));
    thePanorama.ScrollTo(SB_VERT, 18);
    EXPECT_EQ(theEmbedded.GetFrameRect(), cRect(10, 20, 30, 40));
    EXPECT_EQ(theEmbedded.ClientToEnclosure(cPoint(1, 1)), cPoint(11, 201)) << "in the panorama's document";
}

TEST_F(PanoramaTest, ScrollerShowsABarOnlyWhileThereIsSomethingToScroll)
{
    cScrollerPane theScroller(myWindow.get(), nullptr, Box(0, 0, 200, 100), true, true);
    // The empty box doesn't matter: the scroller takes the pane in because it is its enclosure,
    // and stretches it over the interior.
    auto* thePanorama = new cStripedPanorama(&theScroller, Box(0, 0, 0, 0));
    ASSERT_EQ(theScroller.GetPane(), thePanorama);
    EXPECT_FALSE(theScroller.IsBarShown(SB_VERT));
    EXPECT_EQ(thePanorama->GetFrameRect(), cRect(0, 0, 200, 100));

    // 500 rows don't fit in 100, so the vertical bar appears. The 150 columns still fit beside it
    // in a width of 200, so the horizontal one stays away.
    thePanorama->SetDocumentRect(1, cRect(0, 0, 150, 500));
    EXPECT_TRUE(theScroller.IsBarShown(SB_VERT));
    EXPECT_FALSE(theScroller.IsBarShown(SB_HORZ));
    // The bar's width depends on the platform's style, so it is measured as the difference between
    // client and interior instead of being written as a number.
    int32_t theBar = theScroller.GetClientRect().GetWidth() - theScroller.GetInteriorRect().GetWidth();
    EXPECT_GT(theBar, 0);
    EXPECT_EQ(thePanorama->GetFrameRect().GetWidth(), 200 - theBar);
    EXPECT_EQ(thePanorama->GetScrollRange(SB_VERT), 40);

    // Scrolled to the end on purpose: when the document then shrinks to 80 rows, the position has
    // to return to 0, the bar goes, and the pane gets its full width back.
    thePanorama->ScrollTo(SB_VERT, 40);
    thePanorama->SetDocumentRect(1, cRect(0, 0, 150, 80));
    EXPECT_FALSE(theScroller.IsBarShown(SB_VERT));
    EXPECT_EQ(thePanorama->GetScrollPosition(SB_VERT), 0);
    EXPECT_EQ(thePanorama->GetFrameRect(), cRect(0, 0, 200, 100));
}

TEST_F(PanoramaTest, MovingTheBarScrollsThePanorama)
{
    cScrollerPane theScroller(myWindow.get(), nullptr, Box(0, 0, 200, 100), false, true);
    auto* thePanorama = new cStripedPanorama(&theScroller, Box(0, 0, 0, 0));
    thePanorama->SetDocumentRect(1, cRect(0, 0, 150, 500));
    // The horizontal bar is turned off for this scroller, so the search should meet the vertical
    // one. Its maximum of (500 - 100) / 10 = 40 confirms that it counts in units, not pixels.
    auto* theBar = theScroller.GetPanePeer().GetWidget()->findChild<QScrollBar*>();
    ASSERT_NE(theBar, nullptr);
    EXPECT_EQ(theBar->maximum(), 40);
    // Goes from the bar to the pane, the line step below from the pane to the bar. That the value
    // is 13 at the end shows that both sides keep one shared position.
    theBar->setValue(12);
    EXPECT_EQ(thePanorama->GetScrollPosition(SB_VERT), 12);
    thePanorama->Scroll(SB_VERT, SB_LINEDOWN);
    EXPECT_EQ(theBar->value(), 13) << "the bar follows the program's scrolling";
}

TEST_F(PanoramaTest, AttachedPaneFollowsOneAxisOnly)
{
    cScrollerPane theScroller(myWindow.get(), nullptr, Box(0, 20, 200, 100), true, true);
    auto* theBody = new cStripedPanorama(&theScroller, Box(0, 0, 0, 0));
    // A child of the window, not of the scroller, so it takes part in the scrolling only through
    // AttachPane. Its document is as wide as the body's, so a horizontal position means the same
    // columns in both.
    cStripedPanorama theHeader(myWindow.get(), Box(0, 0, 200, 20));
    theHeader.SetDocumentRect(0, cRect(0, 0, 800, 20));
    theBody->SetDocumentRect(1, cRect(0, 0, 800, 1000));
    theScroller.AttachPane(&theHeader, SB_HORZ);
    // The scroller's own pane comes first and attached panes follow it.
    EXPECT_EQ(theScroller.GetPanes(), (std::vector<cPanorama*>{theBody, &theHeader}));
    theBody->ScrollTo(SB_HORZ, 7);
    theBody->ScrollTo(SB_VERT, 9);
    EXPECT_EQ(theHeader.GetScrollPosition(SB_HORZ), 7);
    EXPECT_EQ(theHeader.GetScrollPosition(SB_VERT), 0);
    theScroller.DetachPane(&theHeader);
    // A detached pane keeps the position it had, so the header stays at 7 while the body goes back
    // to 3.
    theBody->ScrollTo(SB_HORZ, 3);
    EXPECT_EQ(theHeader.GetScrollPosition(SB_HORZ), 7);
}

TEST_F(PanoramaTest, MultiScrollPaneHoldsAHeaderThatFollowsTheGridHorizontally)
{
    cMultiScrollPane theFrame(myWindow.get(), cRect(0, 0, 200, 150));
    auto* theScroller = new cScrollerPane(&theFrame, nullptr, Box(0, 0, 0, 0), true, true);
    auto* theGrid = new cGridPane(theScroller, nullptr, Box(0, 0, 0, 0), 20, 16);
    auto* theHeader = new cStripedPanorama(&theFrame, Box(0, 0, 0, 0));
    theFrame.SetHeaderHeight(20);
    // The frame places its two parts one under the other: the header gets the top 20 rows, the
    // scroller the rest from 20 to 150.
    theFrame.SetPanes(theHeader, theScroller);
    theGrid->SetColumnCount(30);
    theGrid->SetRowCount(40);
    // Follows the two counts. The grid is then 30 * 20 = 600 pixels wide and 40 * 16 = 640 high,
    // more than the frame offers, so both bars appear.
    theGrid->ApplySizes();
    // Positions are passed on in units, so the header needs the grid's units of 20 and 16 and the
    // same width of 600; with its own 10 it would move half as far as the columns below it.
    theHeader->SetScrollUnits(20, 16);
    theHeader->SetDocumentRect(0, cRect(0, 0, 600, 20));
    theScroller->AttachPane(theHeader, SB_HORZ);
    EXPECT_EQ(theScroller->GetFrameRect(), cRect(0, 20, 200, 150));
    EXPECT_TRUE(theScroller->IsBarShown(SB_HORZ));
    EXPECT_TRUE(theScroller->IsBarShown(SB_VERT));
    theGrid->Scroll(SB_HORZ, SB_PAGERIGHT);
    theGrid->ScrollToRow(5);
    EXPECT_GT(theGrid->GetScrollPosition(SB_HORZ), 0);
    EXPECT_EQ(theHeader->GetScrollPosition(SB_HORZ), theGrid->GetScrollPosition(SB_HORZ));
    EXPECT_EQ(theHeader->GetVisibleRect().GetTop(), 0) << "the header scrolls horizontally only";
}

TEST_F(PanoramaTest, ScrollerCarriesSeveralPanesOnOnePairOfBars)
{
    // As a browser's scroll pane does: the header gets the horizontal amount only.
    class cBrowserScroller : public cScrollerPane {
    public:
        using cScrollerPane::cScrollerPane;
        // Receives both positions in units. The main pane is left out here and the loop serves the
        // panes that follow it; the header's vertical position is pinned to 0 while any other pane
        // would get both amounts.
        void ScrollPanes(int32_t h, int32_t v) override
        {
            for (cPanorama* thePane : GetPanes())
                if (thePane != GetPane()) {
                    thePane->ScrollTo(SB_HORZ, h);
                    thePane->ScrollTo(SB_VERT, thePane == myHeader ? 0 : v);
                }
        }
        cPanorama* myHeader = nullptr;
    };
    cBrowserScroller theScroller(myWindow.get(), nullptr, Box(0, 0, 200, 150), true, true);
    // With both edges given, the numbers are gaps: 20 at the top and none on the other sides, so
    // the grid fills the interior below the header. The header's own box uses gaps across but a
    // fixed height of 20.
    cPaneGeometry theBelow = PaneBox(0, 20, 0, 0, cPaneGeometry::FromStart | cPaneGeometry::FromEnd,
                                     cPaneGeometry::FromStart | cPaneGeometry::FromEnd);
    cPaneGeometry theTop = PaneBox(0, 0, 0, 20, cPaneGeometry::FromStart | cPaneGeometry::FromEnd, 0);
    auto* theGrid = new cGridPane(&theScroller, nullptr, theBelow, 20, 16);
    auto* theHeader = new cStripedPanorama(&theScroller, theTop);
    // Set before anything scrolls, because ScrollPanes would otherwise take the header for an
    // ordinary pane and move it down as well.
    theScroller.myHeader = theHeader;
    theScroller.AddPane(theGrid);
    theScroller.AddPane(theHeader);
    theGrid->SetColumnCount(30);
    theGrid->SetRowCount(40);
    theGrid->ApplySizes();
    theHeader->SetScrollUnits(20, 16);
    // Given 1000 rows although only 20 are on show, so the header could scroll vertically. Its
    // position of 0 at the end is then the work of ScrollPanes and not of an empty range.
    theHeader->SetDocumentRect(0, cRect(0, 0, 600, 1000));
    EXPECT_EQ(theScroller.GetPane(), theGrid);
    EXPECT_EQ(theScroller.GetPanes(), (std::vector<cPanorama*>{theGrid, theHeader}));
    // AddPane ties the pane to both axes. Holding the header still vertically is therefore left to
    // the override above.
    EXPECT_TRUE(theScroller.IsAttached(theHeader, SB_HORZ) && theScroller.IsAttached(theHeader, SB_VERT));
    ASSERT_TRUE(theScroller.IsBarShown(SB_VERT));
    int32_t theInnerWidth = theScroller.GetInteriorRect().GetWidth();
    EXPECT_EQ(theGrid->GetFrameRect(), cRect(0, 20, theInnerWidth, theScroller.GetInteriorRect().GetBottom()));
    EXPECT_EQ(theHeader->GetFrameRect(), cRect(0, 0, theInnerWidth, 20));
    theGrid->ScrollToRow(6);
    theGrid->Scroll(SB_HORZ, SB_LINERIGHT);
    EXPECT_EQ(theHeader->GetScrollPosition(SB_HORZ), 1) << "right: both by one 20-pixel step";
    EXPECT_EQ(theHeader->GetScrollPosition(SB_VERT), 0) << "down: the grid only";
    EXPECT_EQ(theGrid->GetTopRow(), 6);
}

TEST_F(PanoramaTest, ScrollerDestroysThePaneItScrolls)
{
    auto* theScroller = new cScrollFrame(myWindow.get(), nullptr, Box(0, 0, 100, 100), false, true);
    auto* thePanorama = new cStripedPanorama(theScroller, Box(0, 0, 0, 0));
    // The handle is noted while the panorama exists. After the delete it can be looked up by
    // number, without touching the pointer, which is no longer valid.
    uint16_t theHandle = thePanorama->GetHandle();
    delete theScroller;
    EXPECT_EQ(cView::FromHandle(theHandle), nullptr);
}

TEST_F(PanoramaTest, PagesFollowEachOtherDownTheDocument)
{
    std::vector<cRect> theDraws;
    cStripedPanorama thePanorama(myWindow.get(), Box(0, 0, 100, 50), &theDraws);
    thePanorama.SetDocumentRect(0, cRect(0, 0, 100, 250));
    cPoint thePage(100, 100);
    // 250 rows on pages of 100 make two full pages and one of 50. Pages count from 1, so page 2
    // covers rows 100 to 200, page 3 stops at 250, and page 4 has an empty rectangle rather than
    // an error.
    EXPECT_EQ(thePanorama.GetPageCount(thePage), 3);
    EXPECT_EQ(thePanorama.GetPageRect(2, thePage), cRect(0, 100, 100, 200));
    EXPECT_EQ(thePanorama.GetPageRect(3, thePage), cRect(0, 200, 100, 250)) << "cut to the document";
    EXPECT_TRUE(thePanorama.GetPageRect(4, thePage).IsEmpty());
    // A page is at least one pixel each way, so that dividing a document into pages always has a
    // size to divide by.
    EXPECT_EQ(thePanorama.ClampPageSize(cPoint(0, -5)), cPoint(1, 1));
    cBitmap thePrinted(100, 100);
    cDeviceContext theDC(thePrinted);
    // Draws into the bitmap without painting the pane, so theDraws holds this one call. The page
    // is moved to the bitmap's origin: row 5 there is document row 105 in an even stripe, row 15
    // is row 115 in an odd one.
    thePanorama.DrawPage(theDC, 2, thePage);
    ASSERT_EQ(theDraws.size(), 1u);
    EXPECT_EQ(theDraws[0], cRect(0, 100, 100, 200));
    EXPECT_EQ(thePrinted.GetPixel(5, 5), RGB(255, 0, 0)) << "document row 100 at the page's top";
    EXPECT_EQ(thePrinted.GetPixel(5, 15), RGB(0, 0, 255));
    // Without a printer the job says so and prints nothing.
    cPrintJob theJob(thePanorama);
    // The answer has to be lined up before Print is called, because the message box comes up
    // inside that call.
    Driver().AnswerNextMessageBox(1);
    EXPECT_EQ(theJob.Print(1, thePanorama.GetPageCount(thePage)), cPrintJob::Result::NoPrinter);
    ASSERT_FALSE(Driver().GetSeen().empty());
    EXPECT_EQ(Driver().GetSeen().back().myText.Std(), "There is no printer to print on.");
}

}   // namespace

namespace {

TEST_F(PanoramaTest, ABandOfPixelsMovesByBlockCopyAndItsUnpaintedPartGoesWithIt)
{
    cStripedPanorama thePanorama(myWindow.get(), Box(0, 0, 100, 50));
    thePanorama.SetDocumentRect(1, cRect(0, 0, 100, 1000));
    thePanorama.Update();
    ASSERT_FALSE(thePanorama.HasUpdateRegion());
    // Document rows 10-29 (blue, then red) move 10 pixels down; the rows above stay.
    thePanorama.ScrollRect(cRect(0, 10, 100, 30), 0, 10);
    EXPECT_FALSE(thePanorama.HasUpdateRegion()) << "the caller invalidates what the copy uncovered";
    EXPECT_EQ(thePanorama.GetImagePixel(5, 15), RGB(0, 0, 255));
    EXPECT_EQ(thePanorama.GetImagePixel(5, 25), RGB(0, 0, 255));
    EXPECT_EQ(thePanorama.GetImagePixel(5, 35), RGB(255, 0, 0));
    EXPECT_EQ(thePanorama.GetImagePixel(5, 45), RGB(255, 0, 0)) << "past the band, as drawn before";
    // A part of the band that was waiting to be painted is waited for where its pixels went.
    thePanorama.Update();
    // Rows 10-19 wait to be painted when the band moves, so their stale pixels are copied to rows
    // 20-29. Both places are then due, which gives 10 to 30; forgetting the second would leave old
    // pixels on show.
    thePanorama.Invalidate(cRect(0, 10, 100, 20), false);
    thePanorama.ScrollRect(cRect(0, 10, 100, 30), 0, 10);
    EXPECT_EQ(thePanorama.GetUpdateRect(), cRect(0, 10, 100, 30));
}

}   // namespace
