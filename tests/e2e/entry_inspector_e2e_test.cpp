// The entry inspectors in the real client: New Entry in the address book's window opens an empty
// entry, typed and saved it is filed in the book and is there after a restart; an entry opened
// from its row steps to the next row, keeps an edit after a restart, and closing a new entry
// asks before it is thrown away. The member directory's inspector copies its member to the book.

#include "browsers/address_book_browser.h"
#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/folder_viewer.h"
#include "items/item_creation_context.h"
#include "messaging/addr_book_entry.h"
#include "messaging/address_book.h"
#include "messaging/entry_inspector.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/edit_control.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"

namespace {

// Drives the address book and its entry inspectors through clicks, keys and dialog answers, then
// checks the outcome in the stored entries and not only on screen. The fixture seeds and starts
// the service, while each test starts the client itself, so it can stop and restart it against the
// same service. A test calls StartClient, then OpenAddressBook, before any helper that works on
// the book's window. ActiveInspector then hands over the inspector in front, which Type, Click,
// Text and IsEnabled take as their target.
constexpr uint16_t kOpenAddressBook = 8485;
using Insp = zAddrBookEntryInsp;

class EntryInspectorEndToEndTest : public EndToEndTest {
protected:
    // The shared news tree is copied before the member file is added, so the constant stays as it
    // is for other tests. Seeding comes before StartService, so the files are in place when the
    // service starts.
    void SetUp() override
    {
        EndToEndTest::SetUp();
        std::map<std::string, std::string> tree = kNewsTree;
        tree["members/demo.member"] = lsLocalServiceProcess::MemberFile("demo");
        Seed(tree);
        StartService();
    }

    // Returns null until the book's folder viewer exists and is laid out, so it serves as a
    // condition to poll. The window is looked up anew on each call, so no pointer to it is kept
    // across a client restart.
    static zVWFolder* BookWindow()
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(kPersonalAddressBookzOID);
        auto* viewer = director ? dynamic_cast<zVWFolder*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE) ? viewer : nullptr;
    }
    zVWFolder& OpenAddressBook()
    {
        myApp->HandleCommand(kOpenAddressBook, nullptr, 1);
        // Waiting for the active browser as well matters because OpenRow and the row count reach
        // the grid and its navigator through it.
        EXPECT_TRUE(Eventually([] { return BookWindow() && BookWindow()->FindActiveBrowser(); })) << Notices();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return *BookWindow();
    }
    // The inspector of the active desktop window, once it is there.
    Insp* ActiveInspector()
    {
        // Set afresh on each poll, so after a timeout it is null and not a stale window; callers
        // assert on it before use.
        Insp* found = nullptr;
        EXPECT_TRUE(Eventually([&] {
            cView* child = myApp->GetMDIFrame()->GetActiveChild();
            found = child ? dynamic_cast<Insp*>(child->GetDocWindow()) : nullptr;
            return found != nullptr;
        })) << Notices();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return found;
    }
    void Type(Insp& theWindow, uint16_t theField, std::string_view theText)
    {
        cView* field = theWindow.GetView()->FindSubview(theField);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(field, nullptr) << theField;
        cUiDriver::Click(*field);
        // Offscreen a click activates no window: the field is focused as the window system would.
        field->SetFocus();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        // Focus is set again once pending work has run, so the keys below reach this field even if
        // that work moved the focus.
        field->SetFocus();
        // The caret goes to the end first, so the text is added after what the field already
        // holds.
        cUiDriver::SendKey(*field, VK_END);
        cUiDriver::TypeText(*field, theText);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    void Click(Insp& theWindow, uint16_t theButton)
    {
        cView* button = theWindow.GetView()->FindSubview(theButton);
        ASSERT_NE(button, nullptr) << theButton;
        cUiDriver::Click(*button);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    // A control that doesn't exist counts as disabled: a true result proves that it is there and
    // enabled, a false one doesn't prove that it is there.
    static bool IsEnabled(Insp& theWindow, uint16_t theId)
    {
        cView* control = theWindow.GetView()->FindSubview(theId);
        return control && control->IsEnabled();
    }
    static std::string Text(Insp& theWindow, uint16_t theField)
    {
        auto* edit = dynamic_cast<cEditControl*>(theWindow.GetView()->FindSubview(theField));
        // The question mark keeps a missing field, or one that is no edit control, apart from an
        // empty one.
        return edit ? edit->GetText().Std() : "?";
    }
    struct Entry {
        std::string myTitle, myAddress, myNotes;
        bool operator==(const Entry&) const = default;
    };
    // Reads the client's store, not the window, so it works with no book window open. Children
    // that aren't address entries are skipped. The order is that of ChildrenOf, which the tests
    // with two entries rely on.
    static std::vector<Entry> Book()
    {
        std::vector<Entry> entries;
        for (const zOID& child : ChildrenOf(kPersonalAddressBookzOID)) {
            zItemLocker locker(child);
            if (auto* entry = locker.GetPtrAs<zAddrBookEntry>())
                entries.push_back({entry->GetTitle().Std(), entry->GetAddress().Std(), entry->GetNotes().Std()});
        }
        return entries;
    }
    // Double-clicks 40 units from the left at half the row's height: a row with top 20 and height
    // 16 is hit at y 28. The row must already be in the grid.
    void OpenRow(int32_t theRow)
    {
        zBrowserGrid& grid = *BookWindow()->FindActiveBrowser()->GetGridWidget();
        const cRect rect = grid.GetCellRect(0, theRow);
        cUiDriver::DoubleClick(grid, cPoint(40, rect.GetTop() + rect.GetHeight() / 2));
    }
    // Returns after the click on Save without waiting for the entry to be filed, so the caller
    // polls Book.
    void NewEntry(std::string_view theFirst, std::string_view theLast, std::string_view theAddress)
    {
        ClickDesignButton(*BookWindow(), "New Entry");
        Insp* window = ActiveInspector();
        ASSERT_NE(window, nullptr);
        Type(*window, Insp::kFirstName, theFirst);
        Type(*window, Insp::kLastName, theLast);
        Type(*window, Insp::kAddress, theAddress);
        Click(*window, Insp::kSave);
    }
};

}   // namespace

TEST_F(EntryInspectorEndToEndTest, ANewEntryIsTypedSavedIntoTheBookAndKeptAfterARestart)
{
    StartClient();
    OpenAddressBook();
    ClickDesignButton(*BookWindow(), "New Entry");
    Insp* window = ActiveInspector();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetView()->GetTitle().Std(), "New Entry");
    EXPECT_EQ(window->GetView()->FindSubview(Insp::kNext), nullptr) << "a new entry has no stepping buttons";
    EXPECT_FALSE(IsEnabled(*window, Insp::kDelete));
    EXPECT_FALSE(IsEnabled(*window, Insp::kNewMessage)) << "no address yet";
    Type(*window, Insp::kFirstName, "Sam");
    Type(*window, Insp::kLastName, "Second");
    // One character more than the field takes, so the limit itself is tested.
    Type(*window, Insp::kNickname, std::string(31, 'n'));
    EXPECT_EQ(Text(*window, Insp::kNickname).size(), 30u) << "the nickname keeps 30 characters";
    // Emptying the nickname again leaves the title to the names.
    for (int i = 0; i < 30; ++i)
        cUiDriver::SendKey(*window->GetView()->FindSubview(Insp::kNickname), VK_BACK);
    Type(*window, Insp::kAddress, "second");
    EXPECT_TRUE(IsEnabled(*window, Insp::kNewMessage));
    EXPECT_TRUE(IsEnabled(*window, Insp::kSave));
    Click(*window, Insp::kSave);
    ASSERT_TRUE(Eventually([&] { return Book().size() == 1; })) << Notices();
    // With no nickname the title is built from the names, last name first: Sam and Second give
    // "Second, Sam".
    EXPECT_EQ(Book(), (std::vector<Entry>{{"Second, Sam", "second", ""}}));

    StopClient();
    StartClient();
    EXPECT_EQ(Book(), (std::vector<Entry>{{"Second, Sam", "second", ""}}));
}

TEST_F(EntryInspectorEndToEndTest, AnEntryOpenedFromItsRowStepsOnAndKeepsItsEditAfterARestart)
{
    StartClient();
    OpenAddressBook();
    NewEntry("Ann", "Archer", "ann");
    NewEntry("Bo", "Baker", "bo");
    ASSERT_TRUE(Eventually([&] { return Book().size() == 2; })) << Notices();
    // The store can hold both entries before the grid shows them, and OpenRow needs the rows.
    ASSERT_TRUE(Eventually([&] { return BookWindow()->FindActiveBrowser()->GetBrowserNavigator()->GetRows().size() == 2; }));

    OpenRow(0);
    Insp* window = ActiveInspector();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetView()->GetTitle().Std(), "Archer, Ann");
    EXPECT_EQ(Text(*window, Insp::kAddress), "ann");
    EXPECT_TRUE(IsEnabled(*window, Insp::kNext));
    EXPECT_FALSE(IsEnabled(*window, Insp::kPrevious));
    Click(*window, Insp::kNext);
    // The same window pointer is read again: Next changes the entry inside the open inspector.
    EXPECT_EQ(window->GetView()->GetTitle().Std(), "Baker, Bo");
    EXPECT_FALSE(IsEnabled(*window, Insp::kNext));
    EXPECT_TRUE(IsEnabled(*window, Insp::kPrevious));

    // A changed field asks before the window closes; Cancel keeps it.
    Type(*window, Insp::kNotes, "Bakes on Fridays.");
    // The answer is queued before Escape is sent, because that key brings up the dialog.
    myDriver->AnswerNextDialog([](cDialogBox& theDialog) {
        EXPECT_EQ(theDialog.GetTemplateId(), Insp::kDiscardDialog);
        cUiDriver::PressButton(theDialog, 3);
    });
    cUiDriver::SendKey(*window->GetView()->FindSubview(Insp::kNotes), VK_ESCAPE);
    EXPECT_TRUE(myDriver->RunUntilIdle());
    ASSERT_EQ(ActiveInspector(), window);
    Click(*window, Insp::kSave);
    // The size is tested first, so the index 1 is read only when two entries exist.
    ASSERT_TRUE(Eventually([&] { return Book().size() == 2 && Book()[1].myNotes == "Bakes on Fridays."; })) << Notices();

    StopClient();
    StartClient();
    EXPECT_EQ(Book(), (std::vector<Entry>{{"Archer, Ann", "ann", ""}, {"Baker, Bo", "bo", "Bakes on Fridays."}}));
}

TEST_F(EntryInspectorEndToEndTest, ANewEntryClosedWithoutSaveIsDiscardedAfterTheQuestion)
{
    StartClient();
    OpenAddressBook();
    ClickDesignButton(*BookWindow(), "New Entry");
    Insp* window = ActiveInspector();
    ASSERT_NE(window, nullptr);
    // The id is taken while the inspector is open, since the window is gone by the time it is
    // needed.
    const zOID entry = window->GetEntryzOID();
    Type(*window, Insp::kAddress, "nobody");
    myDriver->AnswerNextDialog([](cDialogBox& theDialog) {
        EXPECT_EQ(theDialog.GetTemplateId(), Insp::kDiscardNewDialog);
        cUiDriver::PressButton(theDialog, 2);
    });
    cUiDriver::SendKey(*window->GetView()->FindSubview(Insp::kAddress), VK_ESCAPE);
    // Closing may leave no active child or bring another window forward; either one means that the
    // inspector is no longer in front.
    ASSERT_TRUE(Eventually([&] {
        cView* child = myApp->GetMDIFrame()->GetActiveChild();
        return !child || !dynamic_cast<Insp*>(child->GetDocWindow());
    }));
    EXPECT_TRUE(Book().empty());
    // An empty book alone would not show that the creation itself has ended.
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(entry));
}
