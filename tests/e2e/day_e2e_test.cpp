// A member's whole day with the sample content, the real client against the real local service,
// driven by clicks, keys and menu choices, in four steps: the login with the channel changer, the
// highlights and a link in them followed; a library file saved and mail sent, its echo read; a
// search, an item filed, another kept updated and a note posted into a discussion's branch; the
// Task List run now, the program quit, a
// scheduled run, and a start with the service gone that finds everything of the day. Each step runs
// again through the modem.

#include "items/list_folder.h"
#include "itemviewers/library_viewer.h"
#include "itemviewers/link_element_viewer.h"
#include "itemviewers/message_viewer.h"
#include "itemviewers/note_viewer.h"
#include "messaging/library_msg.h"
#include "messaging/mail_msg.h"
#include "platform/comm/comm_connection.h"
#include "platform/frame/frame_log.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/win_constants.h"
#include "query/search_dialog.h"
#include "query/term_row.h"
#include "shell/toolbar.h"
#include "tasks/task_log.h"
#include "tasks/task_manager.h"
#include "tasks/timer_chore.h"
#include "tasks/todo_doc.h"
#include "text/plain_text_viewer.h"
#include "text/text_panorama.h"
#include "tests/e2e/day_fixture.h"
#include "tests/fixtures/comm/fake_modem_process.h"
#include "tests/fixtures/frame/secret_store_stand_in.h"

#include <fstream>
#include <string>

namespace {

class DayEndToEndTest : public DayTest {
protected:
    void SetUp() override
    {
        DayTest::SetUp();
        StartService();
    }
    zVWChannelChanger* WaitForChanger()
    {
        return WaitUntilShown<zVWChannelChanger>(kChannelChangerzOID);
    }
    static zVWLinkChannelButton* Channel(zVWChannelChanger& theChanger, std::string_view theText)
    {
        for (zVWLinkChannelButton* button : ViewersOf<zVWLinkChannelButton>(theChanger))
            if (button->GetLinkText().View() == theText)
                return button;
        ADD_FAILURE() << "no channel " << theText;
        return nullptr;
    }

    // The morning: the login, the channel changer, the highlights and a link in them followed.
    void RunTheMorning()
    {
        StartAndLogIn();
        // The login opens the service's channel changer with the sample's channels, on the first,
        // which shows the service's top folder.
        zVWChannelChanger* changer = WaitForChanger();
        ASSERT_NE(changer, nullptr);
        EXPECT_EQ(changer->GetViewerWindow()->GetTitle().Std(), "Channels");
        std::vector<std::string> channels;
        for (zVWLinkChannelButton* button : ViewersOf<zVWLinkChannelButton>(*changer))
            channels.push_back(button->GetLinkText().Std());
        EXPECT_EQ(channels, (std::vector<std::string>{"Orvane Central", "News & Weather", "Computing", "Community"}));
        zVWLinkChannelButton* central = Channel(*changer, "Orvane Central");
        ASSERT_NE(central, nullptr);
        ASSERT_NE(central->GetItemViewPort(), nullptr);
        EXPECT_EQ(central->GetItemViewPort()->GetItemzOID(), kSuperFolderzOID);
        // The news channel chosen with the mouse: the news folder shows in the port.
        zVWLinkChannelButton* newsChannel = Channel(*changer, "News & Weather");
        ASSERT_NE(newsChannel, nullptr);
        cUiDriver::Click(*newsChannel->GetChannelPane(), cPoint(5, 5));
        EXPECT_TRUE(myDriver->RunUntilIdle());
        ASSERT_TRUE(Eventually([&] {
            zVWItem* port = newsChannel->GetItemViewPort();
            return port && port->GetItemzOID() != kSuperFolderzOID && IsSettled();
        })) << Notices() << myService.ReadLog();
        EXPECT_EQ(newsChannel->GetItemViewPort()->GetItemzOID(), ID("top/10-news")) << TitleOf(newsChannel->GetItemViewPort()->GetItemzOID());
        EXPECT_FALSE(MailTitled("Welcome to Orvane").empty());
        ASSERT_TRUE(cUiDriver::SavePicture(*changer->GetViewerWindow(), myHome.GetPath() / "channels.png"));
        StopClient();

        // A member who uses the service ([Preferences] UseTheService) has its top folder fetched
        // at the login; it opens in its window, and the news in it.
        myMoreProfile += "[Preferences]\nUseTheService=1\n";
        StartAndLogIn();
        zVWFolder* home = OpenServiceHome();
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->GetViewerWindow()->GetTitle().Std(), "Orvane Central");
        const zOID newsFolder = ID("top/10-news");
        zVWFolder* news = OpenRow(home, newsFolder);
        ASSERT_NE(news, nullptr);
        const zOID highlights = ID("top/10-news/10-today.highlights");
        const zOID storms = ID("top/10-news/20-spring-storms.article");
        DoubleClickRow(news, highlights);
        zVWItem* today = WaitUntilShown(highlights);
        ASSERT_NE(today, nullptr);
        EXPECT_EQ(today->GetViewerWindow()->GetTitle().Std(), "Today on Orvane");
        ASSERT_TRUE(cUiDriver::SavePicture(*today->GetViewerWindow(), myHome.GetPath() / "highlights.png"));

        // Its first link, double-clicked, opens the storm article, which the store did not hold.
        const std::vector<zVWLinkDocElem*> links = ViewersOf<zVWLinkDocElem>(*today);
        ASSERT_EQ(links.size(), 3u);
        EXPECT_EQ(links[0]->GetLinkText().View(), "Spring Storms Sweep the Plains");
        EXPECT_EQ(*links[0]->GetTargetzOID(), storms);
        cUiDriver::DoubleClick(*links[0]->GetOuterPaneVirtual(), cPoint(4, 4));
        zVWItem* article = WaitUntilShown(storms);
        ASSERT_NE(article, nullptr);
        EXPECT_TRUE(IsStored(storms, kSecondaryIndex)) << "the body came";
        EXPECT_EQ(article->GetViewerWindow()->GetTitle().Std(), "Spring Storms Sweep the Plains");
        ASSERT_TRUE(cUiDriver::SavePicture(*article->GetViewerWindow(), myHome.GetPath() / "storms.png"));
    }

    // Midday: a library file saved, mail sent to a member and outside and the echo read.
    void RunMidday()
    {
        char pattern[] = "/tmp/orvane-day-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const std::filesystem::path target = pattern;
        myMoreProfile += "[Preferences]\nUseTheService=1\n";
        StartAndLogIn();
        zVWFolder* home = OpenServiceHome();
        ASSERT_NE(home, nullptr);
        const zOID library = ID("top/30-library");
        const zOID notepad = ID("top/30-library/10-orvane-notepad.libmsg");
        zVWFolder* libraryWindow = OpenRow(home, library);
        ASSERT_NE(libraryWindow, nullptr);
        auto* message = OpenRow<zVWLibrary>(libraryWindow, notepad);
        ASSERT_NE(message, nullptr);
        myDriver->AnswerNextDialog([target](cDialogBox& theDialog) {
            auto* files = dynamic_cast<cFileDialog*>(&theDialog);
            ASSERT_NE(files, nullptr);
            files->ChangeDirectory(target);
            cUiDriver::PressButton(theDialog, cFileDialog::kOkId);
        });
        ClickDesignButton(*message, "Download");
        ASSERT_TRUE(Eventually([&] {
            zItemLocker locker(notepad);
            auto* held = locker.GetPtrAs<zLibraryMsg>();
            return held && (held->GetLibFlags() & zLibraryMsg::kSaved) != 0;
        })) << Notices() << myService.ReadLog();
        EXPECT_TRUE(std::filesystem::is_regular_file(target / "NOTEPAD" / "readme.txt"));
        EXPECT_TRUE(std::filesystem::is_regular_file(target / "NOTEPAD" / "notepad.txt"));

        // New messages from the menu bar, to a member and to an outside address, typed and sent.
        const uint64_t mark = myService.TraceMark();
        std::vector<zOID> made;
        for (const char* to : {"second", "IN:echo@example.org"}) {
            SCOPED_TRACE(to);
            const size_t before = myApp->GetDocWindowCount();
            ASSERT_TRUE(ChooseFromNewMenu(8472));
            zVWMessage* writing = WaitForNewMessageWindow(before);
            ASSERT_NE(writing, nullptr);
            made.push_back(writing->GetItemzOID());
            TypeInto(Field(*writing, "To:"), to);
            TypeInto(Field(*writing, "Subject:"), "Storm photos");
            ClickDesignButton(*writing, "Send");
            ASSERT_TRUE(Eventually([&] { return zInspectorDirector::FindForItem(made.back()) == nullptr; })) << Notices();
        }
        ASSERT_TRUE(Eventually([&] { return DeliveriesTo(mark, "second") == 1; })) << Notices() << myService.ReadLog();
        // The second upload may still be on its way (over the modem it is).
        EXPECT_TRUE(myService.WaitForTrace(mark, "to the gateway in ", ClientTurn()));
        for (const zOID& message : made)
            EXPECT_TRUE(Eventually([&] { return Holds(kMailSentFolderzOID, Permanent(message)); })) << "a copy in Sent Mail";

        // The echo answers after its delay; Start Over in the Task List window runs Check Mail again.
        ASSERT_EQ(myService.Control("advance 6000").back(), "ok");
        ASSERT_TRUE(Eventually([&] { return DeliveriesTo(mark, "demo") >= 1; })) << myService.ReadLog();
        StartOverFromTheTaskList();
        ASSERT_TRUE(Eventually([&] { return !MailTitled("Re: Storm photos").empty() && IsTaskListWorkedOff(); }))
            << Notices() << myService.ReadLog();
        const zOID echo = MailTitled("Re: Storm photos").front();

        // Read from the Inbox, opened with the toolbar's button, and its Mail folder.
        cUiDriver::Click(*myApp->GetToolbar()->FindSubview(zKesToolbar::kInboxButton));
        zVWFolder* inbox = WaitUntilShown<zVWFolder>(kInboxFolderzOID);
        ASSERT_NE(inbox, nullptr);
        ClickRow(inbox, kMailTopFolderzOID);
        cUiDriver::SendKey(*GridIn(inbox), VK_RETURN);
        zVWFolder* mailbox = WaitUntilShown<zVWFolder>(kMailTopFolderzOID);
        ASSERT_NE(mailbox, nullptr);
        const size_t windows = myApp->GetDocWindowCount();
        DoubleClickRow(mailbox, echo);
        zVWMessage* reading = WaitForNewMessageWindow(windows);
        ASSERT_NE(reading, nullptr);
        EXPECT_EQ(reading->GetItemzOID(), echo);
        EXPECT_EQ(reading->GetViewerWindow()->GetTitle().Std(), "Re: Storm photos");
        {
            zItemLocker locker(echo);
            auto* held = locker.GetPtrAs<zMailMsg>();
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(held->GetFromAddress().GetAddress().Std(), "echo@example.org");
            EXPECT_TRUE(echo.IsInStore(kSecondaryIndex)) << "read whole";
        }
        ASSERT_TRUE(cUiDriver::SavePicture(*reading->GetViewerWindow(), myHome.GetPath() / "echo.png"));
        StopClient();
        std::filesystem::remove_all(target);
    }

    static constexpr std::string_view kSightingSubject = "Hail by the school";
    static constexpr std::string_view kSightingText = "Stones the size of peas for ten minutes.";
    static std::vector<std::string> BodiesIn(zVWCollection& theTop)
    {
        std::vector<std::string> bodies;
        for (zVWPlainText* body : ViewersOf<zVWPlainText>(theTop))
            bodies.emplace_back(body->GetCharacters());
        return bodies;
    }

    // From the community folder's window: Storm Watch opened from its row, its sightings branch
    // from the link in its galley, a note added there with Add Note, typed and sent, and the
    // branch's window closed, not kept updated. theNote: the note, once posted.
    void AddANoteToTheSightings(zOID& theNote)
    {
        const zOID watch = ID("top/40-community/10-storm-watch.discussion");
        const zOID sightings = ID("top/40-community/10-storm-watch.discussion/30-sightings.branch");
        zVWFolder* communityWindow = WaitUntilShown<zVWFolder>(ID("top/40-community"));
        ASSERT_NE(communityWindow, nullptr);
        DoubleClickRow(communityWindow, watch);
        zVWItemGalley* galley = WaitForGalley(watch, 3);
        ASSERT_NE(galley, nullptr);
        ASSERT_NE(OpenBranchFromItsLink(*galley, sightings), nullptr);
        ASSERT_NE(WaitForGalley(sightings, 1), nullptr);
        zVWDiscussion& branch = *Shown<zVWDiscussion>(sightings);
        zVWNote* window = StartNote(branch, "Add Note");
        ASSERT_NE(window, nullptr);
        const zOID note = window->GetItemzOID();
        TypeSubject(*window, kSightingSubject);
        TypeInto(TextBodyOf(*window), kSightingText);
        PressSend(*window);
        ASSERT_TRUE(Eventually([&] { return !IsNoteWindowOpen(); })) << Notices();
        zBrowserGrid* list = ListOf(branch);
        ASSERT_NE(list, nullptr);
        const std::vector<std::string> listed{"Over the plains", std::string(kSightingSubject)};
        EXPECT_TRUE(Eventually([&] { return Listed(*list) == listed; })) << ::testing::PrintToString(Listed(*list));
        myRecorder->AnswerNextBox(zVWItem::kNoButton);   // keep the branch updated? No
        CloseWindowOf(branch);
        ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(sightings) == nullptr; })) << Notices();
        ASSERT_TRUE(Eventually([&] { return IsPostedEverywhere() && Permanent(note).GetKind() == zOID::kServiceKind; }))
            << Notices() << myService.ReadLog();
        theNote = Permanent(note);
    }

    // The afternoon: a search, an item filed, another kept updated and a note posted into a
    // discussion's branch; what the service took, seen from a fresh store.
    void RunTheAfternoon()
    {
        myMoreProfile = "[Preferences]\nUseTheService=1\n[SERVICES]\nNOPRUNE=1\n";
        StartAndLogIn();
        zVWFolder* home = OpenServiceHome();
        ASSERT_NE(home, nullptr);

        // The news folder's window, from the top folder in the changer's port.
        const zOID news = ID("top/10-news");
        const zOID storms = ID("top/10-news/20-spring-storms.article");
        const zOID rail = ID("top/10-news/30-light-rail.article");
        zVWFolder* newsWindow = OpenRow(home, news);
        ASSERT_NE(newsWindow, nullptr);

        // Find by its key: "storm" in the titles.
        zOID results;
        myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
            auto* find = dynamic_cast<zSearchDialogDir*>(&theDialog);
            ASSERT_NE(find, nullptr);
            results = find->GetResultsFolderzOID();
            ASSERT_FALSE(find->GetTermRows().empty());
            auto* value = find->GetTermRows()[0]->GetEditControl(zTerm::kValueText);
            ASSERT_NE(value, nullptr);
            cUiDriver::Click(*value);
            cUiDriver::TypeText(*value, "storm");
            cUiDriver::PressButton(theDialog, zSearchDialogDir::kFindButton);
        });
        cUiDriver::SendKey(*newsWindow->GetViewerWindow(), 'F', MK_CONTROL);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        ASSERT_EQ(myDriver->GetPendingAnswerCount(), 0u) << "no Find dialog: " << Notices();
        ASSERT_FALSE(results.IsNull());
        ASSERT_TRUE(Eventually([&] { return Holds(results, storms) && IsSettled(); })) << Notices() << myService.ReadLog();
        EXPECT_FALSE(Holds(results, rail));

        // The storm article dragged from the news window into Member Picks' window.
        const zOID picks = ID("top/40-community/20-member-picks");
        const zOID community = ID("top/40-community");
        zVWFolder* communityWindow = OpenRow(home, community);
        ASSERT_NE(communityWindow, nullptr);
        zVWFolder* picksWindow = OpenRow(communityWindow, picks);
        ASSERT_NE(picksWindow, nullptr);
        newsWindow = WaitUntilShown<zVWFolder>(news);
        ASSERT_NE(newsWindow, nullptr);
        // Side by side, as the user puts them to drag between them.
        newsWindow->GetViewerWindow()->Move(0, 0, 300, 260);
        picksWindow->GetViewerWindow()->Move(320, 0, 300, 260);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        zBrowserGrid& newsGrid = *GridIn(newsWindow);
        zBrowserGrid& picksGrid = *GridIn(picksWindow);
        const uint64_t filed = myService.TraceMark();
        cUiDriver::Click(newsGrid, RowOf(newsGrid, storms));
        // From the row's icon, past the drag's threshold, onto the empty list.
        const cPoint from(24, RowOf(newsGrid, storms).GetY());
        cUiDriver::Drag(newsGrid, from, {{&newsGrid, cPoint(24, from.GetY() + 5)}, {&picksGrid, cPoint(40, 30)}});
        EXPECT_TRUE(myDriver->RunUntilIdle());
        ASSERT_TRUE(Eventually([&] { return Holds(picks, storms) && RequestsSince(filed, 2077) + RequestsSince(filed, 2078) == 1; }))
            << Notices() << myService.ReadLog();
        EXPECT_TRUE(Holds(news, storms)) << "a drag without Shift files a link";

        // The rail article kept updated: its row selected, Ctrl+K.
        cUiDriver::Click(newsGrid, RowOf(newsGrid, rail));
        cUiDriver::SendKey(newsGrid, 'K', MK_CONTROL);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        ASSERT_TRUE(Eventually([&] {
            zItemLocker locker(kListFolderzOID);
            auto* kept = locker.GetPtrAs<zListFolder>();
            return kept && !kept->FindSubscription(rail).IsNull() && IsTaskListWorkedOff() && IsSettled();
        })) << Notices();

        // A sighting added to Storm Watch's branch in the branch's own window.
        const zOID sightings = ID("top/40-community/10-storm-watch.discussion/30-sightings.branch");
        zOID sighting;
        ASSERT_NO_FATAL_FAILURE(AddANoteToTheSightings(sighting));
        StopClient();
        StartClient(false);
        EXPECT_EQ(ChildTitled(sightings, kSightingSubject), sighting) << "in the branch after a restart";
        StopClient();

        // What the service holds now, seen from a store that never saw it.
        ForgetStore();
        StartConnected();
        ASSERT_EQ(Fetch(picks), 0) << myService.ReadLog();
        EXPECT_TRUE(Holds(picks, storms)) << "members pick what they read into Member Picks";
        ASSERT_EQ(Fetch(news), 0) << myService.ReadLog();
        EXPECT_TRUE(Holds(news, storms));
        ASSERT_EQ(Fetch(sightings), 0) << myService.ReadLog();
        EXPECT_EQ(ChildTitles(sightings), (std::vector<std::string>{"Over the plains", std::string(kSightingSubject)}));
        // The sighting opened as the user reads it, with the text typed into it.
        {
            zItemLocker locker(sighting);
            ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
            locker.GetPtrAs<zItem>()->OpenDefault(0);
        }
        zVWNote* read = WaitUntilShown<zVWNote>(sighting);
        ASSERT_NE(read, nullptr);
        // A text ends with its paragraph mark.
        EXPECT_EQ(BodiesIn(*read), std::vector<std::string>{std::string(kSightingText) + "\r"});
    }

    // The evening: the Task List run now, Exit, a scheduled run, and an off-line start.
    void RunTheEvening()
    {
        const zOID news = ID("top/10-news");
        const zOID rail = ID("top/10-news/30-light-rail.article");
        myMoreProfile = "[Preferences]\nUseTheService=1\n[SERVICES]\nNOPRUNE=1\n";
        cSecretStoreStandIn secrets;
        ASSERT_TRUE(secrets.Store("demo", "orvane"));
        StartAndLogIn();
        zVWFolder* home = OpenServiceHome();
        ASSERT_NE(home, nullptr);
        zVWFolder* newsWindow = OpenRow(home, news);
        ASSERT_NE(newsWindow, nullptr);
        zBrowserGrid& grid = *GridIn(newsWindow);
        cUiDriver::Click(grid, RowOf(grid, rail));
        cUiDriver::SendKey(grid, 'K', MK_CONTROL);
        EXPECT_TRUE(myDriver->RunUntilIdle());
        zOID kept;
        ASSERT_TRUE(Eventually([&] {
            zItemLocker locker(kListFolderzOID);
            auto* list = locker.GetPtrAs<zListFolder>();
            kept = list ? list->FindSubscription(rail) : zOID();
            return !kept.IsNull() && IsTaskListWorkedOff() && IsSettled();
        })) << Notices();

        // Run now: the Task List window's Start Over runs the list from its start.
        const uint64_t now = myService.TraceMark();
        StartOverFromTheTaskList();
        ASSERT_TRUE(Eventually([&] { return RequestsSince(now, 2064) == 1 && IsTaskListWorkedOff(); }))
            << Notices() << myService.ReadLog();
        EXPECT_TRUE(IsStored(rail, kSecondaryIndex));

        // Quit from the File menu.
        ASSERT_TRUE(Choose("File", 496));
        ASSERT_TRUE(RunLoopUntilQuit()) << Notices();
        StopClient();

        // The scheduled run: nobody at the machine. The daemon's schedule keeps the password in the
        // desktop's secret service.
        myMoreProfile += "[AutoSchedule]\nAutoConnect=1\n";
        ASSERT_TRUE(secrets.Store("demo", "orvane"));
        const uint64_t scheduled = myService.TraceMark();
        StartWith(CommProfile() + "[Security]\nUSER=demo\n" + myMoreProfile, "/B");
        ASSERT_TRUE(myApp->IsScheduledRun());
        // The message of the day opens no box: an unanswered box fails the run here.
        ASSERT_TRUE(Eventually([] { return IsConnected(); })) << Notices() << myService.ReadLog();
        ExpectTheLine();
        // Nobody answers the end-of-list question: its timer does, as when its 30 s are over.
        myRecorder->AnswerNextBox(zSMTaskManager::kDisconnectAnswer, [](cMessageBox&) {
            if (zTimerChore* timer = zSMTaskManager::GetAnswerTimer())
                timer->Fire();
        });
        ASSERT_TRUE(RunLoopUntilQuit()) << Notices() << myService.ReadLog();
        EXPECT_FALSE(IsConnected());
        EXPECT_FALSE(WasShown("Welcome to Orvane."));
        // It is in the program's log instead.
        ASSERT_NE(GetFrameLog(), nullptr);
        {
            std::ifstream logFile(GetFrameLog()->GetPath());
            std::string line;
            bool isLogged = false;
            while (std::getline(logFile, line))
                isLogged = isLogged || (line.find("Server Notification") != std::string::npos && line.find("Welcome to Orvane.") != std::string::npos);
            EXPECT_TRUE(isLogged) << "the message of the day in " << GetFrameLog()->GetPath();
        }
        EXPECT_EQ(RequestsSince(scheduled, 2064), 1u) << "Check Mail";
        ASSERT_NE(zTaskLog::Get(), nullptr);
        EXPECT_NE(zTaskLog::Get()->GetText().Std().find("\tCompleted Update \"City Council Approves Light Rail Study\""),
                  std::string::npos)
            << zTaskLog::Get()->GetText().Std();
        StopClient();

        // Started again with the service gone: everything is there, and nothing asks to connect.
        ASSERT_EQ(myService.Stop(), 0);
        StartClient(false);
        EXPECT_FALSE(IsConnected());
        EXPECT_TRUE(IsStored(rail, kSecondaryIndex));
        EXPECT_TRUE(Holds(news, rail));
        {
            zItemLocker locker(kListFolderzOID);
            EXPECT_EQ(locker.GetPtrAs<zListFolder>()->FindSubscription(rail), kept);
        }
        ASSERT_NE(zTaskLog::Get(), nullptr);
        EXPECT_NE(zTaskLog::Get()->GetText().Std().find("\tCompleted Update \"City Council Approves Light Rail Study\""),
                  std::string::npos)
            << "the session log of the scheduled run";
        EXPECT_EQ(myRecorder->GetCount(), 0u) << Notices();
    }
};

// The same day through the modem: the fake modem on a pseudo-terminal answers the dial-up's
// chat, then relays the line to the service.
class DayOverTheModemTest : public DayEndToEndTest {
protected:
    // A modem of its own for each start: the fake modem serves one call.
    std::string CommProfile() override
    {
        myModem.reset();
        myModem = std::make_unique<cFakeModemProcess>("ok.chat", myService.GetPort());
        EXPECT_TRUE(myModem->IsStarted());
        return "[COMM]\nTransport=modem\nResponseTimeout=5000\nDevice=" + myModem->GetDevice() + "\n";
    }
    cCommLine::Kind LineKind() const override { return cCommLine::Kind::Serial; }

    std::unique_ptr<cFakeModemProcess> myModem;
};

}   // namespace

TEST_F(DayEndToEndTest, TheMorningChannelsHighlightsAndALinkFollowed)
{
    RunTheMorning();
}

// Midday: a file from the library saved into a directory of the user's; mail to a member and to an
// outside address, and the outside address's echo read when the Task List's Check Mail has brought
// it.
TEST_F(DayEndToEndTest, MiddayALibraryFileSavedAndMailSentAndItsEchoRead)
{
    RunMidday();
}

// The afternoon: a search of the service from the news folder's window; the storm article dragged
// into Member Picks and the rail article kept updated with its key; a note added to Storm Watch's
// sightings branch in the branch's window, opened from its link. The user's store holds the note in
// the branch after a restart, and a store that never saw any of it finds on the service what the
// service took.
TEST_F(DayEndToEndTest, AfternoonASearchAndItemsFiledAndKeptUpdated)
{
    RunTheAfternoon();
}

// The evening: an article kept updated, the Task List run now from its window; the program quit
// from the File menu. Then a scheduled run, started as the daemon starts it, connects with the kept
// password, works the Task List off, answers nothing and exits. Started again with the service
// gone, the program has everything of the day without asking anyone.
TEST_F(DayEndToEndTest, EveningTheTaskListsRunAndAfterQuittingEverythingIsThereOffLine)
{
    RunTheEvening();
}

TEST_F(DayOverTheModemTest, TheMorningThroughTheModem)
{
    RunTheMorning();
    EXPECT_TRUE(WasShown("Connected to Orvane.")) << "the dial-up's progress";
}

TEST_F(DayOverTheModemTest, MiddayThroughTheModem)
{
    RunMidday();
}

TEST_F(DayOverTheModemTest, TheAfternoonThroughTheModem)
{
    RunTheAfternoon();
}

TEST_F(DayOverTheModemTest, TheEveningThroughTheModem)
{
    RunTheEvening();
}
