// The menu bar as the user meets it, the real client against the real local service: every item's
// enabled state in the states that matter, read by opening each popup of the bar with the mouse,
// and what the items do when they are chosen there (or by their accelerator).

#include "bookdesign/book_design_id.h"
#include "items/folder.h"
#include "items/item_surrogate.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/win_constants.h"
#include "shell/info_box.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspect_notifyee.h"
#include "viewers/inspector_director.h"
#include "viewers/item_notifyee.h"
#include "viewers/item_viewer.h"
#include "viewers/viewer_window.h"

#include <map>
#include <string>

namespace {

class MenusEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kNewsTree);
        StartService();
    }

    void CloseWindows()
    {
        OpenPopup("Window");
        EXPECT_TRUE(cUiDriver::ClickMenuItem(Popup("Window"), zzKesApp::ID_CMD_CLOSE_ALL_WINDOWS));
        ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; }));
    }

    cMenu& Popup(std::string_view theTitle)
    {
        cMenu* popup = MenuBar().FindSubMenu(theTitle);
        EXPECT_NE(popup, nullptr) << theTitle;
        return *popup;
    }
    void OpenPopup(std::string_view theTitle) { cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), Popup(theTitle)); }

    // Every item of the menu bar with the state it has while its popup is open: each popup opened
    // from the bar, each submenu from its popup.
    std::map<uint16_t, bool> ReadMenuStates()
    {
        std::map<uint16_t, bool> states;
        cMenu& bar = MenuBar();
        for (uint32_t i = 0; i < bar.GetItemCount(); ++i) {
            cMenu* popup = bar.GetSubMenu(i);
            if (!popup)
                continue;
            cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), *popup);
            ReadItems(*popup, states);
            cUiDriver::CloseMenus();
        }
        return states;
    }
    static void ReadItems(cMenu& theMenu, std::map<uint16_t, bool>& theStates)
    {
        for (uint32_t i = 0; i < theMenu.GetItemCount(); ++i)
            if (theMenu.GetItemId(i) > 0)
                theStates[uint16_t(theMenu.GetItemId(i))] = theMenu.IsItemEnabled(uint16_t(theMenu.GetItemId(i)));
        for (uint32_t i = 0; i < theMenu.GetItemCount(); ++i)
            if (cMenu* sub = theMenu.GetSubMenu(i)) {
                cUiDriver::OpenSubMenu(*sub);
                ReadItems(*sub, theStates);
            }
    }

    static bool IsKept(const zOID& theID)
    {
        zItemLocker locker(theID);
        auto* item = locker.GetPtrAs<zItem>();
        return item && item->IsExplicitProtection();
    }
    static bool Holds(const zOID& theFolder, const zOID& theChild)
    {
        const std::vector<zOID> children = ChildrenOf(theFolder);
        return std::find(children.begin(), children.end(), theChild) != children.end();
    }

    std::map<std::string, zOID> myIDs;
};

}   // namespace

TEST_F(MenusEndToEndTest, EveryMenuItemTakesItsStateFromWhoHandlesItInTheCurrentWindow)
{
    // One letter per state, in this order: no window off line, no window connected, a service
    // article's window, a service folder's window, a local folder's window. 'y' enabled, '-' greyed.
    const std::map<uint16_t, std::string> kExpected{
        // File: Import, Export, Print (an item window's director prints), Print Setup, Exit.
        {8463, "yyyyy"}, {8464, "yyyyy"}, {263, "--yyy"}, {264, "-----"}, {496, "yyyyy"},
        // Edit: Undo, Cut, Copy (a link to the viewed item), Paste, Delete, Select All.
        {512, "-----"}, {513, "-----"}, {514, "--yyy"}, {515, "-----"}, {516, "-----"}, {8467, "-----"},
        // Add to Custom and Copy to Archives (never a local item into Custom), Forward by Mail,
        // Mark as Unread, Keep Updated (never a local item), Also Keep Branches Updated.
        {8523, "--yy-"}, {8525, "--yyy"}, {8476, "-----"}, {8486, "-----"}, {8500, "--yy-"}, {8503, "-----"},
        // Options: Find (from an item window), Go to, Next Unread; New: Mail Message, Discussion,
        // Upload; Preferences, Connection Settings, Task List, Connect.
        {8495, "--yyy"}, {8496, "yyyyy"}, {8499, "yyyyy"}, {8472, "yyyyy"}, {8473, "-----"}, {8494, "-----"},
        {8466, "yyyyy"}, {8526, "yyyyy"}, {8516, "yyyyy"}, {8468, "yyyyy"},
        // Text: no text viewer takes its styles in these windows.
        {4864, "-----"}, {4865, "-----"}, {4866, "-----"}, {4867, "-----"}, {4870, "-----"},
        {4356, "-----"}, {4357, "-----"}, {4360, "-----"}, {4358, "-----"},
        {5386, "-----"}, {5388, "-----"}, {5390, "-----"}, {5394, "-----"}, {5400, "-----"}, {5631, "-----"},
        {5120, "-----"}, {5123, "-----"}, {5128, "-----"}, {5124, "-----"}, {5125, "-----"}, {5127, "-----"},
        {5122, "-----"}, {8509, "-----"}, {8510, "-----"}, {8511, "-----"},
        // Window: Refresh (a grid's), Close All Windows, Cascade, Align; Help: all of it.
        {8527, "-----"}, {8487, "--yyy"}, {3841, "yyyyy"}, {3840, "yyyyy"},
        {8528, "yyyyy"}, {8465, "yyyyy"}, {8529, "yyyyy"}, {8530, "yyyyy"}, {8531, "yyyyy"}, {8286, "yyyyy"},
    };
    std::vector<std::map<uint16_t, bool>> seen;
    StartClient(false);
    seen.push_back(ReadMenuStates());
    myCodes.clear();
    myApp->Connect("demo", "orvane", std::make_unique<cCodeRecorder>(myCodes));
    ASSERT_TRUE(EventuallyTold()) << myService.ReadLog();
    ASSERT_TRUE(Eventually(IsHomeCircuitArmed)) << myService.ReadLog();
    seen.push_back(ReadMenuStates());
    OpenInWindow(myIDs.at("top/10-news/10-storms.article"));
    seen.push_back(ReadMenuStates());
    CloseWindows();
    ASSERT_EQ(Fetch(myIDs.at("top/10-news")), 0);
    OpenInWindow(myIDs.at("top/10-news"));
    seen.push_back(ReadMenuStates());
    CloseWindows();
    const zOID local = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
    {
        zItemLocker locker(local);
        locker.GetPtrAs<zItem>()->SetTitle("Notes");
    }
    OpenInWindow(local);
    seen.push_back(ReadMenuStates());
    CloseWindows();

    std::map<uint16_t, std::string> actual;
    for (const std::map<uint16_t, bool>& state : seen)
        for (const auto& [command, enabled] : state)
            actual[command] += enabled ? 'y' : '-';
    for (const auto& [command, states] : kExpected)
        EXPECT_EQ(actual[command], states) << "menu item " << command << " (" << MenuBar().GetItemText(command).Std() << ")";
    for (const auto& [command, states] : actual)
        EXPECT_TRUE(kExpected.count(command)) << "menu item " << command << " is not in the table: " << states;
}

TEST_F(MenusEndToEndTest, TheEditCommandsActOnlyWhereTheMenuOffersThemAndTheFileCommandsOpenTheirDialogs)
{
    StartClient();
    const zOID article = myIDs.at("top/10-news/10-storms.article");
    OpenInWindow(article);
    // Keep Updated from the Edit menu keeps the viewed article; Add to Custom files it.
    OpenPopup("Edit");
    EXPECT_TRUE(cUiDriver::ClickMenuItem(Popup("Edit"), 8500));
    ASSERT_TRUE(Eventually([&] { return IsKept(article); }));
    OpenPopup("Edit");
    EXPECT_TRUE(cUiDriver::ClickMenuItem(Popup("Edit"), 8523));
    ASSERT_TRUE(Eventually([&] { return Holds(kCustomFolderzOID, article); }));
    // File > Print reaches the window's director, and the print job says that there is no printer.
    myDriver->AnswerNextMessageBox(1);
    OpenPopup("File");
    EXPECT_TRUE(cUiDriver::ClickMenuItem(Popup("File"), 263));
    ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0; }));
    EXPECT_EQ(myDriver->GetSeen().back().myText.Std(), "There is no printer to print on.");
    CloseWindows();

    // A local folder is neither kept updated nor put into Custom: greyed in the menu, and Ctrl+K
    // does nothing either.
    const zOID local = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
    OpenInWindow(local);
    OpenPopup("Edit");
    EXPECT_FALSE(cUiDriver::ClickMenuItem(Popup("Edit"), 8500));
    OpenPopup("Edit");
    EXPECT_FALSE(cUiDriver::ClickMenuItem(Popup("Edit"), 8523));
    cUiDriver::SendKey(*myApp->GetMDIFrame(), 'K', MK_CONTROL);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_FALSE(IsKept(local));
    EXPECT_FALSE(Holds(kListFolderzOID, local)) << "a local item was put into The List";
    EXPECT_FALSE(Holds(kCustomFolderzOID, local));
    CloseWindows();

    // File > Import... and Export... open the file dialogs of the two file commands.
    std::vector<std::string> dialogs;
    for (uint16_t command : {zzKesApp::ID_CMD_IMPORT_TEXT, zzKesApp::ID_CMD_EXPORT_TEXT}) {
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            auto* files = dynamic_cast<cFileDialog*>(&d);
            dialogs.push_back(files ? (files->GetMode() == cFileDialog::Mode::Open ? "open" : "save") : "other");
            d.EndDialog(3);
        });
        OpenPopup("File");
        EXPECT_TRUE(cUiDriver::ClickMenuItem(Popup("File"), command));
        ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0; }));
    }
    EXPECT_EQ(dialogs, (std::vector<std::string>{"open", "save"}));
}

TEST_F(MenusEndToEndTest, AboutWithShiftShowsTheConnectionWhileConnectedAndNCOffLine)
{
    StartClient();
    std::vector<std::string> ports;
    auto answer = [&](cDialogBox& d) {
        cDynString text;
        d.GetControlText(zInfoBox::kServerPort, text);
        ports.push_back(text.Std());
        d.EndDialog(2);
    };
    myDriver->AnswerNextDialog(answer);
    OpenPopup("Help");
    EXPECT_TRUE(cUiDriver::ClickMenuItem(Popup("Help"), zzKesApp::ID_CMD_ABOUT, MK_SHIFT));
    ASSERT_TRUE(Eventually([&] { return ports.size() == 1; }));

    myApp->Disconnect();
    ASSERT_TRUE(Eventually([&] { return myApp->GetConnection() == nullptr && !IsConnected(); }));
    myDriver->AnswerNextDialog(answer);
    OpenPopup("Help");
    EXPECT_TRUE(cUiDriver::ClickMenuItem(Popup("Help"), zzKesApp::ID_CMD_ABOUT, MK_SHIFT));
    ASSERT_TRUE(Eventually([&] { return ports.size() == 2; }));
    ASSERT_EQ(ports.size(), 2u);
    const std::string port = ":" + std::to_string(myService.GetPort());
    EXPECT_TRUE(ports[0].size() > port.size() && ports[0].ends_with(port)) << ports[0];
    EXPECT_EQ(ports[1], "N/C");
}
