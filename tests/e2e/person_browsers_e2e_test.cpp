// The address book's and the member directory's windows, the real client against the real local
// service, driven by clicks on their design's buttons: Search Directory fetches the member
// directory once and opens it in its own browser; Add to Address Book follows the selection and
// copies the selected members; New Message writes to the selected entries.

#include "browsers/address_book_browser.h"
#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_row.h"
#include "browsers/folder_viewer.h"
#include "browsers/member_directory_browser.h"
#include "messaging/addr_book_entry.h"
#include "messaging/address_book.h"
#include "messaging/mail_msg.h"
#include "shell/kes_app.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"

namespace {

// Walks one path through two windows: from the address book to the member directory, back to the
// book with a copied member, and on to a new message. The static helpers turn an item's ID into
// its laid out folder viewer, then into the browser active inside it, then into row titles or a
// click on a row. The steps build on one another: the message has an addressee only because the
// directory's second member was copied into the book first. The book's browser and window are
// referred to again at the end, so they must stay open throughout.
constexpr uint16_t kOpenAddressBook = 8485;

class PersonBrowsersEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        std::map<std::string, std::string> tree = kNewsTree;
        tree["members/demo.member"] = lsLocalServiceProcess::MemberFile("demo");
        // The name fields give this member a title of its own, "Second, Sam", by which the test
        // finds its row, and the display name "Sam Second" expected in the message.
        tree["members/second.member"] =
            lsLocalServiceProcess::MemberFile("second", "FirstName: Sam\nLastName: Second\nCountry: Norway\n");
        Seed(tree);
        StartService();
    }

    // Gives null while the window is missing, while its first viewer is of another kind and while
    // the layout is unfinished, so it can be polled until the window is ready for clicks.
    static zVWFolder* FolderViewer(const zOID& theFolder)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theFolder);
        auto* viewer = director ? dynamic_cast<zVWFolder*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE) ? viewer : nullptr;
    }
    // The cast also checks which browser the folder chose: a window with another kind of active
    // browser counts as not open.
    template <class Browser>
    static Browser* BrowserOf(const zOID& theFolder)
    {
        zVWFolder* viewer = FolderViewer(theFolder);
        return viewer ? dynamic_cast<Browser*>(viewer->FindActiveBrowser()) : nullptr;
    }
    static std::vector<std::string> Rows(zVWBrowser& theBrowser)
    {
        std::vector<std::string> titles;
        zBrowserGrid* grid = theBrowser.GetGridWidget();
        // Without a grid or navigator the loop runs over an empty vector, so a window still being
        // built reads as having no rows.
        for (const zBrowserRow* row : grid && grid->GetNavigator() ? grid->GetNavigator()->GetRows()
                                                                   : std::vector<zBrowserRow*>{}) {
            zItemLocker locker(row->GetzOID());
            auto* item = locker.GetPtrAs<zItem>();
            titles.emplace_back(item ? std::string(item->GetTitle().View()) : "?");
        }
        return titles;
    }
    void ClickRow(zVWBrowser& theBrowser, int32_t theRow)
    {
        zBrowserGrid& grid = *theBrowser.GetGridWidget();
        const cRect rect = grid.GetCellRect(0, theRow);
        // The click falls on the vertical middle of the row: a cell with top 32 and height 16 is
        // clicked at y = 40.
        cUiDriver::Click(grid, cPoint(40, rect.GetTop() + rect.GetHeight() / 2));
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    zVWAddressBookBrowser& OpenAddressBook()
    {
        myApp->HandleCommand(kOpenAddressBook, nullptr, 1);
        // EXPECT rather than ASSERT, because a function that returns a reference cannot use the
        // ASSERT macros, which return void.
        EXPECT_TRUE(Eventually([] { return BrowserOf<zVWAddressBookBrowser>(kPersonalAddressBookzOID) != nullptr; }))
            << Notices();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return *BrowserOf<zVWAddressBookBrowser>(kPersonalAddressBookzOID);
    }
    static std::vector<std::string> BookEntries()
    {
        std::vector<std::string> names;
        for (const zOID& child : ChildrenOf(kPersonalAddressBookzOID)) {
            zItemLocker locker(child);
            if (auto* entry = locker.GetPtrAs<zAddrBookEntry>())
                names.push_back(entry->GetTitle().Std() + " <" + entry->GetAddress().Std() + ">");
        }
        return names;
    }
};

}   // namespace

TEST_F(PersonBrowsersEndToEndTest, TheDirectoryOpensFromTheBookAndItsMembersAreCopiedAndWrittenTo)
{
    StartClient();
    zVWAddressBookBrowser& book = OpenAddressBook();
    zVWFolder& bookWindow = *FolderViewer(kPersonalAddressBookzOID);
    for (const char* label : {"New Entry", "Search Directory", "New Message"})
        EXPECT_TRUE(DesignButton(bookWindow, label)->IsEnabled()) << label;

    // Search Directory: the directory is not here yet, so it is asked for and opens when it has
    // come.
    ClickDesignButton(bookWindow, "Search Directory");
    // Waiting for both rows, not just for the browser, keeps the row search below from reading a
    // half-filled list.
    ASSERT_TRUE(Eventually([] {
        auto* directory = BrowserOf<zVWMemberDirectoryBrowser>(kMemberDirectorySerfzOID);
        return directory && Rows(*directory).size() == 2;
    })) << Notices() << myService.ReadLog();
    EXPECT_FALSE(book.IsRequestPending());
    zVWMemberDirectoryBrowser& directory = *BrowserOf<zVWMemberDirectoryBrowser>(kMemberDirectorySerfzOID);
    zVWFolder& directoryWindow = *FolderViewer(kMemberDirectorySerfzOID);
    ASSERT_TRUE(myDriver->RunUntilIdle());

    // Add to Address Book follows the selection.
    EXPECT_FALSE(DesignButton(directoryWindow, "Add to Address Book")->IsEnabled());
    const std::vector<std::string> members = Rows(directory);
    // The row is looked up by title, so the test does not depend on the directory's order. If the
    // title is missing, find gives the end, second becomes 2 and the assertion stops the test
    // before a click.
    const int32_t second = int32_t(std::find(members.begin(), members.end(), "Second, Sam") - members.begin());
    ASSERT_LT(second, 2) << members[0] << " / " << members[1];
    ClickRow(directory, second);
    EXPECT_TRUE(DesignButton(directoryWindow, "Add to Address Book")->IsEnabled());
    ClickDesignButton(directoryWindow, "Add to Address Book");
    // The whole list is compared, so copying the unselected demo member too would fail here.
    EXPECT_EQ(BookEntries(), std::vector<std::string>{"Second, Sam <second>"});

    // New Message in the book writes to the selected entry.
    ASSERT_TRUE(Eventually([&] { return Rows(book).size() == 1; })) << Notices();
    ClickRow(book, 0);
    // Counted before the click, so that the message's window can be told from those already open.
    const size_t windows = myApp->GetDocWindowCount();
    ClickDesignButton(bookWindow, "New Message");
    zVWMessage* writing = WaitForNewMessageWindow(windows);
    ASSERT_NE(writing, nullptr);
    zItemLocker locker(writing->GetItemzOID());
    ASSERT_NE(locker.GetPtrAs<zMailMsg>(), nullptr);
    EXPECT_EQ(locker.GetPtrAs<zMailMsg>()->GetToDisplay().Std(), "Sam Second");
}
