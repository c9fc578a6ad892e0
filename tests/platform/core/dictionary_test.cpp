#include "platform/core/dictionary.h"

#include "platform/core/dictionary_iterator.h"
#include "platform/core/dyn_string.h"
#include "platform/core/hash_dictionary.h"
#include "platform/core/integer.h"
#include "platform/core/object_list.h"
#include "tests/fixtures/core/counted_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The number keys of a dictionary in its iteration order.
std::vector<uint32_t> NumbersInOrder(const cDictionary& theDictionary)
{
    std::vector<uint32_t> numbers;
    cDictionaryIterator it(theDictionary);
    while (it.Step())
        numbers.push_back(it.HasNumberKey() ? it.GetNumber() : static_cast<uint32_t>(static_cast<cInteger*>(it.GetKey())->GetValue()));
    return numbers;
}

TEST(Dictionary, IteratesBucketByBucketInInsertionOrder)
{
    // With 17 buckets: 17 and 0 share bucket 0; 18, 1 and 35 bucket 1.
    cDictionary d;
    for (uint32_t n : {18u, 1u, 17u, 35u, 0u})
        d.Insert(n, nullptr);
    EXPECT_EQ(NumbersInOrder(d), (std::vector<uint32_t>{17, 0, 18, 1, 35}));

    // A removal keeps the order of the rest; an insertion goes to the end of its bucket.
    EXPECT_TRUE(d.Remove(1u));
    d.Insert(1u, nullptr);
    EXPECT_EQ(NumbersInOrder(d), (std::vector<uint32_t>{17, 0, 18, 35, 1}));
}

TEST(Dictionary, TheSameHistoryGivesTheSameOrderWhateverTheBucketCount)
{
    // Command keys hash as (command id << 16) | type code.
    const std::vector<std::pair<uint16_t, uint16_t>> history = {
        {513, 440}, {514, 441}, {513, 456}, {8658, 441}, {516, 440}, {514, 440}, {257, 456}};
    for (uint32_t buckets : {17u, 20u, 50u, 150u, 200u}) {
        SCOPED_TRACE(buckets);
        cHashDictionary a(buckets), b(buckets);
        for (auto [command, type] : history) {
            uint32_t hash = (uint32_t(command) << 16) | type;
            a.Insert(new cInteger(int32_t(hash)), nullptr);
            b.Insert(new cInteger(int32_t(hash)), nullptr);
        }
        EXPECT_EQ(a.GetBucketCount(), buckets);
        auto order = NumbersInOrder(a);
        EXPECT_EQ(order, NumbersInOrder(b));
        // Bucket order, then insertion order within a bucket.
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LE(order[i - 1] % buckets, order[i] % buckets);
    }
}

TEST(Dictionary, FindsObjectKeysByHashThenEquality)
{
    cDeletionTally tally;
    cDictionary d;
    cInteger one(1), two(2);
    // Keys 1 and 2 under the same hash: equality tells them apart.
    auto* key1 = new cCounted(tally, 1, 1);
    auto* key2 = new cCounted(tally, 2, 2);
    key1->SetHash(5);
    key2->SetHash(5);
    d.Insert(key1, &one);
    d.Insert(key2, &two);

    cCounted probe(tally, 9, 2);
    probe.SetHash(5);
    EXPECT_EQ(d.Find(probe), &two);
    EXPECT_EQ(d.FindKey(probe), key2);
    probe.SetHash(6);   // equal, but not under that hash
    EXPECT_EQ(d.Find(probe), nullptr);
    EXPECT_FALSE(d.IncludesKey(probe));
    EXPECT_EQ(d.Size(), 2u);
}

TEST(Dictionary, NumberKeysAndObjectKeysNeverMatchEachOther)
{
    cDictionary d;
    cInteger value(0);
    d.Insert(new cInteger(5), &value);
    EXPECT_FALSE(d.IncludesKey(5u));
    d.Insert(5u, &value);
    EXPECT_TRUE(d.IncludesKey(5u));
    EXPECT_TRUE(d.IncludesKey(cInteger(5)));
    EXPECT_TRUE(d.Remove(5u));
    EXPECT_TRUE(d.IncludesKey(cInteger(5)));
}

TEST(Dictionary, InsertUnderAGivenHash)
{
    // Names entered under their string's hash are found through a temporary string of the name.
    cDictionary names(200);
    cInteger id(4);
    auto* name = new cDynString("aidTitle");
    names.Insert(name, &id, name->Hash());
    EXPECT_EQ(names.Find(cDynString("aidTitle")), &id);
    EXPECT_EQ(names.Find(cDynString("aidtitle")), nullptr);
}

TEST(Dictionary, HoldsSeveralAssociationsUnderOneKey)
{
    cInteger first(1), second(2), third(3), elsewhere(4);
    cDictionary d;
    d.Insert(8295u, &first);
    d.Insert(8u, &elsewhere);
    d.Insert(8295u, &second);
    d.Insert(8295u, &third);

    EXPECT_EQ(d.Find(8295u), &first);
    cObjectList all;
    EXPECT_EQ(d.FindAll(8295u, all), 3);
    ASSERT_EQ(all.GetCount(), 3);
    EXPECT_EQ(all[0], &first);
    EXPECT_EQ(all[1], &second);
    EXPECT_EQ(all[2], &third);

    // One association by its value, then all that are left under the key.
    EXPECT_TRUE(d.RemoveAssociation(8295u, &second));
    EXPECT_FALSE(d.RemoveAssociation(8295u, &second));
    EXPECT_EQ(d.RemoveAllOf(8295u), 2);
    EXPECT_EQ(d.Size(), 1u);
    EXPECT_EQ(d.Find(8u), &elsewhere);
}

TEST(Dictionary, KeepsTheKeysItIsGivenAndDeletesValuesOnlyWhenAsked)
{
    cDeletionTally tally;
    auto* keptValue = new cCounted(tally, 101);
    auto* leftValue = new cCounted(tally, 103);
    {
        cDictionary d;
        d.Insert(new cCounted(tally, 1), keptValue);
        d.Insert(new cCounted(tally, 2), new cCounted(tally, 102));
        d.Insert(new cCounted(tally, 3), leftValue);

        EXPECT_TRUE(d.Remove(cCounted(tally, 91, 1)));   // the key goes, the value stays
        EXPECT_EQ(tally.DeletionsOf(1), 1);
        EXPECT_EQ(tally.DeletionsOf(101), 0);
        EXPECT_TRUE(d.Remove(cCounted(tally, 92, 2), cDictionary::kDeleteKeyAndValue));
        EXPECT_EQ(tally.DeletionsOf(2), 1);
        EXPECT_EQ(tally.DeletionsOf(102), 1);
        EXPECT_FALSE(d.Remove(cCounted(tally, 93, 2), cDictionary::kDeleteKeyAndValue));
    }
    // The destructor deletes the keys still there but not their values.
    EXPECT_EQ(tally.DeletionsOf(3), 1);
    EXPECT_EQ(tally.DeletionsOf(103), 0);
    delete keptValue;
    delete leftValue;
}

TEST(Dictionary, DeleteAllDeletesEveryKeyAndValueOnce)
{
    cDeletionTally tally;
    cDictionary d;
    auto* shared = new cCounted(tally, 100);
    auto* selfKeyed = new cCounted(tally, 3);
    d.Insert(new cCounted(tally, 1), shared);
    d.Insert(new cCounted(tally, 2), shared);   // one value under two keys
    d.Insert(selfKeyed, selfKeyed);             // a key that is its own value
    d.Insert(7u, new cCounted(tally, 107));
    d.DeleteAll();

    EXPECT_TRUE(d.IsEmpty());
    for (int id : {1, 2, 3, 100, 107})
        EXPECT_EQ(tally.DeletionsOf(id), 1) << id;
}

TEST(Dictionary, RemovingByTheStoredKeyItselfIsSafe)
{
    cDeletionTally tally;
    cDictionary d;
    auto* key = new cCounted(tally, 1);
    d.Insert(key, nullptr);
    d.Insert(new cCounted(tally, 2, 1), nullptr);   // a second association under an equal key
    EXPECT_EQ(d.RemoveAllOf(*key), 2);              // the probe is among the keys deleted
    EXPECT_EQ(tally.Total(), 2);
}

TEST(Dictionary, BothNamesWork)
{
    cHashDictionary hashed;
    cDictionary& base = hashed;
    base.Insert(1u, nullptr);
    EXPECT_EQ(hashed.Size(), 1u);
    EXPECT_EQ(hashed.GetBucketCount(), 17u);
    EXPECT_STREQ(hashed.GetClassName(), "cHashDictionary");
    EXPECT_TRUE(hashed.IsKindOf(cDictionary::ClassRecord()));
}

TEST(Dictionary, AWalkThatRemovesAsItGoesStaysInsideTheDictionary)
{
    // Not a supported use; it must still not read outside the buckets.
    cDictionary d(2);
    for (uint32_t n = 0; n < 10; ++n)
        d.Insert(n, nullptr);
    cDictionaryIterator it(d);
    int steps = 0;
    while (it.Step() && steps < 20) {
        d.Remove(it.GetNumber());
        ++steps;
    }
    EXPECT_LE(steps, 10);
    EXPECT_TRUE(it.IsDone());
}

TEST(Integer, EqualsAndOrdersByValue)
{
    cDeletionTally tally;
    cCounted notAnInteger(tally, 5);
    EXPECT_TRUE(cInteger(5).IsEqual(cInteger(5)));
    EXPECT_FALSE(cInteger(5).IsEqual(cInteger(6)));
    EXPECT_FALSE(cInteger(5).IsEqual(notAnInteger));
    EXPECT_EQ(cInteger(-1).Compare(cInteger(1)), -1);
    EXPECT_EQ(cInteger(7).Compare(cInteger(7)), 0);
    EXPECT_EQ(cInteger(-1).Hash(), 0xFFFFFFFFu);
}

} // namespace
