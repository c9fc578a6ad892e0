// The folder logs behind delta lists: a child list that changed in the store without its log (a
// crash between the two writes) is logged at the next start, and changes older than the history
// kept are pruned, after which a delta from before them is answered with the whole list. Changes
// are appended to the book's file, a batch of them in one write, and a last line cut short by a
// stop is dropped.

#include "tests/localservice/local_service_fixture.h"

#include "localservice/folder_book.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "store/object_cache.h"

#include <ctime>

namespace {

constexpr uint16_t kChildren = 46;

// The ids of the book's own tests: a folder (0) and its children.
zOID BookId(uint32_t theNumber) { return zOID(20'000u + theNumber, uint16_t(4101)); }

TEST_F(LocalServiceTest, AChildListChangedWithoutItsLogIsLoggedAtTheNextStart)
{
    std::map<std::string, zOID> ids = Seed({
        {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
        {"top/10-news/folder.txt", "Title: News\n"},
        {"top/20-storms.article", "Title: Spring Storms\n"},
        {"top/30-rain.article", "Title: More Rain\n"},
    });
    const zOID news = ids.at("top/10-news");
    const zOID rain = ids.at("top/30-rain.article");
    const uint32_t seeded = uint32_t(std::time(nullptr));
    {
        // Rain moves into News in the store alone, as if the service stopped before its log.
        lsServiceStore store(lsServiceStore::StoreDirectory(myService.GetRoot()));
        zItemLocker top(kSuperFolderzOID);
        zItemLocker newsFolder(news);
        ASSERT_TRUE(top.GetPtrAs<zFolder>()->RemoveChild(rain));
        newsFolder.GetPtrAs<zFolder>()->AdoptChild(rain, kEndPositionzOID);
        zHashTable::GetTable()->WriteBackChanged();
    }
    StartService();
    lsWireClient client;
    LogIn(client);
    struct Case {
        zOID myFolder;
        std::vector<zOID> myAdded;
        std::vector<zOID> myRemoved;
    };
    for (const Case& c : {Case{news, {rain}, {}}, Case{kSuperFolderzOID, {}, {rain}}}) {
        zListDeltaRequestSR since(c.myFolder, kChildren, seeded);
        client.Send(kHome, since);
        std::unique_ptr<zListDeltaContentsSM> delta = Expect<zListDeltaContentsSM>(client);
        ASSERT_TRUE(delta);
        std::vector<zOID> added, removed;
        for (uint16_t i = 0; i < delta->GetAddedIds().GetCount(); ++i)
            added.push_back(delta->GetAddedIds()[i]);
        for (uint16_t i = 0; i < delta->GetRemovedIds().GetCount(); ++i)
            removed.push_back(delta->GetRemovedIds()[i]);
        EXPECT_EQ(added, c.myAdded);
        EXPECT_EQ(removed, c.myRemoved);
    }
    // Before the horizon (the seeding), the whole list.
    zListDeltaRequestSR early(news, kChildren, seeded - 3600);
    client.Send(kHome, early);
    std::unique_ptr<zListContentsSM> whole = Expect<zListContentsSM>(client);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetIDs().GetCount(), 1u);
}

TEST(FolderBookTest, PruningMovesTheHorizonUpAndKeepsWhoAddedWhat)
{
    cTempHome home;
    const zOID folder = BookId(0);
    const zOID byMember = BookId(1);
    const zOID byEditor = BookId(2);
    const zOID removed = BookId(3);
    {
        lsFolderBook book = lsFolderBook::Load(home.GetPath());
        book.AddFolder(folder, lsFolderBook::Access::Contribute, 1000);
        book.SetKnownChildren(folder, {removed});
        ASSERT_TRUE(book.Record(folder, lsFolderBook::Change::Added, byMember, 2000, "demo"));
        ASSERT_TRUE(book.Record(folder, lsFolderBook::Change::Removed, removed, 2500));
        ASSERT_TRUE(book.Record(folder, lsFolderBook::Change::Added, byEditor, 4000));
        EXPECT_EQ(book.Prune(3000), 1u);   // the remove; the member's add is kept for its owner
        ASSERT_TRUE(book.Save());
    }
    const lsFolderBook book = lsFolderBook::Load(home.GetPath());
    const std::vector<zOID> children{byMember, byEditor};
    EXPECT_FALSE(book.GetDelta(folder, 2999, children));   // below the horizon: the whole list
    const std::optional<lsFolderBook::Delta> delta = book.GetDelta(folder, 3000, children);
    ASSERT_TRUE(delta);
    ASSERT_EQ(delta->myAdded.size(), 1u);
    EXPECT_EQ(delta->myAdded[0], (std::pair<uint16_t, zOID>{2, byEditor}));
    EXPECT_TRUE(book.IsAddedBy(folder, byMember, "DEMO"));
    // What the log left is read back: the store agrees, so a start logs nothing.
    lsFolderBook again = lsFolderBook::Load(home.GetPath());
    EXPECT_EQ(again.Reconcile(folder, children, 5000), 0u);
}

TEST(FolderBookTest, ChangesAreAppendedAndReadBackAndALastLineCutShortIsDropped)
{
    cTempHome home;
    const zOID folder = BookId(0), first = BookId(1), second = BookId(2), third = BookId(3);
    std::string written;
    {
        lsFolderBook book = lsFolderBook::Load(home.GetPath());
        book.AddFolder(folder, lsFolderBook::Access::Contribute, 1000);
        book.SetKnownChildren(folder, {first});
        ASSERT_TRUE(book.Record(folder, lsFolderBook::Change::Added, second, 2000, "demo"));
        written = home.ReadFile("folders.txt");
        ASSERT_TRUE(book.Record(folder, lsFolderBook::Change::Removed, first, 2500));
        const std::string appended = home.ReadFile("folders.txt");
        EXPECT_EQ(appended.substr(0, written.size()), written) << "the change is appended, the rest left as it was";
        written = appended;
    }
    // What a start finds: the log and the children the appended changes left.
    auto expectBook = [&](const lsFolderBook& theBook, const std::vector<zOID>& theChildren) {
        const std::optional<lsFolderBook::Delta> delta = theBook.GetDelta(folder, 1000, theChildren);
        ASSERT_TRUE(delta);
        EXPECT_EQ(delta->myRemoved, std::vector<zOID>{first});
        EXPECT_TRUE(theBook.IsAddedBy(folder, second, "demo"));
        lsFolderBook copy = theBook;
        EXPECT_EQ(copy.Reconcile(folder, theChildren, 5000), 0u);
    };
    std::string problem;
    expectBook(lsFolderBook::Load(home.GetPath(), &problem), {second});
    EXPECT_EQ(problem, "");

    // A stop while the third add was appended: the part written is no change.
    // Ids as the book writes them: the folder's stands second on its "F" line.
    const std::string key = written.substr(2, written.find(' ', 2) - 2);
    const std::string thirdKey = key.substr(0, key.size() - 1) + "3";
    home.WriteFile("folders.txt", written + "E+ " + key + " 3000 added " + thirdKey.substr(0, thirdKey.size() - 1));
    {
        lsFolderBook book = lsFolderBook::Load(home.GetPath(), &problem);
        EXPECT_NE(problem.find("folders.txt"), std::string::npos) << problem;
        expectBook(book, {second});
        EXPECT_EQ(home.ReadFile("folders.txt"), written) << "cut off the file";
        ASSERT_TRUE(book.Record(folder, lsFolderBook::Change::Added, third, 3000, "second"));
    }
    expectBook(lsFolderBook::Load(home.GetPath()), {second, third});
    EXPECT_TRUE(lsFolderBook::Load(home.GetPath()).IsAddedBy(folder, third, "second"));
}

TEST(FolderBookTest, ABatchWritesItsChangesAtItsCommitAndAFolderMadeInItWithThem)
{
    cTempHome home;
    const zOID folder = BookId(0), child = BookId(1), made = BookId(2);
    lsFolderBook book = lsFolderBook::Load(home.GetPath());
    book.AddFolder(folder, lsFolderBook::Access::Contribute, 1000);
    ASSERT_TRUE(book.Save());
    const std::string before = home.ReadFile("folders.txt");
    {
        lsFolderBook::Batch batch(book);
        ASSERT_TRUE(book.Record(folder, lsFolderBook::Change::Added, child, 2000, "demo"));
        ASSERT_TRUE(book.Record(folder, lsFolderBook::Change::Added, made, 2000, "demo"));
        book.AddFolder(made, lsFolderBook::Access::Contribute, 2000);
        EXPECT_EQ(home.ReadFile("folders.txt"), before) << "nothing written before the commit";
        ASSERT_TRUE(batch.Commit());
    }
    const lsFolderBook again = lsFolderBook::Load(home.GetPath());
    ASSERT_NE(again.Find(made), nullptr);
    EXPECT_TRUE(again.IsAddedBy(folder, child, "demo"));
    EXPECT_TRUE(again.IsAddedBy(folder, made, "demo"));
    ASSERT_NE(again.Find(folder), nullptr);
    EXPECT_EQ(again.Find(folder)->myLog.size(), 2u) << "each change once";
}

} // namespace
