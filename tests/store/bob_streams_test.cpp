/*
 * Checks the streams that read, await and change a range of a stored part. An access manager for
 * one part lists its readers and waiters, and a poll tells a waiter's requester once the range is
 * complete. Readers and waiters can exist before the manager; they then stand in a pending list,
 * from which the manager takes those of its part when it is built. A writer loads its source
 * reader before the first change and marks its owner and element as changed. The parts hold a
 * counting byte pattern, so an expected byte follows from its offset.
 */
#include "store/bob_streams.h"

#include "documents/text_element.h"
#include "tests/store/pod_test_fixture.h"

#include <string>
#include <vector>

namespace {

// One reported arrival. The waiter is stored for comparison by address and is not owned.
struct Arrival {
    uint16_t myCookie;
    cObject* myWaiter;
};

// Collects the reports in order, so a test can check their number as well as their content. It has
// to outlive the waiters that point to it.
class RecordingRequester : public zBOBRequester {
public:
    void ContentArrived(uint16_t theCookie, cObject* theWaiter, int) override { myArrivals.push_back({theCookie, theWaiter}); }
    std::vector<Arrival> myArrivals;
};

class BOBStreamTest : public PodTest {
protected:
    // A pod of the owner holding theSize bytes 0, 1, 2 ...
    uint16_t NewBOB(uint32_t theSize)
    {
        zPod* thePod = NewPod();
        std::string theBytes(theSize, '\0');
        // The byte at an offset is the offset modulo 256, since the conversion to char drops the
        // higher bits. Offset 100 holds 100, and offset 350 holds 94.
        for (uint32_t theIndex = 0; theIndex < theSize; ++theIndex)
            theBytes[theIndex] = char(theIndex);
        WriteContent(*thePod, theBytes);
        return thePod->GetPartNumber();
    }
    // Outlives the managers, which are local to the tests. What no manager has taken over stays
    // listed here.
    zBOBWaiterList myPending;
};

TEST_F(BOBStreamTest, AReaderPresentsOnlyItsElementsRange)
{
    const uint16_t thePart = NewBOB(200);
    zBOBAccessManager theManager(zItemLocker(kOwner, thePart), myPending);
    zTextElement theElement;
    // Offsets 100 to 109 of the part, which hold the bytes 100 to 109.
    theElement.SetStoredRange(thePart, 100, 10);
    auto* theReader = static_cast<zBOBReader*>(theManager.OpenReader(theElement, nullptr, 0));
    EXPECT_EQ(theReader->GetLength(), 10u);
    uint8_t theBytes[20] = {};
    uint32_t theCount = 20;
    theReader->Seek(5);
    // Asks for 20 bytes from position 5 of a range of 10. The read reports false but still
    // delivers the 5 that are left and sets the count to 5, so a false result does not mean that
    // there is no data.
    EXPECT_FALSE(theReader->Read(theBytes, theCount));
    ASSERT_EQ(theCount, 5u);
    EXPECT_EQ(theBytes[0], 105);
    EXPECT_EQ(theBytes[4], 109);
    EXPECT_EQ(theReader->ByteAt(0), 100);
    // Past the range the answer is 0, although the part itself has the byte 110 there.
    EXPECT_EQ(theReader->ByteAt(10), 0);
    // A poll never completes a reader.
    EXPECT_FALSE(theManager.Poll());
    EXPECT_EQ(theManager.GetWaiters().size(), 1u);
}

TEST_F(BOBStreamTest, AWaiterIsToldOnceItsLastByteHasArrived)
{
    const uint16_t thePart = NewBOB(99);
    zBOBAccessManager theManager(zItemLocker(kOwner, thePart), myPending);
    RecordingRequester theRequester;
    // The cookie 7 comes back unchanged in the report. The range covers offsets 0 to 99.
    zBOBWaiter* theWaiter = theManager.OpenWaiter(&theRequester, 7, 0, 100);
    // 99 bytes hold offsets 0 to 98: the range's last byte, 99, is still missing.
    theManager.Poll();
    EXPECT_TRUE(theRequester.myArrivals.empty());
    zPodWriter theWriter(kOwner, thePart);
    ASSERT_TRUE(theWriter.Open());
    uint32_t theCount = 1;
    // Adds the one byte at offset 99 that completes the range.
    ASSERT_TRUE(theWriter.WriteAt("x", theCount, 99));
    theWriter.Close();
    theManager.Poll();
    ASSERT_EQ(theRequester.myArrivals.size(), 1u);
    EXPECT_EQ(theRequester.myArrivals[0].myCookie, 7);
    // The waiter has left the list by now, so its address is compared and the object is not
    // touched.
    EXPECT_EQ(theRequester.myArrivals[0].myWaiter, theWaiter);
    EXPECT_TRUE(theManager.GetWaiters().empty());
}

TEST_F(BOBStreamTest, AWaiterToTheEndTakesTheSizeAtCreation)
{
    const uint16_t thePart = NewBOB(50);
    RecordingRequester theRequester;
    // Made before the manager: it waits in the pending list and moves over.
    new zBOBWaiter(&theRequester, 1, thePart, myPending, 0, -1);
    // Belongs to the following part, so the manager must pass over it. The test keeps ownership,
    // since no manager will delete this waiter.
    auto theOther = std::make_unique<zBOBWaiter>(&theRequester, 2, uint16_t(thePart + 1), myPending, 0, 10);
    zBOBAccessManager theManager(zItemLocker(kOwner, thePart), myPending);
    EXPECT_EQ(myPending.size(), 1u);   // only the waiter of another part stays
    // No poll is called here: the waiter was told while the manager was being built. Its range to
    // the end means the 50 bytes present, and these are complete.
    ASSERT_EQ(theRequester.myArrivals.size(), 1u);
    EXPECT_EQ(theRequester.myArrivals[0].myCookie, 1);
}

TEST_F(BOBStreamTest, DeletingTheManagerDeletesWhatItLists)
{
    const uint16_t thePart = NewBOB(10);
    zTextElement theElement;
    theElement.SetStoredRange(thePart, 0, 10);
    // Not assigned to anything, because the list takes charge of it: it waits in the pending list
    // until the manager takes it over.
    new zBOBReader(theElement, myPending, nullptr, 0);
    {
        zBOBAccessManager theManager(zItemLocker(kOwner, thePart), myPending);
        // A range of 1000 in a part of 10 bytes is never complete here, so the waiter is still
        // listed when the manager goes. No requester is needed, as nothing is reported.
        theManager.OpenWaiter(nullptr, 0, 0, 1000);
        EXPECT_EQ(theManager.GetWaiters().size(), 2u);
        EXPECT_TRUE(myPending.empty());
    }
    // The sanitizer's leak check sees anything left behind.
    EXPECT_TRUE(myPending.empty());
}

TEST_F(BOBStreamTest, AWriterMarksItsOwnerAndElementOnTheFirstChangeOnly)
{
    zTextElement theElement;
    // The marks are cleared first, so those found later come from the writer.
    theElement.SetFlag(zElement::kChanged, false);
    Owner()->SetStateFlags(zStorable::kMarkChanged, false);
    // With no source to load, the writer counts as loaded from the beginning.
    zBOBWriter theWriter(nullptr, Owner(), &theElement);
    EXPECT_EQ(theWriter.GetState(), zBOBWriter::State::Loaded);
    uint32_t theCount = 3;
    ASSERT_TRUE(theWriter.WriteAt("abc", theCount, 0));
    EXPECT_EQ(theWriter.GetState(), zBOBWriter::State::Changed);
    EXPECT_TRUE(Owner()->HasState(zStorable::kChanged));
    EXPECT_TRUE(Owner()->HasState(zStorable::kChangedLocally));
    EXPECT_TRUE(theElement.HasFlag(zElement::kChanged));
    // Clears the owner's marks behind the writer's back. The writer is already in its changed
    // state, so the second write does not set them again.
    Owner()->SetStateFlags(zStorable::kMarkChanged, false);
    theCount = 3;
    ASSERT_TRUE(theWriter.WriteAt("def", theCount, 3));
    EXPECT_FALSE(Owner()->HasState(zStorable::kChanged));
}

TEST_F(BOBStreamTest, AWriterLoadsItsSourceBeforeItIsReadOrChanged)
{
    const uint16_t thePart = NewBOB(20);
    zBOBAccessManager theManager(zItemLocker(kOwner, thePart), myPending);
    zTextElement theElement;
    // The four bytes 10, 11, 12 and 13 of the part.
    theElement.SetStoredRange(thePart, 10, 4);
    cStream* theReader = theManager.OpenReader(theElement, nullptr, 0);
    zBOBWriter theWriter(theReader, Owner(), &theElement);
    EXPECT_EQ(theWriter.GetState(), zBOBWriter::State::NotLoaded);
    // The length is known from the source although nothing has been loaded yet.
    EXPECT_EQ(theWriter.GetLength(), 4u);
    uint32_t theCount = 1;
    // The insertion must load the source first. Otherwise the new byte would stand alone instead
    // of pushing the four others back by one.
    ASSERT_TRUE(theWriter.InsertBytes(0, "\xFF", theCount));
    uint8_t theBytes[5] = {};
    theCount = 5;
    ASSERT_TRUE(theWriter.ReadAt(theBytes, theCount, 0));
    EXPECT_EQ(std::vector<uint8_t>(theBytes, theBytes + 5), (std::vector<uint8_t>{0xFF, 10, 11, 12, 13}));
}

} // namespace

// A reader's search reads its range through the part, as a text stream holding the same bytes
// would find them; through the text stream's own operation too, and in windows smaller than the
// range. The position stays where it was.
TEST_F(BOBStreamTest, AReaderFindsInItsRangeAsATextStreamOfTheSameBytes)
{
    const uint16_t thePart = NewBOB(600);
    zBOBAccessManager theManager(zItemLocker(kOwner, thePart), myPending);
    zTextElement theElement;
    theElement.SetStoredRange(thePart, 100, 300);   // bytes 100 ... 255, 0 ... 143
    // Held as the base type, so the search below goes through the text stream's interface and must
    // reach the reader's own version.
    zTextStream& theReader = *theManager.OpenReader(theElement, nullptr, 0);
    zTextStream theSame(512);
    for (uint32_t theAt = 0; theAt < 300; ++theAt) {
        // Repeats the pattern of the part from offset 100, with the same wrap to 0 after 255.
        const uint8_t theByte = uint8_t(100 + theAt);
        uint32_t theOne = 1;
        ASSERT_TRUE(theSame.WriteAt(&theByte, theOne, theAt));
    }
    struct Case {
        const char* myName;
        std::vector<uint8_t> mySet;
        uint32_t myStart;
        bool myForward;
        uint32_t myLimit;
        int32_t myFound;
    };
    // The byte at position p of the range is (100 + p) modulo 256, so 94 stands at 250. Of 143 and
    // 120 the first met is 120 at 20, as 143 comes at 43. Going forward the limit is excluded:
    // limit 250 misses position 250. Going backward it is included: limit 20 finds position 20,
    // and limit 51 misses 50.
    const Case kCases[] = {
        {"forward, past two windows", {94}, 0, true, 300, 250},
        {"forward, the first of a set", {143, 120}, 0, true, 300, 20},
        {"forward, stopped by the limit", {94}, 0, true, 250, -1},
        {"forward from the start itself", {120}, 20, true, 300, 20},
        {"backward, past three windows", {150}, 299, false, 0, 50},
        {"backward, stopped by the limit", {150}, 299, false, 51, -1},
        {"backward, start at the limit", {120}, 20, false, 20, 20},
        {"backward, start below the limit", {120}, 19, false, 20, -1},
        {"a start past the range", {100}, 300, true, 300, -1},
        {"an empty set", {}, 0, true, 300, -1},
    };
    // A position other than 0, so a search that moved or reset it would show.
    theReader.Seek(7);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        const int32_t theFound = theReader.Find(c.mySet.data(), uint32_t(c.mySet.size()), c.myStart, c.myForward, c.myLimit);
        EXPECT_EQ(theFound, c.myFound);
        EXPECT_EQ(theSame.Find(c.mySet.data(), uint32_t(c.mySet.size()), c.myStart, c.myForward, c.myLimit), c.myFound);
        EXPECT_EQ(theReader.GetPosition(), 7u);
    }
}
