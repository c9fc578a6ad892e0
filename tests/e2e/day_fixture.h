#pragma once
// A member's day against the local service seeded from the sample content that the run command
// serves: the program logged in through its login dialog, its windows found by what they show,
// and the user's clicks, keys and menu choices sent to them through the event system.

#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "itemviewers/channel_button.h"
#include "itemviewers/channel_changer.h"
#include "platform/comm/comm_connection.h"
#include "shell/kes_app.h"
#include "shell/login_dialog.h"
#include "tests/e2e/e2e_fixture.h"
#include "viewers/viewer_window.h"

#include <filesystem>
#include <string>
#include <vector>

class DayTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        SeedSample();
    }

    // The sample content seeded by the service's own program, as the run command seeds it.
    void SeedSample()
    {
        const pid_t child = cProcess::Spawn(ORVANE_OVSERVICE_PATH, {"seed", "--content", ORVANE_SOURCE_DIR "/content/sample",
                                                                   "--root", myService.GetRoot().string()});
        ASSERT_GT(child, 0);
        ASSERT_EQ(cProcess::Wait(child), 0) << "ovservice seed failed";
        std::ifstream manifest(myService.GetRoot() / "manifest.txt");
        std::string path, hex;
        while (manifest >> path >> hex)
            myIDs[path] = zOID::FromHalves(uint32_t(std::stoul(hex.substr(8), nullptr, 16)),
                                           uint32_t(std::stoul(hex.substr(0, 8), nullptr, 16)));
        ASSERT_FALSE(myIDs.empty());
    }
    zOID ID(const std::string& thePath) const
    {
        const auto found = myIDs.find(thePath);
        EXPECT_NE(found, myIDs.end()) << thePath;
        return found == myIDs.end() ? zOID() : found->second;
    }

    // The line that CommProfile's sessions run on.
    virtual cCommLine::Kind LineKind() const { return cCommLine::Kind::Tcp; }
    void ExpectTheLine()
    {
        ASSERT_NE(myApp->GetConnection(), nullptr);
        EXPECT_EQ(myApp->GetConnection()->GetLine().GetKind(), LineKind());
    }

    // Starts the program and logs in with the login dialog as the user does: the password typed,
    // Connect pressed.
    void StartAndLogIn(const std::string& theMember = "demo", const std::string& thePassword = "orvane")
    {
        myClosesLogin = false;
        myBeforeInit = [this, thePassword] {
            myDriver->AnswerNextDialog([this, thePassword](cDialogBox& d) {
                cUiDriver::TypeText(*d.GetEditControl(zLoginDialog::kPasswordField), thePassword);
                cUiDriver::PressButton(d, zLoginDialog::kConnectButton);
                myWasLoggedIn = Eventually([&] { return d.IsEnded(); });
            });
            AnswerServerNotification();
        };
        PressOkAfterFailure();
        StartWith(CommProfile() + "[Security]\nUSER=" + theMember + "\n" + myMoreProfile);
        myBeforeInit = nullptr;
        ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0 && myApp->GetActiveDialog() == nullptr; }));
        ASSERT_TRUE(myWasLoggedIn) << Notices();
        ASSERT_TRUE(IsConnected()) << Notices();
        ExpectTheLine();
        ASSERT_TRUE(Eventually(IsHomeCircuitArmed)) << myService.ReadLog();
        ASSERT_TRUE(Eventually(IsTaskListWorkedOff)) << myService.ReadLog();
    }

    // The service's message of the day comes at every login, in a "Server Notification" box; the
    // next such box is read and closed with its OK.
    void AnswerServerNotification()
    {
        myDriver->AnswerNextDialog([](cDialogBox& theDialog) {
            EXPECT_EQ(theDialog.GetTitle().Std(), "Server Notification");
            theDialog.EndDialog(1);
        });
    }
    // Whether a box that opened showed theText.
    bool WasShown(std::string_view theText) const
    {
        for (const cUiDriver::Seen& seen : myDriver->GetSeen())
            if (seen.myText.View().find(theText) != std::string_view::npos)
                return true;
        for (const cLogPresenter::Record& r : myRecorder->GetRecords())
            if (r.myText.View().find(theText) != std::string_view::npos)
                return true;
        return false;
    }
    // Connects the started program as theMember through the application's connect operation,
    // reads the message of the day, and lets the Task List finish.
    void ConnectAs(const std::string& theMember = "demo", const std::string& thePassword = "orvane")
    {
        AnswerServerNotification();
        myCodes.clear();
        myApp->Connect(theMember, thePassword, std::make_unique<cCodeRecorder>(myCodes));
        ASSERT_TRUE(EventuallyTold()) << myService.ReadLog();
        ASSERT_EQ(myCodes.front(), zzKesApp::ID_CMD_CONNECTED) << Notices() << myService.ReadLog();
        ExpectTheLine();
        ASSERT_TRUE(Eventually(IsHomeCircuitArmed)) << myService.ReadLog();
        ASSERT_TRUE(Eventually([&] { return IsTaskListWorkedOff() && myDriver->GetPendingAnswerCount() == 0; }))
            << myService.ReadLog();
    }
    void StartConnected(const std::string& theMember = "demo", const std::string& thePassword = "orvane")
    {
        StartClient(false, theMember, thePassword);
        ConnectAs(theMember, thePassword);
    }

    // The service's top folder in its window, for a member who uses the service ([Preferences]
    // UseTheService). The login fetches the folder; no menu item or button offers the command that
    // opens it (8522), so the command is sent as such an item would send it.
    zVWFolder* OpenServiceHome()
    {
        myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1);
        EXPECT_TRUE(Eventually([] { return IsStored(kSuperFolderzOID) && IsSettled(); })) << Notices() << myService.ReadLog();
        myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1);
        return WaitUntilShown<zVWFolder>(kSuperFolderzOID);
    }

    // Whether nothing waits for the service any more.
    static bool IsSettled()
    {
        return zReplicateWaiter::GetLiveCount() == 0 && zItemNotifyee::GetPendingCount() == 0
               && zInspectNotifyee::GetLiveCount() == 0;
    }

    template <class Viewer = zVWItem>
    Viewer* WaitUntilShown(const zOID& theItem)
    {
        Viewer* shown = nullptr;
        EXPECT_TRUE(Eventually([&] { return (shown = Shown<Viewer>(theItem)) != nullptr && IsSettled(); }))
            << "shown " << (shown != nullptr) << ", waiters " << zReplicateWaiter::GetLiveCount() << ", pending "
            << zItemNotifyee::GetPendingCount() << ", inspects " << zInspectNotifyee::GetLiveCount() << "\n"
            << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return Shown<Viewer>(theItem);
    }

    // The grid of the folder viewer theViewer (a window's, or the one in a channel's port).
    static zBrowserGrid* GridIn(zVWItem* theViewer)
    {
        auto* folder = dynamic_cast<zVWFolder*>(theViewer);
        zVWBrowser* browser = folder ? folder->FindActiveBrowser() : nullptr;
        return browser ? browser->GetGridWidget() : nullptr;
    }
    static std::vector<zOID> RowsIn(zBrowserGrid* theGrid)
    {
        std::vector<zOID> rows;
        if (theGrid && theGrid->GetNavigator())
            for (const zBrowserRow* row : theGrid->GetNavigator()->GetRows())
                rows.push_back(row->GetzOID());
        return rows;
    }
    // A point in theGrid's row that shows theItem; (-1, -1) when no row does.
    static cPoint RowOf(zBrowserGrid& theGrid, const zOID& theItem)
    {
        const std::vector<zOID> rows = RowsIn(&theGrid);
        for (size_t at = 0; at < rows.size(); ++at)
            if (rows[at] == theItem) {
                const cRect rect = theGrid.GetCellRect(0, int32_t(at));
                return cPoint(rect.GetLeft() + 20, rect.GetTop() + rect.GetHeight() / 2);
            }
        ADD_FAILURE() << "no row shows the item";
        return cPoint(-1, -1);
    }
    // Waits until theViewer's grid shows theItem among its rows.
    bool WaitForRow(zVWItem* theViewer, const zOID& theItem)
    {
        return Eventually([&] {
            const std::vector<zOID> rows = RowsIn(GridIn(theViewer));
            return std::find(rows.begin(), rows.end(), theItem) != rows.end() && IsSettled();
        });
    }
    void DoubleClickRow(zVWItem* theViewer, const zOID& theItem)
    {
        ASSERT_TRUE(WaitForRow(theViewer, theItem)) << Notices() << myService.ReadLog();
        zBrowserGrid& grid = *GridIn(theViewer);
        cUiDriver::Click(grid, RowOf(grid, theItem));
        cUiDriver::DoubleClick(grid, RowOf(grid, theItem));
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // theItem's row in theViewer's grid double-clicked; the window it opens in, once shown.
    template <class Viewer = zVWFolder>
    Viewer* OpenRow(zVWItem* theViewer, const zOID& theItem)
    {
        DoubleClickRow(theViewer, theItem);
        return WaitUntilShown<Viewer>(theItem);
    }
    void ClickRow(zVWItem* theViewer, const zOID& theItem)
    {
        ASSERT_TRUE(WaitForRow(theViewer, theItem)) << Notices() << myService.ReadLog();
        zBrowserGrid& grid = *GridIn(theViewer);
        cUiDriver::Click(grid, RowOf(grid, theItem));
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }


    static bool Holds(const zOID& theFolder, const zOID& theItem)
    {
        const std::vector<zOID> children = ChildrenOf(theFolder);
        return std::find(children.begin(), children.end(), theItem) != children.end();
    }

    std::map<std::string, zOID> myIDs;
    bool myWasLoggedIn = false;
};
