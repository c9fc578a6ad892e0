/*
 * Checks how a pane places itself in its enclosure, paints, takes the focus, receives mouse input
 * and is built from a template. Many tests put a cRecordingPane in the fixture's myWindow, act on
 * it through its own methods or the UI driver, and then compare the entries it logged or the
 * pixels it shows. A new pane starts out wholly invalid, so a test that measures a later paint
 * first calls Update to use up that paint and clears the log. Effects that arrive through the
 * event loop are waited for with RunUntil before they are checked.
 */
#include "platform/ui/pane.h"

#include "platform/core/library_errors.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/control.h"
#include "platform/ui/device_context.h"
#include "platform/ui/draw_object.h"
#include "platform/ui/pane_peer.h"
#include "platform/ui/push_button.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/fixtures/ui/test_resources.h"

#include <QPaintEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A pane that writes down its paint steps and what it was asked.
class cRecordingPane : public cPane {
public:
    // The log is optional: a pane made without one still paints and takes input but records
    // nothing, which suits tests that look at pixels or rectangles.
    cRecordingPane(cView* theEnclosure, const cPaneGeometry& theGeometry, std::vector<std::string>* theLog = nullptr)
        : cPane(theEnclosure, nullptr, theGeometry), myLog(theLog) {}

    // Logs first and then hands over to cPane, so the background is still filled and the caller
    // gets the base class's own result.
    int EraseBackground(cDeviceContext& theDC) override
    {
        Log("erase");
        return cPane::EraseBackground(theDC);
    }
    void Draw(cDeviceContext& theDC, const cRect& theUpdate) override
    {
        // The entry holds left, top, right and bottom in that order, so a draw of the area from
        // (10,5) to (40,20) reads "draw 10,5,40,20". The tests compare this text exactly, so a
        // change of format has to be made in their expected strings too.
        Log("draw " + std::to_string(theUpdate.GetLeft()) + "," + std::to_string(theUpdate.GetTop()) + ","
            + std::to_string(theUpdate.GetRight()) + "," + std::to_string(theUpdate.GetBottom()));
        if (myFill != kColorNone)
            theDC.FillRect(theUpdate, myFill);
    }
    // A refusal is reported as 0 without asking cPane, so the focus stays where it was.
    int TakeFocus() override { return myRefusesFocus ? 0 : cPane::TakeFocus(); }
    void OnActivated() override { Log("activated"); }
    void OnDeactivated() override { Log("deactivated"); }
    int OnMouseDown(const cPoint& thePoint, uint16_t theFlags) override
    {
        Log("down " + std::to_string(thePoint.GetX()) + "," + std::to_string(thePoint.GetY()) + " flags " + std::to_string(theFlags));
        return 1;
    }

    void Log(const std::string& theEntry)
    {
        if (myLog)
            myLog->push_back(theEntry);
    }

    // Borrowed, not owned. The tests declare the vector ahead of the pane, so it is still there
    // while the pane is being destroyed; keep that order in new tests. Several panes may share one
    // vector, which then shows the order of events between them.
    std::vector<std::string>* myLog;
    // kColorNone means that Draw leaves the erased background as it is.
    COLORREF myFill = kColorNone;
    bool myRefusesFocus = false;
};

// With both sizing arguments left at 0 the numbers are a plain position and size; other modes give
// the same four numbers another meaning.
cPaneGeometry At(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t theHorz = 0, uint16_t theVert = 0)
{
    return PaneBox(x, y, w, h, theHorz, theVert);
}

class PaneTest : public cPaneTest {};

struct PlacementCase {
    const char* myName;
    cPaneGeometry myGeometry;
    cRect myExpected;   // in an enclosure of 300 x 200
};

TEST(PaneGeometry, ResolvesEachSizingModeInItsEnclosure)
{
    // Worked for 300 x 200. From the far edge, 5 and 8 are gaps: right is 300 - 5 = 295 and left
    // 295 - 100 = 195, bottom 200 - 8 = 192 and top 192 - 50 = 142. With both edges given, 30 and
    // 40 are gaps too, so right is 300 - 30 = 270 and bottom 200 - 40 = 160. As a ratio, 50 and 25
    // are percentages, giving 150 and 50.
    const PlacementCase kCases[] = {
        {"fixed", At(10, 20, 100, 50), cRect(10, 20, 110, 70)},
        {"from the start", At(10, 20, 100, 50, cPaneGeometry::FromStart, cPaneGeometry::FromStart), cRect(10, 20, 110, 70)},
        {"distance from the far edge", At(5, 8, 100, 50, cPaneGeometry::FromEnd, cPaneGeometry::FromEnd), cRect(195, 142, 295, 192)},
        {"both edges given", At(10, 20, 30, 40, cPaneGeometry::FromStart | cPaneGeometry::FromEnd,
                                cPaneGeometry::FromStart | cPaneGeometry::FromEnd), cRect(10, 20, 270, 160)},
        {"ratio of the enclosure", At(0, 0, 50, 25, cPaneGeometry::Ratio, cPaneGeometry::Ratio), cRect(0, 0, 150, 50)},
        {"inside a border", At(3, 4, 10, 10, cPaneGeometry::InBorder, cPaneGeometry::InBorder), cRect(3, 4, 13, 14)},
    };
    for (const PlacementCase& c : kCases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(c.myGeometry.Resolve(300, 200), c.myExpected);
    }
}

TEST_F(PaneTest, PlacesItselfAgainWhenTheEnclosureChangesSize)
{
    // Horizontally the 20 is a gap to the window's right edge, so the pane ends at 300 - 20 = 280.
    // Vertically no mode is given, so 30 is a height and the bottom is 10 + 30 = 40.
    cRecordingPane thePane(myWindow.get(), At(10, 10, 20, 30, cPaneGeometry::FromStart | cPaneGeometry::FromEnd));
    EXPECT_EQ(thePane.GetFrameRect(), cRect(10, 10, 280, 40));
    myWindow->SetRect(cRect(0, 0, 400, 200));
    // The new right edge is 400 - 20 = 380. The test lets the event loop run until the pane has
    // followed the window, and stops here if it never does.
    ASSERT_TRUE(Driver().RunUntil([&] { return thePane.GetFrameRect().GetRight() == 380; }));
    // The inner rectangle has its own origin at 0,0: the width is 380 - 10 = 370. A frame of 2 by
    // 3 then takes 2 off the left and right and 3 off the top and bottom, which leaves 2,3 to
    // 368,27.
    EXPECT_EQ(thePane.GetInnerRect(), cRect(0, 0, 370, 30));
    thePane.SetFrameWidth(2, 3);
    EXPECT_EQ(thePane.GetInnerRect(), cRect(2, 3, 368, 27));
}

TEST_F(PaneTest, FindsChildViewsById)
{
    cRecordingPane theOuter(myWindow.get(), At(0, 0, 200, 100));
    auto* theInner = new cRecordingPane(&theOuter, At(0, 0, 50, 50));
    theInner->SetId(77);
    // The button is a grandchild of theOuter, so finding 78 from there proves that the search goes
    // down more than one level.
    auto* theButton = new cPushButton(theInner, cRect(0, 0, 20, 10), "", 78);
    EXPECT_EQ(theOuter.FindSubview(77), theInner);
    EXPECT_EQ(theOuter.FindSubview(78), theButton);
    EXPECT_EQ(theOuter.FindSubview(79), nullptr);
    EXPECT_EQ(theOuter.QueryPanes(cPane::kQueryCaretWidth, 0), 1) << "the inner pane answers the caret width";
    EXPECT_EQ(theButton->GetParent(), theInner);
}

// Three sibling panes, of which the middle one refuses the focus. The first and the last share a
// log, so it shows the order of notices across the two.
TEST_F(PaneTest, FocusOrderSkipsRefusingPanesAndReportsTheWrap)
{
    std::vector<std::string> theLog;
    cRecordingPane theOuter(myWindow.get(), At(0, 0, 300, 200));
    auto* theFirst = new cRecordingPane(&theOuter, At(0, 0, 10, 10), &theLog);
    auto* theToolbar = new cRecordingPane(&theOuter, At(20, 0, 10, 10));
    theToolbar->myRefusesFocus = true;
    auto* theLast = new cRecordingPane(&theOuter, At(40, 0, 10, 10), &theLog);
    myWindow->SetFocus();
    ASSERT_EQ(theFirst->TakeFocus(), 1);
    // The focus has to have arrived before the first tab step, because TabToNextField starts from
    // the pane that holds it.
    ASSERT_TRUE(Driver().RunUntil([&] { return theFirst->HasFocus(); }));

    // Starts at a value that is neither answer, so a call that failed to write the flag would be
    // noticed.
    int isWrapped = -1;
    // The first argument gives the direction, the second permits wrapping. Forward from the first
    // pane, the refusing one is passed over and the last gets the focus without a wrap; the next
    // step runs off the end and comes back to the first, so the flag turns to 1.
    EXPECT_EQ(theOuter.TabToNextField(true, 1, &isWrapped), 1);
    EXPECT_TRUE(theLast->HasFocus());
    EXPECT_EQ(isWrapped, 0);
    EXPECT_EQ(theOuter.TabToNextField(true, 1, &isWrapped), 1);
    EXPECT_TRUE(theFirst->HasFocus());
    EXPECT_EQ(isWrapped, 1);
    EXPECT_EQ(theOuter.TabToNextField(false, 0, &isWrapped), 0) << "no wrap allowed before the first field";
    EXPECT_TRUE(theFirst->HasFocus());
    EXPECT_EQ(theToolbar->TakeFocus(), 0);

    // The focus notices reach the panes in order.
    EXPECT_NE(std::find(theLog.begin(), theLog.end(), "deactivated"), theLog.end());
    // The focus went first, last, first. That the log ends with "activated" shows that the pane
    // losing the focus is told before the pane gaining it, and that the refused steps afterwards
    // added no notice.
    EXPECT_EQ(theLog.back(), "activated");
}

TEST_F(PaneTest, DisabledPaneGetsNoMouseInput)
{
    std::vector<std::string> theLog;
    cRecordingPane thePane(myWindow.get(), At(0, 0, 100, 100), &theLog);
    cUiDriver::Click(thePane, cPoint(5, 6));
    thePane.Enable(0);
    cUiDriver::Click(thePane, cPoint(7, 8));
    thePane.Enable(1);
    // The 1 is MK_LBUTTON. The count has to be exactly one, so a click that was delivered twice
    // would fail as well.
    EXPECT_EQ(std::count(theLog.begin(), theLog.end(), "down 5,6 flags 1"), 1);
    // Tests for the prefix only, so a press at 7,8 would be caught whatever flags came with it.
    EXPECT_EQ(std::count_if(theLog.begin(), theLog.end(), [](const std::string& s) { return s.rfind("down 7", 0) == 0; }), 0);
}

TEST_F(PaneTest, PaintErasesFirstAndDrawsOnlyTheUpdateRegion)
{
    std::vector<std::string> theLog;
    cRecordingPane thePane(myWindow.get(), At(0, 0, 100, 50), &theLog);
    thePane.Update();
    // A new pane is invalid over its full size with an erase pending, so its first Update gives
    // both steps, background before drawing.
    ASSERT_EQ(theLog, (std::vector<std::string>{"erase", "draw 0,0,100,50"}));
    theLog.clear();

    thePane.Update();
    EXPECT_TRUE(theLog.empty()) << "nothing invalid, nothing painted";

    // The false asks for no erase. Two separate areas are gathered into one bounding rectangle:
    // the smallest left and top are 10 and 5, the largest right and bottom 40 and 20. Draw is
    // called once with that rectangle, gap included, and no "erase" is logged.
    thePane.Invalidate(cRect(10, 10, 20, 20), false);
    thePane.Invalidate(cRect(30, 5, 40, 15), false);
    EXPECT_EQ(thePane.GetUpdateRect(), cRect(10, 5, 40, 20));
    EXPECT_FALSE(thePane.IsErasePending());
    thePane.Update();
    EXPECT_EQ(theLog, (std::vector<std::string>{"draw 10,5,40,20"}));
    EXPECT_FALSE(thePane.HasUpdateRegion());

    theLog.clear();
    thePane.Invalidate(cRect(0, 0, 10, 10), true);
    // Validating the same rectangle also cancels the erase that was asked for with it, so neither
    // step is logged.
    thePane.Validate(cRect(0, 0, 10, 10));
    thePane.Update();
    EXPECT_TRUE(theLog.empty()) << "a validated area is not painted";
}

TEST_F(PaneTest, RedrawHoldKeepsTheInvalidAreaUntilAllowed)
{
    std::vector<std::string> theLog;
    cRecordingPane thePane(myWindow.get(), At(0, 0, 40, 40), &theLog);
    thePane.Update();
    theLog.clear();
    thePane.HoldRedraw();
    // While redrawing is held, the area is remembered but Update paints nothing. Once redrawing is
    // allowed, a single Update paints the full 40 x 40, without an erase because none was asked
    // for.
    thePane.InvalidateAll(false);
    thePane.Update();
    EXPECT_TRUE(theLog.empty());
    thePane.AllowRedraw();
    thePane.Update();
    EXPECT_EQ(theLog, (std::vector<std::string>{"draw 0,0,40,40"}));
}

TEST_F(PaneTest, PictureShowsTheBackgroundAndTheDrawing)
{
    cRecordingPane thePane(myWindow.get(), At(10, 10, 60, 40));
    thePane.SetBackground(RGB(255, 0, 0));
    thePane.Repaint(1);
    // The driver's pixels are written as 0xRRGGBB, while RGB() packs red into the lowest byte. Red
    // is therefore 0xFF0000 here but 0x0000FF as a COLORREF, so the two forms can't be compared
    // with each other directly.
    EXPECT_EQ(cUiDriver::GetPixel(thePane, cPoint(5, 5)), 0xFF0000u);
    // Drawing outside a paint shows on the next picture too.
    {
        // The inner block ends the device context's life before the pixels are read.
        cDeviceContext theDC(thePane);
        theDC.FillRect(cRect(0, 0, 10, 10), RGB(0, 0, 255));
    }
    EXPECT_EQ(cUiDriver::GetPixel(thePane, cPoint(5, 5)), 0x0000FFu);
    EXPECT_EQ(cUiDriver::GetPixel(thePane, cPoint(20, 20)), 0xFF0000u);
}

// Each case draws through a device context outside a paint and compares the pane's image before
// and after. A pixel that changed must lie in a region the widget was then asked to repaint,
// otherwise the drawing would be in the image but not on the screen.
TEST_F(PaneTest, DrawingOutsideAPaintShowsAgainWhatItDrewAndNoLess)
{
    cRecordingPane thePane(myWindow.get(), At(10, 10, 120, 80));
    thePane.SetBackground(RGB(255, 255, 255));
    QWidget* theWidget = thePane.GetPanePeer().GetWidget();
    QRegion thePainted;
    class cPaintRecorder : public QObject {
    public:
        explicit cPaintRecorder(QRegion& theRegion) : myRegion(theRegion) {}
        bool eventFilter(QObject*, QEvent* theEvent) override
        {
            // Regions are added up, since one drawing may be shown by more than one paint event.
            // Returning false lets the event go on to the widget, which still has to paint.
            if (theEvent->type() == QEvent::Paint)
                myRegion += static_cast<QPaintEvent*>(theEvent)->region();
            return false;
        }
        QRegion& myRegion;
    } theRecorder(thePainted);
    theWidget->installEventFilter(&theRecorder);
    struct Case {
        const char* myName;
        std::function<void(cDeviceContext&)> myDraw;
        bool myIsBounded;   // shows less than the whole pane
    };
    const cPen theWidePen(5, RGB(0, 0, 0));
    cBitmap theBitmap(7, 4, RGB(0, 128, 0));
    // Some cases are easy to get wrong when working out the touched area: a line drawn from right
    // to left has its start beyond its end, a 5-wide pen spreads to both sides of its coordinates,
    // and an origin of 100,100 puts a fill at 110,110 on pane pixel 10,10. DSTINVERT inverts the
    // target and takes nothing from the source. Text and the ellipse are expected to show the
    // whole pane.
    const std::vector<Case> kCases = {
        {"fill", [](cDeviceContext& dc) { dc.FillRect(cRect(20, 30, 35, 38), RGB(0, 0, 255)); }, true},
        {"line to the left", [](cDeviceContext& dc) { dc.MoveTo(60, 20); dc.LineTo(40, 20); }, true},
        {"diagonal line", [](cDeviceContext& dc) { dc.MoveTo(10, 50); dc.LineTo(30, 70); }, true},
        {"wide line", [&](cDeviceContext& dc) { dc.SelectPen(theWidePen); dc.MoveTo(80, 10); dc.LineTo(80, 40); }, true},
        {"rectangle", [](cDeviceContext& dc) { dc.Rectangle(cRect(5, 5, 25, 15)); }, true},
        {"pixel", [](cDeviceContext& dc) { dc.SetPixel(100, 70, RGB(255, 0, 0)); }, true},
        {"raised border", [](cDeviceContext& dc) { dc.Draw3DRect(cRect(50, 50, 90, 60), cDeviceContext::Border3D::Raised); }, true},
        {"inverted", [](cDeviceContext& dc) { dc.InvertRect(cRect(0, 0, 8, 8)); }, true},
        {"bitmap", [&](cDeviceContext& dc) { dc.DrawBitmap(theBitmap, 70, 65); }, true},
        {"block copy", [](cDeviceContext& dc) { dc.BitBlt(40, 60, 10, 10, dc, 0, 0, DSTINVERT); }, true},
        {"in a moved origin", [](cDeviceContext& dc) { dc.SetOrigin(cPoint(100, 100)); dc.FillRect(cRect(110, 110, 120, 120), RGB(9, 9, 9)); }, true},
        {"text", [](cDeviceContext& dc) { dc.TextOut(3, 40, "Gauge"); }, false},
        {"ellipse", [](cDeviceContext& dc) { dc.Ellipse(cRect(30, 30, 70, 60)); }, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        // Wipes the previous case's drawing. The loop must then run idle before thePainted is
        // cleared below, or this full repaint would be counted for the case and cover every pixel.
        thePane.Repaint(1);
        ASSERT_TRUE(Driver().RunUntilIdle());
        // Row by row, 120 pixels to a row, so pixel x,y is at y * 120 + x; the comparison below
        // relies on the same order.
        std::vector<COLORREF> theBefore;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 120; ++x)
                theBefore.push_back(thePane.GetImagePixel(x, y));
        thePainted = QRegion();
        {
            cDeviceContext theDC(thePane);
            c.myDraw(theDC);
        }
        ASSERT_TRUE(Driver().RunUntil([&] { return !thePainted.isEmpty(); }));
        ASSERT_TRUE(Driver().RunUntilIdle());
        int theChanged = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 120; ++x)
                if (thePane.GetImagePixel(x, y) != theBefore[size_t(y * 120 + x)]) {
                    ++theChanged;
                    EXPECT_TRUE(thePainted.contains(QPoint(x, y))) << "pixel " << x << "," << y << " drawn but not shown";
                }
        // Without this, a case that drew nothing would pass the pixel check unnoticed.
        EXPECT_GT(theChanged, 0);
        // A bounded case must have repainted something other than the full 120 x 80, an unbounded
        // one exactly that area. This keeps a bounded case from passing by simply showing
        // everything.
        EXPECT_EQ(thePainted != QRegion(0, 0, 120, 80), c.myIsBounded);
    }
    theWidget->removeEventFilter(&theRecorder);
}

TEST_F(PaneTest, TransparentPaneLetsTheSiblingUnderItShow)
{
    cRecordingPane theUnder(myWindow.get(), At(0, 0, 100, 100));
    theUnder.SetBackground(RGB(0, 128, 0));
    // Created after theUnder, so it lies on top of it. Window point 12,12 is this pane's own point
    // 2,2: its image has no colour there, and the window shows the green from below.
    cRecordingPane theOver(myWindow.get(), At(10, 10, 8, 15));
    theOver.SetBackground(kColorNone);
    theOver.SetExStyle(WS_EX_TRANSPARENT);
    theOver.myFill = kColorNone;
    theUnder.Repaint(1);
    theOver.Repaint(1);
    EXPECT_EQ(theOver.GetImagePixel(2, 2), kColorNone);
    EXPECT_EQ(cUiDriver::GetPixel(*myWindow, cPoint(12, 12)), 0x008000u);
}

TEST_F(PaneTest, MousePointsReachTheHandlerWithTheButtonFlags)
{
    std::vector<std::string> theLog;
    cRecordingPane thePane(myWindow.get(), At(0, 0, 100, 100), &theLog);
    // The flags add up to MK_LBUTTON 1 + MK_SHIFT 4 = 5. The position travels in one number, x in
    // the low word and y in the high word: 34 * 65536 + 12 = 2228236.
    thePane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, cWindowMessage::MakeLParam(12, 34));
    EXPECT_EQ(theLog.back(), "down 12,34 flags 5");
}

TEST_F(PaneTest, PaneOfAWindowNotYetShownDrawsAtItsNewSize)
{
    cView theHidden(nullptr, cRect(0, 0, 300, 200));
    cRecordingPane thePane(&theHidden, At(0, 0, 20, 20));
    // The pane grows before it has been shown. The point read below, 105,45, lies outside the
    // first 20 x 20, so it can only be blue if the pane's image has taken the new size.
    thePane.SetRect(cRect(0, 0, 120, 60));
    {
        cDeviceContext theDC(thePane);
        theDC.FillRect(cRect(100, 40, 110, 50), RGB(0, 0, 255));
    }
    EXPECT_EQ(thePane.GetImagePixel(105, 45), RGB(0, 0, 255));
}

TEST_F(PaneTest, PaneFromATemplateHoldsItsControlsForTheOwner)
{
    class cOwner : public cBureaucrat {
    public:
        // Returning 1 reports the command as handled.
        int HandleCommand(uint16_t theCommand, cObject*, uint16_t) override
        {
            myCommands.push_back(theCommand);
            return 1;
        }
        std::vector<uint16_t> myCommands;
    };
    cTestWindow theRow;
    theRow.myUnit = 1;
    theRow.myWidth = 90;
    theRow.myHeight = 12;
    theRow.myStyle = WS_CHILD | WS_VISIBLE;
    theRow.myControls = {cTestControl("cPushButton", 8858, 0, 0, 30, 10, ""), cTestControl("cStaticText", 8859, 40, 0, 50, 10, "Term")};
    cTestResources theResources;
    // The template has to be installed before the pane is constructed, since the constructor looks
    // it up by its number.
    theResources.Window(9668, theRow).Install();
    cOwner theOwner;
    auto* theRowPane = new cPane(myWindow.get(), 9668, &theOwner, cRect(10, 24, 100, 36));
    EXPECT_EQ(theRowPane->GetFrameRect(), cRect(10, 24, 100, 36));
    EXPECT_TRUE(theRowPane->IsVisible());
    // The cast also proves that the class name in the template produced a control of that class,
    // not just some view with the right id.
    auto* theButton = dynamic_cast<cPushButton*>(theRowPane->FindSubview(8858));
    ASSERT_NE(theButton, nullptr);
    ASSERT_NE(theRowPane->FindSubview(8859), nullptr);
    cUiDriver::Click(*theButton);
    EXPECT_EQ(theOwner.myCommands, (std::vector<uint16_t>{8858}));
    // No template is installed under 9669, so the constructor itself throws and no pane comes into
    // being.
    EXPECT_THROW(cPane(myWindow.get(), 9669, &theOwner), xResourceNotFound);
    // Deleted while theOwner still exists. Left to the window, which belongs to the fixture, the
    // pane would outlast the local owner it was given.
    delete theRowPane;
}

TEST_F(PaneTest, WindowlessPaneKeepsItsRectangleAndStaysHidden)
{
    cPaneGeometry theGeometry = At(-1000, -1000, 50, 20);
    theGeometry.myIsWindowless = true;
    cRecordingPane thePane(myWindow.get(), theGeometry);
    EXPECT_FALSE(thePane.HasWindow());
    EXPECT_EQ(thePane.GetBounds(), cRect(-1000, -1000, -950, -980));
    thePane.Show(1);
    EXPECT_FALSE(thePane.IsVisible());
    // The style records that the pane was asked to show, while IsVisible tells whether it can be
    // seen; for a windowless pane the two differ.
    EXPECT_NE(thePane.GetStyle() & WS_VISIBLE, 0u);
    thePane.SetBounds(cRect(0, 0, 50, 20));
    EXPECT_EQ(thePane.GetBounds(), cRect(0, 0, 50, 20));
}

TEST_F(PaneTest, DrawObjectsAreToldAfterThePaneHasDrawn)
{
    std::vector<std::string> theLog;
    class cMark : public cDrawObject {
    public:
        cMark(cPane& thePane, std::vector<std::string>& theLog) : cDrawObject(thePane), myLog(theLog) {}
        void PaneDrawn(cDeviceContext& theDC, const cRect&) override
        {
            myLog.push_back("mark");
            theDC.FillRect(cRect(0, 0, 2, 2), RGB(0, 0, 0));
        }
        std::vector<std::string>& myLog;
    };
    // Held by pointer so that the pane can be destroyed ahead of the draw object attached to it.
    auto thePane = std::make_unique<cRecordingPane>(myWindow.get(), At(0, 0, 20, 20), &theLog);
    auto theMark = std::make_unique<cMark>(*thePane, theLog);
    thePane->myFill = RGB(255, 255, 255);
    thePane->Update();
    EXPECT_EQ(theLog, (std::vector<std::string>{"erase", "draw 0,0,20,20", "mark"}));
    // The pane fills itself with white and the mark then puts black in the corner, so black here
    // confirms by pixel what the log says about the order.
    EXPECT_EQ(thePane->GetImagePixel(1, 1), RGB(0, 0, 0));
    thePane.reset();
    EXPECT_EQ(theMark->GetPane(), nullptr) << "the pane's going leaves no dangling link";
}

TEST_F(PaneTest, FailureWhilePaintingReachesTheRunLoop)
{
    class cFailing : public cPane {
    public:
        using cPane::cPane;
        void Draw(cDeviceContext&, const cRect&) override { throw std::runtime_error("draw failed"); }
    };
    cFailing thePane(myWindow.get(), nullptr, At(0, 0, 20, 20));
    // The exception thrown by Draw does not come out of this call; it is kept and leaves from the
    // next step of the run loop.
    cUiDriver::GetPixel(thePane, cPoint(1, 1));   // the picture runs the paint
    EXPECT_THROW(App().RunOneStep(), std::runtime_error);
    EXPECT_FALSE(thePane.HasUpdateRegion()) << "the failed paint is not repeated forever";
}

}   // namespace
