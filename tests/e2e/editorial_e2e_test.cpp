// Editorial mode against the real local service: an editor switches editorial mode on from the
// menu bar, opens the production area, makes a new item there from a product of the service's
// data dictionary in the New Item dialog, and the item goes up into the production area through
// the system task list, with the service's design and product.

#include "bookdesign/book_design_id.h"
#include "bookdesign/edit_init.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/browser_viewer.h"
#include "browsers/folder_grid.h"
#include "browsers/folder_viewer.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "platform/ui/push_button.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"
#include "tasks/task_token.h"
#include "tests/e2e/e2e_fixture.h"
#include "viewers/inspector_director.h"
#include "viewers/viewer_window.h"

#include <map>
#include <string>

namespace {

const std::map<std::string, std::string> kEditorialTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"production/folder.txt", "Id: PRODUCTIONAREAFOLDER\nTitle: Production Area\nAccess: editors\nFlags: modifiable\n"},
    {"production/templates/folder.txt", "Title: Templates\nAccess: editors\n"},
    {"production/templates/weather.article", "Title: Weather Report\nDesign: 36\n\nToday's forecast.\n"},
    {"products.txt", "Product: Orvane Weather, 6, 36\nTemplate: Orvane Weather, production/templates/weather.article\n"},
    {"designs/36-weather.bdl", "Title: Orvane Weather\n\nlayout 1, 4 { VWITEM { TITLE = @TITLE } }\n"},
};

constexpr uint16_t kToggle = 8536, kNewItem = 8363, kOpenBookDesignFolder = 8924;
constexpr int32_t kWeatherDesign = 36;
constexpr uint16_t kNewItemTemplate = 9346, kTitleField = 9348, kProducts = 9350, kDesigns = 9351, kCreate = 2;

class EditorialEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kEditorialTree);
        myMoreProfile = "[EDITORIAL]\nEDITOR=1\n";
    }
    void TearDown() override
    {
        EndToEndTest::TearDown();
        zEditInit::SetEditorialModeFlag(0);
    }

    // The items of theFolder titled theTitle.
    std::vector<zOID> Titled(const zOID& theFolder, const std::string& theTitle)
    {
        std::vector<zOID> theFound;
        for (const zOID& theChild : ChildrenOf(theFolder)) {
            zItemLocker theLocker(theChild);
            if (auto* theItem = theLocker.GetPtrAs<zItem>(); theItem && theItem->GetTitle().Std() == theTitle)
                theFound.push_back(theChild);
        }
        return theFound;
    }

    static int32_t RowOf(cListBox& theList, const std::string& theText)
    {
        for (int32_t i = 0; i < theList.GetCount(); ++i)
            if (theList.GetTextAt(i).Std() == theText)
                return i;
        return cListBox::kNone;
    }

    static zVWFolder* FolderViewerOf(const zOID& theFolder)
    {
        zInspectorDirector* theDirector = zInspectorDirector::FindForItem(theFolder);
        return theDirector ? dynamic_cast<zVWFolder*>(theDirector->GetViewer(0)) : nullptr;
    }
    static zFolderGrid* GridOf(const zOID& theFolder)
    {
        zVWFolder* theViewer = FolderViewerOf(theFolder);
        zVWBrowser* theBrowser = theViewer ? theViewer->FindActiveBrowser() : nullptr;
        return theBrowser ? dynamic_cast<zFolderGrid*>(theBrowser->GetGridWidget()) : nullptr;
    }
    static size_t RowCount(const zOID& theFolder)
    {
        zFolderGrid* theGrid = GridOf(theFolder);
        return theGrid && theGrid->GetNavigator() ? theGrid->GetNavigator()->GetRows().size() : 0;
    }
    // The middle of a row, and a point on its icon where a drag may start.
    static cPoint RowPoint(const zOID& theFolder, int32_t theRow, int32_t theX = 100)
    {
        const cRect theRect = GridOf(theFolder)->GetCellRect(0, theRow);
        return cPoint(theX, theRect.GetTop() + theRect.GetHeight() / 2);
    }
    // Opens theFolder as a user does and waits for its rows.
    void OpenFolderWindow(const zOID& theFolder, size_t theRows)
    {
        {
            zItemLocker theLocker(theFolder);
            ASSERT_NE(theLocker.GetPtrAs<zItem>(), nullptr);
            theLocker.GetPtrAs<zItem>()->Open(-1, -1, 0, 1);
        }
        ASSERT_TRUE(Eventually([&] { return RowCount(theFolder) == theRows && zReplicateWaiter::GetLiveCount() == 0; }))
            << Notices() << myService.ReadLog();
        myDriver->RunUntilIdle();
    }
    static int32_t RowIndexOf(const zOID& theFolder, const zOID& theItem)
    {
        zFolderGrid* theGrid = GridOf(theFolder);
        return theGrid && theGrid->GetNavigator() ? theGrid->GetNavigator()->IndexOfzOID(theItem) : -1;
    }
    // theDesign's row of the Book Design Folder dragged onto theTarget's row with theModifiers held.
    void DragDesign(const zOID& theDesign, const zOID& theTarget, int32_t theRow, uint16_t theModifiers)
    {
        zFolderGrid& theSource = *GridOf(kBookDesignsFolderzOID);
        const int32_t theFrom = RowIndexOf(kBookDesignsFolderzOID, theDesign);
        ASSERT_GE(theFrom, 0);
        cUiDriver::Click(theSource, RowPoint(kBookDesignsFolderzOID, theFrom, 24));
        myDriver->RunUntilIdle();

        const cPoint thePress = RowPoint(kBookDesignsFolderzOID, theFrom, 24);
        cUiDriver::Drag(theSource, thePress,
                        {{&theSource, cPoint(thePress.GetX(), thePress.GetY() + 5)},
                         {GridOf(theTarget), RowPoint(theTarget, theRow)}},
                        theModifiers, true);
        myDriver->RunUntilIdle();
    }

    // The editor again, in a store that never saw theItem: the production area and theItem fetched.
    void FetchIntoFreshStore(const zOID& theItem)
    {
        StopClient();
        ForgetStore();
        StartClient(true, "host", "host-pw");
        ASSERT_EQ(Fetch(kProductionAreaFolderzOID), 0) << myService.ReadLog();
        ASSERT_EQ(Fetch(theItem), 0) << myService.ReadLog();
    }
    // Every task of the system task list has run.
    static bool IsSystemTaskListWorkedOff()
    {
        zItemLocker theLocker(kSystemTaskManagerzOID);
        auto* theList = theLocker.GetPtrAs<zSMTaskManager>();
        if (!theList || theList->GetTaskCount() == 0)
            return false;
        for (uint16_t i = 0; i < theList->GetTaskCount(); ++i) {
            zItemLocker theTask(theList->GetToken(i).GetTaskzOID());
            auto* theEntry = theTask.GetPtrAs<zSMTask>();
            if (theEntry && (theEntry->GetStatus() == zSMTask::kQueued || theEntry->GetStatus() == zSMTask::kRunning))
                return false;
        }
        return true;
    }

    std::map<std::string, zOID> myIDs;
};

}   // namespace

TEST_F(EditorialEndToEndTest, ANewItemMadeInTheProductionAreaGoesUpThroughTheSystemTaskList)
{
    StartService();
    StartClient(true, "host", "host-pw");
    const zOID theProduction = kProductionAreaFolderzOID;
    ASSERT_EQ(Fetch(theProduction), 0) << myService.ReadLog();

    // Connected already: the mode goes on at once.
    ASSERT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Options"), kToggle));
    ASSERT_TRUE(Eventually([&] { return myApp->IsEditorialMode() == 1; }));

    {
        zItemLocker theLocker(theProduction);
        ASSERT_NE(theLocker.GetPtrAs<zItem>(), nullptr);
        theLocker.GetPtrAs<zItem>()->Open(-1, -1, 0, 1);
    }
    ASSERT_TRUE(Eventually([&] {
        zInspectorDirector* theDirector = zInspectorDirector::FindForItem(theProduction);
        return theDirector && theDirector->GetViewer(0) && theDirector->GetViewer(0)->IsState(zVWView::VW_LAID_OUT_STATE)
               && zReplicateWaiter::GetLiveCount() == 0;
    })) << Notices() << myService.ReadLog();
    myDriver->RunUntilIdle();

    bool theIsFilled = false;
    std::vector<std::string> theDesignTitles;
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        EXPECT_EQ(theDialog.GetTemplateId(), kNewItemTemplate);
        cListBox& theProducts = *theDialog.GetListBox(kProducts);
        theIsFilled = Eventually([&] { return RowOf(theProducts, "Orvane Weather") != cListBox::kNone; });
        if (!theIsFilled) {
            cUiDriver::PressButton(theDialog, 3);
            return;
        }
        cUiDriver::ClickRow(theProducts, RowOf(theProducts, "Orvane Weather"));
        cListBox& theDesigns = *theDialog.GetListBox(kDesigns);
        theIsFilled = Eventually([&] { return theDesigns.GetCount() > 0 && theDialog.GetPushButton(kCreate)->IsEnabled(); });
        for (int32_t i = 0; i < theDesigns.GetCount(); ++i)
            theDesignTitles.push_back(theDesigns.GetTextAt(i).Std());
        cEditControl& theTitle = *theDialog.GetEditControl(kTitleField);
        theTitle.SelectAll();
        cUiDriver::TypeText(theTitle, "Storm Watch");
        cUiDriver::PressButton(theDialog, theIsFilled ? kCreate : 3);
    });
    ASSERT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Editorial"), kNewItem)) << "enabled in the folder's window";
    ASSERT_TRUE(myDriver->RunUntil([&] { return myDriver->GetPendingAnswerCount() == 0; }));
    ASSERT_TRUE(theIsFilled) << Notices() << myService.ReadLog();
    EXPECT_EQ(theDesignTitles, std::vector<std::string>{"Orvane Weather"});

    // The new item is in the folder here and opened for editing; its upload runs at once.
    ASSERT_TRUE(Eventually([&] { return !Titled(theProduction, "Storm Watch").empty(); })) << Notices();
    const zOID theMade = Titled(theProduction, "Storm Watch").front();
    ASSERT_TRUE(Eventually([&] { return Permanent(theMade).GetKind() == zOID::kServiceKind; })) << Notices() << myService.ReadLog();
    const zOID theItem = Permanent(theMade);
    EXPECT_TRUE(Eventually([&] {
        return zInspectorDirector::FindForItem(theItem) != nullptr || zInspectorDirector::FindForItem(theMade) != nullptr;
    })) << "opened for editing";

    // A store that never saw it fetches it from the production area, as it was made, once its
    // upload has ended: a client stopped earlier discards the group.
    ASSERT_TRUE(Eventually(IsSystemTaskListWorkedOff)) << Notices() << myService.ReadLog();
    ASSERT_NO_FATAL_FAILURE(FetchIntoFreshStore(theItem));
    zItemLocker theLocker(theItem);
    auto* theStored = theLocker.GetPtrAs<zItem>();
    ASSERT_NE(theStored, nullptr);
    EXPECT_EQ(theStored->GetTitle().Std(), "Storm Watch");
    EXPECT_EQ(theStored->GetDesignID(), 36);
    EXPECT_FALSE(theStored->HasFlag(zItem::kStationery));
    EXPECT_EQ(theStored->GetFirstParent(), theProduction);
}

// An editor tries a design of the Book Design Folder on a folder with Control held, which opens the
// folder with it, and gives it to the folder with Shift and Control held, which the folder keeps
// and takes up to the service.
TEST_F(EditorialEndToEndTest, ADesignDraggedOntoAFolderPreviewsItOrBecomesTheFoldersDesign)
{
    myMoreProfile = "[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n";
    StartService();
    StartClient(true, "host", "host-pw");
    const zOID theProduction = kProductionAreaFolderzOID;
    const zOID theTemplates = myIDs.at("production/templates");
    const zOID theDesign = zBookDesignID(kWeatherDesign).GetzOID();
    ASSERT_EQ(Fetch(theProduction), 0) << myService.ReadLog();
    ASSERT_EQ(Fetch(theTemplates), 0) << myService.ReadLog();
    ASSERT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Options"), kToggle));
    ASSERT_TRUE(Eventually([&] { return myApp->IsEditorialMode() == 1; }));

    // The weather template opens with its design, which the program fetches and files in the Book
    // Design Folder.
    const zOID theTemplate = myIDs.at("production/templates/weather.article");
    {
        zItemLocker theLocker(theTemplate);
        ASSERT_NE(theLocker.GetPtrAs<zItem>(), nullptr);
        theLocker.GetPtrAs<zItem>()->Open(-1, -1, 0, 1);
    }
    ASSERT_TRUE(Eventually([&] {
        zInspectorDirector* theDirector = zInspectorDirector::FindForItem(theTemplate);
        return theDirector && theDirector->GetViewer(0) && theDirector->GetViewer(0)->IsState(zVWView::VW_LAID_OUT_STATE);
    })) << Notices() << myService.ReadLog();
    zInspectorDirector::FindForItem(theTemplate)->GetViewerWindow()->Move(320, 220, 300, 200);
    ASSERT_TRUE(ChooseFromMenuBar(*MenuBar().FindSubMenu("Design"), kOpenBookDesignFolder));
    ASSERT_TRUE(Eventually([&] { return RowIndexOf(kBookDesignsFolderzOID, theDesign) >= 0; })) << Notices();
    OpenFolderWindow(theProduction, 1);
    zInspectorDirector::FindForItem(kBookDesignsFolderzOID)->GetViewerWindow()->Move(0, 0, 300, 200);
    zInspectorDirector::FindForItem(theProduction)->GetViewerWindow()->Move(320, 0, 300, 200);
    myDriver->RunUntilIdle();

    DragDesign(theDesign, theProduction, 0, MK_CONTROL);
    const auto thePreview = [&]() -> zVWItem* {
        zInspectorDirector* theDirector = zInspectorDirector::FindForItem(theTemplates);
        auto* theViewer = theDirector ? dynamic_cast<zVWItem*>(theDirector->GetViewer(0)) : nullptr;
        return theViewer && theViewer->IsState(zVWView::VW_LAID_OUT_STATE) ? theViewer : nullptr;
    };
    ASSERT_TRUE(Eventually([&] { return thePreview() != nullptr; })) << Notices() << myService.ReadLog();
    EXPECT_EQ(thePreview()->GetBookDesignID().GetNumber(), kWeatherDesign);
    {
        zItemLocker theLocker(theTemplates);
        EXPECT_NE(theLocker.GetPtrAs<zItem>()->GetDesignID(), kWeatherDesign) << "a preview changes nothing";
    }
    // Out of the way of the next drag.
    zInspectorDirector::FindForItem(theTemplates)->GetViewerWindow()->Move(0, 220, 300, 200);
    myDriver->RunUntilIdle();

    DragDesign(theDesign, theProduction, 0, MK_SHIFT | MK_CONTROL);
    {
        zItemLocker theLocker(theTemplates);
        EXPECT_EQ(theLocker.GetPtrAs<zItem>()->GetDesignID(), kWeatherDesign);
    }

    // A store that never saw it fetches the folder with its new design.
    ASSERT_TRUE(Eventually(IsSystemTaskListWorkedOff)) << Notices() << myService.ReadLog();
    ASSERT_NO_FATAL_FAILURE(FetchIntoFreshStore(theTemplates));
    zItemLocker theLocker(theTemplates);
    ASSERT_NE(theLocker.GetPtrAs<zItem>(), nullptr);
    EXPECT_EQ(theLocker.GetPtrAs<zItem>()->GetDesignID(), kWeatherDesign);
}
