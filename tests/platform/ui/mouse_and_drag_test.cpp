/*
 * Checks mouse tracking and drag and drop by comparing one ordered log, shared by two panes, a
 * mouse action and a drag object that hold references to it. The panes are 80 wide and start at x
 * 0 and x 100. Tests send the button and move messages to the source pane, even for points over
 * the other one, and the drag turns a point into the coordinates of the pane below it: source x
 * 110 is x 10 in the target. The cursor is asked for in source coordinates.
 */
#include "platform/ui/drag_drop.h"

#include "platform/ui/cursor.h"
#include "platform/ui/drop_target.h"
#include "platform/ui/mouse_action.h"
#include "platform/ui/pane.h"
#include "platform/ui/push_button.h"
#include "platform/ui/system_metrics.h"
#include "tests/fixtures/ui/pane_test_window.h"
#include "tests/fixtures/ui/test_resources.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using tLog = std::vector<std::string>;

// Makes the text the tests compare: "1 down" with the point 5, 6 becomes "1 down 5,6".
std::string At(const std::string& theWhat, const cPoint& thePoint)
{
    return theWhat + " " + std::to_string(thePoint.GetX()) + "," + std::to_string(thePoint.GetY());
}

class cRecordingAction : public cMouseAction {
public:
    cRecordingAction(cPane& thePane, tLog& theLog) : cMouseAction(thePane, 0, 1), myLog(theLog) {}
    ~cRecordingAction() override { myLog.push_back("destroyed"); }
    void MouseMoved(int32_t x, int32_t y) override { myLog.push_back(At("moved", cPoint(x, y))); }
    void ButtonReleased(int32_t x, int32_t y) override
    {
        // The log entry is written after the base class has dealt with the release, so the action
        // must still exist then. The expected order, "released" before "destroyed", checks that
        // the pane lets go of it later.
        cMouseAction::ButtonReleased(x, y);
        myLog.push_back(At("released", cPoint(x, y)));
    }
    tLog& myLog;
};

// A pane that starts a tracking action on a press and takes drops it is asked about.
class cTrackingPane : public cPane {
public:
    cTrackingPane(cView* theEnclosure, int32_t x, tLog& theLog)
        : cPane(theEnclosure, x, 0, 80, 80, cPaneGeometry::Pixels, 0, 0, nullptr), myLog(theLog) {}
    int OnMouseDown(const cPoint& thePoint, uint16_t) override
    {
        myLog.push_back(At(std::to_string(GetId()) + " down", thePoint));
        // The pane takes ownership of the action, and from then until the release the moves go to
        // the action instead of OnMouseMove.
        if (myStartsAction)
            SetMouseAction(std::make_unique<cRecordingAction>(*this, myLog));
        return 1;
    }
    int OnMouseMove(const cPoint& thePoint, uint16_t) override
    {
        myLog.push_back(At(std::to_string(GetId()) + " move", thePoint));
        return 1;
    }
    int DragOver(const cPoint& thePoint, cDragDrop&) override
    {
        myLog.push_back(At(std::to_string(GetId()) + " over", thePoint));
        // 0 refuses the drop: the pane then hears DragLeave on the release, and Drop is not
        // called.
        return myAccepts;
    }
    void DragLeave(cDragDrop&) override { myLog.push_back(std::to_string(GetId()) + " leave"); }
    int Drop(const cPoint& thePoint, cDragDrop&) override
    {
        myLog.push_back(At(std::to_string(GetId()) + " drop", thePoint));
        // An arbitrary number that can be recognised again: EndDrag receives what Drop returned,
        // so the log closes with "end 7".
        return 7;
    }
    tLog& myLog;
    bool myStartsAction = false;
    int myAccepts = 1;
};

class cRecordingDrag : public cDragDrop {
public:
    cRecordingDrag(cPane& theOwner, tLog& theLog) : cDragDrop(theOwner), myLog(theLog) {}
    int BeginDrag(const cPoint& thePress) override
    {
        // The point is where the button went down, not where the mouse was when the drag began.
        myLog.push_back(At("begin", thePress));
        return 1;
    }
    cCursor* GetCursor(const cPoint& thePoint) override
    {
        myLog.push_back(At("cursor", thePoint));
        // Tests without cursor resources leave the pointer null and get no cursor, while the
        // request is still logged.
        if (!myCursors)
            return nullptr;
        // Over the target the drop would be taken (260), elsewhere refused (259).
        return IsAccepted() && GetTarget() != &GetOwner() ? &myCursors->myAccepted : &myCursors->myRefused;
    }
    void EndDrag(int theDropped) override { myLog.push_back("end " + std::to_string(theDropped)); }
    // Kept apart from the drag so that the cursors are built just in the test that has installed
    // resources 259 and 260.
    struct Cursors {
        cCursor myRefused{259};
        cCursor myAccepted{260};
    };
    tLog& myLog;
    Cursors* myCursors = nullptr;
};

std::vector<uint8_t> CursorBytes()
{
    std::string theImage = "/* XPM */\nstatic const char* c[] = {\"2 2 1 1\", \"x c #000000\", \"xx\", \"xx\"};\n";
    std::vector<uint8_t> theBytes = {1, 0, 1, 0};   // the hot spot
    // Copies the characters of the picture without a closing zero.
    theBytes.insert(theBytes.end(), theImage.begin(), theImage.end());
    return theBytes;
}

intptr_t Point(int x, int y)
{
    // Packs x into the low word and y into the high word, as mouse messages carry them.
    return cWindowMessage::MakeLParam(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

class MouseAndDragTest : public cPaneTest {
protected:
    void SetUp() override
    {
        cPaneTest::SetUp();
        mySource = std::make_unique<cTrackingPane>(myWindow.get(), 0, myLog);
        mySource->SetId(1);
        myTarget = std::make_unique<cTrackingPane>(myWindow.get(), 100, myLog);
        myTarget->SetId(2);
        // Waits for the window to show, because the drag tests look for the pane under the mouse.
        ASSERT_TRUE(Driver().RunUntil([&] { return myWindow->IsVisible(); }));
    }
    void TearDown() override
    {
        // Both panes are built on the window of the base fixture, so they go before it is torn
        // down.
        myTarget.reset();
        mySource.reset();
        cPaneTest::TearDown();
    }
    tLog myLog;
    std::unique_ptr<cTrackingPane> mySource;
    std::unique_ptr<cTrackingPane> myTarget;
};

TEST_F(MouseAndDragTest, TrackingActionTakesTheMouseUntilTheRelease)
{
    mySource->myStartsAction = true;
    mySource->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 6));
    EXPECT_TRUE(mySource->HasCapture());
    mySource->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(30, 7));
    mySource->SendMessage(WM_LBUTTONUP, 0, Point(31, 8));
    // The move at 30,7 is logged by the action alone; there is no "1 move" while the action has
    // the mouse.
    EXPECT_EQ(myLog, (tLog{"1 down 5,6", "moved 30,7", "released 31,8", "destroyed"}));
    EXPECT_EQ(mySource->GetMouseAction(), nullptr);
    EXPECT_FALSE(mySource->HasCapture());
    myLog.clear();
    mySource->SendMessage(WM_MOUSEMOVE, 0, Point(3, 3));
    EXPECT_EQ(myLog, (tLog{"1 move 3,3"})) << "after the release the pane's own handler runs again";
}

TEST_F(MouseAndDragTest, DragGoesFromThePressToTheDropOnThePaneUnderTheMouse)
{
    cRecordingDrag theDrag(*mySource, myLog);
    // The pane keeps a plain pointer to this local, which is destroyed before the pane is. The
    // last drag test checks that either order works.
    mySource->SetDragSource(&theDrag);
    mySource->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    mySource->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(7, 7));   // within the drag distance
    EXPECT_FALSE(theDrag.IsDragging());
    // 35 pixels from the press, so the drag starts. The 2 pixels before it did not count, and that
    // move went to the pane's own handler.
    mySource->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(40, 5));
    ASSERT_TRUE(theDrag.IsDragging());
    mySource->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(110, 5));
    EXPECT_EQ(theDrag.GetTarget(), myTarget.get());
    EXPECT_TRUE(theDrag.IsAccepted());
    mySource->SendMessage(WM_LBUTTONUP, 0, Point(112, 6));
    EXPECT_FALSE(theDrag.IsDragging());
    // The move that starts the drag also asks the pane and the cursor. On the way to the other
    // pane the old one is told to leave before the new one is asked, and the release asks once
    // more, at 12,6, before it drops.
    EXPECT_EQ(myLog, (tLog{"1 down 5,5", "1 move 7,7", "begin 5,5", "1 over 40,5", "cursor 40,5", "1 leave", "2 over 10,5",
                           "cursor 110,5", "2 over 12,6", "cursor 112,6", "2 drop 12,6", "end 7"}));
}

TEST_F(MouseAndDragTest, CursorsFromResourcesShowHowTheDropWouldGo)
{
    cTestResources theResources;
    // Installed before theCursors is built, since its members refer to these two resources.
    theResources.Raw(cResourceStore::Cursor, 259, CursorBytes()).Raw(cResourceStore::Cursor, 260, CursorBytes()).Install();
    cRecordingDrag::Cursors theCursors;
    cRecordingDrag theDrag(*mySource, myLog);
    theDrag.myCursors = &theCursors;
    mySource->SetDragSource(&theDrag);
    mySource->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    mySource->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(40, 5));
    // The source pane accepts the drag over itself, but the recording drag shows the refusing
    // cursor whenever the target is its own pane.
    EXPECT_EQ(cCursor::GetCurrent(), 259);
    mySource->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(110, 5));
    EXPECT_EQ(cCursor::GetCurrent(), 260);
    mySource->SendMessage(WM_LBUTTONUP, 0, Point(110, 5));
    EXPECT_EQ(cCursor::GetCurrent(), kCursorNormal) << "the normal cursor after the drop";
}

TEST_F(MouseAndDragTest, RefusedDropEndsTheDragWithNothingDropped)
{
    myTarget->myAccepts = 0;
    cRecordingDrag theDrag(*mySource, myLog);
    mySource->SetDragSource(&theDrag);
    mySource->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    mySource->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(150, 5));
    mySource->SendMessage(WM_LBUTTONUP, 0, Point(150, 5));
    EXPECT_EQ(myLog.back(), "end 0");
    EXPECT_EQ(std::count(myLog.begin(), myLog.end(), "2 drop 50,5"), 0);
    // The refusing pane is still told that the drag has left, just before the end is reported with
    // 0.
    EXPECT_EQ(myLog[myLog.size() - 2], "2 leave");
}

TEST_F(MouseAndDragTest, ADropButtonInsideAPaneIsAskedBeforeThePane)
{
    // The button starts at 10,10 in the target pane, so source point 115,15 is 15,15 in the pane
    // and 5,5 in the button.
    class cDropButton : public cPushButton, public cDropTarget {
    public:
        cDropButton(cView* theParent, tLog& theLog) : cPushButton(theParent, cRect(10, 10, 40, 30), "", 8962), myLog(theLog) {}
        int DragOver(const cPoint& thePoint, cDragDrop&) override
        {
            myLog.push_back(At("button over", thePoint));
            return 1;
        }
        int Drop(const cPoint& thePoint, cDragDrop&) override
        {
            myLog.push_back(At("button drop", thePoint));
            return 3;
        }
        tLog& myLog;
    };
    // The target pane is its parent, and the test keeps no pointer and never deletes it.
    new cDropButton(myTarget.get(), myLog);
    cRecordingDrag theDrag(*mySource, myLog);
    mySource->SetDragSource(&theDrag);
    mySource->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    mySource->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(115, 15));   // over the button
    mySource->SendMessage(WM_LBUTTONUP, 0, Point(115, 15));
    EXPECT_EQ(std::count(myLog.begin(), myLog.end(), "button drop 5,5"), 1);
    EXPECT_EQ(std::count(myLog.begin(), myLog.end(), "2 drop 15,15"), 0) << "the pane under the button is not asked";
    EXPECT_EQ(myLog.back(), "end 3");
}

TEST_F(MouseAndDragTest, DragObjectAndItsPaneMayGoInEitherOrder)
{
    auto theDrag = std::make_unique<cRecordingDrag>(*mySource, myLog);
    mySource->SetDragSource(theDrag.get());
    theDrag.reset();
    // The drag went first, so the pane must have forgotten it; a pointer left behind would be used
    // at the next press.
    EXPECT_EQ(mySource->GetDragSource(), nullptr);
    theDrag = std::make_unique<cRecordingDrag>(*mySource, myLog);
    mySource->SetDragSource(theDrag.get());
    mySource->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    mySource->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(40, 5));
    ASSERT_TRUE(theDrag->IsDragging());
    // Destroys the pane in the middle of a drag, while it holds the mouse.
    mySource.reset();
    // Asked through GetOwnerPane because it can answer null; GetOwner gives a reference, which
    // needs a pane that still exists.
    EXPECT_EQ(theDrag->GetOwnerPane(), nullptr);
    EXPECT_EQ(cPane::GetCapture(), nullptr);
    theDrag.reset();
}

TEST_F(MouseAndDragTest, KeyStateAndButtonFlagsOfRealInput)
{
    mySource->myStartsAction = false;
    cUiDriver::Click(*mySource, cPoint(9, 9));
    // The click comes from the driver and not from a message sent by hand. Just the first entry is
    // checked, as later input may add others.
    EXPECT_EQ(myLog.front(), "1 down 9,9");
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "no shift held";
}

}   // namespace
