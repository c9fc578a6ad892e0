#pragma once
// The client in this process, offscreen, against the real local service: the service's root seeded
// from a small content tree, the program started in a fresh home and logged in through its login
// dialog, and the loop run until what the test waits for has come into the client's store. A
// restart keeps the home, so the store is read back as the program left it.

#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/browser_viewer.h"
#include "browsers/folder_grid.h"
#include "browsers/folder_viewer.h"
#include "documents/article.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/item_surrogate.h"
#include "itemviewers/button_viewer.h"
#include "itemviewers/discussion_viewer.h"
#include "itemviewers/item_galley.h"
#include "itemviewers/name_value_text_viewer.h"
#include "itemviewers/message_viewer.h"
#include "itemviewers/note_viewer.h"
#include "platform/core/process.h"
#include "platform/ui/control.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/pane.h"
#include "platform/ui/bureaucrat.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/push_button.h"
#include "platform/ui/win_constants.h"
#include "protocol/circuit_manager.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "shell/login_dialog.h"
#include "shell/mdi_app_desktop.h"
#include "store/object_store.h"
#include "store/oid_translator.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"
#include "tasks/todo_doc.h"
#include "tasks/task_manager.h"
#include "tasks/task_token.h"
#include "tasks/upload_to_folder_task.h"
#include "store/pod.h"
#include "store/pod_info.h"
#include "store/pod_reader.h"
#include "store/pod_writer.h"
#include "text/plain_text_viewer.h"
#include "text/text_panorama.h"
#include "tests/e2e/branch_link_step.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/shell/connection_fixture.h"
#include "tests/support/local_service_process.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspect_notifyee.h"
#include "viewers/inspector_director.h"
#include "viewers/item_notifyee.h"
#include "viewers/item_viewer.h"
#include "viewers/viewer_window.h"

#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small content tree: the service's top folder, a folder in it and an article in that.
inline const std::map<std::string, std::string> kNewsTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/10-news/10-storms.article", "Title: Spring Storms\n\nRain all week.\n"},
};

// kNewsTree with a member file for each of theMembers (MemberFile's password) and demo's first
// message, the text of a .mail file.
inline std::map<std::string, std::string> MailTree(std::initializer_list<const char*> theMembers,
                                                   std::string_view theDemoMail)
{
    std::map<std::string, std::string> tree = kNewsTree;
    for (const char* member : theMembers)
        tree["members/" + std::string(member) + ".member"] = lsLocalServiceProcess::MemberFile(member);
    tree["mail/demo/0001.mail"] = theDemoMail;
    return tree;
}

// A service to search: news by two desks, a production folder for editors only, and the search
// form that the news folder names: the title, the author (with a look-up of its values on the
// service), the date changed, and the author again as a choice of desks.
inline const std::map<std::string, std::string> kSearchTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\nQueryManager: default\n"},
    {"top/10-news/10-storms.article", "Title: Spring Storms\nAuthor: Weather Desk\n\nRain all week.\n"},
    {"top/10-news/20-rail.article", "Title: Light Rail\nAuthor: City Desk\n\nThe line opens.\n"},
    {"top/10-news/30-warning.article", "Title: A Storm Warning\nAuthor: Weather Desk\n\nWind.\n"},
    {"top/20-production/folder.txt", "Title: Production\nAccess: editors\n"},
    {"top/20-production/10-plans.article", "Title: Storm Coverage Plans\n\nInternal.\n"},
    {"querymanagers/default.qm", "Id: DEFAULTQUERYMANAGER\nTitle: Search Orvane\nAttribute: Title, 4, text\n"
                                 "Attribute: Author, 137, subquery\nAttribute: Modified, 7, date\n"
                                 "Attribute: Desk, 137, checkbox: Weather Desk, City Desk\nSort: 4 ascending\n"},
};

// theCount bytes of letters, in a pattern that repeats only after 26 bytes.
inline std::string Pattern(size_t theCount)
{
    std::string bytes(theCount, '\0');
    for (size_t i = 0; i < theCount; ++i)
        bytes[i] = char('a' + (i * 7) % 26);
    return bytes;
}

// "Generic Item": a whole-item viewer at the top of its reading layout, which shows any item.
inline constexpr int32_t kGenericItemDesign = 5;

class EndToEndTest : public ConnectionTest {
protected:
    void TearDown() override
    {
        StopClient();
        ConnectionTest::TearDown();
    }

    // Seeds the service from theTree (path under the content tree -> text); answers the ids of
    // its manifest by path.
    std::map<std::string, zOID> Seed(const std::map<std::string, std::string>& theTree)
    {
        // Beside the service's store; a home of its own would be taken for the program's home.
        const std::filesystem::path content = myService.GetRoot() / "content";
        for (const auto& [path, text] : theTree) {
            std::filesystem::create_directories((content / path).parent_path());
            std::ofstream(content / path, std::ios::binary) << text;
        }
        // The service's own program seeds, so that nothing of the service's side stays in this process.
        const pid_t child = cProcess::Spawn(ORVANE_OVSERVICE_PATH, {"seed", "--content", content.string(),
                                                                   "--root", myService.GetRoot().string()});
        EXPECT_GT(child, 0);
        EXPECT_EQ(child > 0 ? cProcess::Wait(child) : -1, 0) << "ovservice seed failed";
        std::map<std::string, zOID> ids;
        std::ifstream manifest(myService.GetRoot() / "manifest.txt");
        std::string path, hex;
        while (manifest >> path >> hex)
            ids[path] = zOID::FromHalves(uint32_t(std::stoul(hex.substr(8), nullptr, 16)),
                                         uint32_t(std::stoul(hex.substr(0, 8), nullptr, 16)));
        return ids;
    }

    // [COMM] of the program's profile: the service's port over TCP.
    virtual std::string CommProfile() { return ServiceProfile(myService.GetPort()); }

    void StartService(const std::vector<std::string>& theFaults = {})
    {
        ASSERT_TRUE(myService.Start(theFaults)) << myService.ReadLog();
    }

    // Starts the program in its home (its login dialog closed) and, with theConnect, connects as
    // theMember through the application's own connect operation and lets the Task List finish.
    void StartClient(bool theConnect = true, const std::string& theMember = "demo", const std::string& thePassword = "orvane")
    {
        myClosesLogin = true;
        StartWith(CommProfile() + "[Security]\nUSER=" + theMember + "\n" + myMoreProfile);
        if (!theConnect)
            return;
        myCodes.clear();
        myApp->Connect(theMember, thePassword, std::make_unique<cCodeRecorder>(myCodes));
        ASSERT_TRUE(EventuallyTold()) << myService.ReadLog();
        ASSERT_EQ(myCodes.front(), zzKesApp::ID_CMD_CONNECTED) << Notices() << myService.ReadLog();
        ASSERT_TRUE(Eventually(IsHomeCircuitArmed)) << myService.ReadLog();
        // The connection works the Task List off, Check Mail first: what a test adds or asks
        // for comes after it.
        ASSERT_TRUE(Eventually(IsTaskListWorkedOff)) << myService.ReadLog();
    }

    // Ends the program as the user would; the home and its store stay.
    void StopClient()
    {
        if (!myApp)
            return;
        myDriver->RunUntilIdle();
        if (myIsStarted)
            myApp->ExitInstance();
        myRecorder.reset();
        myDriver.reset();
        myApp.reset();
        myIsStarted = false;
    }

    // The folder window of theFolder: its viewer, its grid, and a point in a row of the grid.
    static zVWFolder* ViewerOf(const zOID& theFolder)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theFolder);
        return director ? dynamic_cast<zVWFolder*>(director->GetViewer(0)) : nullptr;
    }
    static zFolderGrid* GridOf(const zOID& theFolder)
    {
        zVWFolder* viewer = ViewerOf(theFolder);
        zVWBrowser* browser = viewer ? viewer->FindActiveBrowser() : nullptr;
        return browser ? dynamic_cast<zFolderGrid*>(browser->GetGridWidget()) : nullptr;
    }
    static cPoint RowPoint(const zOID& theFolder, int32_t theRow, int32_t theX = 100)
    {
        const cRect rect = GridOf(theFolder)->GetCellRect(0, theRow);
        return cPoint(theX, rect.GetTop() + rect.GetHeight() / 2);
    }
    // Opens theFolder in its own folder window, as Open does, and waits until its grid shows it.
    void OpenFolderWindow(const zOID& theFolder)
    {
        {
            zItemLocker locker(theFolder);
            ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
            locker.GetPtrAs<zItem>()->Open(-1, -1, 0, 1);
        }
        ASSERT_TRUE(Eventually([&] {
            return GridOf(theFolder) != nullptr && zInspectNotifyee::GetLiveCount() == 0 && zReplicateWaiter::GetLiveCount() == 0;
        })) << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // Opens theItem with the generic design, as a link to it would, and waits until it is shown.
    void OpenInWindow(const zOID& theItem)
    {
        const zOID surrogate = theItem.IsInStore() ? theItem : zItemSurrogate::EnsureForItem(theItem);
        {
            zItemLocker locker(surrogate);
            ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
            locker.GetPtrAs<zItem>()->Open(-1, -1, kGenericItemDesign, 1);
        }
        ASSERT_TRUE(Eventually([&] {
            zInspectorDirector* director = zInspectorDirector::FindForItem(theItem);
            auto* viewer = director ? dynamic_cast<zVWItem*>(director->GetViewer(0)) : nullptr;
            return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE) && zItemNotifyee::GetPendingCount() == 0
                   && zInspectNotifyee::GetLiveCount() == 0 && zReplicateWaiter::GetLiveCount() == 0;
        })) << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        ASSERT_EQ(myApp->GetMDIFrame()->GetActiveChild(), zInspectorDirector::FindForItem(theItem)->GetViewerWindow());
    }

    // Replicates theItem as opening it does (extent 3, depth 2, priority 6) and runs the loop
    // until the waiter has gone; answers its status, or 0xFFFF when it never finished.
    uint16_t Fetch(const zOID& theItem, uint16_t theFlags = 0x2FC0)
    {
        uint16_t status = 0;
        zReplicateWaiter* waiter = zReplicateWaiter::StartFor(theItem, zReplicateParameters(theFlags, 6), 6, status);
        if (!waiter)
            return status;
        myFetchStatus = 0xFFFF;
        waiter->AddBureaucratNotifyee(&myWatcher, kFetchDone, 1);
        if (!Eventually([&] { return zReplicateWaiter::GetLiveCount() == 0; }))
            return 0xFFFF;
        return myFetchStatus;
    }

    std::string Notices() const
    {
        std::string text;
        for (const cLogPresenter::Record& r : myRecorder->GetRecords())
            text += std::to_string(r.myNumber) + " " + r.myText.Std() + "\n";
        return text;
    }

    static bool IsStored(const zOID& theID, uint16_t thePart = kPrimaryIndex) { return theID.IsInStore(thePart); }
    // Every viewer of the kind Viewer in theTop's tree, in the tree's order.
    template <class Viewer>
    static std::vector<Viewer*> ViewersOf(zVWCollection& theTop)
    {
        std::vector<Viewer*> found;
        theTop.ForEachViewer([&](zVWView& theViewer) {
            if (auto* viewer = dynamic_cast<Viewer*>(&theViewer))
                found.push_back(viewer);
            return 0;
        });
        return found;
    }
    // The top viewer of the kind Viewer of the window that shows theItem, once laid out.
    template <class Viewer = zVWItem>
    static Viewer* Shown(const zOID& theItem)
    {
        for (cDocWindow* window : cApplication::GetCurrent()->GetDocWindows())
            if (auto* director = dynamic_cast<zInspectorDirector*>(window))
                for (uint32_t i = 0; i < director->GetViewerCount(); ++i)
                    if (auto* shown = dynamic_cast<Viewer*>(director->GetViewer(int16_t(i)));
                        shown && shown->GetItemzOID() == theItem && shown->IsState(zVWView::VW_LAID_OUT_STATE))
                        return shown;
        return nullptr;
    }
    // Opens theItem in theDesign and answers the first viewer of the kind Viewer in its window (the
    // top viewer itself when it is one) once the window is laid out; null when none shows.
    template <class Viewer>
    Viewer* OpenInDesign(const zOID& theItem, int32_t theDesign)
    {
        {
            zItemLocker locker(theItem);
            EXPECT_NE(locker.GetPtrAs<zItem>(), nullptr);
            if (auto* item = locker.GetPtrAs<zItem>())
                item->Open(-1, -1, theDesign, 1);
        }
        Viewer* found = nullptr;
        EXPECT_TRUE(Eventually([&] {
            zVWItem* top = Shown(theItem);
            found = top ? dynamic_cast<Viewer*>(top) : nullptr;
            if (top && !found) {
                const std::vector<Viewer*> viewers = ViewersOf<Viewer>(*top);
                found = viewers.empty() ? nullptr : viewers.front();
            }
            return found != nullptr;
        })) << Notices();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return found;
    }
    // The value field of theTop's line named theName ("To:", "Subject:"); the first line's when
    // theName is empty.
    static cView* Field(zVWCollection& theTop, std::string_view theName = {})
    {
        cView* found = nullptr;
        theTop.ForEachViewer([&](zVWView& theViewer) {
            auto* line = dynamic_cast<zVWNameValueText*>(&theViewer);
            if (line && (theName.empty() || (line->GetNameText() && line->GetNameText()->View() == theName)))
                found = line->GetValuePane();
            return found ? 1 : 0;
        });
        EXPECT_NE(found, nullptr) << theName;
        return found;
    }
    // Clicks into theField and types theText there. Offscreen a click activates no window and
    // leaves the focus where it was, so the field is focused as the window system would focus it.
    void TypeInto(cView* theField, std::string_view theText)
    {
        ASSERT_NE(theField, nullptr);
        cUiDriver::Click(*theField);
        theField->SetFocus();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        theField->SetFocus();
        ASSERT_TRUE(theField->HasFocus());
        cUiDriver::TypeText(*theField, theText);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // The design's button labelled theLabel in theTop's tree; null (and a failure) when there is none.
    static cControl* DesignButton(zVWCollection& theTop, std::string_view theLabel)
    {
        cControl* found = nullptr;
        theTop.ForEachViewer([&](zVWView& theViewer) {
            // The button is the one control in its viewer's pane.
            cPane* pane = dynamic_cast<zVWButton*>(&theViewer) ? theViewer.GetOwnPane() : nullptr;
            auto* control = pane ? dynamic_cast<cControl*>(pane->GetChild(0)) : nullptr;
            if (control && control->GetText().View() == theLabel)
                found = control;
            return found ? 1 : 0;
        });
        EXPECT_NE(found, nullptr) << theLabel;
        return found;
    }
    void ClickDesignButton(zVWCollection& theTop, std::string_view theLabel)
    {
        if (cControl* button = DesignButton(theTop, theLabel))
            cUiDriver::Click(*button);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // The message viewer of the window that opened after theWindowsBefore windows, once laid out.
    zVWMessage* WaitForNewMessageWindow(size_t theWindowsBefore)
    {
        zVWMessage* shown = nullptr;
        EXPECT_TRUE(Eventually([&] {
            if (myApp->GetDocWindowCount() <= theWindowsBefore)
                return false;
            auto* window = dynamic_cast<zViewerWindow*>(myApp->GetMDIFrame()->GetActiveChild());
            shown = window ? dynamic_cast<zVWMessage*>(window->GetViewer()) : nullptr;
            return shown && shown->IsState(zVWView::VW_LAID_OUT_STATE);
        })) << Notices();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return shown;
    }
    // The mail in the mail top folder after its fixed children, by title.
    static std::vector<zOID> MailTitled(std::string_view theTitle)
    {
        std::vector<zOID> found;
        for (const zOID& child : ChildrenOf(kMailTopFolderzOID)) {
            zItemLocker locker(child);
            auto* item = locker.GetPtrAs<zItem>();
            if (item && item->GetClassID() == 61 && item->GetTitle().View() == theTitle)
                found.push_back(child);
        }
        return found;
    }

    // A task's status; 0xFFFF when it is not in the store.
    static uint16_t StatusOf(const zOID& theTask)
    {
        zItemLocker locker(theTask);
        auto* task = locker.GetPtrAs<zSMTask>();
        return task ? task->GetStatus() : 0xFFFF;
    }

    // The id the service gave an item made here under a temporary one.
    static zOID Permanent(zOID theID)
    {
        if (zObjectStore* store = zObjectStore::Get())
            if (zOIDTranslator* translator = store->GetTranslator())
                translator->Translate(theID);
        return theID;
    }

    // A new article made here with a file pod of theContent; answers its (temporary) id.
    static zOID NewArticleWithFile(const std::string& theContent)
    {
        const zOID made = zArticle::CreateNew(true, zArticle::kClassID, 4101);
        zItemLocker locker(made);
        auto* item = locker.GetPtrAs<zItem>();
        item->SetTitle("Field notes");
        zPodInfo info;
        zPod* pod = CreatePod(made, zPod::kPlainContent, info);
        {
            zPodWriter writer(made, pod->GetPartNumber());
            EXPECT_TRUE(writer.Open());
            uint32_t count = uint32_t(theContent.size());
            EXPECT_TRUE(writer.WriteAt(theContent.data(), count, 0));
        }
        pod->ChangeFlags(zPod::kFileKind);
        item->SetContentKind(zPod::kFileKind);
        return made;
    }

    // The content of theOwner's pod thePart, read through the store.
    static std::string PodContent(const zOID& theOwner, uint16_t thePart)
    {
        zPodReader reader(theOwner, thePart);
        std::string bytes(reader.GetSize(), '\0');
        uint32_t count = uint32_t(bytes.size());
        if (count > 0 && !reader.Read(0, count, bytes.data()))
            return "<unreadable>";
        return bytes;
    }

    // The client's store goes; the next start begins with an empty one.
    void ForgetStore()
    {
        for (const char* directory : {"data", "backup"})
            std::filesystem::remove_all(myHome.GetPath() / directory);
    }

    // The menu bar's popup titled theTitle.
    cMenu& Popup(std::string_view theTitle) { return *myApp->GetDesktop()->GetMenuBar()->FindSubMenu(theTitle); }

    // theCommand from the menu bar's popup titled thePopup, theModifiers held, as the user chooses
    // it; whether it was enabled.
    bool Choose(std::string_view thePopup, uint16_t theCommand, uint16_t theModifiers = 0)
    {
        cMenu& popup = Popup(thePopup);
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), popup);
        const bool isEnabled = cUiDriver::ClickMenuItem(popup, theCommand, theModifiers);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return isEnabled;
    }

    // Options > Task List, then the window's Start Over: the Task List runs again from its start.
    void StartOverFromTheTaskList()
    {
        ASSERT_TRUE(Choose("Options", 8516));
        zSMToDoDoc* window = nullptr;
        {
            zItemLocker list(kTaskManagerzOID);
            window = dynamic_cast<zSMToDoDoc*>(list.GetPtrAs<zSMTaskManager>()->GetWindow());
        }
        ASSERT_NE(window, nullptr);
        cUiDriver::Click(*window->GetView()->GetPushButton(zSMToDoDoc::kStartOver));
    }

    // Options > New > theCommand from the menu bar, as the user chooses it; whether it was enabled.
    bool ChooseFromNewMenu(uint16_t theCommand)
    {
        cMenu& options = Popup("Options");
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), options);
        cMenu* newMenu = options.FindSubMenu("New");
        EXPECT_NE(newMenu, nullptr);
        if (!newMenu)
            return false;
        cUiDriver::OpenSubMenu(*newMenu);
        const bool isEnabled = cUiDriver::ClickMenuItem(*newMenu, theCommand);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return isEnabled;
    }

    // The Test menu's theCommand from the menu bar, theModifiers held; whether it was enabled.
    bool ChooseFromTestMenu(uint16_t theCommand, uint16_t theModifiers = 0)
    {
        return Choose("Test", theCommand, theModifiers);
    }
    // Every dialog or box that opens from now on is answered with OK.
    void AnswerEveryBox()
    {
        myDriver->AnswerNextDialog([this](cDialogBox& theDialog) {
            cUiDriver::PressButton(theDialog, IDOK);
            AnswerEveryBox();
        });
    }

    static std::vector<zOID> ChildrenOf(const zOID& theFolder)
    {
        zItemLocker locker(theFolder);
        auto* folder = locker.GetPtrAs<zFolder>();
        return folder ? folder->GetChildIDs() : std::vector<zOID>{};
    }

    // How often the service delivered mail to theMember since theMark.
    size_t DeliveriesTo(uint64_t theMark, const std::string& theMember)
    {
        size_t count = 0;
        for (const std::string& line : myService.TraceSince(theMark))
            count += line.find("delivered to " + theMember) != std::string::npos ? 1 : 0;
        return count;
    }

    // The trace lines since theMark that name a request of theClassID arriving at the service.
    size_t RequestsSince(uint64_t theMark, uint16_t theClassID)
    {
        size_t count = 0;
        for (const std::string& line : myService.TraceSince(theMark))
            if (line.find(" class " + std::to_string(theClassID) + " #") != std::string::npos)
                ++count;
        return count;
    }

    static std::string TitleOf(const zOID& theItem)
    {
        zItemLocker locker(theItem);
        auto* item = locker.GetPtrAs<zItem>();
        return item ? std::string(item->GetTitle().View()) : "?";
    }
    // The titles of theFolder's children, in order.
    static std::vector<std::string> ChildTitles(const zOID& theFolder)
    {
        std::vector<std::string> titles;
        for (const zOID& child : ChildrenOf(theFolder))
            titles.push_back(TitleOf(child));
        return titles;
    }
    // The child in theFolder titled theTitle; null when none is.
    static zOID ChildTitled(const zOID& theFolder, std::string_view theTitle)
    {
        for (const zOID& child : ChildrenOf(theFolder))
            if (TitleOf(child) == theTitle)
                return child;
        return zOID();
    }

    // What theGet answers for the first viewer of class Viewer in theTop's tree; null when none.
    template <class Viewer, class Get>
    static auto FirstIn(zVWCollection& theTop, Get theGet) -> decltype(theGet(std::declval<Viewer&>()))
    {
        decltype(theGet(std::declval<Viewer&>())) found = nullptr;
        theTop.ForEachViewer([&](zVWView& theViewer) {
            if (auto* viewer = dynamic_cast<Viewer*>(&theViewer); viewer && !found)
                found = theGet(*viewer);
            return 0;
        });
        return found;
    }
    // The first field of theNote (a note window's subject).
    static cView* FirstField(zVWCollection& theNote)
    {
        return FirstIn<zVWNameValueText>(theNote, [](zVWNameValueText& theText) -> cView* { return theText.GetValuePane(); });
    }
    // The text pane of theTop's first plain-text viewer (a message's or a note's body); null when none.
    static cView* TextBodyOf(zVWCollection& theTop)
    {
        return FirstIn<zVWPlainText>(theTop, [](zVWPlainText& theBody) -> cView* { return theBody.GetTextPanorama(); });
    }
    // The discussion's list of notes and branches.
    static zBrowserGrid* ListOf(zVWDiscussion& theDiscussion)
    {
        return FirstIn<zVWBrowser>(theDiscussion, [](zVWBrowser& theBrowser) { return theBrowser.GetGridWidget(); });
    }
    // The titles of theList's rows, in order.
    static std::vector<std::string> Listed(zBrowserGrid& theList)
    {
        std::vector<std::string> titles;
        for (const zBrowserRow* row : theList.GetNavigator()->GetRows())
            titles.push_back(TitleOf(row->GetzOID()));
        return titles;
    }

    // A new note's window (one whose note is still being written).
    static zVWNote* NewNoteWindow()
    {
        for (cDocWindow* window : cApplication::GetCurrent()->GetDocWindows())
            if (auto* director = dynamic_cast<zInspectorDirector*>(window))
                if (auto* note = dynamic_cast<zVWNote*>(director->GetViewer(0));
                    note && note->IsNewNote() && note->IsState(zVWView::VW_LAID_OUT_STATE))
                    return note;
        return nullptr;
    }
    static bool IsNoteWindowOpen()
    {
        for (cDocWindow* window : cApplication::GetCurrent()->GetDocWindows())
            if (auto* director = dynamic_cast<zInspectorDirector*>(window))
                if (director->GetViewerCount() > 0 && dynamic_cast<zVWNote*>(director->GetViewer(0)))
                    return true;
        return false;
    }
    // Types theText into the first field of theNote's window, its subject, after what it holds.
    void TypeSubject(zVWNote& theNote, std::string_view theText)
    {
        cView* field = FirstField(theNote);
        ASSERT_NE(field, nullptr);
        cUiDriver::Click(*field);
        field->SetFocus();
        cUiDriver::SendKey(*field, VK_END);
        cUiDriver::TypeText(*field, theText);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // Presses the window's Send button, the first of its buttons.
    void PressSend(zVWNote& theNote)
    {
        cView* send = nullptr;
        theNote.ForEachViewer([&](zVWView& theViewer) {
            if (dynamic_cast<zVWButton*>(&theViewer) && !send)
                send = theViewer.GetPane();
            return 0;
        });
        ASSERT_NE(send, nullptr);
        cUiDriver::Click(*send);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // theSubject typed into theNote's window and Send pressed, until the window is gone.
    void WriteAndSend(zVWNote& theNote, std::string_view theSubject)
    {
        TypeSubject(theNote, theSubject);
        PressSend(theNote);
        EXPECT_TRUE(Eventually([&] { return !IsNoteWindowOpen(); })) << Notices();
    }
    // A click on theDiscussion's button theButton (Add Note, Edit Note, Add Branch) and the new
    // note's window it opens.
    zVWNote* StartNote(zVWDiscussion& theDiscussion, std::string_view theButton)
    {
        ClickDesignButton(theDiscussion, theButton);
        zVWNote* window = nullptr;
        EXPECT_TRUE(Eventually([&] { return (window = NewNoteWindow()) != nullptr; })) << Notices();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return window;
    }
    // The galley of theDiscussion's window once it shows theCount children and asks for nothing
    // more (a change of the discussion builds it afresh).
    zVWItemGalley* WaitForGalley(const zOID& theDiscussion, size_t theCount)
    {
        EXPECT_TRUE(myDriver->RunUntilIdle());
        zVWItemGalley* galley = nullptr;
        EXPECT_TRUE(Eventually([&] {
            zVWDiscussion* shown = Shown<zVWDiscussion>(theDiscussion);
            galley = shown ? shown->FindNoteGalley() : nullptr;
            return galley && !galley->HasPending() && size_t(galley->GetSubviewerCount()) == theCount
                   && zReplicateWaiter::GetLiveCount() == 0;
        })) << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return galley;
    }
    // theBranch opened from its link in theGalley, its discussion's; the branch's own window.
    zVWDiscussion* OpenBranchFromItsLink(zVWItemGalley& theGalley, const zOID& theBranch)
    {
        EXPECT_TRUE(DoubleClickBranchLink(*myDriver, theGalley, theBranch)) << "no link to the branch";
        zVWDiscussion* shown = nullptr;
        EXPECT_TRUE(Eventually([&] { return (shown = Shown<zVWDiscussion>(theBranch)) != nullptr; })) << Notices();
        return shown;
    }
    // Whether no upload or post of a note waits in either task list any more.
    static bool IsPostedEverywhere()
    {
        for (const zOID& list : {kSystemTaskManagerzOID, kTaskManagerzOID}) {
            zItemLocker locker(list);
            auto* tasks = locker.GetPtrAs<zSMTaskManager>();
            for (uint16_t at = 0; tasks && at < tasks->GetTaskCount(); ++at) {
                zItemLocker task(tasks->GetToken(at).GetTaskzOID());
                auto* upload = task.GetPtrAs<zSMUploadToFolderTask>();
                if (upload && upload->GetStatus() != zSMTask::kCompleted)
                    return false;
            }
        }
        return true;
    }
    // A click on the close box of theViewer's window.
    void CloseWindowOf(zVWItem& theViewer)
    {
        cUiDriver::CloseWindow(*theViewer.GetViewerWindow());
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }

    // Told when a fetch's waiter is done; keeps the status the waiter recorded.
    class cFetchWatcher : public cBureaucrat {
    public:
        explicit cFetchWatcher(uint16_t& theStatus) : myStatus(theStatus) {}
        int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t) override
        {
            if (theCommand == kFetchDone)
                if (auto* waiter = dynamic_cast<zWaiter*>(theArgument))
                    myStatus = waiter->GetStatus();
            return 1;
        }

    private:
        uint16_t& myStatus;
    };
    static constexpr uint16_t kFetchDone = 30001;

    lsLocalServiceProcess myService;
    // Further sections of the client's orvane.ini at its next start.
    std::string myMoreProfile;
    uint16_t myFetchStatus = 0;
    cFetchWatcher myWatcher{myFetchStatus};
};
