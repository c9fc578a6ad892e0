/*
 * Tests small objects that carry zOIDs, and a collection that holds objects by pointer. Equality
 * and hash are checked together because a hashed container needs equal keys to hash alike, while
 * the ordered collection finds its members by equality. CountedObject makes ownership visible by
 * counting the instances alive.
 */
#include "documents/drag_object.h"
#include "documents/oid_object.h"
#include "documents/ordered_collection.h"
#include "items/global_oid_object.h"
#include "store/oid_translator.h"
#include "tests/documents/document_fixture.h"

namespace {

using IdWrappers = DocumentTest;

TEST_F(IdWrappers, KeysAreEqualByTheObjectTheyNameAndHashAlike)
{
    const zOID theKey = zOID::FromHalves(0x11112222, 0x33334444);
    // The second ids differ on purpose: equality and hash rest on the first alone, here 0x11112222
    // ^ 0x33334444 = 0x22226666.
    zOIDObject theOne(theKey, zOID::FromHalves(1, 1));
    zOIDObject theOther(theKey, zOID::FromHalves(2, 2));
    EXPECT_TRUE(theOne.IsEqual(theOther));
    EXPECT_EQ(theOne.Hash(), theOther.Hash());
    EXPECT_EQ(theOne.Hash(), 0x11112222u ^ 0x33334444u);
    EXPECT_FALSE(theOne.IsEqual(zGlobalzOIDObject(theKey)));

    // A temporary id and the permanent id it was translated to are one key, in a hashed
    // collection too.
    const zOID theTemporary = zOID::NewLocalzOID(4101, false);
    const zOID thePermanent = zOID::FromHalves(0x5000, 0x10050001);
    // The pair is made known before the keys are built and compared; without it the two ids would
    // have nothing to connect them.
    zObjectStore::Get()->GetTranslator()->LearnPair(theTemporary, thePermanent);
    zOIDObject theTemporaryKey(theTemporary);
    zOIDObject thePermanentKey(thePermanent);
    EXPECT_TRUE(theTemporaryKey.IsEqual(thePermanentKey));
    EXPECT_EQ(theTemporaryKey.Hash(), thePermanentKey.Hash());
}

// Adds one to the caller's counter while alive and takes it off when destroyed. The counter is
// held by reference, so it must outlive the objects.
class CountedObject : public cObject {
public:
    explicit CountedObject(int& theCount, int theValue) : myCount(theCount), myValue(theValue) { ++myCount; }
    ~CountedObject() override { --myCount; }
    bool IsEqual(const cObject& theOther) const override
    {
        auto* theCounted = dynamic_cast<const CountedObject*>(&theOther);
        return theCounted && theCounted->myValue == myValue;
    }
    int& myCount;
    int myValue;
};

TEST_F(IdWrappers, AnOrderedCollectionFindsByEqualityAndDeletesItsMembers)
{
    int theAlive = 0;
    {
        zOrderedCollection theCollection(4);
        theCollection.Add(new CountedObject(theAlive, 1));
        theCollection.Add(new CountedObject(theAlive, 2));
        auto* theSecond = new CountedObject(theAlive, 2);
        theCollection.Add(theSecond);
        EXPECT_EQ(theAlive, 3);
        // The probe is a separate object, so a match can only be by value. Two members hold 2, and
        // Find returns the earlier one, at index 1.
        CountedObject theProbe(theAlive, 2);
        EXPECT_EQ(theCollection.Find(theProbe), theCollection.GetAt(1));
        CountedObject theMissing(theAlive, 9);
        EXPECT_EQ(theCollection.Find(theMissing), nullptr);
    }
    EXPECT_EQ(theAlive, 0);
}

TEST_F(IdWrappers, AChildListChangeTakesItsFirstTwoIdsCrossed)
{
    const zOID theA = zOID::FromHalves(1, 0), theB = zOID::FromHalves(2, 0), theC = zOID::FromHalves(3, 0);
    zChildListChangeObject theChange(theA, theB, theC, 7);
    // The first argument comes back as the second id and the second as the first; the third keeps
    // its place, also in a copy.
    EXPECT_EQ(theChange.GetFirstzOID(), theB);
    EXPECT_EQ(theChange.GetSecondzOID(), theA);
    EXPECT_EQ(theChange.GetThirdzOID(), theC);
    EXPECT_EQ(theChange.GetCode(), 7);
    auto theCopy = theChange.Copy();
    auto* theCopied = dynamic_cast<zChildListChangeObject*>(theCopy.get());
    ASSERT_NE(theCopied, nullptr);
    EXPECT_EQ(theCopied->GetThirdzOID(), theC);
}

} // namespace
