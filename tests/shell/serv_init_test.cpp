// The services start-up object over a real store: the folder tree of a new store with its titles,
// designs and protection, what a later start repairs and what it leaves alone, the outgoing mail
// folder's migration (and when it must not run), the task lists with the check-mail task, and the
// controls its factory builds.

#include "items/archive_folder.h"
#include "items/custom_folder.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/mail_box_folder.h"
#include "items/mail_outbox_folder.h"
#include "platform/ui/template_item.h"
#include "shell/serv_init.h"
#include "tasks/task_manager.h"
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Starts the program over one home several times, so a test can change the store and see what the
// next start does with it. Items locked through Lock stay locked until TearDown; the other helpers
// hold a lock only while they read.
class ServInitTest : public ShellTest {
protected:
    // The home is kept, so the new session opens the store the last one left. TearDown releases
    // myLockers, so a pointer taken from Lock before this call must not be used after it.
    void Restart(const std::string& theProfile = {})
    {
        TearDown();
        Start(theProfile);
    }

    // The locker is kept in myLockers, so the pointer outlasts this call. The price is that the
    // item's lock count stays raised until TearDown.
    template <class T = zItem>
    T* Lock(const zOID& theID)
    {
        myLockers.emplace_back(theID);
        return myLockers.back().GetPtrAs<T>();
    }
    // A missing item and one without children both give an empty list.
    std::vector<zOID> ChildrenOf(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        return theItem ? theItem->GetChildIDs() : std::vector<zOID>();
    }
    std::string TitleOf(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        // The title is copied into a string while the item is still locked, for View refers to
        // text the item holds.
        return theItem ? std::string(theItem->GetTitle().View()) : "<absent>";
    }
    void TearDown() override
    {
        // The locks must go before the base class ends the session and with it the store they
        // refer to. Restart comes through here as well.
        myLockers.clear();
        ShellTest::TearDown();
    }

    std::vector<zItemLocker> myLockers;
};

TEST_F(ServInitTest, ANewStoreGetsTheWholeFolderTreeWithTitlesDesignsAndProtection)
{
    Start();
    // The store makes the desktop itself, with children of its own; the system folders go first.
    std::vector<zOID> theDesktop = ChildrenOf(kDesktopzOID);
    // Without this check, resize would pad a shorter list with default ids and the comparison
    // would fail less clearly.
    ASSERT_GE(theDesktop.size(), 4u);
    theDesktop.resize(4);
    EXPECT_EQ(theDesktop, (std::vector<zOID>{kInboxFolderzOID, kArchiveFolderzOID, kCustomFolderzOID, kListFolderzOID}));
    EXPECT_EQ(ChildrenOf(kInboxFolderzOID), (std::vector<zOID>{kMailTopFolderzOID, kDownloadsFolderzOID}));
    EXPECT_EQ(ChildrenOf(kMailTopFolderzOID), (std::vector<zOID>{kMailDraftsFolderzOID, kMailOutgoingFolderzOID,
                                                                  kMailSentFolderzOID, kPersonalAddressBookzOID}));
    // A design of -1 means that the design is not compared, as for The List and the Inbox.
    struct Case {
        zOID id;
        const char* title;
        int32_t design;
        uint16_t classId;
    };
    const Case kCases[] = {
        {kListFolderzOID, "The List", -1, 75},
        {kCustomFolderzOID, "Custom", 35, 2182},
        {kArchiveFolderzOID, "Archives", 26, 2180},
        {kMailDraftsFolderzOID, "Drafts", 24, 2169},
        {kMailOutgoingFolderzOID, "Outgoing Mail", 24, 2181},
        {kMailSentFolderzOID, "Sent Mail", 24, 2169},
        {kPersonalAddressBookzOID, "Personal Address Book", 22, 122},
        {kMailTopFolderzOID, "Mail", 24, 2170},
        {kDownloadsFolderzOID, "Downloads", 24, 2177},
        {kInboxFolderzOID, "Inbox", -1, 76},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.title);
        zItem* theItem = Lock(c.id);
        ASSERT_NE(theItem, nullptr);
        EXPECT_EQ(theItem->GetTitle().View(), c.title);
        EXPECT_EQ(theItem->GetClassID(), c.classId);
        if (c.design >= 0) {
            EXPECT_EQ(theItem->GetDesignID(), c.design);
        }
    }
    EXPECT_EQ(Lock(kMailTopFolderzOID)->GetProtectionLevel(0), 1);
    EXPECT_EQ(Lock(kDownloadsFolderzOID)->GetProtectionLevel(0), 1);
    EXPECT_TRUE(Lock(kCustomFolderzOID)->IsExplicitProtection());

    auto* theTaskList = Lock<zSMTaskManager>(kTaskManagerzOID);
    ASSERT_NE(theTaskList, nullptr);
    ASSERT_EQ(theTaskList->GetTaskCount(), 1u);
    EXPECT_EQ(theTaskList->GetToken(0).GetTaskzOID(), kCheckMailTaskzOID);
    EXPECT_TRUE(kCheckMailTaskzOID.IsInStore());
    EXPECT_TRUE(kSystemTaskManagerzOID.IsInStore());
    // One of these locks is the test's own, taken by Lock above and still held in myLockers; the
    // second must come from the services.
    EXPECT_GE(kTaskManagerzOID.GetLockCount(), 2u) << "the task lists stay locked while the services run";
}

TEST_F(ServInitTest, ALaterStartRepairsWhatItMustAndRewritesNoTitle)
{
    Start();
    {
        zItem* theArchive = Lock(kArchiveFolderzOID);
        theArchive->SetTitle("My Old Things");
        // Design 0 is what marks the archive as needing repair. The repair sets both values again,
        // so the new title is lost with it: "My Old Things" becomes "Archives" and 0 becomes 26.
        theArchive->SetDesignID(0);
        zItem* theCustom = Lock(kCustomFolderzOID);
        theCustom->SetTitle("Mine");
        // Custom keeps its design, so its title must survive while the cleared flag is set again.
        // The Inbox below gets a new title only and must keep it.
        theCustom->SetExplicitProtectionFlag(false);
        Lock(kInboxFolderzOID)->SetTitle("Post");
    }
    Restart();
    EXPECT_EQ(TitleOf(kArchiveFolderzOID), "Archives") << "an archive without a design is repaired";
    EXPECT_EQ(Lock(kArchiveFolderzOID)->GetDesignID(), 26);
    EXPECT_EQ(TitleOf(kCustomFolderzOID), "Mine");
    EXPECT_TRUE(Lock(kCustomFolderzOID)->IsExplicitProtection()) << "set again at every start";
    EXPECT_EQ(TitleOf(kInboxFolderzOID), "Post");
    const std::vector<zOID> theDesktop = ChildrenOf(kDesktopzOID);
    for (const zOID& theFolder : {kInboxFolderzOID, kArchiveFolderzOID, kCustomFolderzOID, kListFolderzOID})
        EXPECT_EQ(std::count(theDesktop.begin(), theDesktop.end(), theFolder), 1) << "nothing is added twice";
    EXPECT_TRUE(kCheckMailTaskzOID.IsInStore());
    ASSERT_NE(Lock<zSMTaskManager>(kTaskManagerzOID), nullptr);
    // The list already held the check-mail task from the first start, so a second start must leave
    // the count at 1.
    EXPECT_EQ(Lock<zSMTaskManager>(kTaskManagerzOID)->GetTaskCount(), 1u);
}

TEST_F(ServInitTest, AStoreWithAnInboxGetsNoMailFolderEvenWhenOneIsMissing)
{
    Start();
    // The Inbox stays in the store, and its presence alone decides that no mail folder is made,
    // even with one gone.
    kMailSentFolderzOID.DeleteFromStore(zOID::Removal::WithItem);
    ASSERT_FALSE(kMailSentFolderzOID.IsInStore());
    Restart();
    EXPECT_FALSE(kMailSentFolderzOID.IsInStore()) << "the mail folders are made only with the Inbox";
}

// Builds a store with an outgoing folder of the earlier kind and leaves it to the next start to
// convert. The helpers then tell whether the folder changed class and whether each child still has
// exactly one parent.
class MigrationTest : public ServInitTest {
protected:
    // Replaces Outgoing Mail by a mail box of the earlier kind that holds two documents.
    void MakeOldOutgoingFolder()
    {
        Start();
        {
            zItemLocker theMail(kMailTopFolderzOID);
            auto* theMailFolder = theMail.GetPtrAs<zFolder>();
            // The folder is taken out of Mail before it is deleted, so Mail does not go on naming
            // an item that is gone. The inner block unlocks Mail before the deletion.
            theMailFolder->RemoveChild(kMailOutgoingFolderzOID);
        }
        kMailOutgoingFolderzOID.DeleteFromStore(zOID::Removal::WithItem);
        // The old kind of folder is made under the same id, so to the next start it is the
        // outgoing folder, only with another class.
        zMailBoxFolder::CreateWithzOID(kMailOutgoingFolderzOID, zMailBoxFolder::kClassID);
        {
            zItemLocker theOld(kMailOutgoingFolderzOID);
            auto* theFolder = theOld.GetPtrAs<zFolder>();
            theFolder->SetTitle("Out Tray");
            theFolder->SetDesignID(24);
            for (const char* theTitle : {"first letter", "second letter"}) {
                const zOID theChild = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
                zItemLocker theLocker(theChild);
                theLocker.GetPtrAs<zItem>()->SetTitle(theTitle);
                theFolder->AddChild(theChild, kEndPositionzOID, 1);
                myChildren.push_back(theChild);
            }
            zItemLocker theMail(kMailTopFolderzOID);
            // It goes back at the end, after Drafts, Sent Mail and the address book. That way,
            // finding it right after the drafts later shows that the migration placed it there.
            theMail.GetPtrAs<zFolder>()->AddChild(kMailOutgoingFolderzOID, kEndPositionzOID, 1);
        }
        {
            zItemLocker theDownloads(kDownloadsFolderzOID);
            // Level 2 gives the second migration step something to lower; a new store has level 1
            // already.
            theDownloads.GetPtrAs<zItem>()->SetProtectionLevel({2, 0});
        }
    }
    uint16_t ClassOf(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        // Class 0 stands for an item that is not there.
        return theLocker.GetPtr() ? theLocker.GetPtr()->GetClassID() : 0;
    }
    bool IsOnlyIn(const zOID& theChild, const zOID& theFolder)
    {
        zItemLocker theLocker(theChild);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        // False for a missing item, and also when a second folder holds the child, so a child that
        // was added to the new folder but left in the old one is noticed.
        return theItem && theItem->GetParentCount() == 1 && theItem->GetParents().Get(0) == theFolder;
    }

    // Filled by MakeOldOutgoingFolder, which only appends; a test that calls it twice has to clear
    // the list in between.
    std::vector<zOID> myChildren;
};

TEST_F(MigrationTest, AnOutgoingFolderOfTheEarlierKindBecomesAnOutboxWithItsTitleDesignAndChildren)
{
    // A missing key and a value other than 0 must both let the migration run.
    for (const char* theProfile : {"", "[SERVICES]\nMigrateInbox=7\n"}) {
        SCOPED_TRACE(*theProfile ? theProfile : "no key");
        MakeOldOutgoingFolder();
        Restart(theProfile);
        EXPECT_EQ(ClassOf(kMailOutgoingFolderzOID), zMailOutboxFolder::kClassID);
        EXPECT_EQ(TitleOf(kMailOutgoingFolderzOID), "Out Tray");
        EXPECT_EQ(Lock(kMailOutgoingFolderzOID)->GetDesignID(), 24);
        std::vector<zOID> theChildren = ChildrenOf(kMailOutgoingFolderzOID);
        // Both lists are sorted, so the test asks for the same children and not for the same
        // order.
        std::sort(theChildren.begin(), theChildren.end());
        std::vector<zOID> theExpected = myChildren;
        std::sort(theExpected.begin(), theExpected.end());
        EXPECT_EQ(theChildren, theExpected);
        for (const zOID& theChild : myChildren) {
            EXPECT_TRUE(theChild.IsInStore()) << "no child is lost";
            EXPECT_TRUE(IsOnlyIn(theChild, kMailOutgoingFolderzOID));
        }
        const std::vector<zOID> theMail = ChildrenOf(kMailTopFolderzOID);
        ASSERT_GE(theMail.size(), 2u);
        EXPECT_EQ(theMail[0], kMailDraftsFolderzOID);
        EXPECT_EQ(theMail[1], kMailOutgoingFolderzOID) << "right after the drafts";
        EXPECT_EQ(std::count(theMail.begin(), theMail.end(), kMailOutgoingFolderzOID), 1);
        EXPECT_EQ(Lock(kDownloadsFolderzOID)->GetProtectionLevel(0), 1) << "a level 2 downloads folder is lowered to 1";
        // Each pass needs a new store. The session ends and the application object is destroyed
        // first, so nothing still uses the files when the home is emptied, and myChildren drops
        // ids that belonged to the old store.
        TearDown();
        myApp.reset();
        myChildren.clear();
        for (const auto& theEntry : std::filesystem::directory_iterator(myHome.GetPath()))
            std::filesystem::remove_all(theEntry.path());
    }
}

TEST_F(MigrationTest, MigrateInboxZeroSwitchesBothStepsOff)
{
    MakeOldOutgoingFolder();
    Restart("[SERVICES]\nMigrateInbox=0\n");
    EXPECT_EQ(ClassOf(kMailOutgoingFolderzOID), zMailBoxFolder::kClassID);
    EXPECT_EQ(ChildrenOf(kMailOutgoingFolderzOID).size(), 2u);
    // The class and the two children show that the first step was skipped, the level still at 2
    // that the second was.
    EXPECT_EQ(Lock(kDownloadsFolderzOID)->GetProtectionLevel(0), 2);
}

// Deleting and remaking a folder that another folder also holds would leave that folder naming
// something else: such a folder and its children stay as they are.
TEST_F(MigrationTest, AnOutgoingFolderThatAnotherFolderAlsoHoldsIsLeftWithItsChildren)
{
    MakeOldOutgoingFolder();
    {
        zItemLocker theArchive(kArchiveFolderzOID);
        // Adds a second parent: the folder is now held by both Mail and Archives, which is the
        // condition that stops the migration.
        theArchive.GetPtrAs<zFolder>()->AddChild(kMailOutgoingFolderzOID, kNullzOID, 1);
    }
    Restart();
    EXPECT_EQ(ClassOf(kMailOutgoingFolderzOID), zMailBoxFolder::kClassID);
    EXPECT_EQ(ChildrenOf(kMailOutgoingFolderzOID).size(), 2u);
    for (const zOID& theChild : myChildren)
        EXPECT_TRUE(IsOnlyIn(theChild, kMailOutgoingFolderzOID));
    const std::vector<zOID> theMail = ChildrenOf(kMailTopFolderzOID);
    EXPECT_EQ(std::count(theMail.begin(), theMail.end(), kMailOutgoingFolderzOID), 1);
}

TEST_F(ServInitTest, ItsFactoryBuildsItsOwnClassesAndLeavesOthersToTheNextObject)
{
    Start();
    cWindowTemplate theTemplate;
    // The template, control and item are filled in by hand in place of a loaded dialog template.
    // The item only points to the other two, so they must live as long as it is used.
    cWindowTemplate::Control theControl;
    cTemplateItem theItem;
    theItem.myTemplate = &theTemplate;
    theItem.myControl = &theControl;
    theItem.myParent = myApp->GetMainWindow();
    theItem.myRect = cRect(0, 0, 40, 12);
    auto* theObject = myApp->GetStartupObject(zzKesApp::ServInit);
    theControl.myClassName = "zTimeField";
    // The caller owns the control that comes back. As a local it is destroyed at the end of the
    // body, before TearDown ends the session its parent window belongs to.
    std::unique_ptr<cObject> theField(theObject->CreateControl(theItem, 0));
    EXPECT_NE(theField, nullptr);
    theControl.myClassName = "zSomethingElse";
    // A null result for an unknown class name is what lets the next start-up object try it.
    EXPECT_EQ(theObject->CreateControl(theItem, 0), nullptr);
}

}   // namespace
