// The viewer window: its styles, units and tracking sizes, the system menu's close and restore,
// and the commands it hands to its viewer.
#include "viewers/viewer_window.h"

#include "platform/ui/font.h"
#include "protocol/status_response.h"
#include "protocol/waiter.h"
#include "viewers/bolt.h"
#include "tests/viewers/item_window_fixture.h"
#include "viewers/post_viewer_command.h"

namespace {

constexpr uint16_t kCRITERIA = 329;
// The state bit a viewer carries when it skipped a rebuild, for instance while its window was an
// icon; restoring the window rebuilds and clears it.
constexpr uint32_t kNeedsRebuild = 0x0800;

class ViewerWindowTest : public ItemWindowTest {};

}   // namespace

TEST(ViewerWindowStyle, TranslatesTheStyleWordIntoWindowStyles)
{
    struct Case {
        const char* myName;
        uint16_t myStyle;
        bool myIsActiveMaximized;
        uint32_t myExpected;
    };
    // Each row is one style word with the complete result expected for it. 0x1001 appears twice,
    // and only the active window's state decides whether WS_MAXIMIZE is set. 0x3001 adds the bit
    // 0x2000 to it and gives WS_MINIMIZE. 0x0006 matches no popup combination and gets neither
    // WS_POPUP nor WS_CHILD.
    const Case cases[] = {
        {"item window", zViewerWindow::kItemWindowStyle, false,
         WS_CHILD | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_CLIPCHILDREN},
        {"start-up window", zViewerWindow::kStartUpWindowStyle, false, WS_CHILD | WS_MINIMIZEBOX | WS_CLIPCHILDREN},
        {"maximised beside a maximised window", 0x1001, true, WS_CHILD | WS_MAXIMIZE | WS_CLIPCHILDREN},
        {"maximised asks for the active window's state", 0x1001, false, WS_CHILD | WS_CLIPCHILDREN},
        {"minimised when not maximised", 0x3001, false, WS_CHILD | WS_MINIMIZE | WS_CLIPCHILDREN},
        {"popup", 0x0004, false, WS_POPUP | WS_CLIPCHILDREN},
        {"framed popup", 0x0010, false, WS_POPUP | 0x80 | WS_CLIPCHILDREN},
        {"no popup row", 0x0006, false, WS_CLIPCHILDREN},
        {"caption and dialog frame", 0x4081, false, WS_CHILD | WS_CAPTION | WS_DLGFRAME | WS_CLIPCHILDREN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(zViewerWindow::TranslateStyle(c.myStyle, c.myIsActiveMaximized), c.myExpected);
    }
}

TEST(ViewerWindowUnits, ScalesBetweenPixelsAndCharacterUnits)
{
    using S = zViewerWindow::UnitScale;
    struct Case {
        int16_t myFrom, myTo;
        S myExpected;
    };
    // The four numbers are multiplier and divisor for the width, then the same for the height,
    // here with characters 7 wide and 16 high. From -2 to pixels is 7/4 and 16/8, so 8 units
    // across make 8 * 7 / 4 = 14 pixels. Swapping the two units swaps multiplier and divisor.
    // Between -2 and -3 nothing is scaled.
    const Case cases[] = {
        {-2, 1, {7, 4, 16, 8}},       {-3, 1, {7, 256, 16, 512}}, {1, -2, {4, 7, 8, 16}},
        {1, -3, {256, 7, 512, 16}},   {1, 1, {7, 7, 16, 16}},      {5, 1, {7, 1, 16, 1}},
        {1, 5, {1, 7, 1, 16}},        {-2, -3, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.myFrom) + " to " + std::to_string(c.myTo));
        // Compares all four numbers at once, so a swapped multiplier and divisor can't slip
        // through.
        EXPECT_EQ(zViewerWindow::UnitScaleFor(c.myFrom, c.myTo, 7, 16), c.myExpected);
    }
    // Unmeasured characters never make a divisor of 0.
    EXPECT_EQ(zViewerWindow::UnitScaleFor(1, -2, 0, 0), (S{4, 1, 8, 1}));
}

TEST_F(ViewerWindowTest, MeasuresItsCharactersFromItsFont)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    zViewerWindow* window = WindowOf(OpenWindow(item));
    const cFont font;
    window->SetUnits(zViewerWindow::kFineCharUnits);
    // The string has 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds up. A total of 390 pixels gives 15, then 16 / 2 = 8, for an average of
    // 7.5.
    EXPECT_EQ(window->GetCharWidth(), (font.GetTextWidth("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") / 26 + 1) / 2);
    EXPECT_EQ(window->GetCharHeight(), font.GetMetrics().myAscent + font.GetMetrics().myDescent);
    EXPECT_EQ(window->GetUnitScale(-3, 1), (zViewerWindow::UnitScale{window->GetCharWidth(), 256, window->GetCharHeight(), 512}));

    // Tracking sizes: the defaults, and a size with a zero side is not given.
    cPoint maximum(1, 1), minimum(1, 1);
    // Both points start as (1, 1), a size that is not the default, so the values read back must
    // have been written by the call.
    window->GetTrackSizes(&maximum, &minimum);
    EXPECT_EQ(maximum, cPoint(1000, 1000));
    EXPECT_EQ(minimum, cPoint(50, 50));
    // The width is 0 and the height 80. One zero side is enough for the whole minimum to count as
    // not given, so the 80 isn't used either.
    window->SetMinTrackSize(cRect(0, 0, 0, 80));
    // The size is the distance between the edges, not the right and bottom values: 610 - 10 = 600
    // and 410 - 10 = 400.
    window->SetMaxTrackSize(cRect(10, 10, 610, 410));
    // Reset so that finding (1, 1) again afterwards shows that the call left the minimum
    // untouched.
    minimum = cPoint(1, 1);
    window->GetTrackSizes(&maximum, &minimum);
    EXPECT_EQ(minimum, cPoint(1, 1));
    EXPECT_EQ(maximum, cPoint(600, 400));
}

TEST_F(ViewerWindowTest, TheStartUpWindowCanBeNeitherClosedMaximisedNorSized)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    zViewerWindow* startUp = WindowOf(OpenWindow(item, zViewerWindow::kStartUpWindowStyle));
    EXPECT_EQ(startUp->GetStyle() & (WS_SYSMENU | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
    EXPECT_NE(startUp->GetStyle() & WS_MINIMIZEBOX, 0u);
    const zOID other = StoreItem("Other");
    zViewerWindow* window = WindowOf(OpenWindow(other));
    const uint32_t all = WS_SYSMENU | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_MINIMIZEBOX;
    // Comparing with the full mask demands all four bits; a test for nonzero would pass with just
    // one of them.
    EXPECT_EQ(window->GetStyle() & all, all);
}

TEST_F(ViewerWindowTest, TheSystemMenusCloseAsksTheViewerWhichMayRefuse)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    TestWindowViewer& viewer = OpenWindow(item);
    zViewerWindow* window = WindowOf(viewer);
    // The viewer is made both editable and changed, so that closing has something to ask about.
    // The answer to the box is queued before the close command, because the box appears while the
    // close is being handled.
    viewer.SetState(zVWView::VW_EDITABLE_STATE, true);
    viewer.SetChanged(true);
    myNotices.AnswerNextBox(zVWItem::kCancelButton);
    window->SendSysCommand(SC_CLOSE);
    myDriver->RunUntilIdle();
    // Looks at the first command only, since the viewer may record others while the close is
    // handled.
    EXPECT_EQ(viewer.myCommands.front(), zViewerWindow::kCmdCloseWindow) << "the viewer was asked";
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 1u);
    EXPECT_TRUE(window->IsVisible());

    // The window system's own close button goes the same way.
    viewer.SetChanged(false);
    // With the change mark cleared there is nothing left to ask, so no answer is queued and the
    // window goes.
    window->SendMessage(WM_CLOSE);
    myDriver->RunUntilIdle();
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 0u);
}

TEST_F(ViewerWindowTest, RestoringFromAnIconRebuildsTheViewersThatSkippedARebuildOnceEach)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    TestWindowViewer& viewer = OpenWindow(item);
    zViewerWindow* window = WindowOf(viewer);
    window->Minimize();
    // The bit is set by hand after minimising, as if a rebuild had come up while the window was an
    // icon.
    viewer.SetState(kNeedsRebuild, true);
    window->SendSysCommand(SC_RESTORE);
    // The second restore is there to show that the rebuild isn't repeated: the count stays at 1
    // and the bit is gone.
    window->SendSysCommand(SC_RESTORE);
    myDriver->RunUntilIdle();
    EXPECT_EQ(viewer.myRebuilds, 1);
    EXPECT_FALSE(viewer.IsState(kNeedsRebuild));
}

TEST_F(ViewerWindowTest, CloseOnCriteriaClosesOnlyWhenTheDesignAsks)
{
    struct Case {
        const char* myName;
        uint32_t myCriteria;
        uint16_t myStatus;
        uint32_t myWindowsAfter;
    };
    // Only the bit 0x4 of the criteria makes the window close: 0x2 gives status 0 and leaves the
    // one window open, while 0x4 gives status 1 and leaves none.
    const Case cases[] = {
        {"without the bit", 0x2, 0, 1},
        {"with the bit", 0x4, 1, 0},
    };
    int32_t number = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        // The number goes up with each case, so the two designs, 70 and 71, are stored side by
        // side and neither replaces the other.
        const zOID item = StoreDesignAndItem(WindowDesign(number++, {{kCRITERIA, c.myCriteria}}), "Notes");
        zViewerWindow* window = WindowOf(OpenWindow(item));
        zCloseCriteriaResult result;
        // Neither case expects 9, so a handler that left the status alone would fail both.
        result.myStatus = 9;
        window->HandleCommand(zViewerWindow::kCmdCloseCriteria, &result, 0);
        EXPECT_EQ(result.myStatus, c.myStatus);
        myDriver->RunUntilIdle();
        EXPECT_EQ(zViewerWindow::GetWindowCount(), c.myWindowsAfter);
        // The window count covers the whole program, so the window left open by the first case
        // must be closed before the next one counts. The loop runs over a copy because closing a
        // document can change the application's own list.
        for (cDocWindow* document : std::vector<cDocWindow*>(myApplication->GetDocWindows()))
            static_cast<zInspectorDirector*>(document)->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
}

TEST_F(ViewerWindowTest, TheDirectorPlacesTheWindowForTheClientAreaItAsksFor)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    auto* director = new zInspectorDirector(item, myApplication.get());
    zViewerWindow* window = director->CreateViewerWindow(cRect(20, 30, 320, 230), zViewerWindow::kItemWindowStyle);
    EXPECT_FALSE(window->IsVisible()) << "the code that opened it shows it";
    window->Show(1);
    myDriver->RunUntilIdle();
    EXPECT_FALSE(window->GetClientRect().IsEmpty());
    // The left and top edges are kept exactly as asked, while the client area is only required not
    // to be empty.
    EXPECT_EQ(window->GetRect().GetLeft(), 20);
    EXPECT_EQ(window->GetRect().GetTop(), 30);

    // A window made beside a maximised one is maximised too.
    window->Maximize();
    // The first window must have finished maximising before the second is created, because the new
    // window takes over that state.
    myDriver->RunUntilIdle();
    auto* second = new zInspectorDirector(StoreItem("Other"), myApplication.get());
    // An empty rectangle and the ordinary item style are passed, so the maximised state can't come
    // from the arguments.
    zViewerWindow* next = second->CreateViewerWindow(cRect(), zViewerWindow::kItemWindowStyle);
    next->Show(1);
    myDriver->RunUntilIdle();
    EXPECT_TRUE(next->IsMaximized());
}

TEST_F(ViewerWindowTest, TheWaitingIndicatorFollowsTheWaitersItWatches)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Notes");
    zViewerWindow* window = WindowOf(OpenWindow(item));
    zBolt* bolt = window->GetBolt();
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->GetBusyCount(), 0);

    zWaiter first;
    window->WatchWaiter(&first);
    // Watching a waiter raises the count from 0 to 1, and the indicator is visible as long as the
    // count is above 0.
    EXPECT_EQ(bolt->GetBusyCount(), 1);
    EXPECT_FALSE(bolt->IsHidden());
    const bool alternate = bolt->IsAlternate();
    window->HandleCommand(zViewerWindow::kCmdWaiterStep, &first, 0);
    EXPECT_NE(bolt->IsAlternate(), alternate) << "each step flips the image";

    // A step that ends in a failure status starts the indicator again.
    zStatusResponseSM failed(zStatusResponseSM::kNonexistentItem);
    first.SetAnswer(&failed);
    // The waiter now holds a failure answer, so this step ends the wait instead of flipping the
    // image: the count drops from 1 to 0 and the indicator hides.
    window->HandleCommand(zViewerWindow::kCmdWaiterStep, &first, 0);
    EXPECT_EQ(bolt->GetBusyCount(), 0);
    EXPECT_TRUE(bolt->IsHidden());

    // Two waits and one over leave it shown; the second over hides it, and a third changes nothing.
    zWaiter second, third;
    window->WatchWaiter(&second);
    window->WatchWaiter(&third);
    window->HandleCommand(zViewerWindow::kCmdWaitOver, &second, 0);
    EXPECT_FALSE(bolt->IsHidden());
    window->HandleCommand(zViewerWindow::kCmdWaitOver, &third, 0);
    EXPECT_TRUE(bolt->IsHidden());
    window->HandleCommand(zViewerWindow::kCmdWaitOver, &third, 0);
    // The third waiter was already over, so reporting it again must not take the count below 0. At
    // -1, the next wait would bring it only to 0 and the indicator would stay hidden.
    EXPECT_EQ(bolt->GetBusyCount(), 0);
}
