/*
 * Checks the pointer list cObjectList and the cOrderedCollection built on the same kind of
 * elements: order, lookup, removal, ownership and comparison. Counted objects report their
 * deletion to a tally, which lets the tests tell an element taken out from one deleted, and
 * deleted once. A list does not own its elements unless it is made with Ownership::Owns, so most
 * tests keep the objects elsewhere. The later tests change a list while it is being emptied or
 * walked, where the order of steps matters.
 */
#include "platform/core/object_list.h"

#include "platform/core/ordered_collection.h"
#include "tests/fixtures/core/counted_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keys of the list's elements in order (every element a cCounted).
std::vector<int> KeysOf(const cObjectList& theList)
{
    std::vector<int> keys;
    for (const cObject* element : theList)
        keys.push_back(static_cast<const cCounted*>(element)->GetKey());
    return keys;
}

// Owns a few counted objects for tests whose lists do not own them.
struct Objects {
    explicit Objects(int theCount)
    {
        for (int i = 0; i < theCount; ++i)
            myObjects.push_back(std::make_unique<cCounted>(myTally, i));
    }
    cCounted* operator[](int i) { return myObjects[static_cast<size_t>(i)].get(); }
    // Comes before the objects so that it is still there when they are destroyed and report to it.
    cDeletionTally myTally;
    std::vector<std::unique_ptr<cCounted>> myObjects;
};

TEST(ObjectList, IndexedAccessKeepsOrderAndAnswersNullOutsideTheList)
{
    Objects o(5);
    cObjectList list(2);
    // The list grows from 1, 3 to 0, 1, 3, then to 0, 1, 2, 3, and index 99 puts 4 last.
    list.Add(o[1]);
    list.Add(o[3]);
    list.InsertAt(0, o[0]);
    list.InsertAt(2, o[2]);
    list.InsertAt(99, o[4]);   // past the end appends
    EXPECT_EQ(KeysOf(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.GetFirst(), o[0]);
    EXPECT_EQ(list.GetLast(), o[4]);
    EXPECT_EQ(cObjectList().GetLast(), nullptr);
}

TEST(ObjectList, RemovalsAnswerWhatTheyTookAndLeaveTheRestInOrder)
{
    Objects o(5);
    cObjectList list;
    for (int i = 0; i < 5; ++i)
        list.Add(o[i]);

    // From 0, 1, 2, 3, 4 this leaves 0, 2, 3, 4. Taking out 3 gives 0, 2, 4, and replacing index 0
    // gives 1, 2, 4. Index 3 is then outside the list, so the last replacement answers null and
    // changes nothing.
    EXPECT_EQ(list.RemoveAt(1), o[1]);
    EXPECT_EQ(list.RemoveAt(7), nullptr);
    EXPECT_TRUE(list.Remove(o[3]));
    EXPECT_FALSE(list.Remove(o[3]));
    EXPECT_EQ(list.ReplaceAt(0, o[1]), o[0]);
    EXPECT_EQ(list.ReplaceAt(3, o[0]), nullptr);
    EXPECT_EQ(KeysOf(list), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(o.myTally.Total(), 0);   // nothing removed was deleted
}

TEST(ObjectList, IndexOfIsByIdentityAndContainsByEquality)
{
    cDeletionTally tally;
    // The third argument is the key that equality compares: a and twinOfA have different ids but
    // share key 7, while other has key 8. When it is left out, the key equals the id.
    cCounted a(tally, 1, 7), twinOfA(tally, 2, 7), other(tally, 3, 8);
    cObjectList list;
    list.Add(&a);

    EXPECT_EQ(list.IndexOf(&a), 0);
    EXPECT_EQ(list.IndexOf(&twinOfA), cObjectList::kNotFound);
    EXPECT_FALSE(list.HasElement(&twinOfA));
    EXPECT_TRUE(list.Contains(twinOfA));
    EXPECT_EQ(list.FindEqual(twinOfA), &a);
    EXPECT_FALSE(list.Contains(other));
    EXPECT_FALSE(list.Remove(&twinOfA));   // removal by value takes only that very element
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(ObjectList, DeleteAllDeletesEachElementOnceAndRemoveAllNone)
{
    cDeletionTally tally;
    {
        cObjectList list;
        for (int i = 0; i < 4; ++i)
            list.Add(new cCounted(tally, i));
        // DeleteAll deletes even though this list does not own its elements; ownership decides
        // only what happens to elements still held at destruction.
        list.DeleteAll();
        EXPECT_TRUE(list.IsEmpty());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tally.DeletionsOf(i), 1) << i;
    }
    auto kept = std::make_unique<cCounted>(tally, 10);
    {
        cObjectList list;   // does not own: neither RemoveAll nor the destructor deletes
        list.Add(kept.get());
        list.RemoveAll();
        list.Add(kept.get());
    }
    EXPECT_EQ(tally.DeletionsOf(10), 0);
}

TEST(ObjectList, AnOwningListDeletesWhatItStillHoldsAndHandsBackWhatItRemoved)
{
    cDeletionTally tally;
    std::unique_ptr<cObject> taken;
    {
        cObjectList list(0, cObjectList::Ownership::Owns);
        for (int i = 0; i < 3; ++i)
            list.Add(new cCounted(tally, i));
        // Removing from an owning list passes the object to the caller, who must delete it.
        // Element 1 is now at index 0, so the next line deletes that one.
        taken.reset(list.RemoveAt(0));
        EXPECT_TRUE(list.RemoveAndDelete(list.GetAt(0)));
        EXPECT_EQ(tally.DeletionsOf(1), 1);
        // The element is no longer in the list, so the call answers false and must leave it alone;
        // the tally for 0 is still zero after the list is gone.
        EXPECT_FALSE(list.RemoveAndDelete(taken.get()));
    }
    EXPECT_EQ(tally.DeletionsOf(0), 0);
    EXPECT_EQ(tally.DeletionsOf(2), 1);
    taken.reset();
    EXPECT_EQ(tally.DeletionsOf(0), 1);
}

// An element that takes itself out of its list when it is deleted, as waiters and notifyees do.
class cSelfRemoving : public cCounted {
public:
    cSelfRemoving(cDeletionTally& theTally, int theId, cObjectList& theList) : cCounted(theTally, theId), myList(&theList) {}
    // Runs while the list is deleting this very element, so Remove is called in the middle of
    // DeleteAll. The list must outlive its elements for this to work.
    ~cSelfRemoving() override { myList->Remove(this); }

private:
    cObjectList* myList;
};

TEST(ObjectList, DeleteAllCopesWithElementsThatRemoveThemselves)
{
    cDeletionTally tally;
    cObjectList list;
    for (int i = 0; i < 3; ++i)
        list.Add(new cSelfRemoving(tally, i, list));
    // Each deletion calls back into the list, so DeleteAll must neither skip an element nor delete
    // one twice when the list changes under it.
    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(tally.Total(), 3);
}

TEST(ObjectList, ACopyWalksSafelyWhileTheLiveListChanges)
{
    cDeletionTally tally;
    cObjectList live(0, cObjectList::Ownership::Owns);
    for (int i = 0; i < 5; ++i)
        live.Add(new cCounted(tally, i));

    // Each visited element drops its successor: the walk over the copy skips what has left.
    std::vector<int> visited;
    // A copy of an owning list does not own. If it did, both lists would delete the same elements
    // at their end.
    cObjectList copy(live);
    EXPECT_FALSE(copy.IsOwner());
    for (int i = 0; i < copy.GetCount(); ++i) {
        cObject* element = copy.GetAt(i);
        // The copy may still hold pointers to deleted objects. HasElement compares by identity, so
        // it can be asked about such a pointer before anything reads through it; this check must
        // stay ahead of the cast below.
        if (!live.HasElement(element))
            continue;
        visited.push_back(static_cast<cCounted*>(element)->GetId());
        // Visiting 0 deletes 1, visiting 2 deletes 3, and 4 has no successor, so 0, 2 and 4 are
        // visited.
        int next = live.IndexOf(element) + 1;
        if (next < live.GetCount())
            delete live.RemoveAt(next);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(copy.GetCount(), 5);
    // The copy is destroyed without deleting; the live list deletes the three it still holds.
}

TEST(OrderedCollection, ComparesAndHashesByItsElementsInOrder)
{
    Objects o(3);
    cDeletionTally tally;
    // Differs from o[0] in id but has the same key 0, so a and b are equal without holding the
    // same pointers. Equal collections must also give equal hashes.
    cCounted twin0(tally, 10, 0);
    cOrderedCollection a(20), b, c;
    a.Add(o[0]);
    a.Add(o[1]);
    b.Add(&twin0);
    b.Add(o[1]);
    c.Add(o[1]);
    c.Add(o[0]);

    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_EQ(a.Compare(cOrderedCollection(a)), 0);
    EXPECT_FALSE(a.IsEqual(c));
    cObjectList plain;
    plain.Add(o[0]);
    plain.Add(o[1]);
    EXPECT_FALSE(a.IsEqual(plain));   // a plain list is not an ordered collection

    // Holds the first element of a and nothing more, so the difference in length alone decides:
    // the shorter one sorts first, and swapping the sides turns the sign.
    cOrderedCollection shorter;
    shorter.Add(o[0]);
    EXPECT_LT(shorter.Compare(a), 0);
    EXPECT_GT(a.Compare(shorter), 0);
}

TEST(OrderedCollection, ACopyHoldsTheSameElements)
{
    Objects o(2);
    cOrderedCollection source(4);
    source.Add(o[0]);
    source.Add(o[1]);
    cOrderedCollection copy(source);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetArray()[0], o[0]);
    EXPECT_EQ(copy.GetArray()[1], o[1]);
    EXPECT_STREQ(copy.GetClassName(), "cOrderedCollection");
}

} // namespace
