/*
 * Checks how temporary ids give way to permanent ones. An id is first noted as pending; an answer
 * then pairs it with a service id, after which stored parts move to the new key and records that
 * mention the old id are written again. The linearizers at the end are the place where ids inside
 * a record are replaced while it is written. Most tests go through a translator that belongs to
 * the open store and saves its lists with it, so several of them reopen the store to see what was
 * kept.
 */
#include "store/oid_translator.h"

#include "store/clone_linearizer.h"
#include "store/decompressor.h"
#include "store/oid_pair.h"
#include "store/persistent_store.h"
#include "store/translating_linearizer.h"
#include "store/write_through_chore.h"
#include "tests/store/object_store_fixture.h"

namespace {

zOID Temporary(uint32_t theNumber) { return zOID(4101, zOID::kTemporaryOrigin, theNumber); }

class TranslatorTest : public ObjectStoreTest {
protected:
    // Asks the store anew at each call. A reference held across Reopen or Close could belong to a
    // store that is gone.
    zOIDTranslator& Translator() { return *zObjectStore::Get()->GetTranslator(); }
};

TEST_F(TranslatorTest, TranslateTakesTheLaterOfTwoPairs)
{
    Open();
    Translator().LearnPair(Temporary(1), ServiceID(10));
    Translator().LearnPair(Temporary(1), ServiceID(11));
    zOID id = Temporary(1);
    EXPECT_TRUE(id.Translate());
    EXPECT_EQ(id, ServiceID(11));
    zOID other = ServiceID(3);
    EXPECT_FALSE(Translator().Translate(other));   // only temporary ids
}

TEST_F(TranslatorTest, ItsOwnListsKeepTheirTemporaryIdsThroughAReopen)
{
    // Appending a temporary id flags a list; the translator's record must still keep the ids
    // themselves, not what they translate to.
    Open();
    Translator().AddPending(Temporary(7));
    // The pair is learned before the same id is added as pending. If the translator's own record
    // were translated while being written, this entry would come back as ServiceID(80) and
    // IsPending would no longer find it.
    Translator().LearnPair(Temporary(8), ServiceID(80));
    Translator().AddPending(Temporary(8));
    Reopen();
    EXPECT_TRUE(Translator().IsPending(Temporary(7)));
    EXPECT_TRUE(Translator().IsPending(Temporary(8)));
    ASSERT_EQ(Translator().GetLearnedTemporary().GetCount(), 1);
    EXPECT_EQ(Translator().GetLearnedTemporary()[0], Temporary(8));
    EXPECT_EQ(Translator().GetLearnedPermanent()[0], ServiceID(80));
    // A flag word of 0 makes a list go out as it is, which is what protects the ids in these two.
    for (const zSimplezOIDList* list : {&Translator().GetPending(), &Translator().GetLearnedTemporary()})
        EXPECT_EQ(list->GetFlags(), 0);
}

// Goes through three refusals: an id that isn't pending yet, a service id already in use, and a
// permanent id that isn't a service id. A refusal must change nothing, so the item keeps its old
// key and stays pending for a later answer.
TEST_F(TranslatorTest, AnAnswerIsAppliedOnlyToAPendingIdWithAFreeServiceId)
{
    Open();
    Put(Temporary(5), "new item");
    Put(ServiceID(20), "taken");
    EXPECT_FALSE(Translator().ApplyNewzOID(Temporary(5), ServiceID(30)));   // not pending
    Translator().AddPending(Temporary(5));
    EXPECT_TRUE(Translator().IsPending(Temporary(5)));
    EXPECT_FALSE(Translator().ApplyNewzOID(Temporary(5), ServiceID(20)));   // the id is taken
    EXPECT_FALSE(Translator().ApplyNewzOID(Temporary(5), zOID::Local(4101, 300)));   // not a service id
    EXPECT_EQ(TitleOf(Temporary(5)), "new item");
    EXPECT_TRUE(Translator().IsPending(Temporary(5)));
}

// One part can be moved in memory and the other only on disk, and both must end up under the new
// id. The reopening shows that the index was changed as well, and that the old key no longer leads
// to a record.
TEST_F(TranslatorTest, ApplyingAnAnswerReKeysEveryStoredPart)
{
    Open();
    Put(Temporary(5), "item");
    Put(Temporary(5), "secondary", kSecondaryIndex);
    Translator().AddPending(Temporary(5));
    zHashTable::GetTable()->EvictPercent(100);   // the secondary leaves memory: only its record moves
    ASSERT_TRUE(Translator().ApplyNewzOID(Temporary(5), ServiceID(40)));
    EXPECT_FALSE(Translator().IsPending(Temporary(5)));
    EXPECT_FALSE(zObjectStore::Get()->GetPersistentStore().FindRecordAddress(ServiceID(40), kPrimaryIndex).IsNull());
    EXPECT_EQ(TitleOf(ServiceID(40)), "item");
    Reopen();
    EXPECT_EQ(TitleOf(ServiceID(40)), "item");
    EXPECT_EQ(TitleOf(ServiceID(40), kSecondaryIndex), "secondary");
    EXPECT_TRUE(zObjectStore::Get()->GetPersistentStore().FindRecordAddress(Temporary(5), kPrimaryIndex).IsNull());
}

// A write-back of an object still keyed by its temporary id once its permanent id is known: a part
// that a holder of the old id makes after the item moved, and an object whose pair is learned
// before its entry moves. Either road (a commit, the idle write-through) writes it under the
// permanent id, which is where a reopened store finds it; nothing is left under the temporary one.
TEST_F(TranslatorTest, AnObjectWrittenUnderItsTemporaryIdAfterItsPairIsLearnedMovesToThePermanentOne)
{
    enum class Road { Commit, WriteThrough };
    struct Case {
        const char* myName;
        bool myIsStoredBefore;   // the object has a record under its temporary id already
        Road myRoad;
    };
    // Crosses two starting points with two ways of writing. In the first pair of cases the item
    // has already moved and a new part turns up under the old id; in the second the part has a
    // record under the old id and only the pair is known.
    const Case cases[] = {
        {"a late part, committed", false, Road::Commit},
        {"a late part, written through", false, Road::WriteThrough},
        {"a stored object, committed", true, Road::Commit},
        {"a stored object, written through", true, Road::WriteThrough},
    };
    uint32_t number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myName);
        Open();
        // The number is raised before the second id is worked out from it, so the first case uses
        // 11 and 110 and the next 12 and 120. The data stays in the directory from case to case,
        // so the ids must differ.
        const zOID temporary = Temporary(++number), permanent = ServiceID(number * 10);
        if (c.myIsStoredBefore) {
            Put(temporary, "before", kSecondaryIndex);
            // Learning the pair alone leaves the entry under its temporary key. ApplyNewzOID would
            // move it at once, and there would be nothing left for the write-back to do.
            Translator().LearnPair(temporary, permanent);
        } else {
            Put(temporary, "item");
            Translator().AddPending(temporary);
            ASSERT_TRUE(Translator().ApplyNewzOID(temporary, permanent));
        }
        {
            auto late = std::make_unique<TestStorable>(temporary, kSecondaryIndex);
            late->myTitle = "late";
            if (c.myIsStoredBefore) {
                zItemLocker locker(temporary, kSecondaryIndex);
                auto* object = locker.GetPtrAs<TestStorable>();
                ASSERT_NE(object, nullptr);
                object->myTitle = "late";
                // Editing the title directly tells the store nothing. Without this flag the object
                // would not count as changed and neither road would write it.
                object->SetStateFlags(zStorable::kMarkChanged, true);
            } else {
                zStorable::AddToStore(std::move(late))->Unlock();
            }
        }
        if (c.myRoad == Road::Commit) {
            // Starts as false, so that a Commit that throws also fails the check on the result.
            bool isAll = false;
            EXPECT_NO_THROW(isAll = zObjectStore::Get()->Commit());
            EXPECT_TRUE(isAll);
        } else {
            zWriteThroughChore chore;
            cChore::StepAnswer answer;
            // Steps the chore until it has nothing to do or nothing is left to write. If it
            // answers Wait while changed objects remain, the loop still ends and the check after
            // it fails.
            do
                EXPECT_NO_THROW(chore.DoStep(answer));
            while (answer.myAnswer != cChore::Wait && zHashTable::GetTable()->HasChangedObjects());
            EXPECT_FALSE(zHashTable::GetTable()->HasChangedObjects());
        }
        Reopen();
        std::optional<std::string> title;
        EXPECT_NO_THROW(title = TitleOf(permanent, kSecondaryIndex));
        EXPECT_EQ(title, "late");
        EXPECT_TRUE(zObjectStore::Get()->GetPersistentStore().FindRecordAddress(temporary, kSecondaryIndex).IsNull());
        // In the other cases only the secondary part was ever stored, so there is no primary title
        // to look for.
        if (!c.myIsStoredBefore) {
            EXPECT_EQ(TitleOf(permanent), "item");
        }
        Close();
    }
}

// A record that mentions a temporary id is noted when it is written, and must be written again
// once the id has an answer. Evicting the holder first means that its record on disk has to be
// read, translated and stored, not just an object in memory.
TEST_F(TranslatorTest, RecordsWithTemporaryIdsAreRewrittenAndThePairsThenDropped)
{
    Open();
    Translator().AddPending(Temporary(7));
    auto holder = std::make_unique<TestStorable>(ServiceID(50));
    holder->myChildren.Append(Temporary(7));
    // The flag word marks the list as one whose ids may be translated; with 0 the linearizer would
    // leave them alone.
    holder->myChildren.SetFlags(1);
    zStorable::AddToStore(std::move(holder))->Unlock();
    zHashTable::GetTable()->WriteBack(ServiceID(50), 0);
    EXPECT_TRUE(Translator().NeedsRewrite(ServiceID(50), 0));
    Put(Temporary(7), "child");
    zHashTable::GetTable()->EvictPercent(100);
    ASSERT_TRUE(Translator().ApplyNewzOID(Temporary(7), ServiceID(51)));
    EXPECT_FALSE(Translator().NeedsRewrite(ServiceID(50), 0));
    // Nothing needs the pair any more, but the newest pairs stay for ids held in memory.
    EXPECT_EQ(Translator().GetLearnedTemporary().GetCount(), 1);
    zItemLocker locker(ServiceID(50));
    const auto* object = locker.GetPtrAs<TestStorable>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->myChildren[0], ServiceID(51));
}

// While the probe reports an open request, its answer may still refer to a temporary id, so
// DropUnneededPairs has to leave the pair in place.
TEST_F(TranslatorTest, PairsStayWhileARequestIsOutstanding)
{
    Open();
    zOIDTranslator::SetOutstandingProbe([] { return true; });
    Translator().LearnPair(Temporary(1), ServiceID(2));
    Translator().DropUnneededPairs();
    EXPECT_FALSE(Translator().CanTranslate());
    EXPECT_EQ(Translator().GetLearnedTemporary().GetCount(), 1);
    // The probe is set through a static method and would stay in force for later tests if it
    // weren't taken back.
    zOIDTranslator::SetOutstandingProbe(nullptr);
}

TEST_F(TranslatorTest, TranslatingLinearizerFlags)
{
    Open();
    Translator().LearnPair(Temporary(1), ServiceID(100));
    {
        zTranslatingLinearizer out(0, 0, zOID::Local(4101, 300));
        out.WritezOID(zOID::Local(4101, 300));
        out.WritezOID(Temporary(9));
        EXPECT_TRUE(out.HasUntranslated()) << "a single id the object refers to, its own id local";
    }
    {
        // The third argument is the id of the object being written. The first time that id appears
        // it is the object's own and doesn't count as untranslated; a second time it is a
        // reference and does. The block before shows that a local own id excuses no temporary
        // reference.
        zTranslatingLinearizer out(0, 0, Temporary(9));
        out.WritezOID(Temporary(9));
        EXPECT_TRUE(out.HasSeenTemporary());
        EXPECT_FALSE(out.HasUntranslated());   // the object's own id, first
        out.WritezOID(Temporary(9));
        EXPECT_TRUE(out.HasUntranslated());
        EXPECT_FALSE(out.HasTranslated());
    }
    {
        zSimplezOIDList list;
        list.Append(Temporary(1));
        list.Append(Temporary(2));
        list.SetFlags(1);
        zTranslatingLinearizer out(0, 0);
        out.WritezOIDList(list);
        // Translation changes the caller's list itself and not only the bytes written. The second
        // id has no pair, so it stays, and so does the flag, which lets a later writing try again.
        EXPECT_EQ(list[0], ServiceID(100));
        EXPECT_EQ(list[1], Temporary(2));
        EXPECT_EQ(list.GetFlags(), 1);
        EXPECT_TRUE(out.HasTranslated());
        EXPECT_TRUE(out.HasUntranslated());
    }
    {
        zSimplezOIDList list;
        list.Append(Temporary(1));
        // Appending a temporary id sets the flag, so it has to be cleared after the Append. A pair
        // for this id exists, and still nothing is replaced.
        list.SetFlags(0);
        zTranslatingLinearizer out(0, 0);
        out.WritezOIDList(list);   // flag word 0: written as it is
        EXPECT_EQ(list[0], Temporary(1));
        EXPECT_FALSE(out.HasTranslated());
    }
}

// An id with a pair is written as its second half, one without a pair as it is. The list is mapped
// only in the output, in contrast to the translating linearizer, which changes the list it is
// given.
TEST_F(TranslatorTest, CloneLinearizerMapsIdsThroughThePairs)
{
    zOIDPairCollection pairs;
    pairs.AddPair(ServiceID(1), ServiceID(2));
    EXPECT_EQ(zOIDPair::FindInList(pairs, ServiceID(1)).GetSecond(), ServiceID(2));
    EXPECT_TRUE(zOIDPair::FindInList(pairs, ServiceID(9)).IsNull());
    zCloneLinearizer out(&pairs);
    out.WritezOID(ServiceID(1));
    out.WritezOID(ServiceID(3));
    zSimplezOIDList list;
    list.Append(ServiceID(1));
    out.WritezOIDList(list);
    EXPECT_EQ(list[0], ServiceID(1));   // the caller's list is unchanged
    zDecompressor in(out);
    zOID a, b;
    in.ReadzOID(a);
    in.ReadzOID(b);
    zSimplezOIDList read;
    in.ReadzOIDList(read);
    EXPECT_EQ(a, ServiceID(2));
    EXPECT_EQ(b, ServiceID(3));
    EXPECT_EQ(read[0], ServiceID(2));
}

} // namespace

namespace {

// The constant is 16 above the number of pairs kept outside a connection. One pair comes before
// the connection and kMany within it, so a count of exactly kMany means that only the older pair
// went. After the connection has ended, the next pair learned brings the list down to kKeptPairs.
TEST_F(TranslatorTest, ThePairsOfAConnectionStayUntilItEndsAndTheNewestAfterIt)
{
    Open();
    constexpr uint32_t kMany = zOIDTranslator::kKeptPairs + 16;
    Translator().LearnPair(Temporary(1), ServiceID(1));   // before the connection
    Translator().ResendPending();                          // the connection begins
    for (uint32_t n = 2; n <= kMany + 1; ++n)
        Translator().LearnPair(Temporary(n), ServiceID(n));
    EXPECT_EQ(Translator().GetLearnedTemporary().GetCount(), kMany);
    zOID first = Temporary(2);
    EXPECT_TRUE(first.Translate()) << "the connection's first pair";
    zOID before = Temporary(1);
    EXPECT_FALSE(before.Translate()) << "an older pair goes";

    Translator().EndConnection();
    Translator().LearnPair(Temporary(kMany + 2), ServiceID(kMany + 2));
    EXPECT_EQ(Translator().GetLearnedTemporary().GetCount(), zOIDTranslator::kKeptPairs);
    zOID newest = Temporary(kMany + 2);
    EXPECT_TRUE(newest.Translate());
}

// A pair takes 16 bytes, so 32768 bytes have room for at most 2048 of them. The limit therefore
// also has to hold within a connection, where pairs are otherwise kept; the newest must still be
// there, and the reopening shows that the record can be written.
TEST_F(TranslatorTest, ManyUploadsNeverGrowTheTranslatorPastItsLimit)
{
    Open();
    // 3000 pairs would be 48000 bytes, past the 32768 a record may have, in a connection too.
    Translator().ResendPending();
    for (uint32_t n = 1; n <= 3000; ++n)
        Translator().LearnPair(Temporary(n), ServiceID(100000 + n));
    EXPECT_LE(Translator().GetLearnedTemporary().GetCount(), zOIDTranslator::GetMostKeptPairs());
    EXPECT_GT(zOIDTranslator::GetMostKeptPairs(), zOIDTranslator::kKeptPairs);
    zOID newest = Temporary(3000);
    EXPECT_TRUE(newest.Translate());
    EXPECT_NO_THROW(Reopen());
}

} // namespace
