// Opening an item that the store does not hold, the real client against the real local service:
// the item and its built-in design are fetched and the item is shown in a viewer window of its own;
// a window closed while the fetch still runs leaves nothing waiting; off line the open asks to
// connect first. Stationery opens after its refresh, the active window is the send queue's
// context, and the service's top folder comes onto the desktop.

#include "bookdesign/book_design_id.h"
#include "items/item_surrogate.h"
#include "protocol/connection_helper.h"
#include "protocol/item_request.h"
#include "shell/user.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspect_notifyee.h"
#include "viewers/inspector_director.h"
#include "viewers/item_notifyee.h"
#include "viewers/item_viewer.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <filesystem>

namespace {

class OpenItemEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kNewsTree);
        StartService();
        myArticle = myIDs.at("top/10-news/10-storms.article");
    }

    // Opens theItem as a link to it does: a surrogate stands for it until it has come.
    void OpenFromLink(const zOID& theItem)
    {
        const zOID surrogate = zItemSurrogate::EnsureForItem(theItem);
        zItemLocker locker(surrogate);
        ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
        locker.GetPtrAs<zItem>()->Open(-1, -1, kGenericItemDesign, 1);
    }

    static bool NothingWaits()
    {
        return zItemNotifyee::GetPendingCount() == 0 && zInspectNotifyee::GetLiveCount() == 0
               && zReplicateWaiter::GetLiveCount() == 0;
    }

    static zVWItem* ShownViewer(const zOID& theItem)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theItem);
        return director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
    }

    // theItem is shown in its window and laid out.
    static bool IsLaidOut(const zOID& theItem)
    {
        zVWItem* viewer = ShownViewer(theItem);
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
    }

    std::map<std::string, zOID> myIDs;
    zOID myArticle;
};

}   // namespace

TEST_F(OpenItemEndToEndTest, AnItemNotInTheStoreIsFetchedAndShownInAWindowOfItsOwn)
{
    StartClient();
    ASSERT_FALSE(IsStored(myArticle));
    ASSERT_FALSE(IsStored(zBookDesignID(kGenericItemDesign).GetzOID()));
    OpenFromLink(myArticle);
    ASSERT_TRUE(Eventually([&] { return IsLaidOut(myArticle); })) << Notices() << myService.ReadLog();
    EXPECT_TRUE(Eventually([&] { return NothingWaits(); })) << Notices() << myService.ReadLog();
    // The open window, connected, lets the loop come to rest.
    EXPECT_TRUE(myDriver->RunUntilIdle());

    EXPECT_TRUE(IsStored(myArticle, kSecondaryIndex)) << "the item came with its secondary record";
    EXPECT_TRUE(IsStored(zBookDesignID(kGenericItemDesign).GetzOID())) << "the design came from the service";
    zInspectorDirector* director = zInspectorDirector::FindForItem(myArticle);
    ASSERT_EQ(myApp->GetDocWindowCount(), 1u);
    zViewerWindow* window = director->GetViewerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetTitle().View(), "Spring Storms");
    // The design's rectangle, 600 by 338, is the window's client area.
    EXPECT_EQ(window->GetClientRect().GetWidth(), 600);
    EXPECT_EQ(window->GetClientRect().GetHeight(), 338);

    const std::filesystem::path picture = myHome.GetPath() / "open-item.png";
    ASSERT_TRUE(cUiDriver::SavePicture(*window, picture));
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
    const cUiDriver::Picture pixels = cUiDriver::TakePicture(*window);
    EXPECT_GE(pixels.myWidth, 600);
    EXPECT_GE(pixels.myHeight, 338);

    // Opening it again only brings its window to the top.
    OpenFromLink(myArticle);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(myApp->GetDocWindowCount(), 1u);
    EXPECT_EQ(director->GetViewerWindow(), window);

    // Shown anew (8375): a fresh viewer at the window's place.
    const cRect place = window->GetRect();
    zVWView* old = director->GetViewer(0);
    EXPECT_EQ(old->HandleCommand(zVWItem::kCmdReopen, nullptr, 0), 1);
    ASSERT_TRUE(Eventually([&] {
        zVWItem* viewer = ShownViewer(myArticle);
        return viewer && viewer != old && viewer->IsState(zVWView::VW_LAID_OUT_STATE) && NothingWaits();
    })) << Notices() << myService.ReadLog();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(myApp->GetDocWindowCount(), 1u);
    EXPECT_EQ(zInspectorDirector::FindForItem(myArticle)->GetViewerWindow()->GetRect(), place);
}

TEST_F(OpenItemEndToEndTest, AWindowClosedDuringTheFetchLeavesNothingWaiting)
{
    StartClient();
    OpenFromLink(myArticle);
    // The window of the open comes while the item is still on its way.
    ASSERT_TRUE(Eventually([&] { return zInspectorDirector::FindForItem(myArticle) != nullptr; }))
        << Notices() << myService.ReadLog();
    zInspectorDirector* director = zInspectorDirector::FindForItem(myArticle);
    ASSERT_EQ(director->GetViewer(0), nullptr) << "still waiting";
    // The user closes the window that shows the wait.
    EXPECT_TRUE(director->CloseWindow(director->GetViewerWindow()));
    ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0 && NothingWaits(); }))
        << Notices() << myService.ReadLog();
    myDriver->RunUntilIdle();
    EXPECT_EQ(myApp->GetDocWindowCount(), 0u) << "an answer that came later opened nothing";
}

TEST_F(OpenItemEndToEndTest, OffLineTheOpenAsksToConnectAndOpensTheItemOnlyWhenTheUserAgrees)
{
    struct Case {
        const char* myName;
        uint16_t myAnswer;
        bool myIsShown;
    };
    // Declined first: the agreed open leaves the item in the store.
    const Case cases[] = {
        {"the user declines", zConnectionHelper::kCancel, false},
        {"the user connects", zConnectionHelper::kConnect, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        StartClient(false);
        ASSERT_FALSE(IsConnected());
        if (auto* user = dynamic_cast<zUser*>(GetAppUser()))
            user->SetPassword("orvane");
        myRecorder->ClearRecords();
        const uint64_t mark = myService.TraceMark();
        bool isAsked = false;
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            isAsked = true;
            cUiDriver::PressButton(d, c.myAnswer);
        });
        OpenFromLink(myArticle);
        EXPECT_TRUE(isAsked);
        EXPECT_EQ(IsConnected(), c.myIsShown);
        if (c.myIsShown) {
            EXPECT_TRUE(Eventually([&] { return IsLaidOut(myArticle); })) << Notices() << myService.ReadLog();
            EXPECT_TRUE(IsStored(myArticle, kSecondaryIndex));
        } else {
            EXPECT_TRUE(myDriver->RunUntilIdle());
            EXPECT_EQ(myApp->GetDocWindowCount(), 0u);
            EXPECT_EQ(myRecorder->GetCount(), 0u) << Notices();
            EXPECT_EQ(RequestsSince(mark, zItemRequestSM::kClassID), 0u);
        }
        EXPECT_TRUE(Eventually([&] { return NothingWaits(); })) << Notices();
        StopClient();
    }
}

// Stationery is brought up to date before it opens: no window until the refresh has arrived.
TEST_F(OpenItemEndToEndTest, StationeryOpensOnlyOnceItsRefreshHasArrived)
{
    StartClient();
    ASSERT_EQ(Fetch(myArticle, 0x0040), 0);   // its record only
    ASSERT_FALSE(IsStored(myArticle, kSecondaryIndex));
    {
        zItemLocker locker(myArticle);
        auto* item = locker.GetPtrAs<zItem>();
        ASSERT_NE(item, nullptr);
        item->SetStationery(true);
        item->Open(-1, -1, kGenericItemDesign, 0);
    }
    EXPECT_EQ(zInspectorDirector::FindForItem(myArticle), nullptr) << "opened before its refresh";
    EXPECT_EQ(zInspectNotifyee::GetLiveCount(), 1u);
    ASSERT_TRUE(Eventually([&] { return IsLaidOut(myArticle); })) << Notices() << myService.ReadLog();
    EXPECT_TRUE(IsStored(myArticle, kSecondaryIndex)) << "the refresh came first";
    EXPECT_TRUE(Eventually([&] { return NothingWaits(); })) << Notices();
}

// The window the user looks at is the send queue's active context: its director, while it is the
// active window of the desktop.
TEST_F(OpenItemEndToEndTest, TheActiveWindowIsTheSendQueuesActiveContext)
{
    StartClient();
    zCircuitManager* manager = zCircuitManager::Get();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetActiveContext(), 0) << "no window is open";
    OpenFromLink(myArticle);
    ASSERT_TRUE(Eventually([&] { return IsLaidOut(myArticle); })) << Notices() << myService.ReadLog();
    zInspectorDirector* director = zInspectorDirector::FindForItem(myArticle);
    ASSERT_TRUE(Eventually([&] { return manager->GetActiveContext() == reinterpret_cast<intptr_t>(director); }));
    EXPECT_TRUE(director->CloseWindow(director->GetViewerWindow()));
    EXPECT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0 && manager->GetActiveContext() == 0; }));
}

// With UseTheService=1 the service's home is its top folder: asked for when the store lacks it and
// put first on the desktop once it has come; when it cannot come, the user is told why.
TEST_F(OpenItemEndToEndTest, TheServicesTopFolderIsFetchedOntoTheDesktopOrTheUserToldWhyNot)
{
    struct Case {
        const char* myName;
        std::string myFault;
        uint16_t myNotice;   // 0: it came
    };
    const Case kCases[] = {
        {"it comes", "", 0},
        {"the service cannot give it", "status 2054 34 once", 13212},
        {"the line drops", "drop on 2054", 13213},
    };
    myMoreProfile = "[Preferences]\nUseTheService=1\n";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        for (const char* directory : {"data", "backup"})
            std::filesystem::remove_all(myHome.GetPath() / directory);
        StartClient();
        ASSERT_FALSE(IsStored(kSuperFolderzOID));
        if (!c.myFault.empty()) {
            ASSERT_EQ(myService.Control(c.myFault).back(), "ok");
        }
        myRecorder->ClearRecords();
        EXPECT_EQ(myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1), 1);
        EXPECT_TRUE(Eventually([&] { return NothingWaits(); })) << Notices();
        if (c.myNotice == 0) {
            ASSERT_TRUE(Eventually([&] {
                const std::vector<zOID> first = ChildrenOf(kDesktopzOID);
                return !first.empty() && first.front() == kSuperFolderzOID;
            })) << Notices() << myService.ReadLog();
            EXPECT_EQ(myRecorder->GetCount(), 0u) << Notices();
            // Restarted, the desktop still has it.
            StopClient();
            StartClient(false);
            ASSERT_FALSE(ChildrenOf(kDesktopzOID).empty());
            EXPECT_EQ(ChildrenOf(kDesktopzOID).front(), kSuperFolderzOID);
        } else {
            EXPECT_TRUE(Eventually([&] {
                const auto& records = myRecorder->GetRecords();
                return std::any_of(records.begin(), records.end(), [&](const cLogPresenter::Record& r) { return r.myNumber == c.myNotice; });
            })) << Notices();
            EXPECT_FALSE(IsStored(kSuperFolderzOID));
            const std::vector<zOID> desktop = ChildrenOf(kDesktopzOID);
            EXPECT_EQ(std::find(desktop.begin(), desktop.end(), kSuperFolderzOID), desktop.end());
        }
        StopClient();
        if (c.myNotice == 13213) {
            ASSERT_EQ(myService.Stop(), 0);
            StartService();
        }
    }
}
