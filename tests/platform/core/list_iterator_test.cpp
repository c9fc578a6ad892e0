/*
 * Walks a cObjectList with cListIterator in both directions and checks the order reached, the
 * state before the first step and after the last, and what happens when the list changes under a
 * walk. The fixture fills the list with ids 0 to 3 and keeps the objects itself, so removing one
 * from the list leaves it alive. A walk steps first and reads the current element afterwards,
 * because a new iterator stands before its first element.
 */
#include "platform/core/list_iterator.h"

#include "platform/core/object_list.h"
#include "tests/fixtures/core/counted_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Direction = cListIterator::Direction;

class ListIteratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            myObjects.push_back(std::make_unique<cCounted>(myTally, i));
            myList.Add(myObjects.back().get());
        }
    }
    cCounted* Element(int i) { return myObjects[static_cast<size_t>(i)].get(); }

    // The ids of the elements that the rest of the walk reaches.
    static std::vector<int> Walk(cListIterator& theIterator)
    {
        // Stepping comes before reading, so an element the iterator already stands on is left out:
        // called on a forward walk at 1, this gives 2 and 3.
        std::vector<int> ids;
        while (theIterator.Step())
            ids.push_back(static_cast<cCounted*>(theIterator.GetCurrent())->GetId());
        return ids;
    }

    // Declared first and so destroyed last: the objects are built on this tally and must not
    // outlive it.
    cDeletionTally myTally;
    std::vector<std::unique_ptr<cCounted>> myObjects;
    cObjectList myList;
};

TEST_F(ListIteratorTest, WalksFromEitherEndOrFromJustBeforeAStartElement)
{
    struct Case {
        const char* name;
        int start;   // -1: no start element
        Direction direction;
        std::vector<int> reached;
    };
    const Case cases[] = {
        {"forward from the start", -1, Direction::Forward, {0, 1, 2, 3}},
        {"backward from the end", -1, Direction::Backward, {3, 2, 1, 0}},
        {"forward before element 2", 2, Direction::Forward, {2, 3}},
        {"backward before element 1", 1, Direction::Backward, {1, 0}},
        {"forward before the first", 0, Direction::Forward, {0, 1, 2, 3}},
        {"backward before the last", 3, Direction::Backward, {3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cListIterator it(myList, c.start < 0 ? nullptr : Element(c.start), c.direction);
        EXPECT_EQ(it.GetCurrent(), nullptr);   // no current element before the first step
        EXPECT_EQ(Walk(it), c.reached);
        EXPECT_TRUE(it.IsDone());
        EXPECT_EQ(it.GetCurrent(), nullptr);
        EXPECT_FALSE(it.Step());                // stays at the end
    }
}

TEST_F(ListIteratorTest, AStartThatIsNotInTheListStartsAtTheEnd)
{
    cCounted stranger(myTally, 9);
    // A start element the list does not hold counts as no start element at all, so the forward
    // walk covers the whole list.
    cListIterator forward(myList, &stranger, Direction::Forward);
    EXPECT_EQ(Walk(forward), (std::vector<int>{0, 1, 2, 3}));
    cObjectList empty;
    cListIterator none(empty, Direction::Backward);
    EXPECT_FALSE(none.Step());
}

TEST_F(ListIteratorTest, ReversingAtTheCurrentElementStandsOnItAfterOneStep)
{
    // How a cursor turns round: a new iterator in the other direction, started at the current
    // element and stepped once, stands on that element and goes on the other way.
    cListIterator down(myList, Direction::Forward);
    down.Step();
    down.Step();
    ASSERT_EQ(down.GetCurrent(), Element(1));
    cListIterator up(myList, down.GetCurrent(), Direction::Backward);
    ASSERT_TRUE(up.Step());
    EXPECT_EQ(up.GetCurrent(), Element(1));
    EXPECT_EQ(Walk(up), (std::vector<int>{0}));
}

TEST_F(ListIteratorTest, FollowsTheLiveListWhenElementsComeAndGo)
{
    cCounted inserted(myTally, 7);
    {
        SCOPED_TRACE("forward, current removed");
        cListIterator it(myList, Direction::Forward);
        it.Step();
        it.Step();   // on 1
        // The list is now 0, 2, 3 and 2 has moved to index 1, where 1 was. An iterator that simply
        // added one to its index would go to 3 and miss 2.
        myList.Remove(Element(1));
        EXPECT_EQ(Walk(it), (std::vector<int>{2, 3}));
        // Puts the list back to 0, 1, 2, 3 for the next block.
        myList.InsertAt(1, Element(1));
    }
    {
        SCOPED_TRACE("forward, element inserted before the current");
        cListIterator it(myList, Element(2), Direction::Forward);
        it.Step();   // on 2
        // Element 2 moves from index 2 to index 3. The next step must reach 3, not answer 2 a
        // second time.
        myList.InsertAt(0, &inserted);
        EXPECT_EQ(Walk(it), (std::vector<int>{3}));
        myList.Remove(&inserted);
    }
    {
        SCOPED_TRACE("backward, current and more removed");
        cListIterator it(myList, Direction::Backward);
        it.Step();   // on 3
        // Two removals leave 0, 1, so the old position is past the end; the next step back must
        // land on 1.
        myList.Remove(Element(3));
        myList.Remove(Element(2));
        EXPECT_EQ(Walk(it), (std::vector<int>{1, 0}));
    }
}

} // namespace
