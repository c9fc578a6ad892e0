// The item viewer: made through the registry's factory into its director's window, built and laid
// out from the stored design, its read mark, its window title and its whole-item commands.
#include "viewers/item_viewer.h"

#include "documents/clipboard_formats.h"
#include "documents/doc_init.h"
#include "documents/element_scrap_converter.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "items/item.h"
#include "platform/ui/clipboard.h"
#include "viewers/oid_collection.h"
#include "platform/core/global_memory.h"
#include "tests/viewers/item_window_fixture.h"
#include "viewers/doc_pane.h"
#include "viewers/viewer_factory.h"
#include "platform/ui/pane.h"

namespace {

constexpr uint16_t kREPLICATEPARAMSPROP = 364, kACTION = 261;
constexpr uint16_t kTestButton = 476;

// A leaf with a pane of its own in its enclosure's pane, as a button viewer has.
class TestButton : public zVWView {
    OV_CLASS(TestButton, zVWView)
    using zVWView::zVWView;
    void ConstructPane() override
    {
        cPaneGeometry geometry;
        geometry.myWidth = 40;
        geometry.myHeight = 20;
        SetPane(std::make_unique<cPane>(GetEnclosure()->FindPane(), this, geometry));
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
    }
};

const TestViewerRegistration theButtonRegistration([] {
    zInspectorRegistry::Register("TestButton", kTestButton, &CreateViewer<TestButton>, zViewClassNode::OneElement, 442, 0);
});

class ItemViewerTest : public ItemWindowTest {
protected:
    void TearDown() override
    {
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
        zVWView* shown = viewer.get();
        window->TakeViewer(std::move(viewer));
        return shown;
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
        return item && item->HasFlag(0x00200000);
    }
};

}   // namespace

TEST_F(ItemViewerTest, TheFactoryBuildsTheViewerInItsWindowAndMarksTheItemRead)
{
    const zOID item = StoreDesignAndItem(ItemDesign(80), "Minutes");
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
}

TEST_F(ItemViewerTest, ADesignThatSaysSoShowsTheItemWithoutMarkingItRead)
{
    const zOID item = StoreDesignAndItem(ItemDesign(81, {{kREPLICATEPARAMSPROP, 64u}}), "Minutes");
    MarkUnread(item);
    ASSERT_FALSE(IsRead(item));
    ASSERT_NE(OpenThroughTheRegistry(item), nullptr);
    EXPECT_FALSE(IsRead(item));
}

TEST_F(ItemViewerTest, LowResourcesFailTheViewerAndNoWindowIsLeft)
{
    const zOID item = StoreDesignAndItem(ItemDesign(82), "Minutes");
    cGlobalMemory::Get().SetSystemHeapFreePercent(10, 100);
    try {
        OpenThroughTheRegistry(item);
        ADD_FAILURE() << "the viewer was built";
    } catch (const xKesGeneral& e) {
        EXPECT_EQ(e.GetCode(), zVWItem::kNotEnoughResources);
    }
    for (cDocWindow* document : std::vector<cDocWindow*>(myApplication->GetDocWindows()))
        static_cast<zInspectorDirector*>(document)->CloseAll(true, 0);
    myDriver->RunUntilIdle();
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
    EXPECT_TRUE(viewer->IsState(zVWView::VW_BUILD_FAILED_STATE));
    myDriver->RunUntilIdle();
    EXPECT_EQ(zViewerWindow::GetWindowCount(), 0u);
}

TEST_F(ItemViewerTest, ActionButtonsFollowTheStateOfTheirCommands)
{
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
    viewer->GetSubviewerAt(0)->SetChanged(true);
    EXPECT_TRUE(save->IsEnabled());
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
    viewer.SetChanged(false);
}

TEST_F(ItemViewerTest, EscapeInTheTopViewerClosesTheWindow)
{
    const zOID item = StoreDesignAndItem(WindowDesign(), "Minutes");
    zVWItem& viewer = OpenWindow(item);
    EXPECT_EQ(viewer.HandleKey(27, 1, 0), 1);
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
    record.myLinkzOID = &linked;
    auto shown = std::make_unique<TestWindowViewer>(nullptr, nullptr, record.myLayout->GetFirstElement(), nullptr,
                                                    kTestWindowViewer, record);
    TestWindowViewer& linkViewer = *shown;
    window->TakeViewer(std::move(shown));
    linkViewer.Build();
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
    uint16_t state = 9;
    EXPECT_FALSE(zCommandDict::IsPassedOn(viewer.DoCommand(514, nullptr, 1, &state)));
    EXPECT_EQ(state, 1);
    viewer.DoCommand(514, nullptr, 0, &state);
    const uint16_t formats[] = {GetProgramClipboardFormat(kLinksClipboardFormat)};
    std::unique_ptr<cObject> scrap = cClipboard::Get().GetScrap(formats);
    auto* links = dynamic_cast<zOrderedCollection*>(scrap.get());
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->GetCount(), 1);
    auto* link = dynamic_cast<zLinkElement*>(links->GetAt(0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(*link->GetTargetzOID(), item);
    cClipboard::Get().SetText("");
}
