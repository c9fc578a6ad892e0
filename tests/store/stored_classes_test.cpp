// Every class the store writes reads back after a restart, and a copy from the service replaces
// the stored item only when it should.
#include "items/extended_attribute_list.h"
#include "items/folder.h"
#include "items/folder_secondary.h"
#include "items/item_secondary.h"
#include "items/item_surrogate.h"
#include "items/null_item.h"
#include "store/data_recovery.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/oid_translator.h"
#include "store/persistent_store.h"
#include "store/pod.h"
#include "store/to_be_deleted_list.h"
#include "tests/store/object_store_fixture.h"

#include <map>
#include <set>

namespace {

class StoredClassesTest : public ObjectStoreTest {};

TEST_F(StoredClassesTest, EveryRecordReadsBackThroughTheConstructorTableAfterReopen)
{
    // A folder with a secondary record, an item surrogate, the null item and two pods are made
    // here; the other classes expected below must come from opening the store or as a by-product
    // of these calls.
    Open();
    const zOID folder(0x3100u, uint16_t(4101));
    zFolder::CreateWithzOID(zItem::Secondary::With, folder);
    {
        zItemLocker item(folder);
        item.GetPtrAs<zItem>()->SetKeywords("alpha beta");
    }
    zItemSurrogate::EnsureForItem(zOID(0x3101u, uint16_t(4101)));
    zNullItem::Create();
    zPodInfo info;
    CreatePod(folder, zPod::kPlainContent, info);   // in memory
    // Set between the two CreatePod calls, so the first pod keeps its plain form and the second
    // gets a file. With the setting moved above both, only one of the two pod forms would be read
    // back.
    zObjectStoreSettings::Get().myMinSPodFileSize = 0;
    CreatePod(folder, zPod::kPlainContent, info);   // a file pod
    Reopen();

    // Every key of every index file, read from its record as a restart reads it.
    std::set<uint16_t> classes;
    zGlobalKeyIterator keys;
    while (keys.Next()) {
        SCOPED_TRACE(std::string(keys.GetzOID().FormatHex().View()) + " part " + std::to_string(keys.GetPart()));
        std::unique_ptr<zStorable> object;
        // A throwing load leaves object null, so the failure is reported with its trace and the
        // next line then ends the test instead of dereferencing null.
        EXPECT_NO_THROW(object = zObjectStore::Get()->GetPersistentStore().LoadAt(keys.GetAddress()));
        ASSERT_NE(object, nullptr);
        // A record repeats the id and part of the index key that leads to it; a difference means
        // that the key points at another object's record.
        EXPECT_EQ(object->GetzOID(), keys.GetzOID());
        EXPECT_EQ(object->GetPartNumber(), keys.GetPart());
        classes.insert(object->GetClassID());
    }
    const std::set<uint16_t> written = {zFolder::kFolderType,      zFolderSecondary::kClassID,     zItemSurrogate::kClassID,
                                        zNullItem::kClassID,       zPod::kClassID,                 zOIDTranslator::kClassID,
                                        zToBeDeletedList::kClassID, zGlobalData::kClassID,         zExtendedAttributeList::kClassID};
    // The sets must be equal, so both a missing class and an extra one fail. A class newly written
    // on this path has to be added to the list above.
    EXPECT_EQ(classes, written);

    // The secondary attributes come back through the item.
    zItemLocker item(folder);
    const cDynString* keywords = item.GetPtrAs<zItem>()->GetKeywords();
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->View(), "alpha beta");
    // Folders, the system folders among them, keep their records under the folder record's class.
    for (const zOID& id : {folder, kDesktopzOID}) {
        zItemLocker record(id, kSecondaryIndex);
        EXPECT_NE(record.GetPtrAs<zFolderSecondary>(), nullptr);
    }
}

// A folder's secondary record that the service sends under the folder's class is taken, and gives
// its folder the secondary extent.
TEST_F(StoredClassesTest, AFolderRecordFromTheServiceIsTaken)
{
    Open();
    const zOID folder(0x3300u, uint16_t(4101));
    // Created without a secondary record, so the keywords found at the end can only have come from
    // the received one.
    zFolder::CreateWithzOID(zItem::Secondary::Without, folder);
    zFolderSecondary record(folder);
    record.SetKeywords("from the service");
    zLinearizer wire(0, zLinearizer::WireForm);
    record.Linearize(wire);
    zDecompressor source(wire);
    std::unique_ptr<zTransferable> made = CreateStorable(source);
    ASSERT_NE(dynamic_cast<zFolderSecondary*>(made.get()), nullptr);
    // Ownership passes from made to received through release(); the check above has already shown
    // that there is an object of the expected class to hand over.
    std::unique_ptr<zStorable> received(dynamic_cast<zStorable*>(made.release()));
    EXPECT_EQ(zHashTable::GetTable()->AddReceivedObject(std::move(received)), 0);
    // Closing and opening again makes the checks below read what was written, not the object that
    // was just handed in.
    Reopen();
    zItemLocker item(folder);
    // The flag belongs to the folder's own record, so taking the secondary record must also have
    // changed and written the primary one.
    EXPECT_TRUE(item.GetPtrAs<zItem>()->HasFlag(zItem::kSecondaryHeld));
    const cDynString* keywords = item.GetPtrAs<zItem>()->GetKeywords();
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->View(), "from the service");
}

// A stored folder and copies of it that arrive from the service in wire form.
class ReceivedCopyTest : public ObjectStoreTest {
protected:
    static constexpr zOID kFolder{0x3200u, 4101};

    // Leaves the folder stored with the given stamp and title "stored", which StoredTitle later
    // tells apart from the "received" of a copy.
    void Store(uint32_t theStamp, bool theChangedLocally, bool theHoldsOutgoingMail)
    {
        zFolder::CreateWithzOID(zItem::Secondary::Without, kFolder);
        zItemLocker item(kFolder);
        auto* folder = item.GetPtrAs<zFolder>();
        folder->SetTitle("stored");
        folder->SetLastModified(cTimeStamp(theStamp));
        if (theHoldsOutgoingMail)
            folder->AddChild(kMailOutgoingFolderzOID, kNullzOID);
        // Comes last, so that the case's value stands whatever the setters above do to the flag.
        folder->SetStateFlags(zStorable::kChangedLocally, theChangedLocally);
    }
    // Answers what AddReceivedObject answered.
    static int Receive(uint32_t theStamp)
    {
        zFolder copy(kFolder);
        copy.SetTitle("received");
        copy.SetLastModified(cTimeStamp(theStamp));
        zLinearizer wire(0, zLinearizer::WireForm);
        copy.Linearize(wire);
        zDecompressor source(wire);
        std::unique_ptr<zTransferable> made = CreateStorable(source);
        std::unique_ptr<zStorable> received(dynamic_cast<zStorable*>(made.release()));
        return zHashTable::GetTable()->AddReceivedObject(std::move(received));
    }
    static std::string StoredTitle()
    {
        zItemLocker item(kFolder);
        // The title is copied into a string, since the locker lets go of the item on return.
        return std::string(item.GetPtrAs<zItem>()->GetTitle().View());
    }
};

TEST_F(ReceivedCopyTest, ANewerCopyReplacesTheStoredItemAndAnOtherDoesNot)
{
    struct Case {
        const char* name;
        uint32_t received;
        bool changedLocally, holdsOutgoingMail;
        int answer;
        const char* title;
    };
    // The stored stamp is 1000 in each case. A copy stamped 1000 is not newer and is refused,
    // while one stamped 500 still wins over an item marked as changed locally. Holding the
    // outgoing mail folder outweighs the stamp: even 2000 is refused.
    const Case cases[] = {
        {"newer", 2000, false, false, 0, "received"},
        {"as old", 1000, false, false, 1, "stored"},
        {"older", 500, false, false, 1, "stored"},
        {"older, stored changed locally", 500, true, false, 0, "received"},
        {"newer, stored holds the outgoing mail folder", 2000, false, true, 1, "stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Store(1000, c.changedLocally, c.holdsOutgoingMail);
        Reopen();
        EXPECT_EQ(Receive(c.received), c.answer);
        Reopen();
        EXPECT_EQ(StoredTitle(), c.title);
        // The cases share one id, so the folder is deleted before the next case's Store creates it
        // again.
        zHashTable::GetTable()->DeletePart(kFolder, kPrimaryIndex);
        Close();
    }
}

} // namespace
