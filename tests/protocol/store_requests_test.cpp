// Requests and answers that read or change the local store: the update request's content word
// and time, the add request's translated ids and option bit (also for an add held back while the
// translator lets its pairs go), and a list answer applied to a folder.

#include "items/folder.h"
#include "items/item.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_response.h"
#include "protocol/new_zoid_request.h"
#include "protocol/response_waiter.h"
#include "protocol/status_response.h"
#include "store/oid_translator.h"
#include "tests/fixtures/client/recording_circuit.h"
#include "tests/protocol/protocol_fixture.h"
#include "tests/store/object_store_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr zOID kItem{0x01020304u, 4101};      // 04 03 02 01 00 00 05 10
constexpr zOID kFolder{0x0A0B0C0Du, 4101};    // 0D 0C 0B 0A 00 00 05 10

zOID Temporary(uint32_t theNumber) { return zOID(4101, zOID::kTemporaryOrigin, theNumber); }
zOID Child(uint32_t theNumber) { return zOID(theNumber, uint16_t(4101)); }

class StoreRequestsTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        Open();
        zServiceMessage::SetLastNumber(0);
    }
    static zItem& Item(const zOID& theID)
    {
        zItemLocker locker(theID);
        auto* item = locker.GetPtrAs<zItem>();
        EXPECT_NE(item, nullptr);
        return *item;
    }
};

TEST_F(StoreRequestsTest, UpdateRequestAsksForTheMissingContentSinceTheStoredTime)
{
    zItem::Create(kItem, 1);
    zItem& item = Item(kItem);
    item.ChangeFlags(zItem::kContentKinds, true);      // every pod kind exists on the service
    item.ChangeFlags(zItem::kContent200Held, false);
    item.ChangeFlags(zItem::kContent200Held, true);    // ... and kind 0x200 is held here
    item.SetLastModified(cTimeStamp(0x01020304));

    zItemUpdateRequestSM update(kItem, 0x2FC0, 5);
    // Content word: 0x3F for extents 0x0FC0, and the missing 0x100, 0x400, 0x800: 0x0D3F.
    EXPECT_EQ(ToHex(WireBytes(update)), "07 08 01 00 05 00 04 03 02 01 00 00 05 10 04 03 02 01 3F 0D");
    EXPECT_EQ(update.GetExtentBits(), 0x0FC0);
    EXPECT_EQ(update.GetRequestedFlags(), 0x2FC0);
    EXPECT_EQ(update.GetRequestCode(), 5);
}

TEST_F(StoreRequestsTest, AddRequestSendsTranslatedIDsAndMarksLocallyMadeItems)
{
    const zOID made = zItem::Create(zItem::Secondary::Without, 4101, false, 1);
    ASSERT_EQ(made.GetKind(), zOID::kTemporaryKind);
    zOIDTranslator& translator = *zObjectStore::Get()->GetTranslator();
    translator.AddPending(made);
    ASSERT_TRUE(translator.ApplyNewzOID(made, kItem));

    zAddItemToFolderSR add(made, kFolder, zAddItemToFolderSR::kAppend);
    // Both ids as the service knows them; 0x0003: appended, made here.
    EXPECT_EQ(FieldsHex(WireBytes(add), 6), "04 03 02 01 00 00 05 10 0D 0C 0B 0A 00 00 05 10 03 00");

    // An item that came from the service is not marked; the remove request carries no option word.
    const zOID received = Child(77);
    zItem::Create(received, 1);
    Item(received).SetStateFlags(zStorable::kFromService, true);
    zAddItemToFolderAtPositionSR at(received, kItem, Temporary(12345), 0);
    EXPECT_EQ(FieldsHex(WireBytes(at), 6).substr(48, 5), "00 00");
    zRemoveItemFromFolderSR remove(kItem, kFolder);
    EXPECT_EQ(FieldsHex(WireBytes(remove), 6), "04 03 02 01 00 00 05 10 0D 0C 0B 0A 00 00 05 10");
    EXPECT_EQ(remove.GetOptions(), 3);
}

// An add waits while any id is being made permanent. Its own ids are answered first; the last
// answer lets the translator drop their pairs before the add goes: it still sends them permanent.
TEST_F(StoreRequestsTest, AHeldAddSendsThePermanentIdsOfItsAnswersAfterTheirPairsAreGone)
{
    cRecordingCircuit circuit;
    auto sentOf = [&](uint16_t theClassID) {
        std::vector<const cRecordingCircuit::Sent*> sent;
        for (const cRecordingCircuit::Sent& message : circuit.mySent)
            if (message.GetClassID() == theClassID)
                sent.push_back(&message);
        return sent;
    };
    // Each new item asks the service for its id.
    const zOID item = zItem::Create(zItem::Secondary::Without, 4101, false, 1);
    const zOID position = zItem::Create(zItem::Secondary::Without, 4101, false, 1);
    const zOID last = zItem::Create(zItem::Secondary::Without, 4101, false, 1);
    ASSERT_EQ(sentOf(zNewzOIDRequestSR::kClassID).size(), 3u);
    zAddResponseWaiter* waiter = zAddResponseWaiter::AddToFolderOnService(item, kFolder, position);
    ASSERT_NE(waiter, nullptr);
    // The answers as the circuit hands them on: the pair is learned, then the waiters are told.
    auto answer = [&](size_t theAsked, const zOID& thePermanent) {
        zNewzOIDResponseSM response(sentOf(zNewzOIDRequestSR::kClassID)[theAsked]->myMessageNumber, thePermanent, 4101);
        waiter->OnResponse(response);
    };
    answer(0, kItem);
    answer(1, Child(78));
    EXPECT_TRUE(sentOf(zAddItemToFolderAtPositionSR::kClassID).empty()) << "an id is still being made permanent";
    zOIDTranslator& translator = *zObjectStore::Get()->GetTranslator();
    for (uint32_t n = 1; n <= zOIDTranslator::kKeptPairs + 1; ++n)
        translator.LearnPair(Temporary(500000 + n), Child(10000 + n));
    answer(2, Child(79));
    zOID old = item;
    ASSERT_FALSE(old.Translate()) << "the last answer lets the pair go before the add is sent";

    const auto adds = sentOf(zAddItemToFolderAtPositionSR::kClassID);
    ASSERT_EQ(adds.size(), 1u);
    // Item, folder, option word (made here), position: all permanent.
    EXPECT_EQ(FieldsHex(adds[0]->myBytes, 6),
              "04 03 02 01 00 00 05 10 0D 0C 0B 0A 00 00 05 10 01 00 4E 00 00 00 00 00 05 10");
    zStatusResponseSM done = zStatusResponseSM::MakeAnswer(adds[0]->myMessageNumber, 0, kItem);
    waiter->OnResponse(done);   // ends the waiter
}

class ListApplyTest : public StoreRequestsTest {
protected:
    void SetUp() override
    {
        StoreRequestsTest::SetUp();
        zFolder::CreateWithzOID(zItem::Secondary::Without, kFolder);
    }
    static std::vector<zOID> Children()
    {
        zItemLocker locker(kFolder);
        auto* folder = locker.GetPtrAs<zFolder>();
        std::vector<zOID> ids;
        if (folder)
            ids.assign(folder->GetChildList().GetIDs().begin(), folder->GetChildList().GetIDs().end());
        return ids;
    }
};

TEST_F(ListApplyTest, AWholeListIsTakenOverAndThenAnswersNoAddedIDs)
{
    zListContentsSM contents(kFolder, 46);
    for (uint32_t n : {1u, 2u, 3u})
        contents.GetIDs().Append(Child(n));
    EXPECT_EQ(contents.GetAddedIds().GetCount(), 3);
    EXPECT_EQ(contents.GetRemovedIds().GetCount(), 0);
    EXPECT_EQ(contents.GetPositions().GetCount(), 0);
    EXPECT_EQ(contents.ApplyToFolder(), zListResponse::kApplied);
    EXPECT_TRUE(contents.IsApplied());
    EXPECT_EQ(contents.GetAddedIds().GetCount(), 0);
    EXPECT_EQ(Children(), (std::vector<zOID>{Child(1), Child(2), Child(3)}));
}

TEST_F(ListApplyTest, ChangesRemoveThenPlaceAtTheirPositions)
{
    zListContentsSM contents(kFolder, 46);
    for (uint32_t n : {1u, 2u, 3u})
        contents.GetIDs().Append(Child(n));
    contents.ApplyToFolder();

    zListDeltaContentsSM delta(kFolder, 46);
    delta.GetRemovedList().Append(Child(2));
    delta.GetAddedList().Append(Child(9));
    delta.GetPositionList().Append(1);
    delta.ApplyToFolder();
    EXPECT_EQ(Children(), (std::vector<zOID>{Child(9), Child(1), Child(3)}));

    zListDeltaContentsSM appended(kFolder, 46);
    appended.GetAddedList().Append(Child(7));
    EXPECT_EQ(appended.GetPositions().GetCount(), 0);
    appended.ApplyToFolder();
    EXPECT_EQ(Children().back(), Child(7));
}

} // namespace
