/*
 * Follows storable objects through their linear forms, their state word, cloning and the live
 * count. An object is linearized in store or wire form and rebuilt by CreateStorable, and the
 * state it ends up with depends on which form it was read from. Tests on refused input compare the
 * live count before and after, so an object left behind by a failed read would show. The cloning
 * tests work on objects held by the fixture's cache.
 */
#include "items/storable.h"

#include "platform/frame/kes_general.h"
#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/oid_pair.h"
#include "store/linearizer.h"
#include "store/linearizer_settings.h"
#include "tests/fixtures/client/kes_error_code.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/client/test_storable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A transferable with its own request code, as service requests have.
class RequestLike : public zTransferable {
    OV_CLASS(RequestLike, zTransferable)
    uint16_t GetClassID() const override { return 2084; }
    // Differs from the code 4 that TestStorable writes, so the tagged output shows whose code was
    // used.
    uint16_t GetRequestCode() const override { return 6; }
};

// Gives each test an object cache of its own and restores the linearizer settings afterwards.
class StorableTest : public ::testing::Test {
protected:
    // Get() hands out a reference to shared settings, so a change left in place would carry over
    // into later tests.
    void TearDown() override { zLinearizerSettings::Get() = mySaved; }

    zLinearizerSettings mySaved = zLinearizerSettings::Get();
    ScopedObjectCache myCache;
};

TEST_F(StorableTest, StoreFormHeadIsClassIdZoidVersionAndState)
{
    TestStorable object(zOID::FromHalves(0x04030201, 0x08070605));
    object.myNumber = 0x0A0B0C0D;
    zLinearizer out;
    object.Linearize(out);
    // Numbers are written low byte first: the class id 2200 is 0x0898 and appears as 98 08. The
    // head takes 14 bytes, of which the last two are the state 0x22.
    EXPECT_EQ(HexOf(out), "98 08 01 02 03 04 05 06 07 08 01 00 22 00 "   // class id, zOID, version, state
                          "00 00 0D 0C 0B 0A 00 00 00 00 00 00");          // part, number, title, list
    EXPECT_EQ(zStorable::PeekzOID(out.GetBuffer(), out.GetLength()), object.GetzOID());
}

TEST_F(StorableTest, WireFormLeavesOutTheStateAndLeadsWithTheRequestCodeOnlyUnderThePriorityTag)
{
    TestStorable object(zOID(7u, uint16_t(4101)));
    zLinearizer plain(0, zLinearizer::WireForm);
    plain.SetPriorityTag(false);
    object.Linearize(plain);
    EXPECT_EQ(ToHex(plain.GetBuffer(), 12), "98 08 07 00 00 00 00 00 05 10 01 00");
    // A head of 12 bytes, then part, number, empty title and empty list. The store form is two
    // bytes longer because of the state.
    EXPECT_EQ(plain.GetLength(), 12u + 2 + 4 + 2 + 2);

    zLinearizer tagged(0, zLinearizer::WireForm);
    tagged.SetPriorityTag(true);
    object.Linearize(tagged);
    // The request code 4 comes ahead of the class id 98 08.
    EXPECT_EQ(ToHex(tagged.GetBuffer(), 4), "04 00 98 08");

    RequestLike request;
    zLinearizer requestOut(0, zLinearizer::WireForm);
    requestOut.SetPriorityTag(true);
    request.Linearize(requestOut);
    EXPECT_EQ(HexOf(requestOut), "06 00 24 08");

    zLinearizer stored;
    stored.SetPriorityTag(true);
    request.Linearize(stored);
    // The tag is set here too, but the store form writes no request code, so the class id 2084
    // (0x0824) stands alone.
    EXPECT_EQ(HexOf(stored), "24 08");
}

TEST_F(StorableTest, StateWordFollowsWhereTheObjectCameFrom)
{
    TestStorable fresh(zOID(7u, uint16_t(4101)));
    EXPECT_EQ(fresh.GetState(), 0x22);
    // Turns on 0x08 and, as a side effect, the changed bit 0x04, which takes the state from 0x22
    // to 0x2E.
    fresh.SetStateFlags(zStorable::kMarkChanged, true);
    fresh.myTitle = "title";

    zLinearizer stored;
    fresh.Linearize(stored);
    zDecompressor fromStore(stored);
    auto readBack = CreateStorable(fromStore);
    auto* copy = dynamic_cast<TestStorable*>(readBack.get());
    ASSERT_NE(copy, nullptr);
    // Reading from the store drops the changed bit and adds the record bit, since the object now
    // matches a stored record: 0x2E becomes 0x3A.
    EXPECT_EQ(copy->GetState(), (0x2E & ~0x04) | 0x10);
    EXPECT_EQ(copy->myTitle, "title");
    EXPECT_EQ(fromStore.GetVersion(), 1u);

    TestStorable::Register(true);
    zLinearizer wire(0, zLinearizer::WireForm);
    fresh.Linearize(wire);
    zDecompressor fromService(wire);
    auto received = CreateStorable(fromService);
    // The wire form carries no state, so the sender's 0x08 is not seen. The object starts from
    // 0x22 and gains the service bit 0x01.
    EXPECT_EQ(static_cast<zStorable*>(received.get())->GetState(), 0x23);
}

TEST_F(StorableTest, SetStateFlagsMarksChangedUnlessTheMaskIsTheChangeOrRecordBit)
{
    struct Case {
        uint16_t myMask;
        bool myOn;
        uint16_t myAfter;
    } cases[] = {
        {0x10, true, 0x32},   // the record bit alone marks nothing
        {0x08, true, 0x2E},   // any other change marks 0x04
        {0x04, true, 0x26},
        {0x20, true, 0x22},   // no change, no mark
        {0x02, false, 0x24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myMask);
        TestStorable object(zOID(1u, uint16_t(4101)));
        // The call returns the state from before the change. In the last case 0x22 loses 0x02 and
        // gains the changed mark 0x04, which gives 0x24.
        EXPECT_EQ(object.SetStateFlags(c.myMask, c.myOn), 0x22);
        EXPECT_EQ(object.GetState(), c.myAfter);
    }
}

TEST_F(StorableTest, GrowthReserveIsHalfTheRecordUnlessFromTheService)
{
    TestStorable object(zOID(1u, uint16_t(4101)));
    // Half is rounded down, so 101 gives 50.
    EXPECT_EQ(object.GetGrowthReserve(101), 50u);
    object.SetStateFlags(zStorable::kFromService, true);
    EXPECT_EQ(object.GetGrowthReserve(101), 0u);
}

TEST_F(StorableTest, AnObjectFromTheServiceWithALocalIdIsRefused)
{
    TestStorable::Register(true);
    // One local and one temporary id: neither kind is accepted on an object that arrives in wire
    // form.
    for (const zOID& id : {zOID::Local(4101, 200), zOID(4101, zOID::kTemporaryOrigin, 5)}) {
        SCOPED_TRACE(id.FormatHex().GetText());
        TestStorable object(id);
        zLinearizer wire(0, zLinearizer::WireForm);
        object.Linearize(wire);
        zDecompressor in(wire);
        const uint32_t live = zStorable::GetLiveCount();
        EXPECT_EQ(KesErrorCodeOf([&] { CreateStorable(in); }), zDecompressor::kMalformed);
        EXPECT_EQ(zStorable::GetLiveCount(), live);
    }
}

TEST_F(StorableTest, ATruncatedRecordBuildsNothing)
{
    TestStorable object(zOID(9u, uint16_t(4101)));
    object.myTitle = "a title";
    zLinearizer stored;
    object.Linearize(stored);
    // Tries each cut from no bytes to one byte short. The full length is left out because that
    // record is complete.
    for (uint32_t length = 0; length < stored.GetLength(); ++length) {
        SCOPED_TRACE(length);
        zDecompressor in(stored.GetBuffer(), length, zLinearizer::StoreForm);
        const uint32_t live = zStorable::GetLiveCount();
        EXPECT_EQ(KesErrorCodeOf([&] { CreateStorable(in); }), zDecompressor::kMalformed);
        EXPECT_EQ(zStorable::GetLiveCount(), live);
    }
}

TEST_F(StorableTest, CopyStateToCarriesTheRecordBitAndMarksTheCopyChanged)
{
    TestStorable stored(zOID(1u, uint16_t(4101)));
    stored.SetStateFlags(zStorable::kHasRecord, true);
    TestStorable received(zOID(1u, uint16_t(4101)));
    received.SetStateFlags(zStorable::kFromService, true);
    // Setting the service bit has just marked the object changed. Clearing that mark leaves 0x23,
    // so the 0x04 expected below can come only from CopyStateTo.
    received.SetStateFlags(zStorable::kChanged, false);
    stored.CopyStateTo(received);
    EXPECT_EQ(received.GetState(), 0x23 | 0x10 | 0x04);
}

TEST_F(StorableTest, CloneIsStoredUnderItsNewIdAsANewObject)
{
    TestStorable* source = myCache.Add(zOID(40u, uint16_t(4101)));
    source->myTitle = "original";
    // Set on the source so that its absence from the clone means something.
    source->SetStateFlags(zStorable::kHasRecord, true);
    const uint16_t sourceState = source->GetState();

    const zOID copyID = zOID::Local(4101, 900);
    source->CloneAs(copyID, nullptr);

    EXPECT_EQ(source->GetzOID(), zOID(40u, uint16_t(4101)));
    // Cloning must leave the source's id and state as they were.
    EXPECT_EQ(source->GetState(), sourceState);
    zItemLocker locker(copyID);
    auto* copy = locker.GetPtrAs<TestStorable>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->myTitle, "original");
    EXPECT_FALSE(copy->HasState(zStorable::kHasRecord));
    // The clone's own lock was given back: only this locker holds it.
    EXPECT_EQ(copyID.GetLockCount(), 1u);
}

TEST_F(StorableTest, CloneRefersToTheCopiesOfTheObjectsCopiedWithIt)
{
    TestStorable* source = myCache.Add(zOID(42u, uint16_t(4101)));
    source->myChildren.Append(zOID(50u, uint16_t(4101)));
    source->myChildren.Append(zOID(51u, uint16_t(4101)));
    zOIDPairCollection pairs;
    // Only child 50 is given a copy. The clone therefore refers to 950 in its place, while 51 has
    // no pair and is kept as it is.
    pairs.AddPair(zOID(50u, uint16_t(4101)), zOID::Local(4101, 950));

    source->CloneAs(zOID::Local(4101, 901), &pairs);

    zItemLocker locker(zOID::Local(4101, 901));
    auto* copy = locker.GetPtrAs<TestStorable>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->myChildren[0], zOID::Local(4101, 950));
    EXPECT_EQ(copy->myChildren[1], zOID(51u, uint16_t(4101)));
    // The translation applies to the clone's list alone.
    EXPECT_EQ(source->myChildren[0], zOID(50u, uint16_t(4101)));
}

TEST_F(StorableTest, AddingAPartThatIsCachedAlreadyRaises)
{
    myCache.Add(zOID(41u, uint16_t(4101)));
    EXPECT_NE(KesErrorCodeOf([&] { zStorable::AddToStore(std::make_unique<TestStorable>(zOID(41u, uint16_t(4101)))); }), 0);
    // The refused object does not replace or join the one already cached.
    EXPECT_EQ(myCache->GetObjectCount(), 1u);
}

TEST_F(StorableTest, LiveCountFollowsConstructionAndDestruction)
{
    const uint32_t before = zStorable::GetLiveCount();
    {
        TestStorable a(zOID(1u, uint16_t(1)));
        // The copy constructor has to count as well, or the two destructors would take the count
        // below its starting value.
        TestStorable b(a);
        EXPECT_EQ(zStorable::GetLiveCount(), before + 2);
    }
    EXPECT_EQ(zStorable::GetLiveCount(), before);
}

TEST_F(StorableTest, SendingWithoutACircuitIsTheNotConnectedError)
{
    TestStorable object(zOID(1u, uint16_t(4101)));
    // States the condition that the expected error depends on.
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(KesErrorCodeOf([&] { object.Send(nullptr, 1); }), zTransferable::kNotConnected);
}

} // namespace
