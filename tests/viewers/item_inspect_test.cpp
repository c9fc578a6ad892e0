// Opening an item in a viewer window from the store: a new director and window with the design's
// viewer, an item open already brought to the top, the printer's layouts, and failures that leave
// no window behind.
#include "viewers/item_inspect.h"

#include "bookdesign/bd_layout.h"
#include "items/item.h"
#include "items/registrar.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/control.h"
#include "protocol/connection_helper.h"
#include "tests/viewers/item_window_fixture.h"

namespace {

constexpr int32_t kDesign = 90;
constexpr uint16_t kViewerFailedNotice = 13402, kNotAvailableNotice = 13258;

class ItemInspectTest : public ItemWindowTest {
protected:
    // A design with a screen layout (criteria 1) and a printer layout, its top a whole-item viewer
    // of theTopType.
    static std::unique_ptr<zBDItem> OpenDesign(int32_t theNumber, uint16_t theTopType = zVWItem::kViewerType)
    {
        auto design = Design(theNumber, Layout(1, 1, {{theTopType, 1, {{kRECTANGLE, cRect(10, 20, 310, 220)}}},
                                                      {kTestLeaf, 2, {}}}));
        design->AppendLayout(Layout(2, 1, {{theTopType, 1, {}}}));
        return design;
    }

    zItem& Locked(const zOID& theItem)
    {
        myItemLocker.Lock(theItem);
        auto* item = myItemLocker.GetPtrAs<zItem>();
        EXPECT_NE(item, nullptr);
        return *item;
    }

    void Open(const zOID& theItem, int32_t theDesign = kDesign, uint32_t theCriteria = 1)
    {
        zInspectArguments arguments;
        arguments.mySupervisor = myApplication.get();
        arguments.myEnclosure = myFrame->GetClient();
        arguments.myDesign = zBDesign(theDesign);
        arguments.myCriteria = theCriteria;
        InspectItem(Locked(theItem), arguments);
        myItemLocker.Unlock();
        myDriver->RunUntilIdle();
    }
    static zBookDesignID zBDesign(int32_t theNumber) { return zBookDesignID(theNumber); }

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
    EXPECT_EQ(director->GetViewer(0), viewer);
}

TEST_F(ItemInspectTest, OpeningAnItemWhoseWindowIsAnIconRestoresIt)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    Open(item);
    zViewerWindow* window = zInspectorDirector::FindForItem(item)->GetViewerWindow();
    window->Minimize();
    myDriver->RunUntilIdle();
    ASSERT_TRUE(window->IsIconic());
    Open(item);
    EXPECT_FALSE(window->IsIconic());
}

TEST_F(ItemInspectTest, WhilePrintingThePrintersLayoutIsUsedAndNoWindowIsShown)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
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
    const Case cases[] = {
        {"no layout for the criteria", kDesign, 7, zVWItem::kViewerType, kViewerFailedNotice},
        {"a design that exists nowhere", 999, 1, zVWItem::kViewerType, kViewerFailedNotice},
        {"a top element that is no whole-item viewer", kDesign, 1, kTestLeaf, kNotAvailableNotice},
    };
    // Designs are compiled here, never fetched: the one that exists nowhere is missing at once.
    cProfile profile(myHome.GetPath() / "orvane.ini");
    profile.ProfileWriteInt("EDITORIAL", "ztools", 1);
    profile.ProfileWriteInt("EDITORIAL", "AlwaysCompileBDLLocally", 1);
    SetAppProfileObject(&profile);
    int32_t number = kDesign;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        const int32_t stored = number++;
        const zOID item = StoreDesignAndItem(OpenDesign(stored, c.myTopType), "Agenda");
        const size_t before = CountNotices(c.myNotice);
        Open(item, c.myDesign == kDesign ? stored : c.myDesign, c.myCriteria);
        EXPECT_EQ(CountNotices(c.myNotice), before + 1);
        EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
        EXPECT_EQ(zViewerWindow::GetWindowCount(), 0u);
        EXPECT_EQ(zRegistrar::FindWindow(item), nullptr);
    }
    SetAppProfileObject(nullptr);
}

TEST_F(ItemInspectTest, OffLineADesignMissingHereAsksToConnectAndARefusalEndsTheOpenQuietly)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    const size_t before = myNotices.GetCount();
    bool canAdd = true;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        cControl* add = d.GetControl(zConnectionHelper::kAddToInbox);
        canAdd = add && add->IsEnabled();
        cUiDriver::PressButton(d, zConnectionHelper::kCancel);
    });
    Open(item, 999);
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u) << "the user was asked";
    EXPECT_FALSE(canAdd) << "a design is not put into the Inbox";
    EXPECT_EQ(myNotices.GetCount(), before);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
    EXPECT_EQ(zRegistrar::FindWindow(item), nullptr);
}

TEST_F(ItemInspectTest, AnOpenIntoAnotherViewerSaysItIsNotAvailable)
{
    const zOID item = StoreDesignAndItem(OpenDesign(kDesign), "Agenda");
    zInspectArguments arguments;
    arguments.mySupervisor = nullptr;
    const size_t before = CountNotices(kNotAvailableNotice);
    InspectItem(Locked(item), arguments);
    EXPECT_EQ(CountNotices(kNotAvailableNotice), before + 1);
    EXPECT_EQ(myApplication->GetDocWindowCount(), 0u);
}
