#pragma once
// Item windows for tests: an application with its desktop, a stored item and design, and an item
// viewer built from the design's first layout (read back from the store) in a viewer window of the
// item's director. After each test no document window is left.

#include "items/db_constructors.h"
#include "items/item.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi_frame.h"
#include "resources/program_resources.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "tests/viewers/viewer_fixture.h"
#include "viewers/inspector_director.h"
#include "viewers/item_viewer.h"
#include "viewers/viewer_window.h"

#include <memory>
#include <vector>

inline constexpr uint16_t kTestWindowViewer = 475;

// The top item viewer of a window, which notes the commands it gets and counts rebuilds instead
// of running them.
class TestWindowViewer : public zVWItem {
    OV_CLASS(TestWindowViewer, zVWItem)
    using zVWItem::zVWItem;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        myCommands.push_back(theCommand);
        if (theCommand == 8622) {
            ++myRebuilds;
            return 1;
        }
        return zVWItem::HandleCommand(theCommand, theArgument, theWord);
    }
    std::vector<uint16_t> myCommands;
    int myRebuilds = 0;
};

// An item whose commits fail while myFails is set, as on a full disk.
class FailingCommitItem : public zItem {
    OV_CLASS(FailingCommitItem, zItem)
    using zItem::zItem;
    static constexpr uint16_t kCode = 13034;
    uint16_t Commit(const zOID& theTaskList) override
    {
        if (myFails)
            throw xKesGeneral(kCode);
        return zItem::Commit(theTaskList);
    }
    bool myFails = false;
};

class ItemWindowTest : public ViewerTreeTest {
protected:
    void SetUp() override
    {
        ViewerTreeTest::SetUp();
        InstallProgramResources();
        myApplication = std::make_unique<cApplication>();
        myDriver = std::make_unique<cUiDriver>(*myApplication);
        myFrame = new cMDIFrame(myApplication.get(), 0);
        myApplication->SetMainWindow(myFrame);
        myFrame->Show(1);
    }
    void TearDown() override
    {
        for (cDocWindow* document : std::vector<cDocWindow*>(myApplication->GetDocWindows()))
            if (auto* director = dynamic_cast<zInspectorDirector*>(document); director && !director->IsDeleting())
                director->CloseAll(true, 0);
        myDriver->RunUntilIdle();
        EXPECT_EQ(myApplication->GetDocWindowCount(), 0u) << "a document window is still open";
        myDesigns.clear();
        myDriver.reset();
        myApplication.reset();
        ViewerTreeTest::TearDown();
    }

    // A window's design: the top viewer over a leaf and a galley with a leaf.
    static std::unique_ptr<zBDItem> WindowDesign(int32_t theNumber = 61, std::initializer_list<KV> theTopKeys = {})
    {
        return Design(theNumber, Layout(1, 1, {{kTestWindowViewer, 1, theTopKeys}, {kTestLeaf, 2, {}},
                                               {kTestGalley, 2, {}}, {kTestLeaf, 3, {}}}));
    }

    // Stores theDesign, reopens the store and stores an item titled theTitle.
    zOID StoreDesignAndItem(std::unique_ptr<zBDItem> theDesign, std::string_view theTitle)
    {
        myDesignzOID = StoreDesign(std::move(theDesign));
        myDesigns.clear();
        ReopenDesigns();
        return StoreItem(theTitle);
    }

    // The store closed and opened again; what the test held of it is let go first.
    void ReopenStore()
    {
        myDesigns.clear();
        ReopenDesigns();
        RegisterStorableClass(zReadTransferable<zItem>, 1, zDBConstructors::Origin::FromService);
    }

    // A new director and window for theItem, and the inspect record of its top viewer over the
    // stored design's first layout.
    zInspectParameters OpenRecord(const zOID& theItem, uint16_t theStyle, zViewerWindow*& theWindow)
    {
        auto* director = new zInspectorDirector(theItem, myApplication.get());
        theWindow = director->CreateViewerWindow(cRect(), theStyle);
        myDesigns.emplace_back(std::make_unique<zItemLocker>(myDesignzOID));
        auto* design = myDesigns.back()->GetPtrAs<zBDItem>();
        EXPECT_NE(design, nullptr);
        zInspectParameters record;
        record.myDirector = director;
        record.myItemzOID = theItem;
        record.myBookDesignID = zBookDesignID(myDesignzOID).GetNumber();
        record.myLayout = design ? design->GetFirstLayout() : nullptr;
        record.myWindowID = 0;
        record.myTopLevel = 1;
        return record;
    }

    // A director for theItem with a viewer window and its top viewer built from the first layout;
    // given a navigator, as a browser opens the item.
    TestWindowViewer& OpenWindow(const zOID& theItem, uint16_t theStyle = zViewerWindow::kItemWindowStyle,
                                 uint32_t theStateBits = 0, zNavigator* theNavigator = nullptr)
    {
        zViewerWindow* window = nullptr;
        zInspectParameters record = OpenRecord(theItem, theStyle, window);
        record.myStateFlags = theStateBits;
        record.myNavigator = theNavigator;
        auto viewer = std::make_unique<TestWindowViewer>(nullptr, nullptr, record.myLayout->GetFirstElement(), nullptr,
                                                         kTestWindowViewer, record);
        TestWindowViewer& shown = *viewer;
        window->TakeViewer(std::move(viewer));
        shown.Build();
        return shown;
    }

    static zInspectorDirector* DirectorOf(zVWItem& theViewer) { return theViewer.GetInspectorDirector(); }
    static zViewerWindow* WindowOf(zVWItem& theViewer) { return theViewer.GetViewerWindow(); }

    std::unique_ptr<cApplication> myApplication;
    std::unique_ptr<cUiDriver> myDriver;
    cMDIFrame* myFrame = nullptr;
    zOID myDesignzOID;
    std::vector<std::unique_ptr<zItemLocker>> myDesigns;
};
