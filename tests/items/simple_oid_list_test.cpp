/*
 * Covers the list of object ids and the iterator that edits and walks it. Edits go through the
 * iterator, which also keeps the list's flag word in step when a temporary id is inserted. Tests
 * build a list with ListOf, change it, and compare the outcome as plain numbers through Numbers.
 * The iterator can also step over ids whose objects are not stored, and the list is written and
 * read in both linear forms.
 */
#include "items/simple_oid_list.h"

#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/fixtures/client/test_storable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The second part is the same for all ids made here, so the number alone tells them apart and
// Numbers can leave the rest out.
zOID Id(uint32_t theNumber) { return zOID(theNumber, uint16_t(4101)); }

std::vector<uint32_t> Numbers(const zSimplezOIDList& theList)
{
    std::vector<uint32_t> numbers;
    for (const zOID& id : theList.GetIDs())
        numbers.push_back(id.GetObjectNumber());
    return numbers;
}

// Keeps the given order and any duplicates, which the search test relies on.
zSimplezOIDList ListOf(std::initializer_list<uint32_t> theNumbers)
{
    zSimplezOIDList list;
    for (uint32_t n : theNumbers)
        list.Append(Id(n));
    return list;
}

TEST(SimplezOIDList, InsertGrowsToHalfAgainTheCountPlusOne)
{
    const zSimplezOIDList source = ListOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    zSimplezOIDList list(source);   // a copy holds exactly its ten ids
    EXPECT_EQ(list.GetCapacity(), 10u);
    zSimplezOIDListIterator at(list);
    at.ToEnd();
    at.Insert(Id(11));
    // The eleventh id finds the array full: 10 plus half of 10 plus 1 gives 16.
    EXPECT_EQ(list.GetCapacity(), 16u);
    EXPECT_EQ(at.GetCurrent()->GetObjectNumber(), 11u);
}

TEST(SimplezOIDList, ATemporaryIdSetsTheFlagWordAndClearResetsIt)
{
    zSimplezOIDList list;
    zSimplezOIDListIterator at(list);
    at.Insert(Id(1));
    EXPECT_EQ(list.GetFlags(), 0u);
    at.Insert(zOID(4101, zOID::kTemporaryOrigin, 9));
    EXPECT_EQ(list.GetFlags(), 1u);
    // A copy keeps the flag, so its temporary ids are still translated when it is written.
    zSimplezOIDList copy(list);
    EXPECT_EQ(copy.GetFlags(), 1u);
    list.Clear();
    EXPECT_EQ(list.GetFlags(), 0u);
    // Clear gives up the array as well as the ids.
    EXPECT_EQ(list.GetCapacity(), 0u);
}

TEST(SimplezOIDList, FindSearchesFromTheEnd)
{
    zSimplezOIDList list = ListOf({1, 2, 1, 3});
    zSimplezOIDListIterator at(list);
    at.ToEnd();
    EXPECT_TRUE(at.Find(Id(1)));
    // The id 1 stands at indexes 0 and 2, and the later one is found.
    EXPECT_EQ(at.GetIndex(), 2);
    at.SetPosition(3);
    EXPECT_FALSE(at.Find(Id(7)));
    // A failed search leaves the iterator at 0, which is also a valid hit, so callers must look at
    // the result and not at the index.
    EXPECT_EQ(at.GetIndex(), 0);
}

TEST(SimplezOIDList, WalksBothWays)
{
    zSimplezOIDList list = ListOf({1, 2, 3});
    zSimplezOIDListIterator at(list);
    at.ToEnd();
    EXPECT_TRUE(at.IsDone());
    at.Prev();
    EXPECT_EQ(at.GetCurrent()->GetObjectNumber(), 3u);
    at.First();
    at.Prev();
    // Stepping back from the first id also counts as done, so a backward loop can end on the same
    // test as a forward one.
    EXPECT_TRUE(at.IsDone());
    at.SetPosition(-5);
    EXPECT_EQ(at.GetIndex(), 0);
    at.SetPosition(50);
    // Positions are held between 0 and the count, so 50 becomes 3, one past the last id.
    EXPECT_EQ(at.GetIndex(), 3);
    at.First();
    at.RemoveCurrent();
    EXPECT_EQ(Numbers(list), (std::vector<uint32_t>{2, 3}));
}

TEST(SimplezOIDList, AvailableWalksSkipIdsThatAreNotStored)
{
    ScopedObjectCache cache;
    // Only ids 2 and 4 have objects, so the walks may stop only at indexes 1 and 3.
    cache.Add(Id(2));
    cache.Add(Id(4));
    zSimplezOIDList list = ListOf({1, 2, 3, 4, 5});
    zSimplezOIDListIterator at(list);
    at.FirstAvailable();
    EXPECT_EQ(at.GetIndex(), 1);
    at.NextAvailable();
    EXPECT_EQ(at.GetIndex(), 3);
    at.NextAvailable();
    EXPECT_TRUE(at.IsDone());
    at.LastAvailable();
    EXPECT_EQ(at.GetIndex(), 3);
    at.PrevAvailable();
    EXPECT_EQ(at.GetIndex(), 1);
    EXPECT_TRUE(at.IsCurrentAvailable());
}

TEST(SimplezOIDList, MergeAddsOnlyTheMissingIdsInTheirOrder)
{
    zSimplezOIDList list = ListOf({1, 2});
    zSimplezOIDList other = ListOf({3, 2, 4});
    zSimplezOIDListIterator at(list);
    zSimplezOIDListIterator from(other);
    at.Merge(from);
    EXPECT_EQ(Numbers(list), (std::vector<uint32_t>{1, 2, 3, 4}));
    zSimplezOIDListIterator self(list);
    // Both iterators stand on the same list here. Every id is found already present, so the list
    // does not grow while it is being read.
    at.Merge(self);
    EXPECT_EQ(Numbers(list), (std::vector<uint32_t>{1, 2, 3, 4}));
    // The id 9 is not in the list and is passed over.
    at.RemoveAll(ListOf({4, 1, 9}));
    EXPECT_EQ(Numbers(list), (std::vector<uint32_t>{2, 3}));
}

TEST(SimplezOIDList, PlaceEntriesMovesIdsToTheirTargets)
{
    struct Case {
        const char* myName;
        std::vector<uint32_t> myIDs;
        std::vector<uint16_t> myPositions;
        std::vector<uint32_t> myAfter;
    } cases[] = {
        {"no positions: to the end", {2, 9}, {}, {1, 3, 4, 2, 9}},
        {"first and third", {4, 9}, {1, 3}, {4, 1, 9, 2, 3}},
        {"beyond the count: the end", {1}, {40}, {2, 3, 4, 1}},
        // A target of 0 used to give index -1.
        {"target 0 counts as 1", {3}, {0}, {3, 1, 2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myName);
        zSimplezOIDList list = ListOf({1, 2, 3, 4});
        std::vector<zOID> ids;
        for (uint32_t n : c.myIDs)
            ids.push_back(Id(n));
        zSimplezOIDListIterator at(list);
        // Positions count from 1 and are applied in turn. For "first and third", moving 4 to place
        // 1 gives 4, 1, 2, 3, and the new id 9 at place 3 then gives 4, 1, 9, 2, 3.
        at.PlaceEntries(ids, c.myPositions);
        EXPECT_EQ(Numbers(list), c.myAfter);
    }
}

TEST(SimplezOIDList, RoundTripsInBothForms)
{
    zSimplezOIDList list = ListOf({5, 6, 7});
    list.SetFlags(1);
    for (uint16_t option : {zLinearizer::StoreForm, zLinearizer::WireForm}) {
        SCOPED_TRACE(option);
        zLinearizer out(0, option);
        out.WritezOIDList(list);
        // Three ids take 24 bytes. The form with option 0 has a flag word beside the two-byte
        // count, while the other has the count alone, so the flag comes back as 0 there.
        EXPECT_EQ(out.GetLength(), (option ? 2u : 4u) + 24);
        zDecompressor in(out);
        zSimplezOIDList back;
        in.ReadzOIDList(back);
        EXPECT_EQ(Numbers(back), Numbers(list));
        EXPECT_EQ(back.GetFlags(), option ? 0u : 1u);
    }
}

TEST(SimplezOIDList, RefusesMoreIdsThanItsCountCanHold)
{
    zSimplezOIDList list;
    EXPECT_THROW(list.Reserve(65536), xKesGeneral);
    list.Reserve(65535);
    // Raises the count without inserting, so the next insert is the one that would need a 65536th
    // place.
    list.AddToCount(65535);
    zSimplezOIDListIterator at(list);
    EXPECT_THROW(at.Insert(Id(1)), xKesGeneral);
    EXPECT_EQ(list.GetCount(), 65535u);
}

} // namespace
