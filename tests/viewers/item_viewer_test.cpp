// The item viewer: made through the registry's factory into its director's window, built and laid
// out from the stored design, its read mark, its window title and its whole-item commands.
#include "viewers/item_viewer.h"

#include "documents/clipboard_formats.h"
#include "documents/doc_init.h"
#include "documents/element_scrap_converter.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "bookdesign/consistency.h"
#include "bookdesign/section_table.h"
#include "items/folder.h"
#include "items/item.h"
#include "text/text_init.h"
#include "tests/documents/document_fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/push_button.h"
#include "viewers/oid_collection.h"
#include "platform/core/global_memory.h"
#include "tests/viewers/item_window_fixture.h"
#include "tests/viewers/test_link.h"
#include "viewers/doc_pane.h"
#include "viewers/windless_pane.h"
#include "viewers/viewer_factory.h"
#include "platform/ui/pane.h"
#include "platform/ui/panorama.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Keys under which the designs below give values to their elements.
constexpr uint16_t kREPLICATEPARAMSPROP = 364, kACTION = 261;
constexpr uint16_t kTestButton = 476;

// A leaf with a pane of its own in its enclosure's pane, as a button viewer has; with a control in
// it when Control names one (an edit control, or a push button, which never takes the focus after
// a build).
template <class Control>
class TestPaneLeaf : public zVWView {
    OV_CLASS(TestPaneLeaf, zVWView)
    using zVWView::zVWView;
    // The parent is whatever pane the enclosure draws in, so the enclosure must have one before
    // this runs. The constructed state is set last, once the pane and its control exist.
    void ConstructPane() override
    {
        cPaneGeometry geometry;
        geometry.myWidth = 40;
        geometry.myHeight = 20;
        SetPane(std::make_unique<cPane>(GetEnclosure()->FindPane(), this, geometry));
        const cRect whole(0, 0, 40, 20);
        // With void as Control neither branch is compiled in, and the pane stays empty. Otherwise
        // the control is created with the leaf's pane as its parent, and no pointer to it is kept
        // here.
        if constexpr (std::is_same_v<Control, cEditControl>)
            new cEditControl(GetOwnPane(), whole, 1);
        else if constexpr (std::is_same_v<Control, cPushButton>)
            new cPushButton(GetOwnPane(), whole, "OK", 1);
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
    }
};
using TestButton = TestPaneLeaf<void>;

// Registration ties the type number used in the test designs to the function that creates the
// viewer. A design that names the number depends on this entry.
const TestViewerRegistration theButtonRegistration([] {
    zInspectorRegistry::Register("TestButton", kTestButton, &CreateViewer<TestButton>, zViewClassNode::OneElement, 442, 0);
});

// Type numbers of the viewers registered further down. Each must differ from the others, since the
// registry finds a viewer's constructor by its number.
constexpr uint16_t kTestPanorama = 477, kTestBox = 478, kTestRefreshedLeaf = 479;
constexpr uint16_t kSNAPTOHEIGHT = 356, kUNITSPEC = 271, kYPOS = 300;

// A collection that draws in a panorama, as a galley does.
class TestPanorama : public zVWCollection {
    OV_CLASS(TestPanorama, zVWCollection)
    using zVWCollection::zVWCollection;
    void ConstructPane() override
    {
        cPaneGeometry geometry;
        geometry.myWidth = 300;
        geometry.myHeight = 200;
        geometry.myUnit = cPaneGeometry::Pixels;
        SetPane(std::make_unique<cPanorama>(GetEnclosure()->FindPane(), this, geometry));
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
    }
};

// A leaf with a pane where the design puts it.
class TestBox : public zVWView {
    // The box takes its place and size from the element's rectangle, so a test can set the height
    // of an item viewer's content exactly.
    OV_CLASS(TestBox, zVWView)
    using zVWView::zVWView;
    void ConstructPane() override
    {
        Placement placement;
        // Starting values for an element that gives no size. Mind the order: GetGeometryParams
        // takes the height first, ToGeometry the width first.
        int32_t height = 20, width = 40;
        GetGeometryParams(placement, height, width);
        cPaneGeometry geometry = placement.ToGeometry(width, height);
        geometry.myUnit = cPaneGeometry::Pixels;
        // The parent comes with the placement, so that the position is read against the pane it
        // was worked out for.
        SetPane(std::make_unique<cPane>(placement.myEnclosingPane, this, geometry));
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
    }
};

// A field that takes its text from the item at every refresh, which it reports as a change.
class TestRefreshedLeaf : public TestLeaf {
    OV_CLASS(TestRefreshedLeaf, TestLeaf)
    using TestLeaf::TestLeaf;
    void Refresh() override
    {
        // Counted so that a test can tell a refresh that left no change behind from one that never
        // reached the field.
        ++myRefreshes;
        SetChanged(true);
    }
    int myRefreshes = 0;
};

constexpr uint16_t kTestField = 481, kTestButtonField = 482, kFIRSTFOCUS = 331;

// TestPanorama is the one registered as a collection, so that the elements a level below it become
// its children. The others stand for one element each.
const TestViewerRegistration theLayoutRegistration([] {
    zInspectorRegistry::Register("TestField", kTestField, &CreateViewer<TestPaneLeaf<cEditControl>>,
                                 zViewClassNode::OneElement, 442, 0);
    zInspectorRegistry::Register("TestButtonField", kTestButtonField, &CreateViewer<TestPaneLeaf<cPushButton>>,
                                 zViewClassNode::OneElement, 442, 0);
    zInspectorRegistry::Register("TestPanorama", kTestPanorama, &CreateViewer<TestPanorama>, zViewClassNode::Collection,
                                 443, 0);
    zInspectorRegistry::Register("TestBox", kTestBox, &CreateViewer<TestBox>, zViewClassNode::OneElement, 442, 0);
    zInspectorRegistry::Register("TestRefreshedLeaf", kTestRefreshedLeaf, &CreateViewer<TestRefreshedLeaf>,
                                 zViewClassNode::OneElement, 442, 0);
});

// Most tests here store a design with an item, open it through the registry's factory, and look at
// the finished tree. Opening this way covers the construction, the build and the layout together,
// unlike OpenWindow, which gives a test viewer.
class ItemViewerTest : public ItemWindowTest {
protected:
    void TearDown() override
    {
        // The percentages are global to the process. Without this a test that lowered them would
        // make the viewers of later tests fail for want of resources.
        cGlobalMemory::Get().SetSystemHeapFreePercent(100, 100);
        ItemWindowTest::TearDown();
    }

    // The viewer that the registry's factory for type 407 makes in a new director's window.
    zVWView* OpenThroughTheRegistry(const zOID& theItem)
    {
        zViewerWindow* window = nullptr;
        zInspectParameters record = OpenRecord(theItem, zViewerWindow::kItemWindowStyle, window);
        record.myStateFlags = 5;
        int16_t kind = 0;
        zViewerFactory factory = zInspectorRegistry::FindCtor(zVWItem::kViewerType, kind);
        EXPECT_EQ(kind, zViewClassNode::WholeItem);
        std::unique_ptr<zVWView> viewer =
            factory(nullptr, nullptr, record.myLayout->GetFirstElement(), nullptr, zVWItem::kViewerType, &record);
        // The plain pointer is taken before the move. The window owns the viewer afterwards, so
        // the pointer is good only while the window is open.
        zVWView* shown = viewer.get();
        window->TakeViewer(std::move(viewer));
        return shown;
    }

    // Every window closed, before the store is opened again under them.
    void CloseAllWindows()
    {
        // The loop runs over a copy of the list, as closing windows can change the application's
        // own. The cast relies on every open document window being an inspector director.
        for (cDocWindow* document : std::vector<cDocWindow*>(myApplication->GetDocWindows()))
            static_cast<zInspectorDirector*>(document)->CloseAll(true, 0);
        // Closing is finished by queued work, so the windows are gone only after this.
        myDriver->RunUntilIdle();
    }

    static std::unique_ptr<zBDItem> ItemDesign(int32_t theNumber, std::initializer_list<KV> theTopKeys = {})
    {
        return Design(theNumber, Layout(1, 1, {{zVWItem::kViewerType, 1, theTopKeys}, {kTestLeaf, 2, {}}}));
    }

    // The item as the service sends a new one: not read yet.
    static void MarkUnread(const zOID& theItem)
    {
        zItemLocker locker(theItem);
        if (auto* item = locker.GetPtrAs<zItem>())
            item->SetRead(false);
    }

    static bool IsRead(const zOID& theItem)
    {
        zItemLocker locker(theItem);
        auto* item = locker.GetPtrAs<zItem>();
        // An item that cannot be locked counts as not read, so a test that expects true also
        // proves that the item is there.
        return item && item->HasFlag(0x00200000);
    }
};

}   // namespace

TEST_F(ItemViewerTest, TheFactoryBuildsTheViewerInItsWindowAndMarksTheItemRead)
{
    const zOID item = StoreDesignAndItem(ItemDesign(80), "Minutes");
    // Set back before opening, so that the read mark found at the end can only come from the
    // viewer.
    MarkUnread(item);
    ASSERT_FALSE(IsRead(item));
    zVWView* viewer = OpenThroughTheRegistry(item);
    ASSERT_NE(viewer, nullptr);
    auto* itemViewer = dynamic_cast<zVWItem*>(viewer);
    ASSERT_NE(itemViewer, nullptr);
    EXPECT_FALSE(itemViewer->IsLoadPending());
    EXPECT_TRUE(viewer->IsState(zVWView::VW_LAID_OUT_STATE));
    EXPECT_EQ(itemViewer->GetSubviewerCount(), 1);
    auto* pane = dynamic_cast<zDocPane*>(viewer->GetOwnPane());
    ASSERT_NE(pane, nullptr) << "a top item viewer draws in a document pane";
    EXPECT_EQ(pane->GetParent(), WindowOf(*itemViewer));
    EXPECT_EQ(WindowOf(*itemViewer)->GetTitle().View(), "Minutes");
    EXPECT_TRUE(IsRead(item));

    // A rebuild, as when a later answer of the service comes, replaces the tree.
    viewer->HandleCommand(zVWItem::kCmdRebuild, nullptr, 0);
    // Still one child: the rebuild throws the old tree away first, or the leaf would be there
    // twice.
    EXPECT_EQ(itemViewer->GetSubviewerCount(), 1);
    EXPECT_TRUE(viewer->IsState(zVWView::VW_LAID_OUT_STATE));
    EXPECT_NE(dynamic_cast<zDocPane*>(viewer->GetOwnPane()), nullptr);
}

TEST_F(ItemViewerTest, ADesignThatSaysSoShowsTheItemWithoutMarkingItRead)
{
    // The value under kREPLICATEPARAMSPROP in the item viewer's element is what sets this design
    // apart from the plain one, with which opening marks the item as read.
    const zOID item = StoreDesignAndItem(ItemDesign(81, {{kREPLICATEPARAMSPROP, 64u}}), "Minutes");
    MarkUnread(item);
    ASSERT_FALSE(IsRead(item));
    ASSERT_NE(OpenThroughTheRegistry(item), nullptr);
    EXPECT_FALSE(IsRead(item));
}

TEST_F(ItemViewerTest, LowResourcesFailTheViewerAndNoWindowIsLeft)
{
    const zOID item = StoreDesignAndItem(ItemDesign(82), "Minutes");
    // Only the first of the two percentages is low here, and the rebuild test below lowers only
    // the second. Either one alone is enough to refuse the viewer.
    cGlobalMemory::Get().SetSystemHeapFreePercent(10, 100);
    try {
        OpenThroughTheRegistry(item);
        ADD_FAILURE() << "the viewer was built";
    } catch (const xKesGeneral& e) {
        EXPECT_EQ(e.GetCode(), zVWItem::kNotEnoughResources);
    }
    // OpenRecord had made the window before the factory threw, so it is closed here.
    CloseAllWindows();
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 0u);
}

TEST_F(ItemViewerTest, ARebuildWhileResourcesAreLowFailsTheViewerAndClosesItsWindow)
{
    const zOID item = StoreDesignAndItem(ItemDesign(83), "Minutes");
    zVWView* viewer = OpenThroughTheRegistry(item);
    ASSERT_NE(viewer, nullptr);
    auto* itemViewer = static_cast<zVWItem*>(viewer);
    // The item arrived from the service while the viewer waited for it.
    itemViewer->SetLoadPending(true);
    cGlobalMemory::Get().SetSystemHeapFreePercent(100, 10);
    try {
        viewer->HandleCommand(zVWItem::kCmdRebuild, nullptr, 0);
        ADD_FAILURE() << "the viewer was built";
    } catch (const xKesGeneral& e) {
        EXPECT_EQ(e.GetCode(), zVWItem::kNotEnoughResources);
    }
    // Read before the queued work runs. The viewer is destroyed with its window in the next step
    // and must not be touched after that.
    EXPECT_TRUE(viewer->IsState(zVWView::VW_BUILD_FAILED_STATE));
    myDriver->RunUntilIdle();
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 0u);
}

TEST_F(ItemViewerTest, ActionButtonsFollowTheStateOfTheirCommands)
{
    // The first button carries command 259 and the second 258. A button is enabled when the viewer
    // answers that its command is available, so the two start out differently in a viewer that has
    // no changes.
    const zOID item = StoreDesignAndItem(
        Design(84, Layout(1, 1, {{zVWItem::kViewerType, 1, {}}, {kTestButton, 2, {{kACTION, 259u}}},
                                 {kTestButton, 2, {{kACTION, 258u}}}})),
        "Minutes");
    auto* viewer = static_cast<zVWItem*>(OpenThroughTheRegistry(item));
    ASSERT_EQ(viewer->GetSubviewerCount(), 2);
    cPane* save = viewer->GetSubviewerAt(0)->GetOwnPane();
    cPane* close = viewer->GetSubviewerAt(1)->GetOwnPane();
    EXPECT_FALSE(save->IsEnabled()) << "nothing to save yet";
    EXPECT_TRUE(close->IsEnabled());
    viewer->SetState(zVWView::VW_EDITABLE_STATE, true);
    // The change is made in a child and not in the viewer, which shows that it travels up to the
    // viewer and from there to the button that saves.
    viewer->GetSubviewerAt(0)->SetChanged(true);
    EXPECT_TRUE(save->IsEnabled());
    // The change went up from the child, so the mark is taken off both.
    viewer->GetSubviewerAt(0)->SetChanged(false);
    viewer->SetChanged(false);
    EXPECT_FALSE(save->IsEnabled());
}

TEST_F(ItemViewerTest, AnswersTheStateOfItsWholeItemCommands)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Minutes");
    zVWItem& viewer = OpenWindow(item);
    struct Case {
        uint16_t myCommand;
        bool myEditable, myChanged;
        int myState;
    };
    // Each row sets both conditions afresh, so the rows do not depend on their order. Command 259,
    // for instance, goes from 0 to 1 when the viewer becomes editable and changed, while 8627 goes
    // from 1 to 0 when it becomes editable.
    const Case cases[] = {
        {258, false, false, 1},  {259, false, false, 0},  {259, true, true, 1},   {8520, true, true, 1},
        {8626, true, false, 0},  {8627, false, false, 1}, {8627, true, false, 0}, {8497, false, false, 0},
        {8498, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myCommand);
        viewer.SetState(zVWView::VW_EDITABLE_STATE, c.myEditable);
        viewer.SetChanged(c.myChanged);
        EXPECT_EQ(viewer.QueryCommand(c.myCommand), c.myState);
    }
    // The last row already leaves the viewer unchanged; this keeps it so for the closing whatever
    // row is added last.
    viewer.SetChanged(false);
}

TEST_F(ItemViewerTest, EscapeInTheTopViewerClosesTheWindowAndInAnEmbeddedOneDoesNot)
{
    const zOID linked = StoreItem("Agenda");
    const zOID item = StoreDesignAndItem(Design(110, Layout(1, 1, {{zVWItem::kViewerType, 1, {}},
                                                                 {zVWItem::kViewerType, 2, {{kZOIDPROP, linked}}},
                                                                 {kTestLeaf, 3, {}}})),
                                         "Minutes");
    zVWView* viewer = OpenThroughTheRegistry(item);
    auto* embedded = dynamic_cast<zVWItem*>(static_cast<zVWItem*>(viewer)->GetSubviewerAt(0));
    ASSERT_NE(embedded, nullptr);
    // 27 is the Escape key. The result is not checked here, only that the window is still there
    // once the queued work has run.
    embedded->HandleKey(27, 1, 0);
    myDriver->RunUntilIdle();
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 1u);
    // The 1 says that the key was used. The viewer is gone after the next idle run.
    EXPECT_EQ(viewer->HandleKey(27, 1, 0), 1);
    myDriver->RunUntilIdle();
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 0u);
}

TEST_F(ItemViewerTest, TheSelectionOfAViewerIsItsItemOrTheLinkItShows)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Minutes");
    zVWItem& viewer = OpenWindow(item);
    zOIDCollection selection;
    EXPECT_TRUE(CollectSelection(&viewer, selection));
    ASSERT_EQ(selection.GetCount(), 1);
    EXPECT_EQ(static_cast<zOIDObject*>(selection.GetAt(0))->GetzOID(), item);

    // A viewer that shows a link stands for the linked object, not for the item that holds it.
    const zOID linked = ServiceID(0x4242);
    zViewerWindow* window = nullptr;
    zInspectParameters record = OpenRecord(StoreItem("Holder"), zViewerWindow::kItemWindowStyle, window);
    // The record keeps only a pointer, so the id it points to is a local that lives to the end of
    // the test.
    record.myLinkzOID = &linked;
    auto shown = std::make_unique<TestWindowViewer>(nullptr, nullptr, record.myLayout->GetFirstElement(), nullptr,
                                                    kTestWindowViewer, record);
    TestWindowViewer& linkViewer = *shown;
    window->TakeViewer(std::move(shown));
    linkViewer.Build();
    // The same collection is passed again without being emptied. The count of 1 below shows that
    // the earlier item does not stay in it.
    EXPECT_TRUE(CollectSelection(&linkViewer, selection));
    ASSERT_EQ(selection.GetCount(), 1);
    EXPECT_EQ(static_cast<zOIDObject*>(selection.GetAt(0))->GetzOID(), linked);
}

TEST_F(ItemViewerTest, CopyPutsALinkToTheItemOnTheClipboardWhenTheItemAllowsIt)
{
    RegisterProgramClipboardFormats();
    cClipboard::Get().AddConverter(std::make_unique<zLinkScrapConverter>());
    cClipboard::Get().SetText("");
    const zOID item = StoreDesignAndItem(WindowDesign(), "Minutes");
    // Links are read back from the clipboard through the store's classes, registered afresh at
    // every opening of the store.
    zDocInit::RegisterClasses();
    zVWItem& viewer = OpenWindow(item);
    // Starts at a value that is no command state, so the 1 checked below must have been written by
    // the call.
    uint16_t state = 9;
    // With 1 as the third argument the call only asks for the state; the call further down passes
    // 0 and carries the command out.
    EXPECT_FALSE(zCommandDict::IsPassedOn(viewer.DoCommand(514, nullptr, 1, &state)));
    EXPECT_EQ(state, 1);
    viewer.DoCommand(514, nullptr, 0, &state);
    const uint16_t formats[] = {GetProgramClipboardFormat(kLinksClipboardFormat)};
    // This pointer owns the whole scrap. The collection and the link looked at below are parts of
    // it and live only as long as it does.
    std::unique_ptr<cObject> scrap = cClipboard::Get().GetScrap(formats);
    auto* links = dynamic_cast<zOrderedCollection*>(scrap.get());
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->GetCount(), 1);
    auto* link = dynamic_cast<zLinkElement*>(links->GetAt(0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(*link->GetTargetzOID(), item);
    cClipboard::Get().SetText("");
}

TEST_F(ItemViewerTest, AnEmbeddedItemViewerShowsTheLinkedItemWithItsOwnSubtreeInTheDesignAbove)
{
    const zOID linked = StoreItem("Agenda");
    const zOID item = StoreDesignAndItem(Design(87, Layout(1, 1, {{zVWItem::kViewerType, 1, {}},
                                                                 {kTestLeaf, 2, {}},
                                                                 {zVWItem::kViewerType, 2, {{kZOIDPROP, linked}}},
                                                                 {kTestLeaf, 3, {}},
                                                                 {kTestGalley, 3, {}},
                                                                 {kTestLeaf, 4, {}},
                                                                 {kTestLeaf, 2, {}}})),
                                         "Minutes");
    auto* top = static_cast<zVWItem*>(OpenThroughTheRegistry(item));
    // The levels decide who owns what. Of the seven elements the top takes the three at level 2.
    // The embedded viewer takes the leaf and the galley at level 3 that follow its element, and
    // the galley takes the leaf at level 4. The last leaf is back at level 2 and so belongs to the
    // top again.
    ASSERT_EQ(top->GetSubviewerCount(), 3);
    auto* embedded = dynamic_cast<zVWItem*>(top->GetSubviewerAt(1));
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->GetItemzOID(), linked);
    EXPECT_EQ(embedded->GetBookDesignID().GetNumber(), 87) << "its element names none: the top's";
    EXPECT_EQ(embedded->GetInspectorDirector(), top->GetInspectorDirector());
    EXPECT_TRUE(embedded->IsState(zVWView::VW_LAID_OUT_STATE));
    // Its own children, from its element on; the top's last child is the layout's last element.
    ASSERT_EQ(embedded->GetSubviewerCount(), 2);
    EXPECT_EQ(embedded->GetSubviewerAt(0)->GetElement()->GetLevel(), 3);
    auto* galley = dynamic_cast<zVWCollection*>(embedded->GetSubviewerAt(1));
    ASSERT_NE(galley, nullptr);
    EXPECT_EQ(galley->GetSubviewerCount(), 1);
    EXPECT_EQ(top->GetSubviewerAt(2)->GetElement()->GetLevel(), 2);
    // Marking an item viewer dirty marks it alone.
    embedded->MarkDirty();
    EXPECT_TRUE(embedded->IsState(zVWView::VW_MARKED_DIRTY_STATE));
    EXPECT_FALSE(embedded->GetSubviewerAt(0)->IsState(zVWView::VW_MARKED_DIRTY_STATE));

    // The embedded viewer only borrowed the layout.
    const zBDLayout* layout = top->GetLayout();
    // Removing the embedded viewer destroys it. Had it owned the layout, the top would be left
    // with a dangling one; all seven elements must still be there.
    top->RemoveSubviewerAt(1);
    EXPECT_EQ(top->GetLayout(), layout);
    EXPECT_EQ(layout->CountElements(), 7u);
    EXPECT_EQ(layout->GetFirstElement()->GetViewerType(), zVWItem::kViewerType);
}

TEST_F(ItemViewerTest, AViewerTakesTheSizeOfItsContentUnlessTheDesignFixesIt)
{
    const zOID linked = StoreItem("Agenda");
    struct Case {
        const char* myName;
        std::initializer_list<KV> myKeys;
        int32_t myContentHeight;
        int32_t myWidth, myHeight;
    };
    // In a panorama the height is a whole number of 16-pixel rows, and an exact one grows by a row.
    const Case cases[] = {
        {"snapped", {}, 20, 50, 32},
        {"an exact number of rows", {}, 32, 50, 48},
        {"not snapped", {{kSNAPTOHEIGHT, 0u}}, 20, 606, 338},
        {"a rectangle", {{kRECTANGLE, cRect(0, 0, 200, 100)}}, 20, 200, 100},
    };
    // Each case stores a design under a number of its own, 88 to 91. The design after the loop is
    // 92, so a further case here would run into it.
    int32_t number = 88;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        auto layout = std::make_unique<zBDLayout>(1, 1);
        // The top has a fixed rectangle, so its height must stay 300 whatever the size of the
        // content below it.
        layout->AppendElement(Element(zVWItem::kViewerType, 1, {{kUNITSPEC, 0u}, {kRECTANGLE, cRect(0, 0, 400, 300)}}));
        layout->AppendElement(Element(kTestPanorama, 2));
        auto embedded = Element(zVWItem::kViewerType, 3, {{kZOIDPROP, linked}});
        // The keys of the case go to the embedded viewer alone; the top, the panorama and the
        // box's width are the same in every case.
        AddAll(*embedded, c.myKeys);
        layout->AppendElement(std::move(embedded));
        layout->AppendElement(Element(kTestBox, 4, {{kRECTANGLE, cRect(0, 0, 50, c.myContentHeight)}}));
        const zOID item = StoreDesignAndItem(Design(number++, std::move(layout)), "Minutes");
        auto* top = static_cast<zVWItem*>(OpenThroughTheRegistry(item));
        auto* panorama = dynamic_cast<zVWCollection*>(top->GetSubviewerAt(0));
        ASSERT_NE(panorama, nullptr);
        zVWView* shown = panorama->GetSubviewerAt(0);
        ASSERT_NE(dynamic_cast<zVWItem*>(shown), nullptr);
        EXPECT_EQ(shown->GetBounds().GetWidth(), c.myWidth);
        EXPECT_EQ(shown->GetBounds().GetHeight(), c.myHeight);
        EXPECT_EQ(top->GetBounds().GetHeight(), 300) << "the top's rectangle holds";
        CloseAllWindows();
    }

    // Outside a panorama the content's size is taken as it is.
    const zOID item = StoreDesignAndItem(Design(92, Layout(1, 1, {{zVWItem::kViewerType, 1, {{kUNITSPEC, 0u}}},
                                                                 {kTestBox, 2, {{kRECTANGLE, cRect(10, 5, 60, 37)}}},
                                                                 {kTestBox, 2, {{kRECTANGLE, cRect(0, 0, 20, 20)}}}})),
                                         "Minutes");
    zVWView* top = OpenThroughTheRegistry(item);
    // The size reaches from the viewer's origin to the farthest edges of its children. The first
    // box ends at 60 and 37, the second at 20 and 20, so the first decides both, and its offset of
    // 10 and 5 is part of the size.
    EXPECT_EQ(top->GetBounds().GetWidth(), 60);
    EXPECT_EQ(top->GetBounds().GetHeight(), 37);
    // A field drawn in the viewer's own pane gives no rectangle: the size holds, update after update.
    CloseAllWindows();
    const zOID plain = StoreDesignAndItem(
        Design(99, Layout(1, 1, {{zVWItem::kViewerType, 1, {{kUNITSPEC, 0u}}},
                                 {zVWItem::kViewerType, 2, {{kZOIDPROP, linked}, {kRECTANGLE, cRect(5, 5, 205, 105)}}},
                                 {zVWItem::kViewerType, 3, {{kZOIDPROP, linked}, {kXPOS, 5u}, {kYPOS, 5u}}},
                                 {kTestLeaf, 4, {}}})),
        "Minutes");
    auto* outer = static_cast<zVWItem*>(OpenThroughTheRegistry(plain));
    auto* holder = static_cast<zVWItem*>(outer->GetSubviewerAt(0));
    zVWView* inner = holder->GetSubviewerAt(0);
    // A copy, so that it can be compared after the updates. Two updates are made because a size
    // that crept a little at every pass would show up here.
    const cRect before = inner->GetBounds();
    inner->Update();
    inner->Update();
    EXPECT_EQ(inner->GetBounds(), before);
}

TEST_F(ItemViewerTest, ARefreshFromTheItemIsNoChangeOfTheUsers)
{
    const zOID item = StoreDesignAndItem(Design(93, Layout(1, 1, {{zVWItem::kViewerType, 1, {}},
                                                                 {kTestRefreshedLeaf, 2, {}}})),
                                         "Minutes");
    auto* viewer = static_cast<zVWItem*>(OpenThroughTheRegistry(item));
    auto* field = dynamic_cast<TestRefreshedLeaf*>(viewer->GetSubviewerAt(0));
    ASSERT_NE(field, nullptr);
    // The registrar's notice of a change of the item, through the director.
    DirectorOf(*viewer)->HandleCommand(zInspectorDirector::kCmdItemChanged, nullptr, 0);
    EXPECT_EQ(field->myRefreshes, 1);
    // Refresh has called SetChanged(true) by now. That no mark is left means the viewer ignores
    // such reports while it refreshes, or every notice would make the window look edited.
    EXPECT_FALSE(field->IsChanged());
    EXPECT_FALSE(viewer->IsChanged());
    // Afterwards a change is one again.
    field->SetChanged(true);
    EXPECT_TRUE(viewer->IsChanged());
    // The mark had gone up from the field to the viewer, so both are cleared before the window
    // closes.
    viewer->SetChanged(false);
    field->SetChanged(false);
}

TEST_F(ItemViewerTest, AtTheTopCutPasteAndDeleteAreLeftToTheApplication)
{
    const zOID item = StoreDesignAndItem(ItemDesign(94), "Minutes");
    zVWView* viewer = OpenThroughTheRegistry(item);
    for (uint16_t command : {zVWItem::kCmdCut, zVWItem::kCmdPaste, zVWItem::kCmdDelete}) {
        SCOPED_TRACE(command);
        // A 0 means not handled, so the command goes on to the application.
        EXPECT_EQ(viewer->HandleCommand(command, nullptr, 0), 0);
    }
}

TEST_F(ItemViewerTest, ADormantViewerKeepsOnlyAWindowlessPaneOfItsSizeUntilItIsRealised)
{
    const zOID linked = StoreItem("Agenda");
    const zOID item = StoreDesignAndItem(
        Design(95, Layout(1, 1, {{zVWItem::kViewerType, 1, {{kUNITSPEC, 0u}}},
                                 {zVWItem::kViewerType, 2, {{kZOIDPROP, linked}, {kRECTANGLE, cRect(5, 5, 205, 105)}}},
                                 {kTestLeaf, 3, {}},
                                 {kTestLeaf, 3, {}}})),
        "Minutes");
    auto* top = static_cast<zVWItem*>(OpenThroughTheRegistry(item));
    auto* embedded = dynamic_cast<zVWItem*>(top->GetSubviewerAt(0));
    ASSERT_NE(embedded, nullptr);
    ASSERT_EQ(embedded->GetSubviewerCount(), 2);
    // Copied because the pane that gives the bounds is replaced twice below.
    const cRect bounds = embedded->GetBounds();

    // False means that it was done; the editable viewer further down answers true and stays as it
    // is.
    EXPECT_FALSE(embedded->MakeDormant());
    EXPECT_TRUE(embedded->IsState(zVWView::VW_DORMANT_STATE));
    // The children are destroyed, and pointers to them with them. The embedded viewer itself
    // remains the same object, so its pointer can still be used.
    EXPECT_EQ(embedded->GetSubviewerCount(), 0);
    EXPECT_NE(dynamic_cast<zWindlessPane*>(embedded->GetOwnPane()), nullptr);
    EXPECT_EQ(embedded->GetBounds().GetWidth(), bounds.GetWidth());
    EXPECT_EQ(embedded->GetBounds().GetHeight(), bounds.GetHeight());

    EXPECT_FALSE(embedded->Realise());
    EXPECT_FALSE(embedded->IsState(zVWView::VW_DORMANT_STATE));
    EXPECT_TRUE(embedded->IsState(zVWView::VW_LAID_OUT_STATE));
    EXPECT_EQ(dynamic_cast<zWindlessPane*>(embedded->GetOwnPane()), nullptr);
    // The build starts again at the viewer's own element in the shared layout, so it finds the
    // same two leaves at level 3 and no others.
    ASSERT_EQ(embedded->GetSubviewerCount(), 2) << "built from its own element again";
    EXPECT_EQ(embedded->GetSubviewerAt(1)->GetElement()->GetLevel(), 3);
    EXPECT_EQ(embedded->GetBounds(), bounds);

    // An editable viewer is left as it is.
    embedded->SetState(zVWView::VW_EDITABLE_STATE, true);
    EXPECT_TRUE(embedded->MakeDormant());
    EXPECT_EQ(embedded->GetSubviewerCount(), 2);
    embedded->SetState(zVWView::VW_EDITABLE_STATE, false);
}

TEST_F(ItemViewerTest, TheStyleAnItemViewersElementNamesIsOneOfItsOwnDesign)
{
    constexpr uint16_t kStyle = 7;
    auto design = Design(96, Layout(1, 1, {{zVWItem::kViewerType, 1, {{kSTYLE, uint32_t(kStyle)}}}, {kTestLeaf, 2, {}}}));
    // The style is added before the design is moved into the store, as the pointer is empty
    // afterwards.
    design->AppendStyle(Style(kStyle, {{kFONTSIZE, 14u}}));
    const zOID item = StoreDesignAndItem(std::move(design), "Minutes");
    zVWView* viewer = OpenThroughTheRegistry(item);
    ASSERT_NE(viewer->GetStyle(), nullptr);
    uint32_t size = 0;
    // Looked up as a view property, not in the style itself, which shows that the named style
    // takes part in the viewer's inheritance.
    EXPECT_TRUE(viewer->GetInheritedULong(zBDKey(kFONTSIZE), size));
    EXPECT_EQ(size, 14u);
}

TEST_F(ItemViewerTest, ATopViewerTakesTheDesignOfItsItemsSectionAsItsSecondAndAnEmbeddedOneNever)
{
    constexpr uint16_t kSectionStyle = 8;
    auto sectionDesign = Design(97, Layout(1, 1, {{kTestLeaf, 1, {}}}));
    // The style exists only in the section's design. Finding it later therefore proves that the
    // second design was searched.
    sectionDesign->AppendStyle(Style(kSectionStyle, {{kFONTSIZE, 11u}}));
    const zOID sectionDesignzOID = StoreDesign(std::move(sectionDesign));
    const zOID linked = StoreItem("Agenda");
    const zOID item = StoreDesignAndItem(Design(98, Layout(1, 1, {{zVWItem::kViewerType, 1, {}},
                                                                 {zVWItem::kViewerType, 2, {{kZOIDPROP, linked}}},
                                                                 {kTestLeaf, 3, {}}})),
                                         "Minutes");
    // The section table's source: a document whose links pair the section with its design.
    zDocInit::RegisterClasses();
    zDocInit::RegisterAttributes();
    zTextInit::RegisterClasses();
    const zOID section(1001u, uint16_t(4101));
    // The linked item gets the same section as the outer one. The embedded viewer's missing second
    // design is then due to its being embedded, not to an item without a section.
    for (const zOID& shown : {item, linked}) {
        zItemLocker locker(shown);
        locker.GetPtrAs<zItem>()->SetProduct(section);
    }
    const zOID document = DocumentTest::NewDocument();
    {
        OpenBody body(document);
        ASSERT_TRUE(body->LoadElements());
        // The links work as a pair, and their order matters: the section at position 1, its design
        // at position 2.
        zElement::CreateIn<zLinkElement>(*body.Get(), 1)->SetTargetzOID(section);
        zElement::CreateIn<zLinkElement>(*body.Get(), 2)->SetTargetzOID(sectionDesignzOID);
        DocumentTest::Commit(document);
    }
    zFolder::CreateWithzOID(zItem::Secondary::Without, zSectionTable::kSourcezOID);
    {
        zItemLocker folder(zSectionTable::kSourcezOID);
        folder.GetPtrAs<zFolder>()->AddChild(document, zOID());
    }
    // Created only now that the document is committed and placed in the source folder, because the
    // table is filled from there.
    zSectionTable::Create();

    auto* top = static_cast<zVWItem*>(OpenThroughTheRegistry(item));
    EXPECT_EQ(top->GetSecondDesignID().GetNumber(), 97);
    EXPECT_TRUE(top->FindStyle(kSectionStyle)) << "named styles are looked up in the second design too";
    auto* embedded = dynamic_cast<zVWItem*>(top->GetSubviewerAt(0));
    ASSERT_NE(embedded, nullptr);
    EXPECT_TRUE(embedded->GetSecondDesignID().IsNull());
    // The windows are closed before the table is destroyed, so that no viewer outlives what its
    // second design was found through.
    CloseAllWindows();
    zSectionTable::Destroy();
}

TEST(OIDCollectionTest, EntriesHoldAFirstAndASecondIdThatCanBeReadAndReplaced)
{
    const zOID a(11u, uint16_t(4101)), b(12u, uint16_t(4101)), c(13u, uint16_t(4101));
    zOIDCollection ids;
    // An entry added with one id has a null second one. The entries start as (a, null) and (b, c),
    // and the two replacements below make them (a, b) and (a, c).
    ids.AddzOID(a);
    ids.AddPair(b, c);
    zOID first, second;
    ASSERT_TRUE(ids.GetzOIDAt(0, first));
    ASSERT_TRUE(ids.GetSecondAt(0, second));
    EXPECT_EQ(first, a);
    EXPECT_TRUE(second.IsNull());
    ASSERT_TRUE(ids.GetSecondAt(1, second));
    EXPECT_EQ(second, c);

    EXPECT_TRUE(ids.SetzOIDAt(1, a));
    EXPECT_TRUE(ids.SetSecondAt(0, b));
    ids.GetzOIDAt(1, first);
    ids.GetSecondAt(1, second);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, c) << "the other id of the entry stays";
    ids.GetSecondAt(0, second);
    EXPECT_EQ(second, b);

    // No entry there: nothing is read or written.
    first = c;
    // With two entries, -1 and 2 are the nearest indexes outside at either end.
    for (int32_t index : {-1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(ids.GetzOIDAt(index, first));
        EXPECT_FALSE(ids.SetSecondAt(index, a));
    }
    EXPECT_EQ(first, c);
    EXPECT_EQ(ids.GetCount(), 2);
}

TEST_F(ItemViewerTest, AfterABuildTheFocusGoesToTheFirstFieldTheDesignNamesElseToTheFirstThatTakesIt)
{
    struct Case {
        const char* myName;
        uint16_t myFirst, mySecond, myThird;
        uint32_t myFocusOnThird;
        int32_t myFocused;
    };
    // The last number is the index of the child that should get the focus. In the second row all
    // three could take it, but FIRSTFOCUS on the third sends it to index 2. In the third row the
    // push button at 0 is skipped, so index 1 gets it. In the last row the two leaves have no
    // control, which leaves index 2.
    const Case cases[] = {
        {"the first field", kTestField, kTestField, kTestField, 0, 0},
        {"FIRSTFOCUS before an earlier field", kTestField, kTestField, kTestField, 1, 2},
        {"push buttons passed over", kTestButtonField, kTestField, kTestField, 0, 1},
        {"fields without a control passed over", kTestLeaf, kTestLeaf, kTestField, 0, 2},
    };
    int32_t number = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        const zOID item = StoreDesignAndItem(
            Design(number++, Layout(1, 1, {{zVWItem::kViewerType, 1, {}},
                                           {c.myFirst, 2, {}},
                                           {c.mySecond, 2, {}},
                                           {c.myThird, 2, {{kFIRSTFOCUS, c.myFocusOnThird}}}})),
            "Minutes");
        auto* viewer = static_cast<zVWItem*>(OpenThroughTheRegistry(item));
        zViewerWindow* window = WindowOf(*viewer);
        // Delivered after the build, to the field now or at the window's next activation.
        myDriver->RunUntilIdle();
        zVWView* expected = viewer->GetSubviewerAt(c.myFocused);
        // Two answers are accepted, because an active window has passed the focus on to the
        // control, while an inactive one only remembers the viewer for later.
        const bool isFocused = window->GetFocusViewer() == expected || expected->GetOwnPane()->HasFocusWithin();
        EXPECT_TRUE(isFocused);
        for (int32_t i = 0; i < viewer->GetSubviewerCount(); ++i) {
            // Plain leaves have no pane of their own, so there is nothing to ask about their
            // focus.
            if (i != c.myFocused && viewer->GetSubviewerAt(i)->GetOwnPane()) {
                EXPECT_FALSE(viewer->GetSubviewerAt(i)->GetOwnPane()->HasFocusWithin()) << i;
            }
        }
        CloseAllWindows();
    }
}

TEST_F(ItemViewerTest, CopyIsOfferedToTheSelectionFirst)
{
    RegisterProgramClipboardFormats();
    cClipboard::Get().AddConverter(std::make_unique<zLinkScrapConverter>());
    cClipboard::Get().SetText("");
    const zOID linked = StoreItem("Agenda");
    const zOID item = StoreDesignAndItem(
        Design(111, Layout(1, 1, {{zVWItem::kViewerType, 1, {}},
                                  {kTestLink, 2, {{kZOIDPROP, linked}, {kTITLE, std::string("Agenda")}}}})),
        "Minutes");
    zDocInit::RegisterClasses();
    auto* viewer = static_cast<zVWItem*>(OpenThroughTheRegistry(item));
    // Copies and reads the clipboard back in one step. It answers a null id unless there is
    // exactly one link with a target, so a wrong scrap fails the comparison instead of crashing.
    // The id is returned by value because the scrap dies with the lambda.
    auto copied = [&]() {
        uint16_t state = 0;
        viewer->DoCommand(514, nullptr, 0, &state);
        const uint16_t formats[] = {GetProgramClipboardFormat(kLinksClipboardFormat)};
        std::unique_ptr<cObject> scrap = cClipboard::Get().GetScrap(formats);
        auto* links = dynamic_cast<zOrderedCollection*>(scrap.get());
        auto* link = links && links->GetCount() == 1 ? dynamic_cast<zLinkElement*>(links->GetAt(0)) : nullptr;
        return link && link->GetTargetzOID() ? *link->GetTargetzOID() : zOID();
    };
    // The selected link names another item than the viewer does, so the id on the clipboard tells
    // which of the two answered the command.
    viewer->GetSubviewerAt(0)->Select();
    EXPECT_EQ(copied(), linked) << "the selected link";
    viewer->ClearSelection();
    EXPECT_EQ(copied(), item) << "without a selection, the item";
    cClipboard::Get().SetText("");
}

namespace {
// Kept outside the test because the assertion handler is a plain function and can carry no state
// of its own.
std::vector<std::string> theFailedChecks;
int RecordCheck(const char* theExpression, const char*, int)
{
    theFailedChecks.emplace_back(theExpression);
    // After this answer the caller carries on past the failed check, which the test below needs to
    // see the viewer built.
    return 0;
}
}   // namespace

TEST_F(ItemViewerTest, ATopViewerWithoutADesignReportsTheFailedCheckAndIsStillBuilt)
{
    const zOID item = StoreDesignAndItem(ItemDesign(112), "Minutes");
    zViewerWindow* window = nullptr;
    zInspectParameters record = OpenRecord(item, zViewerWindow::kItemWindowStyle, window);
    // Only the design's id is taken away. The layout stays in the record, so there is still
    // something to build from.
    record.myBookDesignID = 0;
    record.myStateFlags = 5;
    // The list outlives a test, so it is emptied before each use.
    theFailedChecks.clear();
    const zAssertionHandler previous = SetAssertionHandler(&RecordCheck);
    int16_t kind = 0;
    zViewerFactory factory = zInspectorRegistry::FindCtor(zVWItem::kViewerType, kind);
    std::unique_ptr<zVWView> viewer =
        factory(nullptr, nullptr, record.myLayout->GetFirstElement(), nullptr, zVWItem::kViewerType, &record);
    // Put back before anything is checked, so that a failure in the test's later steps is handled
    // as usual.
    SetAssertionHandler(previous);
    ASSERT_NE(viewer, nullptr);
    // The check is recognised by the text of its expression, so rewording it in the viewer breaks
    // this line. The count also shows that it is reported only once.
    EXPECT_EQ(std::count(theFailedChecks.begin(), theFailedChecks.end(), "0 != myBookDesignID.getIDInto16Bits()"), 1);
    EXPECT_TRUE(viewer->IsState(zVWView::VW_LAID_OUT_STATE));
    // The window gets the viewer at the very end here, so the build above was done without it, and
    // the window then disposes of the viewer as usual.
    window->TakeViewer(std::move(viewer));
}
