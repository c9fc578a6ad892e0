// End to end: a fresh home, with the core store the program installs, logs in to the real local
// service as the sample member and finds the system folders on its desktop, with the toolbar
// showing them and the built-in designs there to show them with.

#include "bookdesign/bd_item.h"
#include "items/item_locker.h"
#include "shell/core_store_install.h"
#include "platform/ui/edit_control.h"
#include "shell/login_dialog.h"
#include "shell/toolbar.h"
#include "tests/shell/connection_fixture.h"
#include "tests/support/local_service_process.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class FreshHomeTest : public ConnectionTest {
protected:
    void SetUp() override
    {
        ConnectionTest::SetUp();
        ASSERT_TRUE(myService.Start()) << myService.ReadLog();
    }

    std::string TitleOf(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        return theItem ? std::string(theItem->GetTitle().View()) : "<absent>";
    }

    lsLocalServiceProcess myService;
};

TEST_F(FreshHomeTest, LogsInToTheLocalServiceAndFindsTheSystemFoldersOnTheDesktop)
{
    ASSERT_TRUE(zCoreStoreInstall::InstallInto(myHome.GetPath(), zCoreStoreInstall::FindInstalledCore(ORVANE_PROGRAM_PATH)));
    const uint64_t theMark = myService.TraceMark();
    myClosesLogin = false;
    bool isLoggedIn = false;
    myBeforeInit = [&] {
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            cUiDriver::TypeText(*d.GetEditControl(zLoginDialog::kPasswordField), "orvane");
            cUiDriver::PressButton(d, zLoginDialog::kConnectButton);
            isLoggedIn = Eventually([&] { return d.IsEnded(); });
        });
    };
    PressOkAfterFailure();
    StartWith(ServiceProfile(myService.GetPort()) + "[Security]\nUSER=demo\n");
    ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0 && myApp->GetActiveDialog() == nullptr; }));
    EXPECT_TRUE(isLoggedIn);
    EXPECT_TRUE(IsConnected());
    EXPECT_TRUE(myService.WaitForTrace(theMark, "out WELCOME 0 member demo", ClientTurn()));

    // The desktop holds the system folders first, in their order, with their titles.
    zItemLocker theDesktop(kDesktopzOID);
    ASSERT_NE(theDesktop.GetPtrAs<zItem>(), nullptr);
    std::vector<zOID> theChildren = theDesktop.GetPtrAs<zItem>()->GetChildIDs();
    ASSERT_GE(theChildren.size(), 4u);
    theChildren.resize(4);
    EXPECT_EQ(theChildren, (std::vector<zOID>{kInboxFolderzOID, kArchiveFolderzOID, kCustomFolderzOID, kListFolderzOID}));
    std::vector<std::string> theTitles;
    for (const zOID& theID : theChildren)
        theTitles.push_back(TitleOf(theID));
    EXPECT_EQ(theTitles, (std::vector<std::string>{"Inbox", "Archives", "Custom", "The List"}));
    EXPECT_EQ(TitleOf(kMailTopFolderzOID), "Mail");

    // The designs the system folders name came with the program.
    for (const zOID& theID : {kArchiveFolderzOID, kCustomFolderzOID, kMailTopFolderzOID}) {
        zItemLocker theFolder(theID);
        zItemLocker theDesign(zBookDesignID(int32_t(theFolder.GetPtrAs<zItem>()->GetDesignID())).GetzOID());
        EXPECT_NE(theDesign.GetPtrAs<zBDItem>(), nullptr) << TitleOf(theID);
    }

    // The toolbar carries the folders' buttons and its status panel.
    zKesToolbar* theToolbar = myApp->GetToolbar();
    ASSERT_NE(theToolbar, nullptr);
    EXPECT_NE(theToolbar->FindSubview(zKesToolbar::kInboxButton), nullptr);
    EXPECT_NE(theToolbar->FindSubview(zKesToolbar::kArchivesButton), nullptr);
    EXPECT_NE(theToolbar->GetStatusPanel(), nullptr);
}

}   // namespace
