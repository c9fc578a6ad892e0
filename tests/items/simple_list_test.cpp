/*
 * Exercises the typed simple lists and their iterators, first through edits at an iterator's index
 * and then through the linear form. An iterator stands on an index from 0 up to the count, where
 * the count itself means past the end. Growth, the 16-bit count limit and the exchange of arrays
 * between two lists are checked through the capacity and count that each step leaves behind.
 */
#include "items/simple_list.h"

#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/linear_bytes.h"
#include "tests/fixtures/client/test_storable.h"

#include <gtest/gtest.h>

namespace {

TEST(SimpleList, AFullListGrowsByEightSlots)
{
    // A capacity of 0 makes the empty list full at once, so the first insert grows it from 0 to 8
    // and the ninth from 8 to 16.
    ListOfUSHORT list(0);
    IterOfUSHORT at(list);
    EXPECT_TRUE(at.IsListFull());
    at.Insert(uint16_t(1));
    EXPECT_EQ(list.GetCapacity(), 8u);
    for (uint16_t i = 2; i <= 9; ++i) {
        // Insert leaves the iterator on the new element, so without this step each number would
        // land in front of the one before it and Get(8) would give 1.
        at.ToEnd();
        at.Insert(i);
    }
    EXPECT_EQ(list.GetCapacity(), 16u);
    EXPECT_EQ(list.GetCount(), 9u);
    EXPECT_EQ(list.Get(8), 9u);
}

TEST(SimpleList, IteratorInsertsAtItsIndexAndRemovesThere)
{
    ListOfULONG list(4);
    list.Append(10);
    list.Append(30);
    IterOfULONG at(list);
    at.Next();
    at.Insert(20u);
    EXPECT_EQ(at.GetCurrent(), 20u);
    at.Next();
    // The iterator is at index 2, on 30. Removing this last element leaves the index equal to the
    // count, which is what IsDone reports.
    at.RemoveCurrent();
    EXPECT_TRUE(at.IsDone());
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.Get(0), 10u);
    EXPECT_EQ(list.Get(1), 20u);
    at.RemoveCurrent();   // past the end: nothing
    EXPECT_EQ(list.GetCount(), 2u);
    at.Prev();
    at.Prev();
    // The index goes 2, 1, 0 and then stays at 0 instead of wrapping.
    at.Prev();
    EXPECT_EQ(at.GetIndex(), 0u);
    at.SetIndex(99);
    EXPECT_EQ(at.GetIndex(), 2u);
}

TEST(SimpleList, EditsDoNotMarkTheOwnerChanged)
{
    ScopedObjectCache cache;
    const zOID owner(3u, uint16_t(4101));
    TestStorable* object = cache.Add(owner);
    ListOfzOID parents;
    {
        // The iterator holds one lock on the owner while it lives, so the block has to end before
        // the count can return to 0.
        IterOfzOID at(parents, owner, kPrimaryIndex);
        EXPECT_EQ(owner.GetLockCount(), 1u);
        at.Insert(zOID(8u, uint16_t(4101)));
        at.RemoveCurrent();
    }
    EXPECT_EQ(owner.GetLockCount(), 0u);
    EXPECT_EQ(object->GetState(), zStorable::kNewState);
}

TEST(SimpleList, LinearFormsAreACountAndTheElements)
{
    ListOfULONG longs;
    longs.Append(0x01020304);
    ListOfUSHORT shorts;
    shorts.Append(0xAABB);
    shorts.Append(1);
    ListOfzOID ids;
    ids.Append(zOID::FromHalves(1, 2));
    ListOfzSOID parts;
    parts.Append(zSOID{zOID::FromHalves(3, 4), 5});
    struct Case {
        const char* myName;
        zSimpleList& myList;
        const char* myBytes;
    } cases[] = {
        {"ULONG", longs, "01 00 04 03 02 01"},
        {"USHORT", shorts, "02 00 BB AA 01 00"},
        {"zOID, no flag word", ids, "01 00 01 00 00 00 02 00 00 00"},
        {"zSOID", parts, "01 00 03 00 00 00 04 00 00 00 05 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myName);
        zLinearizer out;
        // Values go out low byte first after a two-byte count, so 0x01020304 becomes 04 03 02 01.
        out.WriteValueList(c.myList);
        EXPECT_EQ(HexOf(out), c.myBytes);
    }

    for (auto& c : cases) {
        SCOPED_TRACE(c.myName);
        const auto bytes = HexBytes(c.myBytes);
        zDecompressor in(bytes.data(), uint32_t(bytes.size()), 0);
        // Taken before Clear, which empties the very list that is then read back.
        const uint16_t count = c.myList.GetCount();
        c.myList.Clear();
        in.ReadValueList(c.myList);
        EXPECT_EQ(c.myList.GetCount(), count);
        EXPECT_TRUE(in.IsAtEnd());
        zLinearizer again;
        again.WriteValueList(c.myList);
        EXPECT_EQ(HexOf(again), c.myBytes);
    }
}

TEST(SimpleList, ElementWriterGrowsTheLinearizerOnceForTheWholeList)
{
    ListOfULONG list;
    for (uint32_t i = 0; i < 100; ++i)
        list.Append(i);
    zLinearizer out;   // 32 bytes
    out.WriteValueList(list);
    // Two count bytes plus 100 elements of 4 bytes.
    EXPECT_EQ(out.GetLength(), 402u);
    EXPECT_EQ(out.GetCapacity(), 400u + 4 + 1024);
}

TEST(SimpleList, NoListPassesSixteenBitsOfCount)
{
    ListOfUSHORT list;
    EXPECT_THROW(list.SetCapacity(65536), xKesGeneral);
    list.SetCapacity(65535);
    list.SetCount(65535);
    EXPECT_THROW(list.Append(1), xKesGeneral);
    EXPECT_EQ(list.GetCount(), 65535u);
    // Each element takes 10 bytes, so 6554 of them pass 65536 by 4 although the count itself still
    // fits in 16 bits.
    ListOfzSOID big(6554);   // 65540 bytes: sized in full width
    EXPECT_EQ(big.GetCapacity(), 6554u);
}

TEST(SimpleList, TakeContentsSwapsTheArrays)
{
    ListOfULONG a;
    a.Append(1);
    a.Append(2);
    ListOfULONG b(20);
    // The old array of b, empty with 20 slots, ends up in a.
    b.TakeContents(a);
    EXPECT_EQ(b.GetCount(), 2u);
    EXPECT_EQ(b.Get(1), 2u);
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(a.GetCapacity(), 20u);
}

} // namespace
