// Discussions end to end against the real local service: a topic folder opened from the service
// in its window, a discussion in it fetched with its notes and its branch list, a note opened in
// the note window and so read; a new discussion started from the menu bar, its first note typed
// and sent, posted by the task lists at the next connection and there after a restart in both
// lists; a reply written into a branch the same way; and a line dropped in the middle of the
// posting, which loses no note and posts none twice.

#include "bookdesign/book_design_id.h"
#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/browser_viewer.h"
#include "browsers/folder_viewer.h"
#include "itemviewers/button_viewer.h"
#include "itemviewers/discussion_viewer.h"
#include "itemviewers/item_galley.h"
#include "itemviewers/name_value_text_viewer.h"
#include "itemviewers/note_viewer.h"
#include "items/item_creation_context.h"
#include "messaging/address.h"
#include "messaging/address_book.h"
#include "messaging/discussion_folder.h"
#include "messaging/mail_msg_secondary.h"
#include "messaging/note_message.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/menu.h"
#include "platform/ui/panorama.h"
#include "platform/ui/scroller_pane.h"
#include "shell/ctrl_app_desktop.h"
#include "shell/kes_app.h"
#include "tasks/post_note_task.h"
#include "tasks/task_manager.h"
#include "tasks/task_token.h"
#include "tests/e2e/branch_link_step.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "viewers/inspector_director.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-talk/folder.txt", "Title: Talk\nFlags: topic\nAccess: contribute\n"},
    {"top/10-talk/10-tides.discussion/discussion.txt", "Title: Tides\nFrom: second\n"},
    {"top/10-talk/10-tides.discussion/10-first.note", "Title: Spring tides\nFrom: second\n\nHigh water.\n"},
    {"top/10-talk/10-tides.discussion/20-low.branch/discussion.txt", "Title: Low water\nFrom: second\n"},
    {"top/10-talk/10-tides.discussion/20-low.branch/10-mud.note", "Title: Mud\nFrom: second\n\nSoft.\n"},
    {"top/10-talk/10-tides.discussion/30-neap.note", "Title: Neap\nFrom: second\nTo: demo\n\nLow.\n"},
};

// Tides' children as seeded.
const std::vector<std::string> kTidesTitles{"Spring tides", "Low water", "Neap"};

class DiscussionsEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(Tree());
        StartService();
        // The store keeps what the service sent, the designs of discussions among it, when the
        // line goes down.
        myMoreProfile = "[Preferences]\nUseTheService=1\n[SERVICES]\nNOPRUNE=1\n";
    }

    virtual std::map<std::string, std::string> Tree() const { return kTree; }

    static zVWFolder* FolderViewerOf(const zOID& theFolder)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theFolder);
        return director ? dynamic_cast<zVWFolder*>(director->GetViewer(0)) : nullptr;
    }
    static zBrowserGrid* GridOf(const zOID& theFolder)
    {
        zVWFolder* viewer = FolderViewerOf(theFolder);
        zVWBrowser* browser = viewer ? viewer->FindActiveBrowser() : nullptr;
        return browser ? browser->GetGridWidget() : nullptr;
    }
    static std::vector<std::string> Rows(const zOID& theFolder)
    {
        std::vector<std::string> titles;
        zBrowserGrid* grid = GridOf(theFolder);
        if (!grid || !grid->GetNavigator())
            return titles;
        for (const zBrowserRow* row : grid->GetNavigator()->GetRows())
            titles.push_back(TitleOf(row->GetzOID()));
        return titles;
    }
    static cPoint RowPoint(const zOID& theFolder, int32_t theRow)
    {
        const cRect rect = GridOf(theFolder)->GetCellRect(0, theRow);
        return cPoint(100, rect.GetTop() + rect.GetHeight() / 2);
    }
    // The service's home, then the topic folder from its row, in their windows.
    void OpenTalk()
    {
        myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1);
        ASSERT_TRUE(Eventually([] { return IsStored(kSuperFolderzOID); })) << Notices() << myService.ReadLog();
        myApp->HandleCommand(zzKesApp::kServiceHomeCommand, nullptr, 1);
        ASSERT_TRUE(Eventually([&] { return Rows(kSuperFolderzOID) == std::vector<std::string>{"Talk"}; }))
            << Notices() << myService.ReadLog();
        cUiDriver::Click(*GridOf(kSuperFolderzOID), RowPoint(kSuperFolderzOID, 0));
        cUiDriver::DoubleClick(*GridOf(kSuperFolderzOID), RowPoint(kSuperFolderzOID, 0));
        ASSERT_TRUE(Eventually([&] { return GridOf(Talk()) && !Rows(Talk()).empty(); })) << Notices() << myService.ReadLog();
        cUiDriver::Click(*GridOf(Talk()), RowPoint(Talk(), 0));
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // Options > New > Discussion, as the user chooses it; whether it was enabled.
    bool ChooseNewDiscussion() { return ChooseFromNewMenu(zVWBrowser::kCmdNewSubject); }
    // The note window that shows theNote, laid out.
    zVWNote* NoteWindow(const zOID& theNote)
    {
        zVWNote* shown = nullptr;
        EXPECT_TRUE(Eventually([&] {
            zInspectorDirector* director = zInspectorDirector::FindForItem(theNote);
            shown = director ? dynamic_cast<zVWNote*>(director->GetViewer(0)) : nullptr;
            return shown && shown->IsState(zVWView::VW_LAID_OUT_STATE);
        })) << Notices();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return shown;
    }
    static std::vector<zOID> PermanentAll(std::vector<zOID> theIDs)
    {
        for (zOID& id : theIDs)
            id = Permanent(id);
        return theIDs;
    }
    static std::vector<zOID> Branches(const zOID& theDiscussion)
    {
        zItemLocker locker(theDiscussion);
        auto* discussion = locker.GetPtrAs<zDiscussionFolder>();
        if (!discussion)
            return {};
        const std::span<const zOID> ids = discussion->GetBranchList().GetIDs();
        return {ids.begin(), ids.end()};
    }
    void CloseAllWindows()
    {
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), Popup("Window"));
        EXPECT_TRUE(cUiDriver::ClickMenuItem(Popup("Window"), zzKesApp::ID_CMD_CLOSE_ALL_WINDOWS));
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // Tides opened from its row in Talk's window; its galley once it shows the three children.
    zVWItemGalley* OpenTides()
    {
        OpenTalk();
        return OpenDiscussion(Tides(), 3);
    }
    // theDiscussion opened from its row in Talk's open window; its galley once it shows
    // theCount children.
    zVWItemGalley* OpenDiscussion(const zOID& theDiscussion, size_t theCount)
    {
        const int32_t row = GridOf(Talk())->GetNavigator()->IndexOfzOID(theDiscussion);
        EXPECT_GE(row, 0);
        cUiDriver::DoubleClick(*GridOf(Talk()), RowPoint(Talk(), row));
        return WaitForGalley(theDiscussion, theCount);
    }
    // Tides opened in its window, and Add Note pressed there: the new note's window.
    zVWNote* AddNoteInTides()
    {
        zVWDiscussion* discussion = OpenTides() ? Shown<zVWDiscussion>(Tides()) : nullptr;
        EXPECT_NE(discussion, nullptr);
        return discussion ? StartNote(*discussion, "Add Note") : nullptr;
    }
    // After a restart, and in a fresh store fetched from the service, Tides' children have
    // theTitles.
    void ExpectTidesEverywhere(const std::vector<std::string>& theTitles)
    {
        StopClient();
        StartClient(false);
        EXPECT_EQ(ChildTitles(Tides()), theTitles) << "after a restart";
        StopClient();
        ForgetStore();
        StartClient();
        ASSERT_EQ(Fetch(Tides()), 0) << Notices() << myService.ReadLog();
        EXPECT_EQ(ChildTitles(Tides()), theTitles) << "from the service";
    }
    // The message boxes shown since the records were last cleared: template, title and text.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes;
        for (const cLogPresenter::Record& record : myRecorder->GetRecords())
            if (record.myKind == cLogPresenter::Record::Kind::MessageBox)
                boxes.push_back(std::to_string(record.myNumber) + " " + record.myTitle.Std() + ": " + record.myText.Std());
        return boxes;
    }
    // The notices shown since the records were last cleared, by number.
    std::vector<uint16_t> NoticeNumbers() const
    {
        std::vector<uint16_t> numbers;
        for (const cLogPresenter::Record& record : myRecorder->GetRecords())
            if (record.myKind == cLogPresenter::Record::Kind::Notice)
                numbers.push_back(record.myNumber);
        return numbers;
    }
    // Pages theGalley down with its scroll bar until theViewer is in sight.
    void PageUntilInView(zVWItemGalley& theGalley, zVWView& theViewer)
    {
        auto* frame = dynamic_cast<cScrollerPane*>(theGalley.GetOwnPane());
        ASSERT_NE(frame, nullptr);
        for (int page = 0; page < 20 && !theGalley.IsSubviewerInView(theViewer); ++page) {
            cUiDriver::ClickScrollBar(*frame, SB_VERT, true);
            EXPECT_TRUE(myDriver->RunUntilIdle());
        }
        ASSERT_TRUE(theGalley.IsSubviewerInView(theViewer));
    }
    // A click on the first field of theViewer, a viewer of the galley.
    void ClickField(zVWView& theViewer)
    {
        cView* field = FirstField(static_cast<zVWCollection&>(theViewer));
        ASSERT_NE(field, nullptr);
        cUiDriver::Click(*field);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    zOID Talk() const { return myIDs.at("top/10-talk"); }
    zOID Tides() const { return myIDs.at("top/10-talk/10-tides.discussion"); }
    zOID Low() const { return myIDs.at("top/10-talk/10-tides.discussion/20-low.branch"); }

    std::map<std::string, zOID> myIDs;
};

}   // namespace

TEST_F(DiscussionsEndToEndTest, ADiscussionFromTheServiceListsItsNotesAndANoteOpenedIsRead)
{
    StartClient();
    OpenTalk();
    EXPECT_EQ(Rows(Talk()), std::vector<std::string>{"Tides"});
    ASSERT_EQ(Fetch(Tides()), 0) << Notices() << myService.ReadLog();
    const zOID neap = myIDs.at("top/10-talk/10-tides.discussion/30-neap.note");
    EXPECT_EQ(ChildrenOf(Tides()),
              (std::vector<zOID>{myIDs.at("top/10-talk/10-tides.discussion/10-first.note"), Low(), neap}));
    EXPECT_EQ(Branches(Tides()), std::vector<zOID>{Low()});
    {
        zItemLocker locker(Tides());
        auto* tides = locker.GetPtrAs<zDiscussionFolder>();
        ASSERT_NE(tides, nullptr);
        EXPECT_EQ(tides->GetNoteCount(), 2);
        EXPECT_EQ(tides->GetNewNoteCount(), 2) << "new notes arrive unread";
        EXPECT_EQ(tides->GetReadStatus(), 2) << "one is for the user";
    }

    // Opened, the note addressed to the user is read.
    {
        zItemLocker locker(neap);
        ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
        locker.GetPtrAs<zItem>()->OpenDefault(0);
    }
    zVWNote* window = NoteWindow(neap);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetKind(), zVWNote::kReadOnly);
    {
        zItemLocker locker(neap);
        EXPECT_FALSE(locker.GetPtrAs<zNoteMessage>()->IsUnread());
    }
    // A note only read closes without the composing window's question.
    myRecorder->ClearRecords();
    CloseWindowOf(*window);
    EXPECT_TRUE(Eventually([&] { return !IsNoteWindowOpen(); })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    StopClient();

    StartClient(false);
    zItemLocker locker(Tides());
    auto* tides = locker.GetPtrAs<zDiscussionFolder>();
    ASSERT_NE(tides, nullptr);
    EXPECT_EQ(tides->GetNewNoteCount(), 1) << "after a restart";
    EXPECT_EQ(tides->GetReadStatus(), 1);
}

TEST_F(DiscussionsEndToEndTest, ANewDiscussionSentFromItsNoteWindowIsPostedAndInBothListsAfterARestart)
{
    // From the topic folder's window: the menu's New Discussion, a subject, Send.
    StartClient();
    OpenTalk();
    ASSERT_TRUE(ChooseNewDiscussion()) << "New Discussion is offered in a topic folder";
    zOID note;
    ASSERT_TRUE(Eventually([&] {
        for (cDocWindow* window : myApp->GetDocWindows())
            if (auto* director = dynamic_cast<zInspectorDirector*>(window))
                if (auto* viewer = dynamic_cast<zVWNote*>(director->GetViewer(0)))
                    note = viewer->GetItemzOID();
        return !note.IsNull();
    })) << Notices();
    zVWNote* window = NoteWindow(note);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetKind(), zVWNote::kDiscussion);
    const zOID discussion = zItemCreationContextCollection::Find(note).GetFolder();
    TypeSubject(*window, "Storm surge");
    // Cancel in the Keep Updated question: nothing is sent, saved or filed, the note stays open.
    const std::vector<zOID> inTalkBefore = ChildrenOf(Talk());
    const std::string titleBefore = TitleOf(discussion);
    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(zVWItem::kCancelButton);
    PressSend(*window);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"8825 Keep Updated: Since you are starting this discussion, do you want "
                                                "to keep it updated?"});
    EXPECT_EQ(NoteWindow(note), window) << "the note stays open";
    EXPECT_TRUE(zItemCreationContextCollection::IsBeingCreated(note));
    EXPECT_TRUE(zItemCreationContextCollection::IsBeingCreated(discussion));
    EXPECT_EQ(TitleOf(discussion), titleBefore) << "not even the title was copied";
    EXPECT_EQ(ChildrenOf(Talk()), inTalkBefore);
    EXPECT_TRUE(IsPostedEverywhere());

    myRecorder->AnswerNextBox(zVWItem::kNoButton);   // keep it updated? No
    PressSend(*window);
    ASSERT_TRUE(Eventually([&] { return !IsNoteWindowOpen(); })) << Notices();
    EXPECT_EQ(TitleOf(discussion), "Storm surge") << "the discussion takes its first note's title";
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(note));
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(discussion));
    // Connected, the note may have its permanent id already, and the list may not show it yet.
    std::vector<zOID> children = ChildrenOf(discussion);
    std::transform(children.begin(), children.end(), children.begin(), Permanent);
    EXPECT_EQ(children, std::vector<zOID>{Permanent(note)});
    // The system task list posts both, the discussion before its note.
    ASSERT_TRUE(Eventually(IsPostedEverywhere)) << Notices() << myService.ReadLog();
    const zOID posted = Permanent(discussion);
    const zOID postedNote = Permanent(note);
    EXPECT_EQ(posted.GetKind(), zOID::kServiceKind);
    EXPECT_EQ(postedNote.GetKind(), zOID::kServiceKind);
    StopClient();

    // After a restart the store holds both where they were filed.
    StartClient(false);
    std::vector<zOID> filed = ChildrenOf(Talk());
    EXPECT_NE(std::find(filed.begin(), filed.end(), posted), filed.end());
    EXPECT_EQ(ChildrenOf(posted), std::vector<zOID>{postedNote});
    StopClient();

    // A fresh store fetches them from the service: in the topic folder's list and the
    // discussion's.
    ForgetStore();
    StartClient();
    ASSERT_EQ(Fetch(Talk()), 0) << Notices() << myService.ReadLog();
    ASSERT_EQ(Fetch(posted), 0) << Notices() << myService.ReadLog();
    const std::vector<zOID> inTalk = ChildrenOf(Talk());
    EXPECT_NE(std::find(inTalk.begin(), inTalk.end(), posted), inTalk.end());
    EXPECT_EQ(ChildrenOf(posted), std::vector<zOID>{postedNote});
    zItemLocker locker(postedNote);
    auto* fetched = locker.GetPtrAs<zNoteMessage>();
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->GetTitle().View(), "Storm surge");
    EXPECT_EQ(fetched->GetFromAddress().GetAddress().View(), "demo");
}

// A reply written into the seeded branch goes up through the Task List; a line dropped at the end
// of its upload group leaves it queued, and the next connection posts it once.
TEST_F(DiscussionsEndToEndTest, AReplyIntoABranchSurvivesADroppedLineAndIsPostedOnce)
{
    StartClient();
    ASSERT_EQ(Fetch(Tides()), 0) << Notices() << myService.ReadLog();
    ASSERT_EQ(Fetch(Low()), 0) << Notices() << myService.ReadLog();
    ASSERT_EQ(myService.Control("drop on 2081 once").back(), "ok");
    // A note for the branch, as the discussion window's Add Note leaves it, committed as sending
    // it does; connected, it goes into the system task list.
    const zOID reply = zNoteMessage::Create();
    zItemCreationContext::Begin(reply, Low(), kEndPositionzOID);
    {
        zItemLocker locker(reply);
        auto* note = locker.GetPtrAs<zNoteMessage>();
        ASSERT_NE(note, nullptr);
        note->SetTitle("Firm sand");
        ASSERT_EQ(note->Commit(kSystemTaskManagerzOID), 1);
    }
    ASSERT_TRUE(Eventually([&] { return !IsConnected(); })) << myService.ReadLog();
    const zOID kept = Permanent(reply);
    EXPECT_TRUE(IsStored(kept)) << "never lost";
    EXPECT_TRUE(Eventually([&] { return ChildTitled(Low(), "Firm sand") == kept; }));
    StopClient();

    // The next connection posts it.
    StartClient();
    ASSERT_TRUE(Eventually(IsPostedEverywhere)) << Notices() << myService.ReadLog();
    StopClient();

    // The service's branch holds the reply once.
    ForgetStore();
    StartClient();
    ASSERT_EQ(Fetch(Low()), 0) << Notices() << myService.ReadLog();
    size_t replies = 0;
    for (const zOID& child : ChildrenOf(Low()))
        replies += TitleOf(child) == "Firm sand" ? 1 : 0;
    EXPECT_EQ(replies, 1u) << myService.ReadLog();
    EXPECT_EQ(ChildrenOf(Low()).size(), 2u);
}

// The discussion opened from its topic folder shows its notes and its branch in the galley; a note
// added there through the discussion's Add Note waits, sent, until the discussion's window closes,
// and is then posted: there after a restart and in a fresh store.
TEST_F(DiscussionsEndToEndTest, ANoteAddedInTheDiscussionWindowIsPostedWhenTheWindowCloses)
{
    StartClient();
    const zOID first = myIDs.at("top/10-talk/10-tides.discussion/10-first.note");
    const zOID neap = myIDs.at("top/10-talk/10-tides.discussion/30-neap.note");
    zVWItemGalley* galley = OpenTides();
    ASSERT_NE(galley, nullptr);
    ASSERT_NE(Shown<zVWDiscussion>(Tides()), nullptr) << Notices();
    zVWDiscussion& discussion = *Shown<zVWDiscussion>(Tides());
    // The notes in note viewers, the branch in a discussion viewer of its own, in the list's order.
    ASSERT_EQ(galley->GetSubviewerAt(0)->GetItemzOID(), first);
    EXPECT_NE(dynamic_cast<zVWNote*>(galley->GetSubviewerAt(0)), nullptr);
    EXPECT_EQ(galley->GetSubviewerAt(1)->GetItemzOID(), Low());
    EXPECT_NE(dynamic_cast<zVWDiscussion*>(galley->GetSubviewerAt(1)), nullptr);
    EXPECT_EQ(galley->GetSubviewerAt(2)->GetItemzOID(), neap);

    // The neap note's row clicked in the discussion's list: the galley follows with its note.
    zBrowserGrid* list = ListOf(discussion);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetNavigator(), nullptr);
    const int32_t row = list->GetNavigator()->IndexOfzOID(neap);
    ASSERT_GE(row, 0);
    const cRect rect = list->GetCellRect(0, row);
    cUiDriver::Click(*list, cPoint(100, rect.GetTop() + rect.GetHeight() / 2));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    zVWView& neapViewer = *galley->GetSubviewerAt(2);
    ASSERT_EQ(galley->GetCurrent(), &neapViewer);
    EXPECT_TRUE(galley->IsSubviewerInView(neapViewer)) << "scrolled to it";
    EXPECT_EQ(discussion.QueryCommand(zVWDiscussion::kCmdContribute), 1) << "members contribute to Tides";
    EXPECT_EQ(discussion.QueryCommand(zVWDiscussion::kCmdNewSubject), 0);
    ClickDesignButton(discussion, "Add Note");
    zVWNote* window = nullptr;
    ASSERT_TRUE(Eventually([&] { return (window = NewNoteWindow()) != nullptr; })) << Notices();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(window->GetKind(), zVWNote::kNote);
    const zOID reply = window->GetItemzOID();
    EXPECT_EQ(window->GetDiscussionViewer(), &discussion);
    EXPECT_EQ(discussion.GetPendingNoteViewerCount(), 1u);
    EXPECT_EQ(discussion.QueryCommand(zVWDiscussion::kCmdContribute), 0) << "one new note at a time";
    TypeSubject(*window, "Rip current");
    PressSend(*window);
    ASSERT_TRUE(Eventually([&] { return NewNoteWindow() == nullptr; })) << Notices();

    // Sent, not posted: the discussion holds it until its window closes.
    EXPECT_EQ(Permanent(discussion.GetPostedNote()), Permanent(reply));
    EXPECT_EQ(discussion.GetPendingNoteViewerCount(), 0u);
    EXPECT_TRUE(zItemCreationContextCollection::IsBeingCreated(reply));
    EXPECT_EQ(std::string(DesignButton(discussion, "Edit Note") ? "Edit Note" : ""), "Edit Note");
    myRecorder->AnswerNextBox(zVWItem::kNoButton);   // keep Tides updated? No
    CloseAllWindows();
    ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(reply));
    ASSERT_TRUE(Eventually(IsPostedEverywhere)) << Notices() << myService.ReadLog();
    const zOID posted = Permanent(reply);
    EXPECT_EQ(posted.GetKind(), zOID::kServiceKind);
    StopClient();

    StartClient(false);
    EXPECT_EQ(ChildTitled(Tides(), "Rip current"), posted) << "after a restart";
    StopClient();

    ForgetStore();
    StartClient();
    ASSERT_EQ(Fetch(Tides()), 0) << Notices() << myService.ReadLog();
    EXPECT_EQ(ChildTitled(Tides(), "Rip current"), posted) << "from the service";
    zItemLocker locker(posted);
    auto* fetched = locker.GetPtrAs<zNoteMessage>();
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->GetFromAddress().GetAddress().View(), "demo");
}

// Add Branch after the selected note: the branch goes after that note's own branches, its first
// note is written in a window titled "Add Branch", and closing the discussion asks whether to keep
// the new branch updated before both are posted.
TEST_F(DiscussionsEndToEndTest, ABranchStartedFromTheSelectedNoteIsPostedWithItsFirstNoteWhenTheWindowCloses)
{
    StartClient();
    zVWItemGalley* galley = OpenTides();
    ASSERT_NE(galley, nullptr);
    ASSERT_NE(Shown<zVWDiscussion>(Tides()), nullptr) << Notices() << [&] {
        zInspectorDirector* director = zInspectorDirector::FindForItem(Tides());
        zVWView* viewer = director ? director->GetViewer(0) : nullptr;
        return std::string(director ? "director " : "no director ") + (viewer ? viewer->GetClassName() : "none") + " "
               + std::to_string(viewer ? viewer->GetState() : 0) + " windows " + std::to_string(myApp->GetDocWindowCount());
    }();
    zVWDiscussion& discussion = *Shown<zVWDiscussion>(Tides());
    ClickField(*galley->GetSubviewerAt(0));
    ASSERT_EQ(galley->GetCurrent(), galley->GetSubviewerAt(0));
    EXPECT_EQ(discussion.QueryCommand(zVWDiscussion::kCmdDigress), 1);
    ClickDesignButton(discussion, "Add Branch");
    zVWNote* window = nullptr;
    ASSERT_TRUE(Eventually([&] { return (window = NewNoteWindow()) != nullptr; })) << Notices();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(window->GetKind(), zVWNote::kBranch);
    EXPECT_EQ(window->GetViewerWindow()->GetTitle().View(), "Add Branch");
    const zOID note = window->GetItemzOID();
    const zOID branch = zItemCreationContextCollection::Find(note).GetFolder();
    EXPECT_EQ(zItemCreationContextCollection::Find(branch).GetFolder(), Tides());
    EXPECT_EQ(zItemCreationContextCollection::Find(branch).GetPosition(), Low()) << "after the note's own branch";
    TypeSubject(*window, "Sand bars");
    PressSend(*window);
    ASSERT_TRUE(Eventually([&] { return NewNoteWindow() == nullptr; })) << Notices();
    // The note's permanent id may have come already, and the list then holds it.
    EXPECT_EQ(PermanentAll(discussion.GetNewBranchNotes()), std::vector<zOID>{Permanent(note)});
    EXPECT_EQ(TitleOf(branch), "Sand bars") << "the branch takes its first note's title";
    EXPECT_TRUE(zItemCreationContextCollection::IsBeingCreated(note)) << "held until the discussion closes";

    myRecorder->AnswerNextBox(zVWItem::kYesButton);   // keep the new branch updated? Yes
    CloseAllWindows();
    ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
    const auto& records = myRecorder->GetRecords();
    const auto asked = std::find_if(records.begin(), records.end(), [](const cLogPresenter::Record& theRecord) {
        return theRecord.myKind == cLogPresenter::Record::Kind::MessageBox && theRecord.myNumber == zVWNote::kKeepUpdatedBox;
    });
    ASSERT_NE(asked, records.end()) << Notices();
    EXPECT_EQ(asked->myText.View(), "Since you are starting the branch \"Sand bars\", do you want to keep it updated?");
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const cLogPresenter::Record& theRecord) {
                  return theRecord.myNumber == zVWNote::kKeepUpdatedBox;
              }),
              1) << "nothing was asked about the discussion, to which no note was added";
    ASSERT_TRUE(Eventually(IsPostedEverywhere)) << Notices() << myService.ReadLog();
    const zOID postedBranch = Permanent(branch);
    {
        zItemLocker locker(postedBranch);
        ASSERT_NE(locker.GetPtrAs<zItem>(), nullptr);
        EXPECT_TRUE(locker.GetPtrAs<zItem>()->IsExplicitProtection()) << "kept updated";
    }
    const std::vector<zOID> children = ChildrenOf(Tides());
    const auto low = std::find(children.begin(), children.end(), Low());
    ASSERT_NE(low, children.end());
    ASSERT_NE(low + 1, children.end());
    // The lists may hold the temporary ids until the store rewrites them: compared as the ids they
    // stand for.
    EXPECT_EQ(Permanent(*(low + 1)), postedBranch);
    EXPECT_EQ(PermanentAll(ChildrenOf(postedBranch)), std::vector<zOID>{Permanent(note)});
}

// While a note of the discussion is being written, the discussion's window refuses to close with
// the "Notes pending" box; once the note's window is closed (its note discarded) the discussion
// closes without a question, and nothing of the discarded note is kept.
TEST_F(DiscussionsEndToEndTest, ADiscussionWithANoteBeingWrittenStaysOpenUntilTheNoteWindowCloses)
{
    StartClient();
    zVWNote* window = AddNoteInTides();
    ASSERT_NE(window, nullptr);
    zVWDiscussion& discussion = *Shown<zVWDiscussion>(Tides());
    const zOID note = window->GetItemzOID();
    TypeSubject(*window, "Undertow");

    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(2);   // OK
    CloseWindowOf(discussion);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"13650 Notes pending: Please close all pending notes and branches before "
                                                "leaving this discussion."});
    ASSERT_EQ(Shown<zVWDiscussion>(Tides()), &discussion) << "the discussion stays open";
    ASSERT_EQ(NewNoteWindow(), window) << "and so does the note";

    // The note's own close box asks whether to discard it: Discard.
    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(2);
    CloseWindowOf(*window);
    ASSERT_TRUE(Eventually([&] { return !IsNoteWindowOpen(); })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"8826 Close: Closing this note will discard it."});
    EXPECT_EQ(discussion.GetPendingNoteViewerCount(), 0u);
    EXPECT_EQ(discussion.QueryCommand(zVWDiscussion::kCmdContribute), 1) << "Add Note is offered again";

    myRecorder->ClearRecords();
    CloseWindowOf(discussion);
    ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Tides()) == nullptr; })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{}) << "nothing was sent, so nothing is asked";
    EXPECT_TRUE(Eventually([&] { return !IsStored(note); })) << "the discarded note goes in idle time";
    ExpectTidesEverywhere(kTidesTitles);
}

// Edit Note takes the note just sent out of the galley and opens the same note again: no second
// note is made, and what is posted when the discussion closes is the edited note, once.
TEST_F(DiscussionsEndToEndTest, EditNoteReopensTheSentNoteAndTheEditedNoteIsPostedOnce)
{
    StartClient();
    zVWNote* window = AddNoteInTides();
    ASSERT_NE(window, nullptr);
    zVWDiscussion& discussion = *Shown<zVWDiscussion>(Tides());
    zVWItemGalley* galley = discussion.FindNoteGalley();
    const zOID note = window->GetItemzOID();
    WriteAndSend(*window, "Rip current");
    ASSERT_NE(DesignButton(discussion, "Edit Note"), nullptr);

    ClickDesignButton(discussion, "Edit Note");
    ASSERT_NE(window = NoteWindow(note), nullptr) << "the note sent, not a new one";
    EXPECT_EQ(window->GetKind(), zVWNote::kNote);
    EXPECT_EQ(galley->FindSubviewerFor(note), nullptr) << "out of the galley while it is edited";
    EXPECT_EQ(discussion.GetPendingNoteViewerCount(), 1u);
    // Its close box discards the edits only: the note goes back into the galley as it was sent.
    TypeSubject(*window, "x");
    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(2);   // Discard
    CloseWindowOf(*window);
    ASSERT_TRUE(Eventually([&] { return !IsNoteWindowOpen(); })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"8826 Close: Closing this note will discard the changes you've made to it."});
    EXPECT_TRUE(Eventually([&] { return galley->FindSubviewerFor(note) != nullptr; })) << "back in the galley";
    EXPECT_EQ(TitleOf(note), "Rip current");
    EXPECT_EQ(Permanent(discussion.GetPostedNote()), Permanent(note));

    // Edited and sent again, it is back in the galley with its new subject.
    ClickDesignButton(discussion, "Edit Note");
    ASSERT_NE(window = NoteWindow(note), nullptr);
    WriteAndSend(*window, "s");
    EXPECT_EQ(Permanent(discussion.GetPostedNote()), Permanent(note));
    EXPECT_EQ(TitleOf(note), "Rip currents");
    EXPECT_TRUE(Eventually([&] { return galley->FindSubviewerFor(note) != nullptr; })) << "back in the galley";

    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(zVWItem::kNoButton);   // keep Tides updated? No
    CloseWindowOf(discussion);
    ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Tides()) == nullptr; })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"8825 Keep Updated: Since you are participating in this discussion, do "
                                                "you want to keep it updated?"});
    ASSERT_TRUE(Eventually(IsPostedEverywhere)) << Notices() << myService.ReadLog();
    std::vector<std::string> titles = kTidesTitles;
    titles.push_back("Rip currents");
    ExpectTidesEverywhere(titles);
}

// A note sent, reopened with Edit Note and deleted there is dropped: the button reads Add Note
// again, closing the discussion asks nothing, and nothing goes to the service.
TEST_F(DiscussionsEndToEndTest, ASentNoteDeletedFromEditNoteIsNeverPosted)
{
    StartClient();
    zVWNote* window = AddNoteInTides();
    ASSERT_NE(window, nullptr);
    zVWDiscussion& discussion = *Shown<zVWDiscussion>(Tides());
    const zOID note = window->GetItemzOID();
    WriteAndSend(*window, "Slack water");
    ClickDesignButton(discussion, "Edit Note");
    ASSERT_NE(window = NoteWindow(note), nullptr);

    // The window's Cancel button deletes the note, once the user confirms.
    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(2);   // Delete
    ClickDesignButton(*window, "Cancel");
    ASSERT_TRUE(Eventually([&] { return !IsNoteWindowOpen(); })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"8827 Delete: Do you really want to delete this note?"});
    EXPECT_EQ(ChildTitles(Tides()), kTidesTitles) << "out of the discussion";
    EXPECT_TRUE(Eventually([&] { return !IsStored(note); })) << "and out of the store in idle time";
    EXPECT_TRUE(discussion.GetPostedNote().IsNull());
    EXPECT_NE(DesignButton(discussion, "Add Note"), nullptr);
    EXPECT_EQ(discussion.QueryCommand(zVWDiscussion::kCmdContribute), 1);

    myRecorder->ClearRecords();
    CloseWindowOf(discussion);
    ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Tides()) == nullptr; })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{}) << "no note is left to keep updated";
    ASSERT_TRUE(Eventually(IsPostedEverywhere)) << Notices() << myService.ReadLog();
    ExpectTidesEverywhere(kTidesTitles);
}

// A subject of blanks is no subject: Send refuses it with the notice and the note stays open,
// still being written.
TEST_F(DiscussionsEndToEndTest, ANoteWithABlankSubjectIsNotSent)
{
    StartClient();
    zVWNote* window = AddNoteInTides();
    ASSERT_NE(window, nullptr);
    const zOID note = window->GetItemzOID();
    myRecorder->ClearRecords();
    TypeSubject(*window, "   ");
    PressSend(*window);
    EXPECT_EQ(NoticeNumbers(), std::vector<uint16_t>{zVWNote::kNoTitleNotice});
    EXPECT_EQ(NewNoteWindow(), window) << "the window stays open";
    EXPECT_TRUE(Shown<zVWDiscussion>(Tides())->GetPostedNote().IsNull());
    EXPECT_TRUE(zItemCreationContextCollection::IsBeingCreated(note));
}

// Reply via Mail on the selected note opens a mail draft in Drafts addressed to the note's
// author.
TEST_F(DiscussionsEndToEndTest, ReplyViaMailDraftsMailToTheSelectedNotesAuthor)
{
    StartClient();
    ASSERT_NE(OpenTides(), nullptr);
    zVWDiscussion& discussion = *Shown<zVWDiscussion>(Tides());
    zBrowserGrid* list = ListOf(discussion);
    ASSERT_NE(list, nullptr);
    const cRect rect = list->GetCellRect(0, 0);
    cUiDriver::Click(*list, cPoint(100, rect.GetTop() + rect.GetHeight() / 2));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    ASSERT_EQ(discussion.QueryCommand(zVWDiscussion::kCmdReplyViaMail), 1);
    const size_t windows = myApp->GetDocWindowCount();
    ClickDesignButton(discussion, "Reply via Mail");
    zVWMessage* mail = WaitForNewMessageWindow(windows);
    ASSERT_NE(mail, nullptr);
    const zOID draft = mail->GetItemzOID();
    const std::vector<zOID> drafts = ChildrenOf(kMailDraftsFolderzOID);
    EXPECT_NE(std::find(drafts.begin(), drafts.end(), draft), drafts.end()) << "filed in Drafts";
    zItemLocker body(draft, kSecondaryIndex);
    auto* secondary = body.GetPtrAs<zMailMsgSecondary>();
    ASSERT_NE(secondary, nullptr);
    ASSERT_EQ(secondary->GetToList().GetCount(), 1u);
    EXPECT_EQ(secondary->GetToList().Get(0)->GetAddress().View(), "second");
}

// The discussion's list keeps one row selected: Shift with the arrow keys moves the selection,
// a Control-click selects only the row clicked, and Enter and Delete do nothing there.
TEST_F(DiscussionsEndToEndTest, TheDiscussionsListKeepsOneRowSelectedAndIgnoresEnterAndDelete)
{
    StartClient();
    ASSERT_NE(OpenTides(), nullptr);
    zVWDiscussion& discussion = *Shown<zVWDiscussion>(Tides());
    zBrowserGrid* list = ListOf(discussion);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetNavigator(), nullptr);
    const auto selected = [&] {
        std::vector<std::string> titles;
        for (const zBrowserRow* row : list->GetNavigator()->GetSelection())
            titles.push_back(TitleOf(row->GetzOID()));
        return titles;
    };
    const auto clickRow = [&](int32_t theRow, uint16_t theModifiers) {
        const cRect rect = list->GetCellRect(0, theRow);
        cUiDriver::Click(*list, cPoint(100, rect.GetTop() + rect.GetHeight() / 2), theModifiers);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    };
    clickRow(0, 0);
    EXPECT_EQ(selected(), std::vector<std::string>{"Spring tides"});
    cUiDriver::SendKey(*list, VK_DOWN, MK_SHIFT);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(selected(), std::vector<std::string>{"Low water"}) << "Shift+Down moves, never extends";
    clickRow(2, MK_CONTROL);
    EXPECT_EQ(selected(), std::vector<std::string>{"Neap"}) << "Control-click selects only the row";

    const std::vector<zOID> children = ChildrenOf(Tides());
    const size_t windows = myApp->GetDocWindowCount();
    myRecorder->ClearRecords();
    for (const uint16_t key : {VK_DELETE, VK_RETURN}) {
        cUiDriver::SendKey(*list, key);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(myApp->GetDocWindowCount(), windows) << "Enter opens nothing";
    EXPECT_EQ(ChildrenOf(Tides()), children) << "Delete deletes nothing";
    EXPECT_EQ(selected(), std::vector<std::string>{"Neap"});
}

namespace {

// Beside Tides, a discussion with 100 notes: the most that still takes a note or a branch.
class CrowdedDiscussionTest : public DiscussionsEndToEndTest {
protected:
    std::map<std::string, std::string> Tree() const override
    {
        std::map<std::string, std::string> tree = kTree;
        tree["top/10-talk/20-crowd.discussion/discussion.txt"] = "Title: Crowd\nFrom: second\n";
        for (int i = 1; i <= int(zVWDiscussion::kMaxChildren); ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "top/10-talk/20-crowd.discussion/%03d-n.note", i);
            tree[name] = "Title: Voice " + std::to_string(i) + "\nFrom: second\n\nHere.\n";
        }
        return tree;
    }
    zOID Crowd() const { return myIDs.at("top/10-talk/20-crowd.discussion"); }
    // The client started, Crowd's window open with all its 100 notes shown.
    void OpenCrowd(zVWItemGalley*& theGalley, zVWDiscussion*& theDiscussion)
    {
        StartClient();
        OpenTalk();
        ASSERT_NE(theGalley = OpenDiscussion(Crowd(), zVWDiscussion::kMaxChildren), nullptr);
        ASSERT_NE(theDiscussion = Shown<zVWDiscussion>(Crowd()), nullptr);
    }
    // A click into the first note's subject: that note is current, and Add Branch starts from it.
    void SelectFirstNote(zVWItemGalley& theGalley)
    {
        ClickField(*theGalley.GetSubviewerAt(0));
        ASSERT_EQ(theGalley.GetCurrent(), theGalley.GetSubviewerAt(0));
    }
};

}   // namespace

// A click into a note's field makes that note current, and a click into the current note keeps
// it: Add Branch and Reply via Mail stay on, and Add Branch starts the branch after that note.
TEST_F(CrowdedDiscussionTest, AClickIntoANoteMakesItCurrentAndKeepsIt)
{
    zVWItemGalley* galley = nullptr;
    zVWDiscussion* discussion = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenCrowd(galley, discussion));
    ASSERT_EQ(galley->GetCurrent(), galley->GetSubviewerAt(0)) << "the first note is current once all are shown";
    zVWView* second = galley->GetSubviewerAt(1);
    PageUntilInView(*galley, *second);
    for (int click = 0; click < 2; ++click) {
        ClickField(*second);
        ASSERT_EQ(galley->GetCurrent(), second) << "click " << click;
        EXPECT_EQ(discussion->QueryCommand(zVWDiscussion::kCmdDigress), 1) << "Add Branch, click " << click;
        EXPECT_EQ(discussion->QueryCommand(zVWDiscussion::kCmdReplyViaMail), 1) << "Reply via Mail, click " << click;
    }
    zVWNote* window = StartNote(*discussion, "Add Branch");
    ASSERT_NE(window, nullptr) << Notices();
    const zOID branch = zItemCreationContextCollection::Find(window->GetItemzOID()).GetFolder();
    EXPECT_EQ(zItemCreationContextCollection::Find(branch).GetFolder(), Crowd());
    EXPECT_EQ(zItemCreationContextCollection::Find(branch).GetPosition(), second->GetItemzOID());
}

// With 100 children the discussion still takes a note and a branch; once the branch is posted it
// has 101, and both Add Note and Add Branch are refused with the notice, making nothing.
TEST_F(CrowdedDiscussionTest, AtOneHundredChildrenNotesAndBranchesAreTakenAndPastItRefused)
{
    zVWItemGalley* galley = nullptr;
    zVWDiscussion* discussion = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenCrowd(galley, discussion));

    // Add Note opens a note window; its Cancel deletes the note again.
    myRecorder->ClearRecords();
    zVWNote* window = StartNote(*discussion, "Add Note");
    ASSERT_NE(window, nullptr);
    myRecorder->AnswerNextBox(2);   // Delete
    ClickDesignButton(*window, "Cancel");
    ASSERT_TRUE(Eventually([&] { return NewNoteWindow() == nullptr; })) << Notices();

    galley = WaitForGalley(Crowd(), zVWDiscussion::kMaxChildren);
    ASSERT_NE(galley, nullptr);
    // Add Branch after the first note: its note sent, the branch posted as the window closes.
    SelectFirstNote(*galley);
    ASSERT_NE(window = StartNote(*discussion, "Add Branch"), nullptr);
    const zOID branch = zItemCreationContextCollection::Find(window->GetItemzOID()).GetFolder();
    WriteAndSend(*window, "Side talk");
    EXPECT_EQ(NoticeNumbers(), std::vector<uint16_t>{});
    myRecorder->AnswerNextBox(zVWItem::kNoButton);   // keep the branch updated? No
    CloseWindowOf(*discussion);
    ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Crowd()) == nullptr; })) << Notices();
    ASSERT_TRUE(Eventually(IsPostedEverywhere)) << Notices() << myService.ReadLog();
    ASSERT_EQ(ChildrenOf(Crowd()).size(), zVWDiscussion::kMaxChildren + 1);

    // 101 children: both commands answer with the notice, and no window or item is made.
    galley = OpenDiscussion(Crowd(), zVWDiscussion::kMaxChildren + 1);
    ASSERT_NE(galley, nullptr);
    discussion = Shown<zVWDiscussion>(Crowd());
    ASSERT_NE(discussion, nullptr);
    EXPECT_EQ(galley->GetCurrent(), galley->GetSubviewerAt(0)) << "reopened, the discussion names a current note";
    const size_t windows = myApp->GetDocWindowCount();
    myRecorder->ClearRecords();
    ClickDesignButton(*discussion, "Add Note");
    SelectFirstNote(*galley);
    ClickDesignButton(*discussion, "Add Branch");
    EXPECT_EQ(NoticeNumbers(), (std::vector<uint16_t>{zVWDiscussion::kTooManyNotice, zVWDiscussion::kTooManyNotice}));
    EXPECT_EQ(myApp->GetDocWindowCount(), windows);
    EXPECT_EQ(discussion->QueryCommand(zVWDiscussion::kCmdContribute), 1) << "Add Note is not left half done";
    myRecorder->ClearRecords();
    CloseWindowOf(*discussion);
    ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Crowd()) == nullptr; })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    StopClient();

    StartClient(false);
    const std::vector<zOID> children = ChildrenOf(Crowd());
    EXPECT_EQ(children.size(), zVWDiscussion::kMaxChildren + 1) << "after a restart";
    EXPECT_EQ(std::count(children.begin(), children.end(), Permanent(branch)), 1);
}

namespace {

// Tides laid out by a design of its own whose buttons also offer Add to Address Book and Cancel.
class DiscussionOwnDesignTest : public DiscussionsEndToEndTest {
protected:
    std::map<std::string, std::string> Tree() const override
    {
        std::map<std::string, std::string> tree = kTree;
        tree["top/10-talk/10-tides.discussion/discussion.txt"] = "Title: Tides\nFrom: second\nDesign: 38\n";
        tree["designs/38-tides.bdl"] =
            "Title: Tides\n\n"
            "style Field { FONTFAMILY = IDF_HELVETICA; FONTSIZE = 9; NAMEPOS = NTOR_LEFT; NAMEWIDTHINPIX = 60 }\n"
            "layout 1 {\n"
            "  VWDISCUSSION {\n"
            "    RECTANGLE = (21, 40, 621, 378); TITLE = @TITLE\n"
            "    GALLEY {\n"
            "      LAYOUTRULE = LR_VERTICAL; SPACING = 4; XPOS = 0; YPOS = 0; WIDTH = 600\n"
            "      GALLEY actions {\n"
            "        LAYOUTRULE = LR_HORIZONTAL; SPACING = 8; HEIGHT = 24\n"
            "        BUTTON { WIDTH = 90; ACTION = CONTRIBUTE; TITLE = \"Add Note\" }\n"
            "        BUTTON { WIDTH = 140; ACTION = ADDTOADDRESSBOOK; TITLE = \"Add to Address Book\" }\n"
            "        BUTTON { WIDTH = 90; ACTION = CANCEL; TITLE = \"Cancel\" }\n"
            "      }\n"
            "      VWITEMGALLEY galley {\n"
            "        HAS_VSCROLL = TRUE; HEIGHT = 280; LAYOUTRULE = LR_VERTICAL; JUSTIFICATION = JUSTJUST\n"
            "        VWNOTE { ITEMCLASSPROP = \"zNoteMessage\"\n"
            "          NAMEVAL { STYLE = Field; XPOS = 0; YPOS = 0; TITLE = \"From:\"; VALUE = @NOTEMSGFROMDISPLAY } }\n"
            "        VWDISCUSSION { ITEMCLASSPROP = \"zDiscussionFolder\"\n"
            "          NAMEVAL { STYLE = Field; XPOS = 0; YPOS = 0; TITLE = \"Discussion:\"; VALUE = @TITLE } }\n"
            "        VWITEM { ITEMCLASSPROP = \"zItem\"\n"
            "          NAMEVAL { STYLE = Field; XPOS = 0; YPOS = 0; TITLE = \"Item:\"; VALUE = @TITLE } }\n"
            "      }\n"
            "    }\n"
            "  }\n"
            "}\n";
        return tree;
    }
    static std::vector<std::string> AddressBookAddresses()
    {
        std::vector<std::string> texts;
        zItemLocker locker(kPersonalAddressBookzOID);
        auto* book = locker.GetPtrAs<zAddressBook>();
        if (!book)
            return texts;
        ListOfzAddress addresses;
        book->GetEntryAddresses(addresses);
        for (uint32_t i = 0; i < addresses.GetCount(); ++i)
            texts.push_back(addresses.Get(i)->GetAddress().Std());
        return texts;
    }
};

}   // namespace

// Add to Address Book keeps the current note's author in the personal address book, there after
// a restart; a Cancel button in a discussion's design stays off.
TEST_F(DiscussionOwnDesignTest, AddToAddressBookKeepsTheAuthorAndCancelStaysOff)
{
    StartClient();
    zVWItemGalley* galley = OpenTides();
    ASSERT_NE(galley, nullptr);
    zVWDiscussion& discussion = *Shown<zVWDiscussion>(Tides());
    const std::vector<std::string> before = AddressBookAddresses();
    ASSERT_EQ(std::count(before.begin(), before.end(), "second"), 0);
    ClickField(*galley->GetSubviewerAt(0));
    ASSERT_EQ(galley->GetCurrent(), galley->GetSubviewerAt(0));
    ClickDesignButton(discussion, "Add to Address Book");
    std::vector<std::string> after = AddressBookAddresses();
    EXPECT_EQ(std::count(after.begin(), after.end(), "second"), 1) << Notices();

    // Cancel is not a discussion's command: its button is off, and a click changes nothing.
    EXPECT_EQ(discussion.QueryCommand(zVWDiscussion::kCmdCancel), 0);
    myRecorder->ClearRecords();
    ClickDesignButton(discussion, "Cancel");
    EXPECT_EQ(NoticeNumbers(), std::vector<uint16_t>{});
    EXPECT_EQ(Shown<zVWDiscussion>(Tides()), &discussion) << "the window stays";
    StopClient();

    StartClient(false);
    after = AddressBookAddresses();
    EXPECT_EQ(std::count(after.begin(), after.end(), "second"), 1) << "after a restart";
}

// Off line a discussion opens only when its notes are stored. Kept updated by itself, Tides keeps
// its list but not its notes' text over a disconnection: it is refused with the notice and leaves
// no window. With its branches kept updated too, its notes stay, and it opens off line.
TEST_F(DiscussionsEndToEndTest, OffLineADiscussionOpensOnlyWhenItsNotesAreStored)
{
    // What is not kept updated is pruned when the line goes down.
    myMoreProfile = "[Preferences]\nUseTheService=1\n";
    StartClient();
    const auto chooseFromMenu = [&](std::string_view thePopup, uint16_t theCommand) {
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), Popup(thePopup));
        EXPECT_TRUE(cUiDriver::ClickMenuItem(Popup(thePopup), theCommand)) << theCommand;
        EXPECT_TRUE(myDriver->RunUntilIdle());
    };
    const auto disconnect = [&] {
        chooseFromMenu("Options", zzKesApp::ID_CMD_CONNECT);
        ASSERT_TRUE(Eventually([&] { return !IsConnected() && !myApp->GetConnection(); })) << Notices();
    };
    const auto closeTides = [&] {
        CloseWindowOf(*Shown<zVWDiscussion>(Tides()));
        ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Tides()) == nullptr; })) << Notices();
    };
    ASSERT_NE(OpenTides(), nullptr);
    chooseFromMenu("Edit", zCtrlAppDesktop::kKeepUpdated);
    ASSERT_NO_FATAL_FAILURE(closeTides());
    ASSERT_NO_FATAL_FAILURE(disconnect());

    myRecorder->ClearRecords();
    const int32_t row = GridOf(Talk())->GetNavigator()->IndexOfzOID(Tides());
    ASSERT_GE(row, 0);
    cUiDriver::DoubleClick(*GridOf(Talk()), RowPoint(Talk(), row));
    EXPECT_TRUE(Eventually([&] { return !NoticeNumbers().empty(); })) << Notices();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(NoticeNumbers(), std::vector<uint16_t>{xVWNoteIsNotAvailable::kCode});
    EXPECT_EQ(zInspectorDirector::FindForItem(Tides()), nullptr) << "no window is left behind";

    myCodes.clear();
    myApp->Connect("demo", "orvane", std::make_unique<cCodeRecorder>(myCodes));
    ASSERT_TRUE(EventuallyTold()) << myService.ReadLog();
    ASSERT_TRUE(Eventually(IsTaskListWorkedOff)) << myService.ReadLog();
    ASSERT_NE(OpenDiscussion(Tides(), 3), nullptr) << Notices();
    chooseFromMenu("Edit", zCtrlAppDesktop::kKeepBranchesUpdated);
    ASSERT_NO_FATAL_FAILURE(closeTides());
    ASSERT_NO_FATAL_FAILURE(disconnect());
    myRecorder->ClearRecords();
    ASSERT_NE(OpenDiscussion(Tides(), 3), nullptr) << Notices();
    EXPECT_EQ(NoticeNumbers(), std::vector<uint16_t>{});
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// With Tides open and its list showing the branch's notes, a note written and posted from the
// branch's own window shows in Tides' list, once, and stays there when the service names it.
TEST_F(DiscussionsEndToEndTest, ANotePostedFromTheBranchsWindowShowsInTheDiscussionsList)
{
    StartClient();
    zVWItemGalley* galley = OpenTides();
    ASSERT_NE(galley, nullptr);
    zVWDiscussion& tides = *Shown<zVWDiscussion>(Tides());
    zBrowserGrid* list = ListOf(tides);
    ASSERT_NE(list, nullptr);
    // The branch's knob opens its notes in the list.
    const int32_t lowRow = list->GetNavigator()->IndexOfzOID(Low());
    ASSERT_GE(lowRow, 0);
    const cRect rect = list->GetCellRect(0, lowRow);
    cUiDriver::Click(*list, cPoint(8, rect.GetTop() + rect.GetHeight() / 2));
    ASSERT_TRUE(Eventually([&] {
        return Listed(*list) == std::vector<std::string>{"Spring tides", "Low water", "Mud", "Neap"};
    })) << Notices();

    // The branch in a window of its own: a note added there, sent, and posted as that window closes.
    ASSERT_NE(OpenBranchFromItsLink(*galley, Low()), nullptr);
    ASSERT_NE(WaitForGalley(Low(), 1), nullptr);
    zVWDiscussion& low = *Shown<zVWDiscussion>(Low());
    zVWNote* window = StartNote(low, "Add Note");
    ASSERT_NE(window, nullptr);
    const zOID note = window->GetItemzOID();
    WriteAndSend(*window, "Ripple marks");
    myRecorder->AnswerNextBox(zVWItem::kNoButton);   // keep the branch updated? No
    CloseWindowOf(low);
    ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Low()) == nullptr; })) << Notices();
    const std::vector<std::string> expected{"Spring tides", "Low water", "Mud", "Ripple marks", "Neap"};
    EXPECT_TRUE(Eventually([&] { return Listed(*list) == expected; })) << "committed into the branch"
        << "; the branch holds " << ::testing::PrintToString(ChildTitles(Low()));
    ASSERT_TRUE(Eventually([&] { return IsPostedEverywhere() && Permanent(note).GetKind() == zOID::kServiceKind; }))
        << Notices() << myService.ReadLog();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(Listed(*list), expected) << "posted, under its permanent id";
    EXPECT_EQ(Shown<zVWDiscussion>(Tides()), &tides);
}

// A new note's window waits for the note's design from the service; meanwhile the store writes
// the new note back in idle time. The note is still only being written: it stays out of Tides
// while its window is open, and discarded from its close box it is gone, here and after a
// restart.
TEST_F(DiscussionsEndToEndTest, ANewNoteWrittenBackWhileItsWindowWaitsStaysOutOfTheDiscussion)
{
    StartClient();
    ASSERT_NE(OpenTides(), nullptr);
    zVWDiscussion& discussion = *Shown<zVWDiscussion>(Tides());
    // Every answer is held: the note's window waits for the note's design.
    ASSERT_EQ(myService.Control("delay * 600000").back(), "ok");
    ClickDesignButton(discussion, "Add Note");
    zOID note;
    zInspectorDirector* waiting = nullptr;
    for (cDocWindow* window : myApp->GetDocWindows())
        if (auto* director = dynamic_cast<zInspectorDirector*>(window);
            director && zItemCreationContextCollection::IsBeingCreated(*director->GetzOID())) {
            note = *director->GetzOID();
            waiting = director;
        }
    ASSERT_NE(waiting, nullptr) << Notices();
    ASSERT_EQ(waiting->GetViewerCount(), 0u) << "the window waits for the design";
    ASSERT_TRUE(Eventually([&] {
        zItemLocker locker(note);
        auto* item = locker.GetPtrAs<zItem>();
        return item && item->HasState(zStorable::kHasRecord);
    })) << "written back in idle time";
    ASSERT_EQ(myService.Control("delay * 0").back(), "ok");
    ASSERT_EQ(myService.Control("advance 600000").back(), "ok");

    zVWNote* window = NoteWindow(note);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsNewNote());
    EXPECT_EQ(ChildTitles(Tides()), kTidesTitles) << "not in the discussion while it is written";
    TypeSubject(*window, "Backwash");
    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(2);   // Discard
    CloseWindowOf(*window);
    ASSERT_TRUE(Eventually([&] { return !IsNoteWindowOpen(); })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"8826 Close: Closing this note will discard it."});
    CloseWindowOf(discussion);
    ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Tides()) == nullptr; })) << Notices();
    EXPECT_TRUE(Eventually([&] { return !IsStored(note); })) << "the discarded note goes in idle time";
    ExpectTidesEverywhere(kTidesTitles);
}

// A branch shown in its discussion's window opens in a window of its own from its link, with a
// double click; a note added there and sent is in the branch's list in both windows, is posted
// into the branch when the branch's window closes, and is there after a restart and on the
// service.
TEST_F(DiscussionsEndToEndTest, ANoteAddedInABranchOpenedFromItsLinkIsPostedIntoTheBranch)
{
    StartClient();
    zVWItemGalley* galley = OpenTides();
    ASSERT_NE(galley, nullptr);
    zVWDiscussion& tides = *Shown<zVWDiscussion>(Tides());
    zBrowserGrid* tidesList = ListOf(tides);
    ASSERT_NE(tidesList, nullptr);
    // The branch's knob in Tides' list shows its notes there.
    const int32_t lowRow = tidesList->GetNavigator()->IndexOfzOID(Low());
    ASSERT_GE(lowRow, 0);
    const cRect lowRect = tidesList->GetCellRect(0, lowRow);
    cUiDriver::Click(*tidesList, cPoint(8, lowRect.GetTop() + lowRect.GetHeight() / 2));
    ASSERT_TRUE(Eventually([&] { return Listed(*tidesList) == std::vector<std::string>{"Spring tides", "Low water", "Mud", "Neap"}; }))
        << Notices();

    zVWDiscussion* low = OpenBranchFromItsLink(*galley, Low());
    ASSERT_NE(low, nullptr);
    ASSERT_NE(WaitForGalley(Low(), 1), nullptr);
    ASSERT_EQ(Shown<zVWDiscussion>(Tides()), &tides) << "Tides' window stays";
    EXPECT_EQ(low->QueryCommand(zVWDiscussion::kCmdContribute), 1) << "members contribute to the branch";
    zVWNote* window = StartNote(*low, "Add Note");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetKind(), zVWNote::kNote);
    EXPECT_EQ(window->GetDiscussionViewer(), low);
    const zOID note = window->GetItemzOID();
    EXPECT_EQ(zItemCreationContextCollection::Find(note).GetFolder(), Low());
    WriteAndSend(*window, "Ripple marks");

    // Sent: in the branch's list in its own window and in Tides' window, held until the branch's
    // window closes.
    zBrowserGrid* lowList = ListOf(*low);
    ASSERT_NE(lowList, nullptr);
    EXPECT_TRUE(Eventually([&] { return Listed(*lowList) == std::vector<std::string>{"Mud", "Ripple marks"}; }))
        << Notices();
    const std::vector<std::string> expected{"Spring tides", "Low water", "Mud", "Ripple marks", "Neap"};
    EXPECT_TRUE(Eventually([&] { return Listed(*tidesList) == expected; })) << Notices();
    EXPECT_TRUE(zItemCreationContextCollection::IsBeingCreated(note));
    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(zVWItem::kNoButton);   // keep the branch updated? No
    CloseWindowOf(*low);
    ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Low()) == nullptr; })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"8825 Keep Updated: Since you are participating in this discussion, do "
                                                "you want to keep it updated?"});
    ASSERT_TRUE(Eventually([&] { return IsPostedEverywhere() && Permanent(note).GetKind() == zOID::kServiceKind; }))
        << Notices() << myService.ReadLog();
    const zOID posted = Permanent(note);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(Listed(*tidesList), expected) << "posted, under its permanent id";
    EXPECT_EQ(PermanentAll(ChildrenOf(Low())), PermanentAll({myIDs.at("top/10-talk/10-tides.discussion/20-low.branch/10-mud.note"), posted}));
    StopClient();

    StartClient(false);
    EXPECT_EQ(ChildTitles(Low()), (std::vector<std::string>{"Mud", "Ripple marks"})) << "after a restart";
    EXPECT_EQ(ChildTitles(Tides()), kTidesTitles);
    StopClient();
    ForgetStore();
    StartClient();
    ASSERT_EQ(Fetch(Low()), 0) << Notices() << myService.ReadLog();
    EXPECT_EQ(ChildTitled(Low(), "Ripple marks"), posted) << "from the service";
    EXPECT_EQ(ChildTitles(Low()), (std::vector<std::string>{"Mud", "Ripple marks"}));
}

// A branch started in the discussion's window and sent is not posted yet: its link in the galley
// opens its first note to edit, and the subject edited and sent there renames the branch where the
// galley shows it. Closing the discussion posts the branch once, under the edited subject.
TEST_F(DiscussionsEndToEndTest, AnUnpostedBranchsLinkOpensItsFirstNoteAndItsEditRenamesTheBranch)
{
    StartClient();
    zVWItemGalley* galley = OpenTides();
    ASSERT_NE(galley, nullptr);
    zVWDiscussion& tides = *Shown<zVWDiscussion>(Tides());
    ClickField(*galley->GetSubviewerAt(0));
    zVWNote* window = StartNote(tides, "Add Branch");
    ASSERT_NE(window, nullptr);
    const zOID note = window->GetItemzOID();
    const zOID branch = zItemCreationContextCollection::Find(note).GetFolder();
    WriteAndSend(*window, "Sand bars");
    zVWView* shown = galley->FindSubviewerFor(branch);
    ASSERT_NE(shown, nullptr) << "the branch shows in the galley once its first note is sent";
    const auto shownTitle = [&] {
        zVWView* viewer = galley->FindSubviewerFor(branch);
        auto* field = viewer ? dynamic_cast<cEditControl*>(FirstField(static_cast<zVWCollection&>(*viewer))) : nullptr;
        return field ? std::string(field->GetText().View()) : std::string("?");
    };
    PageUntilInView(*galley, *shown);
    EXPECT_EQ(shownTitle().rfind("Sand bars", 0), 0u) << shownTitle();

    // The link opens the branch's first note, the one just sent, to edit.
    ASSERT_TRUE(DoubleClickBranchLink(*myDriver, *galley, branch));
    ASSERT_NE(window = NoteWindow(note), nullptr);
    EXPECT_EQ(window->GetKind(), zVWNote::kBranch);
    EXPECT_FALSE(window->IsNewNote());
    TypeSubject(*window, " at low tide");
    PressSend(*window);
    ASSERT_TRUE(Eventually([&] { return !IsNoteWindowOpen(); })) << Notices();
    EXPECT_EQ(TitleOf(branch), "Sand bars at low tide");
    EXPECT_TRUE(Eventually([&] { return shownTitle().rfind("Sand bars at low tide", 0) == 0; })) << shownTitle();
    EXPECT_EQ(PermanentAll(tides.GetNewBranchNotes()), std::vector<zOID>{Permanent(note)}) << "still held, once";

    myRecorder->ClearRecords();
    myRecorder->AnswerNextBox(zVWItem::kNoButton);   // keep the new branch updated? No
    CloseWindowOf(tides);
    ASSERT_TRUE(Eventually([&] { return Shown<zVWDiscussion>(Tides()) == nullptr; })) << Notices();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"8825 Keep Updated: Since you are starting the branch \"Sand bars at low "
                                                "tide\", do you want to keep it updated?"});
    ASSERT_TRUE(Eventually(IsPostedEverywhere)) << Notices() << myService.ReadLog();
    const zOID posted = Permanent(branch);
    EXPECT_EQ(posted.GetKind(), zOID::kServiceKind);
    StopClient();

    ForgetStore();
    StartClient();
    ASSERT_EQ(Fetch(Tides()), 0) << Notices() << myService.ReadLog();
    EXPECT_EQ(ChildTitles(Tides()), (std::vector<std::string>{"Spring tides", "Low water", "Sand bars at low tide", "Neap"}));
    ASSERT_EQ(Fetch(posted), 0) << Notices() << myService.ReadLog();
    EXPECT_EQ(ChildTitles(posted), std::vector<std::string>{"Sand bars at low tide"}) << "the edited note, once";
}
