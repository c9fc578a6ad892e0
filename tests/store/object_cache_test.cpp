/*
 * Checks zHashTable, the process-wide table of cached objects, whose entries are found by id and
 * part. FindEntry can create a placeholder without an object, and plain lookups must treat that as
 * absent. The tests also cover removing entries during a walk with zHashTableIter. GetTable must
 * give null before and after a table's life, so a table left behind by one test would disturb the
 * next.
 */
#include "store/object_cache.h"

#include "tests/fixtures/client/test_storable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ObjectCache, ThereIsOneProcessWideTableWhileItLives)
{
    EXPECT_EQ(zHashTable::GetTable(), nullptr);
    {
        zHashTable table(16);
        EXPECT_EQ(zHashTable::GetTable(), &table);
        EXPECT_EQ(table.GetBucketCount(), 128u);   // the hash yields 0..127
    }
    EXPECT_EQ(zHashTable::GetTable(), nullptr);
}

TEST(ObjectCache, APlaceholderIsFoundOnlyWhenCreationIsAsked)
{
    ScopedObjectCache cache;
    const zOID id(10u, uint16_t(4101));
    EXPECT_EQ(cache->FindEntry(id, 0, false), nullptr);
    zCacheEntry* placeholder = cache->FindEntry(id, 0, true);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->IsNew());
    EXPECT_EQ(placeholder->GetzOID(), id);
    // The entry now exists but has no object, so a lookup without creation still finds nothing.
    // Asking for creation again returns the same placeholder, not a second one.
    EXPECT_EQ(cache->FindEntry(id, 0, false), nullptr);
    EXPECT_EQ(cache->FindEntry(id, 0, true), placeholder);
    EXPECT_FALSE(cache->IsInStore(id, 0));
    EXPECT_EQ(placeholder->Lock(), nullptr);
    // Lock gave no object, but the call still has to be paired with Unlock.
    placeholder->Unlock();
}

TEST(ObjectCache, PartsOfOneIdAreEntriesOfTheirOwn)
{
    ScopedObjectCache cache;
    const zOID id(11u, uint16_t(4101));
    TestStorable* item = cache.Add(id, kPrimaryIndex);
    TestStorable* secondary = cache.Add(id, kSecondaryIndex);
    EXPECT_EQ(cache->FindCached(id, kPrimaryIndex)->GetObject(), item);
    EXPECT_EQ(cache->FindCached(id, kSecondaryIndex)->GetObject(), secondary);
    EXPECT_EQ(cache->FindCached(id, kFirstPodIndex), nullptr);
    EXPECT_EQ(cache->GetObjectCount(), 2u);
    EXPECT_FALSE(cache->IsChanged(id, kPrimaryIndex));
    // Marks one part as changed through its object; the check before it shows that a new entry
    // starts unchanged.
    item->SetStateFlags(zStorable::kMarkChanged, true);
    EXPECT_TRUE(cache->IsChanged(id, kPrimaryIndex));
}

TEST(ObjectCache, IteratorVisitsEveryEntryAndRemovesAsItGoes)
{
    ScopedObjectCache cache;
    std::set<uint32_t> added;
    // The hash yields 128 values at most, so 300 entries must share buckets and removal is also
    // tried among neighbours.
    for (uint32_t n = 1; n <= 300; ++n) {
        cache.Add(zOID(n, uint16_t(4101)));
        added.insert(n);
    }
    std::set<uint32_t> seen;
    zHashTableIter walk(*cache);
    while (zCacheEntry* entry = walk.Next()) {
        // The number is noted before RemoveCurrent, because the entry must not be used after its
        // removal. The walk must still reach all 300 entries while the 150 even ones go.
        seen.insert(entry->GetzOID().GetObjectNumber());
        if (entry->GetzOID().GetObjectNumber() % 2 == 0)
            walk.RemoveCurrent();
    }
    EXPECT_EQ(seen, added);
    EXPECT_EQ(cache->GetObjectCount(), 150u);
    zHashTableIter again(*cache);
    uint32_t left = 0;
    while (zCacheEntry* entry = again.Next()) {
        EXPECT_EQ(entry->GetzOID().GetObjectNumber() % 2, 1u);
        ++left;
    }
    EXPECT_EQ(left, 150u);
}

} // namespace
