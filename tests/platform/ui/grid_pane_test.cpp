/*
 * Checks a grid of cells 20 wide and 16 high through a subclass that logs the bands and cells it
 * is asked to draw. The fixture gives it 2 columns and 11 rows in a box of 40 by 64, so both
 * columns fit and 4 rows show at a time. Layout questions are answered straight away, while
 * drawing is looked at after a call to Update, through the log or the pixels. Clearing the log
 * between two updates leaves just what the second one drew.
 */
#include "platform/ui/grid_pane.h"

#include "platform/ui/device_context.h"
#include "tests/fixtures/ui/pane_test_window.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A grid that writes down the bands and cells it is asked to draw.
class cRecordingGrid : public cGridPane {
public:
    cRecordingGrid(cView* theEnclosure, const cPaneGeometry& theGeometry) : cGridPane(theEnclosure, nullptr, theGeometry, 20, 16) {}

    void DrawBand(cDeviceContext& theDC, int32_t theFirst, int32_t theLast) override
    {
        // Logged before the base class runs, so a band stands ahead of its cells in the log.
        myLog.push_back("band " + std::to_string(theFirst) + "-" + std::to_string(theLast));
        cGridPane::DrawBand(theDC, theFirst, theLast);
    }
    void DrawCell(cDeviceContext& theDC, int32_t theColumn, int32_t theRow) override
    {
        myLog.push_back("cell " + std::to_string(theColumn) + "," + std::to_string(theRow));
        // Even rows are yellow and odd rows black, so a pixel tells which row was painted: y 5
        // lies in row 0 and y 20 in row 1.
        theDC.FillRect(GetCellRect(theColumn, theRow), theRow % 2 ? RGB(0, 0, 0) : RGB(255, 255, 0));
    }
    std::vector<std::string> myLog;
};

class GridPaneTest : public cPaneTest {
protected:
    void SetUp() override
    {
        cPaneTest::SetUp();
        myGrid = std::make_unique<cRecordingGrid>(myWindow.get(), PaneBox(0, 0, 40, 64));
        myGrid->SetRowCount(11);
        myGrid->SetColumnCount(2);
        myGrid->ApplySizes();
    }
    void TearDown() override
    {
        // The grid was built on the base fixture's window, so it goes before the base tears down.
        myGrid.reset();
        cPaneTest::TearDown();
    }
    std::unique_ptr<cRecordingGrid> myGrid;
};

TEST_F(GridPaneTest, LayoutGivesPositionsCellsAndHits)
{
    EXPECT_EQ(myGrid->GetRowPosition(3), 48);
    EXPECT_EQ(myGrid->GetColumnPosition(1), 20);
    EXPECT_EQ(myGrid->GetCellRect(1, 2), cRect(20, 32, 40, 48));
    EXPECT_EQ(myGrid->GetDocumentRect(), cRect(0, 0, 40, 176));
    int32_t theColumn = -1, theRow = -1;
    // 25 / 20 gives column 1 and 47 / 16 gives row 2; y 47 is the last pixel of that row, as row 3
    // starts at 48.
    ASSERT_TRUE(myGrid->HitTest(cPoint(25, 47), &theColumn, &theRow));
    EXPECT_EQ(theColumn, 1);
    EXPECT_EQ(theRow, 2);
    // Right and bottom edges are outside: 11 rows of 16 end at 176, 2 columns of 20 at 40.
    EXPECT_FALSE(myGrid->HitTest(cPoint(5, 176), &theColumn, &theRow)) << "below the last row";
    EXPECT_FALSE(myGrid->HitTest(cPoint(40, 5), &theColumn, &theRow));
    EXPECT_FALSE(myGrid->HitTest(cPoint(-1, 5), &theColumn, &theRow));
}

TEST_F(GridPaneTest, PaintAsksForTheBandOfRowsInView)
{
    myGrid->Update();
    EXPECT_EQ(myGrid->myLog.front(), "band 0-3");
    EXPECT_EQ(myGrid->myLog.size(), 9u) << "one band, two cells for each of four rows";
    EXPECT_EQ(myGrid->GetImagePixel(5, 5), RGB(255, 255, 0));
    EXPECT_EQ(myGrid->GetImagePixel(5, 20), RGB(0, 0, 0));

    myGrid->myLog.clear();
    myGrid->InvalidateRows(2, 2);
    myGrid->Update();
    EXPECT_EQ(myGrid->myLog, (std::vector<std::string>{"band 2-2", "cell 0,2", "cell 1,2"}));
}

TEST_F(GridPaneTest, ScrollsByRowsAndToTheEnd)
{
    EXPECT_EQ(myGrid->GetScrollUnit(SB_VERT), 16);
    EXPECT_EQ(myGrid->GetVisibleRowCount(), 4);
    EXPECT_EQ(myGrid->ScrollToRow(3), 1);
    EXPECT_EQ(myGrid->GetTopRow(), 3);
    // With row 6 on top, rows 6 to 9 are in view. The end has row 7 on top, since 11 - 4 = 7, so
    // the scroll below uncovers row 10 alone. The Update and the clear keep earlier drawing out of
    // that check.
    myGrid->ScrollToRow(6);
    myGrid->Update();
    myGrid->myLog.clear();
    EXPECT_EQ(myGrid->ScrollToEnd(), 1);
    EXPECT_EQ(myGrid->GetTopRow(), 7);
    myGrid->Update();
    EXPECT_EQ(myGrid->myLog.front(), "band 10-10") << "only the row that came into view";
    EXPECT_EQ(myGrid->HandleCommand(cGridPane::kCmdFirstRow, nullptr, 1), 1);
    EXPECT_EQ(myGrid->GetTopRow(), 0);
    myGrid->HandleCommand(cGridPane::kCmdLastRow, nullptr, 1);
    EXPECT_EQ(myGrid->GetTopRow(), 7);
    myGrid->SetOptions(0x4, 0x2);
    EXPECT_EQ(myGrid->GetOptions(), 0x4);
}

}   // namespace
