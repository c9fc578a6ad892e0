// Opening an item in a viewer window from the store: a new director and window with the design's
// viewer, an item open already brought to the top, the printer's layouts, failures that leave no
// window behind, the connect question off line, another item or the same one shown anew in a
// window's place, and another item shown in an embedded viewer's place.
#include "viewers/item_inspect.h"

#include "bookdesign/bd_exceptions.h"
#include "bookdesign/consistency.h"
#include "bookdesign/bd_layout.h"
#include "items/item.h"
#include "items/package.h"
#include "items/registrar.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/control.h"
#include "platform/ui/doc_window.h"
#include "platform/ui/pane.h"
#include "protocol/connection_helper.h"
#include "tests/viewers/item_window_fixture.h"

namespace {

// Tests that store several designs count up from here, or from 10 or 30 above it, so that each row
// gets a number of its own within its test.
constexpr int32_t kDesign = 90;
constexpr uint16_t kViewerFailedNotice = 13402, kNotAvailableNotice = 13258;
constexpr uint16_t kTestPlacingGalley = 483;

// A galley that puts every subviewer 5 pixels right of and 7 below where it would stand.
class TestPlacingGalley : public TestGalley {
    OV_CLASS(TestPlacingGalley, TestGalley)
    using TestGalley::TestGalley;
    // Moves the rectangle it is given and doesn't set a fixed one, so a test can tell from the 5
    // and 7 both that the galley was asked and that it was asked once.
    void PlaceSubviewer(zVWView&, int32_t, int32_t, cRect& theRect) override { theRect.Offset(5, 7); }
};

// Constructed with the other file-level objects, so the registration is handed over before the
// test bodies run. 443 is the type of the collection viewer, the galley's parent.
const TestViewerRegistration thePlacingRegistration([] {
    zInspectorRegistry::Register("TestPlacingGalley", kTestPlacingGalley, &CreateViewer<TestPlacingGalley>,
                                 zViewClassNode::Collection, 443, 0);
});

// Filled by the handler below in place of the usual report of a failed check. A test clears it
// first and compares the whole list afterwards, so an additional failed check would show too.
std::vector<std::string> theFailedChecks;
int RecordCheck(const char* theExpression, const char*, int)
{
    theFailedChecks.emplace_back(theExpression);
    return 0;
}

// Holds one locker for the whole test, since an item is handed to InspectItem by reference and has
// to stay locked during the call.
class ItemInspectTest : public ItemWindowTest {
protected:
    // A design with a screen layout (criteria 1) and a printer layout, its top a whole-item viewer
    // of theTopType.
    static std::unique_ptr<zBDItem> OpenDesign(int32_t theNumber, uint16_t theTopType = zVWItem::kViewerType)
    {
        // The leaf below the top viewer is the one subviewer that the tests count. The printer's
        // layout has the top alone, and the two are told apart by their device types, 1 for the
        // screen and 2 for the printer.
        auto design = Design(theNumber, Layout(1, 1, {{theTopType, 1, {{kRECTANGLE, cRect(10, 20, 310, 220)}}},
                                                      {kTestLeaf, 2, {}}}));
        design->AppendLayout(Layout(2, 1, {{theTopType, 1, {}}}));
        return design;
    }

    // The lock belongs to the fixture and not to this method, so the reference can still be used
    // after the return. It holds until myItemLocker is unlocked, by Open or at the latest by
    // TearDown.
    zItem& Locked(const zOID& theItem)
    {
        myItemLocker.Lock(theItem);
        auto* item = myItemLocker.GetPtrAs<zItem>();
        EXPECT_NE(item, nullptr);
        return *item;
    }

    // Opens the item as the application does, with the application as supervisor and the frame's
    // client area as enclosure. Failures are not handed back: a test has to look at the notices,
    // the windows and the registrar.
    void Open(const zOID& theItem, int32_t theDesign = kDesign, uint32_t theCriteria = 1)
    {
        zInspectArguments arguments;
        arguments.mySupervisor = myApplication.get();
        arguments.myEnclosure = myFrame->GetClient();
        arguments.myDesign = zBDesign(theDesign);
        arguments.myCriteria = theCriteria;
        InspectItem(Locked(theItem), arguments);
        // The test's own lock goes before the queued work runs, so that this work doesn't meet an
        // item still held from here.
        myItemLocker.Unlock();
        myDriver->RunUntilIdle();
    }
    static zBookDesignID zBDesign(int32_t theNumber) { return zBookDesignID(theNumber); }

    // The lock is released and the two static settings are put back before the base class takes
    // its things down. A test that ends early at an ASSERT would otherwise leave them to the next
    // one.
    void TearDown() override
    {
        myItemLocker.Unlock();
        zInspectorDirector::SetPrinting(false);
        zInspectFlags::theNoRestore = false;
        ItemWindowTest::TearDown();
    }

    zItemLocker myItemLocker;
};

}   // namespace

TEST_F(ItemInspectTest, OpensANewItemInANewWindowOfItsOwnDirector)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    Open(item);
    zInspectorDirector* director = zInspectorDirector::FindForItem(item);
    ASSERT_NE(director, nullptr);
    // The registrar and the director's own lookup must name the same object: the first brings
    // changes of the item, the second finds the window again on the next open.
    EXPECT_EQ(zRegistrar::FindWindow(item), director) << "registered for the item's changes";
    EXPECT_EQ(director->GetWindowCount(), 1u);
    auto* viewer = dynamic_cast<zVWItem*>(director->GetViewer(0));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsState(zVWView::VW_LAID_OUT_STATE));
    EXPECT_EQ(viewer->GetSubviewerCount(), 1);
    zViewerWindow* window = director->GetViewerWindow();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetTitle().View(), "Agenda");
    EXPECT_EQ(viewer->GetLayout()->GetDeviceType(), 1);

    // A second open only brings the window to the top.
    Open(item);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
    // The same viewer as before shows that the window was reused, not closed and built again with
    // the count coming out the same.
    EXPECT_EQ(director->GetViewer(0), viewer);
}

TEST_F(ItemInspectTest, OpeningAnItemWhoseWindowIsAnIconRestoresIt)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    Open(item);
    zViewerWindow* window = zInspectorDirector::FindForItem(item)->GetViewerWindow();
    window->Minimize();
    myDriver->RunUntilIdle();
    // Makes sure that the window really is an icon, since the last check would otherwise pass
    // without any restoring.
    ASSERT_TRUE(window->IsIconic());
    Open(item);
    EXPECT_FALSE(window->IsIconic());
}

TEST_F(ItemInspectTest, WhilePrintingThePrintersLayoutIsUsedAndNoWindowIsShown)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    // The open takes its layout and decides about showing the window by this static setting, so it
    // has to be on before the call. It is switched off directly afterwards, before anything else
    // is looked at.
    zInspectorDirector::SetPrinting(true);
    Open(item);
    zInspectorDirector::SetPrinting(false);
    zInspectorDirector* director = zInspectorDirector::FindForItem(item);
    ASSERT_NE(director, nullptr);
    auto* viewer = dynamic_cast<zVWItem*>(director->GetViewer(0));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetLayout()->GetDeviceType(), 2);
    EXPECT_FALSE(director->GetViewerWindow()->IsVisible());
}

TEST_F(ItemInspectTest, AFailedOpenIsReportedOnceAndLeavesNoWindow)
{
    struct Case {
        const char* myName;
        int32_t myDesign;
        uint32_t myCriteria;
        uint16_t myTopType;
        uint16_t myNotice;
    };
    // A row with kDesign means the design stored for that row, not number 90 itself. The rows
    // store 90, 91 and 92; the second one opens with 999 all the same, and the third opens with
    // 92.
    const Case cases[] = {
        {"no layout for the criteria", kDesign, 7, zVWItem::kViewerType, kViewerFailedNotice},
        {"a design that exists nowhere", 999, 1, zVWItem::kViewerType, kViewerFailedNotice},
        {"a top element that is no whole-item viewer", kDesign, 1, kTestLeaf, kNotAvailableNotice},
    };
    // Designs are compiled here, never fetched: the one that exists nowhere is missing at once.
    cProfile profile(myHome.GetPath() / "orvane.ini");
    profile.ProfileWriteInt("EDITORIAL", "ztools", 1);
    profile.ProfileWriteInt("EDITORIAL", "AlwaysCompileBDLLocally", 1);
    // The application is given a pointer to a local object. It must be set back to null before the
    // test returns, as the last line does.
    SetAppProfileObject(&profile);
    int32_t number = kDesign;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        const int32_t stored = number++;
        const zOID item = StoreDesignAndItem(OpenDesign(stored, c.myTopType), "Agenda");
        const size_t before = CountNotices(c.myNotice);
        Open(item, c.myDesign == kDesign ? stored : c.myDesign, c.myCriteria);
        // Exactly one more notice of the expected number: the failure is neither swallowed nor
        // reported a second time on its way out.
        EXPECT_EQ(CountNotices(c.myNotice), before + 1);
        EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
        EXPECT_EQ(zViewerWindow::GetWindowCount(), 0u);
        // The registration has to go with the window, or a later change of the item would be sent
        // to a director that no longer exists.
        EXPECT_EQ(zRegistrar::FindWindow(item), nullptr);
    }
    SetAppProfileObject(nullptr);
}

TEST_F(ItemInspectTest, OffLineADesignMissingHereAsksToConnectAndARefusalEndsTheOpenQuietly)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    const size_t before = myNotices.GetCount();
    // Starts as true, so the check below also fails if the dialog never comes up and the function
    // doesn't run.
    bool canAdd = true;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        cControl* add = d.GetControl(zConnectionHelper::kAddToInbox);
        // A button that is missing altogether counts the same as one that is disabled.
        canAdd = add && add->IsEnabled();
        cUiDriver::PressButton(d, zConnectionHelper::kCancel);
    });
    Open(item, 999);
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u) << "the user was asked";
    EXPECT_FALSE(canAdd) << "a design is not put into the Inbox";
    // The refusal is the user's own decision, so unlike the other failed opens it must not add a
    // notice.
    EXPECT_EQ(myNotices.GetCount(), before);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
    EXPECT_EQ(zRegistrar::FindWindow(item), nullptr);
}

TEST_F(ItemInspectTest, AnOpenForASupervisorOfAnotherKindIsAFailedCheckAndOpensNothing)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    zInspectArguments arguments;
    // Null is neither the application nor a viewer, and these are the two kinds of supervisor that
    // the check accepts.
    arguments.mySupervisor = nullptr;
    theFailedChecks.clear();
    // The handler is swapped only around the one call and the earlier one is put back before the
    // checks, so that other failed checks in the process get their usual treatment.
    const zAssertionHandler previous = SetAssertionHandler(&RecordCheck);
    const size_t notices = myNotices.GetCount();
    InspectItem(Locked(item), arguments);
    SetAssertionHandler(previous);
    // The text is compared word for word, so rewriting the condition in the code under test, even
    // to an equal one, means changing this string as well.
    EXPECT_EQ(theFailedChecks,
              std::vector<std::string>{"(ISA(zzKesApp, (&theSupervisor))) || (ISA(zVWView, (&theSupervisor)))"});
    EXPECT_EQ(myNotices.GetCount(), notices);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
}

TEST_F(ItemInspectTest, AnotherItemTakesAnEmbeddedViewersPlaceOrAFailureLeavesItAsItWas)
{
    // What a row comes to. Each failure reaches the caller as an exception, and the catch blocks
    // below turn it into one of these for the comparison.
    enum Outcome { kShown, kNoLayout, kNoItemViewer, kDeclined };
    struct Case {
        const char* myName;
        bool myInGalley;      // the embedded viewer stands in a galley that places its subviewers
        uint32_t myFlags;
        uint16_t myTopType;   // of the new item's design
        bool myIsDesignStored;
        Outcome myOutcome;
    };
    const Case cases[] = {
        {"in the place of a viewer in the top one", false, 1, zVWItem::kViewerType, true, kShown},
        {"where a galley places it", true, 1, zVWItem::kViewerType, true, kShown},
        {"no layout for the flags", false, 7, zVWItem::kViewerType, true, kNoLayout},
        {"a design whose top shows no item", false, 1, kTestLeaf, true, kNoItemViewer},
        {"its design not here and no connection", true, 1, zVWItem::kViewerType, false, kDeclined},
    };
    int32_t design = kDesign + 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        // Each row uses two numbers, one for the enclosing design and the next for the design of
        // the item shown later: 122 and 123 in the first row, 130 and 131 in the fifth.
        design += 2;
        const int32_t shownDesign = design + 1;
        const zOID linked = StoreItem("Agenda");
        const zOID second = StoreItem("Minutes");
        // The level decides the place in the tree: at 2 the embedded viewer stands directly under
        // the top one, at 3 it belongs to the galley appended just before it. Its own leaf goes
        // one level deeper.
        const uint8_t level = c.myInGalley ? 3 : 2;
        auto layout = Layout(1, 1, {{zVWItem::kViewerType, 1, {}}, {kTestLeaf, 2, {}}});
        if (c.myInGalley)
            layout->AppendElement(Element(kTestPlacingGalley, 2));
        // The embedded viewer gets its item from this property, which is why the linked item has
        // to be stored before the layout is built.
        layout->AppendElement(Element(zVWItem::kViewerType, level, {{kZOIDPROP, linked}}));
        layout->AppendElement(Element(kTestLeaf, uint8_t(level + 1)));
        StoreDesign(OpenDesign(shownDesign, c.myTopType));
        const zOID item = StoreDesignAndItem(Design(design, std::move(layout)), "Report");
        Open(item, design);
        zInspectorDirector* director = zInspectorDirector::FindForItem(item);
        ASSERT_NE(director, nullptr);
        auto* top = dynamic_cast<zVWItem*>(director->GetViewer(0));
        ASSERT_NE(top, nullptr);
        auto* enclosing = c.myInGalley ? dynamic_cast<zVWCollection*>(top->GetSubviewerAt(1)) : top;
        ASSERT_NE(enclosing, nullptr);
        // The leaf is the top viewer's subviewer 0, so the galley or the embedded viewer is number
        // 1. Inside the galley the embedded viewer is the only one and so number 0.
        const int32_t index = c.myInGalley ? 0 : 1;
        auto* embedded = dynamic_cast<zVWItem*>(enclosing->GetSubviewerAt(index));
        ASSERT_NE(embedded, nullptr);
        ASSERT_EQ(embedded->GetItemzOID(), linked);
        embedded->SetBounds(cRect(30, 40, 230, 140));
        // Read back after the bounds are set, so the later comparison is with what the viewer
        // really has.
        const cRect place = embedded->GetBounds();
        const zBDElem* element = embedded->GetElementOfRecord();
        // The token is shared and outlives the viewer, so it can be asked after the viewer has
        // been destroyed. The pointer to the viewer can't be used for that.
        const std::shared_ptr<const bool> alive = embedded->GetAliveToken();
        // Counted before the change, because both outcomes must end with the same number: a
        // replaced viewer takes its pane along, and a failed one leaves none behind.
        const size_t panes = top->GetOwnPane()->GetChildren().size();
        // The designs' printer layouts are remarked on as they are read: not the open's to say.
        const size_t notices = myNotices.GetCount() - CountNotices(zBDItem::kDamagedNotice);
        if (!c.myIsDesignStored)
            myDriver->AnswerNextDialog([](cDialogBox& d) { cUiDriver::PressButton(d, zConnectionHelper::kCancel); });

        // A failure passes on to the caller, which reports it.
        Outcome outcome = kShown;
        try {
            embedded->ShowItem(second, c.myFlags, zBDesign(c.myIsDesignStored ? shownDesign : 999));
        } catch (const xBDLayoutNotFound&) {
            outcome = kNoLayout;
        } catch (const xUserDidntConnect&) {
            outcome = kDeclined;
        } catch (const xKesGeneral& e) {
            outcome = e.GetCode() == kNotAvailableNotice ? kNoItemViewer : kShown;
        }
        myDriver->RunUntilIdle();
        EXPECT_EQ(outcome, c.myOutcome);
        EXPECT_EQ(myNotices.GetCount() - CountNotices(zBDItem::kDamagedNotice), notices) << "nothing said by the open";
        EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
        EXPECT_EQ(director->GetViewer(0), top);
        EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
        EXPECT_EQ(director->GetViewerWindow()->GetTitle().View(), "Report");
        // Looked up again by its place, since after a success the old pointer refers to a viewer
        // that is gone.
        auto* now = dynamic_cast<zVWItem*>(enclosing->GetSubviewerAt(index));
        ASSERT_NE(now, nullptr);
        if (c.myOutcome == kShown) {
            EXPECT_FALSE(*alive) << "the viewer it replaced has gone";
            EXPECT_EQ(now->GetItemzOID(), second);
            EXPECT_EQ(now->GetBookDesignID().GetNumber(), shownDesign);
            EXPECT_EQ(now->GetEnclosure(), enclosing);
            EXPECT_EQ(now->GetInspectorDirector(), director);
            EXPECT_TRUE(now->IsState(zVWView::VW_LAID_OUT_STATE));
            EXPECT_EQ(now->GetSubviewerCount(), 1) << "its own design's tree";
            // The new viewer takes over the element of the enclosing design, although its
            // subviewers come from its own design.
            EXPECT_EQ(now->GetElementOfRecord(), element);
            // The new viewer takes the old one's place, and in the galley that place is then moved
            // once: 30, 40, 230, 140 becomes 35, 47, 235, 147.
            cRect expected = place;
            if (c.myInGalley)
                expected.Offset(5, 7);
            EXPECT_EQ(now->GetBounds(), expected);
            EXPECT_EQ(top->GetOwnPane()->GetChildren().size(), panes);
        } else {
            ASSERT_TRUE(*alive);
            EXPECT_EQ(now, embedded);
            EXPECT_EQ(now->GetItemzOID(), linked);
            // The mark is set only while a replacement is under way. If a failure left it on, the
            // viewer would go on counting as one about to go.
            EXPECT_FALSE(now->IsState(zVWItem::kBeingReplaced));
            EXPECT_TRUE(now->GetOuterPane()->IsVisible()) << "shown again";
            EXPECT_EQ(now->GetBounds(), place);
            EXPECT_EQ(top->GetOwnPane()->GetChildren().size(), panes) << "no pane of the failed viewer left";
        }
        // Closes the row's window without a question, as the next row expects to count exactly one
        // document window.
        director->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
}

TEST_F(ItemInspectTest, ShowingTheItemAnewGivesItAFreshViewerInAWindowAtTheSamePlace)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    Open(item);
    zInspectorDirector* director = zInspectorDirector::FindForItem(item);
    ASSERT_NE(director, nullptr);
    zViewerWindow* window = director->GetViewerWindow();
    // A place chosen by the test, so that the same place afterwards can't simply be the one the
    // design gives.
    window->SetRect(cRect(30, 40, 430, 340), 1);
    const cRect place = window->GetRect();
    // Kept for its address only: the viewer may be gone by the time of the comparison, so it must
    // not be used through this pointer.
    const zVWView* old = director->GetViewer(0);
    EXPECT_EQ(director->GetViewer(0)->HandleCommand(zVWItem::kCmdReopen, nullptr, 0), 1);
    myDriver->RunUntilIdle();

    // The director is looked up again, because showing the item anew may have replaced it along
    // with the viewer.
    zInspectorDirector* now = zInspectorDirector::FindForItem(item);
    ASSERT_NE(now, nullptr);
    auto* viewer = dynamic_cast<zVWItem*>(now->GetViewer(0));
    ASSERT_NE(viewer, nullptr);
    EXPECT_NE(viewer, old);
    EXPECT_TRUE(viewer->IsState(zVWView::VW_LAID_OUT_STATE));
    EXPECT_EQ(viewer->GetLayout()->GetLayoutNumber(), 1) << "the layout it had";
    EXPECT_EQ(now->GetViewerWindow()->GetRect(), place) << "not sized from the design again";
    EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 1u);
    EXPECT_EQ(zRegistrar::FindWindow(item), now);
}

TEST_F(ItemInspectTest, AnotherItemTakesTheViewersPlaceOrAFailureLeavesItAsItWas)
{
    struct Case {
        const char* myName;
        uint32_t myFlags;
        bool myIsShown;
    };
    const Case cases[] = {
        {"shown", 1, true},
        {"no layout for the flags", 7, false},
    };
    int32_t design = kDesign;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        ++design;
        const zOID first = StoreDesignAndItem(OpenDesign(design), "Agenda");
        const zOID second = StoreItem("Minutes");
        Open(first, design);
        zInspectorDirector* director = zInspectorDirector::FindForItem(first);
        ASSERT_NE(director, nullptr);
        const cRect place = director->GetViewerWindow()->GetRect();
        auto* viewer = dynamic_cast<zVWItem*>(director->GetViewer(0));
        ASSERT_NE(viewer, nullptr);
        // A failure passes on to the caller, who reports it.
        bool isThrown = false;
        try {
            // The same design serves both items here. Only the flags differ between the rows, and
            // 7 matches no layout of that design.
            viewer->ShowItem(second, c.myFlags, zBDesign(design));
        } catch (const xBDLayoutNotFound&) {
            isThrown = true;
        }
        myDriver->RunUntilIdle();
        EXPECT_EQ(isThrown, !c.myIsShown);

        EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
        EXPECT_EQ(zViewerWindow::GetWindowCount(), 1u);
        // Just one of the two items may have a director afterwards: the second after a success,
        // the first after a failure. Looking for the other one must give null.
        zInspectorDirector* shown = zInspectorDirector::FindForItem(c.myIsShown ? second : first);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(zInspectorDirector::FindForItem(c.myIsShown ? first : second), nullptr);
        ASSERT_NE(shown->GetViewer(0), nullptr);
        // The window's place is the same in both cases, whether it now shows the new item or still
        // the old one.
        EXPECT_EQ(shown->GetViewerWindow()->GetRect(), place);
        EXPECT_EQ(shown->GetViewerWindow()->GetTitle().View(), c.myIsShown ? "Minutes" : "Agenda");
        if (!c.myIsShown) {
            EXPECT_EQ(shown->GetViewer(0), viewer);
            EXPECT_FALSE(viewer->IsState(zVWItem::kBeingReplaced));
            EXPECT_TRUE(viewer->GetOuterPane()->IsVisible()) << "shown again";
        }
        shown->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
}

TEST_F(ItemInspectTest, UnsavedChangesAreAskedAboutBeforeAnotherItemIsShownAndCancelKeepsEverything)
{
    struct Case {
        const char* myName;
        uint16_t myButton;
        bool myIsShown;
    };
    const Case cases[] = {
        {"Cancel", zVWItem::kCancelButton, false},
        {"No", zVWItem::kNoButton, true},
        {"Yes", zVWItem::kYesButton, true},
    };
    int32_t design = kDesign + 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        ++design;
        const zOID first = StoreDesignAndItem(OpenDesign(design), "Agenda");
        const zOID second = StoreItem("Minutes");
        Open(first, design);
        zInspectorDirector* director = zInspectorDirector::FindForItem(first);
        ASSERT_NE(director, nullptr);
        auto* viewer = dynamic_cast<zVWItem*>(director->GetViewer(0));
        ASSERT_NE(viewer, nullptr);
        // The viewer must be editable and changed, or the replacement would go ahead without a
        // question and leave the queued answer unused.
        viewer->SetState(zVWView::VW_EDITABLE_STATE, true);
        viewer->SetChanged(true);
        const size_t boxes = myNotices.GetCount();
        myNotices.AnswerNextBox(c.myButton);
        bool isDeclined = false;
        try {
            viewer->ShowItem(second, 1, zBDesign(design));
        } catch (const xUserDidntConnect& e) {
            // The spare word 1 goes with the Cancel given to the question about the changes.
            // Another value would leave isDeclined false and fail the check, even though the
            // exception type is the same.
            isDeclined = e.GetSpareWord() == 1;
        }
        myDriver->RunUntilIdle();
        EXPECT_EQ(myNotices.GetCount(), boxes + 1) << "asked once, and nothing else said";
        EXPECT_EQ(isDeclined, !c.myIsShown);
        // No and Yes both let the second item in; they differ only in what becomes of the edits,
        // which this test doesn't look at.
        EXPECT_EQ(zInspectorDirector::FindForItem(second) != nullptr, c.myIsShown);
        EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
        if (!c.myIsShown) {
            EXPECT_EQ(director->GetViewer(0), viewer);
            EXPECT_TRUE(viewer->IsChanged()) << "the edits stay";
            EXPECT_TRUE(viewer->GetOuterPane()->IsVisible());
            // Clears what the test itself set, so the viewer that Cancel kept can go at the end of
            // the row like an unchanged one.
            viewer->SetChanged(false);
            viewer->SetState(zVWView::VW_EDITABLE_STATE, false);
        }
        // Goes through a copy of the list, because closing a document can take it out of the
        // application's own list during the loop. Which item is shown depends on the row, so every
        // open director is closed.
        for (cDocWindow* document : std::vector<cDocWindow*>(myApplication->GetDocWindows()))
            if (auto* open = dynamic_cast<zInspectorDirector*>(document))
                open->CloseAll(true, 0);
        myDriver->RunUntilIdle();
    }
}

TEST_F(ItemInspectTest, ASaveThatFailsBeforeAnotherItemIsShownKeepsTheViewerWithItsEdits)
{
    // Called for the design it stores. The item shown first is made below, since it has to be one
    // whose commit can be made to fail.
    StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    zItem* created = zItem::AddNew(std::make_unique<FailingCommitItem>(4101, true, 1), zItem::Secondary::Without);
    created->PostCreate();
    const zOID first = created->GetzOID();
    const zOID second = StoreItem("Minutes");
    Open(first);
    zInspectorDirector* director = zInspectorDirector::FindForItem(first);
    ASSERT_NE(director, nullptr);
    auto* viewer = dynamic_cast<zVWItem*>(director->GetViewer(0));
    ASSERT_NE(viewer, nullptr);
    viewer->SetState(zVWView::VW_EDITABLE_STATE, true);
    viewer->SetChanged(true);
    {
        zItemLocker locker(first);
        // The failure is switched on after the window has opened, so that it hits the save caused
        // by Yes and nothing earlier.
        locker.GetPtrAs<FailingCommitItem>()->myFails = true;
        locker.GetPtrAs<zItem>()->SetTitle("Agenda, edited");
    }
    myNotices.AnswerNextBox(zVWItem::kYesButton);
    try {
        viewer->ShowItem(second, 1, zBDesign(kDesign));
        // Records the failure and goes on, so that the checks on the state afterwards still run
        // and show what happened to the viewer.
        ADD_FAILURE() << "the failed save was not passed on";
    } catch (const xKesGeneral& e) {
        EXPECT_EQ(e.GetCode(), FailingCommitItem::kCode);
    }
    myDriver->RunUntilIdle();
    EXPECT_EQ(zInspectorDirector::FindForItem(second), nullptr) << "the other item is not shown";
    // An ASSERT, because the lines after it use the director and the viewer found before the
    // failed save, and these are only valid if that director is still there.
    ASSERT_EQ(zInspectorDirector::FindForItem(first), director) << "the viewer's window stays";
    EXPECT_EQ(director->GetViewer(0), viewer);
    EXPECT_FALSE(viewer->IsState(zVWItem::kBeingReplaced));
    EXPECT_TRUE(viewer->GetOuterPane()->IsVisible());
    {
        zItemLocker locker(first);
        EXPECT_EQ(locker.GetPtrAs<zItem>()->GetTitle().View(), "Agenda, edited") << "the edits stay";
        // Lets commits succeed again, so that nothing done with the item while the test is taken
        // down meets the staged error.
        locker.GetPtrAs<FailingCommitItem>()->myFails = false;
    }
    // The edits have been checked by now. Without the changed mark, closing the window later has
    // nothing to ask about.
    viewer->SetChanged(false);
    viewer->SetState(zVWView::VW_EDITABLE_STATE, false);
}

TEST_F(ItemInspectTest, APackageIsShownByItsKeyItemInAWindowOfTheKeyItemsOwn)
{
    const zOID key = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    // The package class and its attributes are registered before the first package is created.
    zPackage::RegisterClass();
    zPackage::RegisterAttributes();
    const zOID package = zPackage::CreateNew(zItem::Secondary::Without, 4101, true);
    {
        // The block gives up the lock on the package before Open locks the same item for the
        // inspection.
        zItemLocker locker(package);
        locker.GetPtrAs<zPackage>()->SetKeyItem(key);
    }
    Open(package);
    // The director is found under the key item although the package was what was opened. The
    // package must have neither a director nor a registration of its own left.
    zInspectorDirector* director = zInspectorDirector::FindForItem(key);
    ASSERT_NE(director, nullptr);
    auto* viewer = dynamic_cast<zVWItem*>(director->GetViewer(0));
    ASSERT_NE(viewer, nullptr);
    // Checked first because the next line reads through the pointer.
    ASSERT_NE(viewer->GetAssociatedzOID(), nullptr);
    EXPECT_EQ(*viewer->GetAssociatedzOID(), package) << "the viewer knows the package it stands for";
    EXPECT_EQ(director->GetViewerWindow()->GetTitle().View(), "Agenda");
    EXPECT_EQ(zInspectorDirector::FindForItem(package), nullptr) << "the package's own window went";
    EXPECT_EQ(zRegistrar::FindWindow(package), nullptr);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 1u);
    // The package's own window goes without a word; a notice of either kind would mean that the
    // switch to the key item was treated as a failed open.
    EXPECT_EQ(CountNotices(kViewerFailedNotice) + CountNotices(kNotAvailableNotice), 0u);

    // Opened again, the package brings the key item's window up.
    Open(package);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
    // Still the same viewer: the second open leads from the package to its key item and finds the
    // window already there.
    EXPECT_EQ(director->GetViewer(0), viewer);
}

TEST_F(ItemInspectTest, APackageWithoutAKeyItemItCanShowOpensNothing)
{
    // Only the design is stored, as no plain item is wanted here. The fixture's member is set by
    // hand because StoreDesignAndItem, which other tests use, isn't called.
    myDesignzOID = StoreDesign(OpenDesign(kDesign));
    ReopenStore();
    zPackage::RegisterClass();
    zPackage::RegisterAttributes();
    const zOID inner = zPackage::CreateNew(zItem::Secondary::Without, 4101, true);
    struct Case {
        const char* myName;
        zOID myKey;
    };
    // A null key means that SetKeyItem is not called at all. The second row names another package,
    // which is not followed any further to a key item of its own.
    const Case cases[] = {
        {"no key item", zOID()},
        {"a package as its key item", inner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        const zOID package = zPackage::CreateNew(zItem::Secondary::Without, 4101, true);
        if (!c.myKey.IsNull()) {
            zItemLocker locker(package);
            locker.GetPtrAs<zPackage>()->SetKeyItem(c.myKey);
        }
        const size_t notices = myNotices.GetCount();
        Open(package);
        EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
        EXPECT_EQ(zViewerWindow::GetWindowCount(), 0u);
        EXPECT_EQ(zRegistrar::FindWindow(package), nullptr);
        // Nothing is opened and nothing is said either, unlike the opens that fail for want of a
        // layout or a design.
        EXPECT_EQ(myNotices.GetCount(), notices);
    }
}

TEST_F(ItemInspectTest, OffLineAnotherItemNotInTheStoreAsksToConnectAndARefusalLeavesTheViewer)
{
    const zOID first = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    Open(first);
    zInspectorDirector* director = zInspectorDirector::FindForItem(first);
    ASSERT_NE(director, nullptr);
    auto* viewer = dynamic_cast<zVWItem*>(director->GetViewer(0));
    ASSERT_NE(viewer, nullptr);
    // Counted after the first item has been opened, so that only what ShowItem says is compared.
    const size_t notices = myNotices.GetCount();
    myDriver->AnswerNextDialog([](cDialogBox& d) { cUiDriver::PressButton(d, zConnectionHelper::kCancel); });
    // An id that the test never stored, so the item itself is missing and not its design, which is
    // here. Cancel in the dialog comes back to the caller as the exception.
    EXPECT_THROW(viewer->ShowItem(zOID{4101, 0, 0, 0, 2, 77}, 1, zBDesign(kDesign)), xUserDidntConnect);
    myDriver->RunUntilIdle();
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
    EXPECT_EQ(myNotices.GetCount(), notices);
    EXPECT_EQ(director->GetViewer(0), viewer);
    // The viewer must be back in its ordinary state and visible, with its window still the only
    // one, as if the other item had never been asked for.
    EXPECT_FALSE(viewer->IsState(zVWItem::kBeingReplaced));
    EXPECT_TRUE(viewer->GetOuterPane()->IsVisible());
    EXPECT_EQ(myApplication->GetDocWindowCount(), 1u);
}
