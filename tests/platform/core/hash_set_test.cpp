/*
 * Tests a hash set that holds either objects or plain numbers, together with the iterator that
 * walks it. Members are matched by equality and not by address, so the tests look up and remove
 * with separate probe objects. cCounted reports its deletion to a tally under its id, which shows
 * whether the set, the caller or nobody deleted a given object.
 */
#include "platform/core/hash_set.h"

#include "platform/core/integer.h"
#include "platform/core/set_iterator.h"
#include "tests/fixtures/core/counted_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Step has to come before the first GetNumber, because the iterator starts in front of the first
// member. The numbers come out in the set's own order, unsorted.
std::vector<uint32_t> NumbersOf(const cHashSet& theSet)
{
    std::vector<uint32_t> numbers;
    cSetIterator it(theSet);
    while (it.Step()) {
        EXPECT_TRUE(it.IsNumber());
        numbers.push_back(it.GetNumber());
    }
    return numbers;
}

TEST(HashSet, HoldsEachEqualMemberOnce)
{
    cDeletionTally tally;
    // The second argument is the id used in the tally and the third decides equality, so a and
    // twinOfA are equal members with different ids.
    cCounted a(tally, 1, 7), twinOfA(tally, 2, 7), b(tally, 3, 8);
    cHashSet set;
    EXPECT_EQ(set.GetBucketCount(), 17u);
    EXPECT_TRUE(set.Add(&a));
    EXPECT_FALSE(set.Add(&twinOfA));
    EXPECT_TRUE(set.Add(&b));
    EXPECT_EQ(set.Count(), 2u);
    EXPECT_EQ(set.Find(twinOfA), &a);   // the member, not the probe

    EXPECT_TRUE(set.Remove(twinOfA));   // removes the equal member
    EXPECT_EQ(set.Find(a), nullptr);
    EXPECT_FALSE(set.Remove(a));
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(tally.Total(), 0);        // a set that does not own deletes nothing
}

TEST(HashSet, AnOwningSetDeletesWhatItRemovesAndWhatItStillHolds)
{
    // Declared outside the block so that it outlives the set and the objects that report to it.
    cDeletionTally tally;
    {
        cHashSet stylings(cHashSet::kDefaultBuckets, cHashSet::Ownership::Owns);
        stylings.Add(new cCounted(tally, 1, 1));
        stylings.Add(new cCounted(tally, 2, 2));
        auto refused = std::make_unique<cCounted>(tally, 3, 2);
        EXPECT_FALSE(stylings.Add(refused.get()));   // refused: still the caller's

        cCounted probe(tally, 9, 1);
        EXPECT_TRUE(stylings.Remove(probe));
        EXPECT_EQ(tally.DeletionsOf(1), 1);          // the member, not the probe
        EXPECT_EQ(tally.DeletionsOf(9), 0);
    }
    EXPECT_EQ(tally.DeletionsOf(2), 1);
    EXPECT_EQ(tally.DeletionsOf(3), 1);              // by its unique_ptr
    EXPECT_EQ(tally.DeletionsOf(9), 1);              // the probe, on the stack
    EXPECT_EQ(tally.Total(), 4);
}

TEST(HashSet, RemovesAMemberWhoseHashChangedSinceItWasAdded)
{
    cDeletionTally tally;
    cHashSet set(cHashSet::kDefaultBuckets, cHashSet::Ownership::Owns);
    auto* member = new cCounted(tally, 1);
    set.Add(member);
    member->SetHash(1000);   // no longer in the bucket its hash names
    // The search has to go beyond the bucket of the new hash. The argument is the member itself,
    // so it no longer exists once Remove returns.
    EXPECT_TRUE(set.Remove(*member));
    EXPECT_EQ(tally.DeletionsOf(1), 1);
    EXPECT_TRUE(set.IsEmpty());
}

TEST(HashSet, DeleteAllDeletesMembersEvenOfASetThatDoesNotOwnThem)
{
    cDeletionTally tally;
    cHashSet set;
    for (int i = 0; i < 5; ++i)
        set.Add(new cCounted(tally, i));
    set.DeleteAll();
    EXPECT_TRUE(set.IsEmpty());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tally.DeletionsOf(i), 1) << i;
}

TEST(HashSet, SetsOfNumbers)
{
    cHashSet files;
    for (uint32_t n : {35u, 1u, 18u, 1u, 0u})
        files.Add(n);
    EXPECT_EQ(files.Count(), 4u);
    EXPECT_TRUE(files.Includes(18u));
    EXPECT_FALSE(files.Includes(cInteger(18)));   // a number is not an integer object
    // The second 1 was refused. With 17 buckets, 0 falls in bucket 0, while 35, 1 and 18 all leave
    // remainder 1 and keep the order in which they were added.
    EXPECT_EQ(NumbersOf(files), (std::vector<uint32_t>{0, 35, 1, 18}));
    EXPECT_TRUE(files.Remove(35u));
    EXPECT_FALSE(files.Remove(35u));
    EXPECT_EQ(NumbersOf(files), (std::vector<uint32_t>{0, 1, 18}));
}

TEST(HashSet, ComparesAsSets)
{
    cDeletionTally tally;
    std::vector<std::unique_ptr<cCounted>> objects;
    auto make = [&](int theKey) {
        // The id is the object's index in the vector, so it is unique, while the key alone decides
        // which objects are equal.
        objects.push_back(std::make_unique<cCounted>(tally, static_cast<int>(objects.size()), theKey));
        return objects.back().get();
    };
    cHashSet a, b(50), subset, other;
    for (int key : {1, 2, 3})
        a.Add(make(key));
    for (int key : {3, 1, 2})       // equal members, another order, another bucket count
        b.Add(make(key));
    for (int key : {1, 2})
        subset.Add(make(key));
    for (int key : {1, 2, 4})
        other.Add(make(key));

    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(b.IsEqual(a));
    // Equal sets must have equal hashes, so the hash may depend neither on the order of adding nor
    // on the bucket count.
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_FALSE(a.IsEqual(subset));
    // Checked from both sides, because all members of the subset are in a and a one-way inclusion
    // test would call them equal.
    EXPECT_FALSE(subset.IsEqual(a));
    // The counts match here, so the difference between 3 and 4 has to be found by comparing
    // members.
    EXPECT_FALSE(a.IsEqual(other));
    EXPECT_FALSE(a.IsEqual(cInteger(3)));
    EXPECT_TRUE(cHashSet().IsEqual(cHashSet(20)));
}

TEST(SetIterator, AHeapIteratorVisitsEveryMemberOnce)
{
    cDeletionTally tally;
    std::vector<std::unique_ptr<cCounted>> objects;
    cHashSet set;
    // With 40 members in 17 buckets some buckets hold several, so the iterator has to move along
    // within a bucket as well as between buckets.
    for (int i = 0; i < 40; ++i) {
        objects.push_back(std::make_unique<cCounted>(tally, i));
        set.Add(objects.back().get());
    }
    std::unique_ptr<cSetIterator> it = set.CreateIterator();
    EXPECT_EQ(it->GetCurrent(), nullptr);
    std::vector<int> seen;
    while (it->Step())
        seen.push_back(static_cast<cCounted*>(it->GetCurrent())->GetId());
    EXPECT_TRUE(it->IsDone());
    EXPECT_FALSE(it->Step());
    // Members are visited in bucket order, so the ids are sorted before they are compared with 0
    // to 39.
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], i);

    // Puts the iterator back in front of the first member, so a finished one can be used for
    // another walk.
    it->Reset();
    EXPECT_TRUE(it->Step());
}

} // namespace
