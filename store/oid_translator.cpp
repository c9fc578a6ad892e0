/*
 * Takes a local item from its temporary id to its permanent one. AddPending records the id and
 * requests its replacement; ApplyNewzOID accepts the answer, re-keys the item's parts in cache and
 * store, and passes the pair to LearnPair. Once nothing is waited for, LearnPair starts
 * RewriteAll, which writes the listed records again and ends in DropUnneededPairs. The store edits
 * the rewrite list through NoteNeedsRewrite and ForgetRewrite as it writes objects, so that list
 * can change in the middle of a loop here. The translator pointer and the two service callbacks
 * are process-wide.
 */
#include "store/oid_translator.h"

#include "platform/frame/frame_log.h"
#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/registrar.h"
#include "items/transferable.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/linearizer_settings.h"
#include "store/object_cache.h"
#include "store/persistent_store.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

zOIDTranslator* theStoreTranslator = nullptr;
zOIDTranslator::OutstandingProbe theOutstandingProbe;
zOIDTranslator::RequestSender theRequestSender;

void Log(const std::string& theLine)
{
    if (cFrameLog* log = GetFrameLog())
        log->LogLine(theLine);
}

std::string Hex(const zOID& theID) { return std::string(theID.FormatHex().View()); }

bool RemoveFrom(zSimplezOIDList& theList, const zOID& theID)
{
    zSimplezOIDListIterator it(theList);
    for (it.First(); !it.IsDone(); it.Next()) {
        if (*it.GetCurrent() == theID) {
            // The iterator is not used after the removal; only the first match goes.
            it.RemoveCurrent();
            return true;
        }
    }
    return false;
}

void AskForPermanentID(const zOID& theID)
{
    // Without a connection the id simply stays pending, and ResendPending asks for it at the next
    // session start.
    if (!theRequestSender || !IsConnected())
        return;
    zItemLocker item(theID, kPrimaryIndex);
    theRequestSender(theID, item ? item.GetPtr()->GetClassID() : 0);
}

} // namespace

zOIDTranslator* GetStoreTranslator() { return theStoreTranslator; }

void SetStoreTranslator(zOIDTranslator* theTranslator) { theStoreTranslator = theTranslator; }

void zOIDTranslator::SetOutstandingProbe(OutstandingProbe theProbe) { theOutstandingProbe = std::move(theProbe); }

void zOIDTranslator::SetRequestSender(RequestSender theSender) { theRequestSender = std::move(theSender); }

bool zOIDTranslator::HasOutstandingRequests() { return theOutstandingProbe && theOutstandingProbe(); }

zOIDTranslator::zOIDTranslator() : zStorable(kTranslatorzOID) {}

zOIDTranslator::zOIDTranslator(zDecompressor& theSource) : zStorable(theSource)
{
    // The reads follow the order of the writes in Linearize; changing one side alone breaks stored
    // translators.
    theSource.ReadzOIDList(myPending);
    theSource.ReadzOIDList(myLearnedTemporary);
    theSource.ReadzOIDList(myLearnedPermanent);
    theSource.ReadValueList(myToRewrite);
    // The two learned lists are parallel: index i in both makes one pair. Translate indexes the
    // second by the length of the first, so unequal lengths would read past the end.
    if (myLearnedTemporary.GetCount() != myLearnedPermanent.GetCount())
        zDecompressor::RaiseMalformed("the translator's learned lists differ in length");
}

void zOIDTranslator::Register() { RegisterStorableClass(zReadTransferable<zOIDTranslator>, kClassID); }

void zOIDTranslator::Linearize(zLinearizer& theLinearizer)
{
    // Appending a temporary id flags a list for the translating writer, which would then write
    // permanent ids in place of the very ids these lists keep: the translator's lists go unflagged.
    for (zSimplezOIDList* list : {&myPending, &myLearnedTemporary, &myLearnedPermanent})
        list->SetFlags(0);
    zStorable::Linearize(theLinearizer);
    theLinearizer.WritezOIDList(myPending);
    theLinearizer.WritezOIDList(myLearnedTemporary);
    theLinearizer.WritezOIDList(myLearnedPermanent);
    theLinearizer.WriteValueList(myToRewrite);
}

bool zOIDTranslator::IsPending(const zOID& theID) const { return myPending.Contains(theID); }

bool zOIDTranslator::Translate(zOID& theID) const
{
    if (theID.GetKind() != zOID::kTemporaryKind)
        return false;
    bool replaced = false;
    const zOID asked = theID;
    // The scan runs on after a match so that the latest pair wins: with (T, A) and then (T, B)
    // learned, T becomes B. It compares with the copy because theID is overwritten on the way.
    for (uint16_t i = 0; i < myLearnedTemporary.GetCount(); ++i) {
        if (myLearnedTemporary[i] == asked) {
            theID = myLearnedPermanent[i];
            replaced = true;
        }
    }
    return replaced;
}

bool zOIDTranslator::RemovePending(const zOID& theID)
{
    if (!RemoveFrom(myPending, theID))
        return false;
    MarkChanged();
    return true;
}

bool zOIDTranslator::AddPending(const zOID& theID)
{
    // An id already waiting is not requested a second time.
    if (IsPending(theID))
        return true;
    AskForPermanentID(theID);
    MarkChanged();
    myPending.Append(theID);
    return true;
}

uint16_t zOIDTranslator::GetMostKeptPairs()
{
    constexpr uint32_t kPairSize = 16;
    const uint32_t limit = std::min(zLinearizerSettings::Get().GetMaxSize(), zLinearizerSettings::kHardMaxSize);
    // A pair takes two ids of 8 bytes. With a limit of 32768 bytes, half is 16384, which holds
    // 1024 pairs; for limits below 2048 the floor of kKeptPairs applies.
    return uint16_t(std::max<uint32_t>(kKeptPairs, limit / 2 / kPairSize));
}

void zOIDTranslator::ResendPending()
{
    // Pairs are appended, so those learned in this connection are the ones from this index on.
    myConnectionFirst = myLearnedTemporary.GetCount();
    MarkChanged();
    // Backwards, because RemoveFrom shortens the list: the indexes still to visit stay valid. The
    // signed counter lets the loop end at -1.
    for (int32_t i = int32_t(myPending.GetCount()) - 1; i >= 0; --i) {
        zOID id = myPending[uint16_t(i)];
        const zOID asked = id;
        // Translate overwrites id when it succeeds, so the removal and the request both use the
        // untouched copy.
        if (Translate(id) || !asked.IsInStore(kPrimaryIndex))
            RemoveFrom(myPending, asked);
        else
            AskForPermanentID(asked);
    }
}

bool zOIDTranslator::ApplyNewzOID(const zOID& theTemporary, const zOID& theAnswer)
{
    zHashTable* table = zHashTable::GetTable();
    // Only an answer to a request of ours, with an id of the service's kind that names nothing yet:
    // anything else would re-key an item under an id that is taken or was never asked for.
    if (!IsPending(theTemporary) || theAnswer.GetKind() != zOID::kServiceKind || !table ||
        table->IsInStore(theAnswer, kPrimaryIndex)) {
        Log("new id " + Hex(theAnswer) + " for " + Hex(theTemporary) + " is ignored");
        return false;
    }
    // The answer is used up even if the item turns out to be gone. It must also leave the pending
    // list before LearnPair tests CanTranslate, or the last answer would never start the rewrite.
    RemovePending(theTemporary);
    // An item names its last part; other objects have at most a secondary record.
    uint16_t lastPart = kSecondaryIndex;
    {
        zItemLocker locker(theTemporary, kPrimaryIndex);
        if (!locker)
            return false;
        if (auto* item = locker.GetPtrAs<zItem>())
            lastPart = item->GetLastPart();
    }
    zPersistentStore* store = table->GetPersistentStore();
    // The counter is wider than the part number, so a last part of 65535 cannot wrap it into an
    // endless loop.
    for (uint32_t part = 0; part <= lastPart; ++part) {
        // A part that is not in the cache, or that has a record address, is re-keyed in the store
        // too. A cached part with address 0 has no record to change; if it is resident, the write
        // below stores it.
        zCacheEntry* entry = table->RekeyEntry(theTemporary, uint16_t(part), theAnswer);
        if ((!entry || entry->GetRecordAddress() != 0) && store)
            store->ChangezOID(theTemporary, theAnswer, uint16_t(part));
        // The re-keyed object is written under its new id at once.
        if (entry && entry->IsResident())
            table->WriteBackEntry(*entry);
    }
    // The item already answers to its permanent id here, which is how JoinInParents finds it.
    JoinInParents(theTemporary, theAnswer);
    LearnPair(theTemporary, theAnswer);
    // Whoever watched the item under its temporary id goes on watching it under the new one.
    zRegistrar::MoveRegistrations(theTemporary, theAnswer);
    return true;
}

void zOIDTranslator::JoinInParents(const zOID& theTemporary, const zOID& thePermanent)
{
    // Before the pair is learned, while the lists still tell the two ids apart.
    std::vector<zOID> parents;
    {
        zItemLocker item(thePermanent, kPrimaryIndex);
        if (auto* child = item.GetPtrAs<zItem>())
            for (uint16_t at = 0; at < child->GetParents().GetCount(); ++at)
                parents.push_back(child->GetParents().Get(at));
    }
    // The parents were copied out first, so the child's locker is released before any folder is
    // locked.
    for (const zOID& parent : parents) {
        zItemLocker locker(parent, kPrimaryIndex);
        if (auto* folder = locker.GetPtrAs<zFolder>())
            folder->JoinRenamedChild(theTemporary, thePermanent);
    }
}

void zOIDTranslator::LearnPair(const zOID& theTemporary, const zOID& thePermanent)
{
    MarkChanged();
    myLearnedTemporary.Append(theTemporary);
    myLearnedPermanent.Append(thePermanent);
    // The listed parts now live under the permanent id. An entry left under the temporary one
    // would find nothing in RewriteAll and be forgotten without its record being rewritten.
    for (uint16_t i = 0; i < myToRewrite.GetCount(); ++i) {
        zSOID entry = myToRewrite.Get(i);
        if (entry.myzOID == theTemporary) {
            entry.myzOID = thePermanent;
            myToRewrite.Set(i, entry);
        }
    }
    if (CanTranslate())
        RewriteAll();
}

// Both tests are needed: an id entered while offline is pending although no request was sent for
// it.
bool zOIDTranslator::CanTranslate() const { return !HasOutstandingRequests() && myPending.GetCount() == 0; }

bool zOIDTranslator::NoteNeedsRewrite(const zOID& theID, uint16_t thePart)
{
    MarkChanged();
    // A part is listed once, however often it is written with an untranslated id.
    if (myToRewrite.IndexOf({theID, thePart}) < 0)
        myToRewrite.Append({theID, thePart});
    return true;
}

bool zOIDTranslator::ForgetRewrite(const zOID& theID, uint16_t thePart)
{
    const int32_t at = myToRewrite.IndexOf({theID, thePart});
    // Forgetting a part that is not listed counts as success and leaves the translator unmarked.
    if (at < 0)
        return true;
    MarkChanged();
    myToRewrite.RemoveAt(uint16_t(at));
    return true;
}

bool zOIDTranslator::NeedsRewrite(const zOID& theID, uint16_t thePart) const
{
    return myToRewrite.IndexOf({theID, thePart}) >= 0;
}

void zOIDTranslator::RewriteAll()
{
    zHashTable* table = zHashTable::GetTable();
    if (!table)
        return;
    uint16_t i = 0;
    while (i < myToRewrite.GetCount()) {
        // A copy, since the list may lose this element before the entry is last used.
        const zSOID entry = myToRewrite.Get(i);
        const uint16_t before = myToRewrite.GetCount();
        // A skipped entry stays listed, which also keeps DropUnneededPairs from dropping any
        // pairs.
        if (table->IsFlaggedItem(entry.myzOID) && table->IsChanged(entry.myzOID, entry.myPart)) {
            ++i;
            continue;
        }
        zCacheEntry* cached = table->FindOrLoad(entry.myzOID, entry.myPart);
        if (!cached || !cached->GetObject()) {
            // The part is gone: nothing is left to rewrite.
            ForgetRewrite(entry.myzOID, entry.myPart);
            continue;
        }
        cached->GetObject()->SetStateFlags(kMarkChanged, true);
        table->WriteBackEntry(*cached);
        // When the store finds the record fully translated it calls ForgetRewrite, and the next
        // entry moves into slot i. Only an unchanged count means the entry stayed and must be
        // stepped over; otherwise the loop would repeat it forever.
        if (myToRewrite.GetCount() == before)
            ++i;
    }
    DropUnneededPairs();
}

void zOIDTranslator::DropUnneededPairs()
{
    const uint16_t count = myLearnedTemporary.GetCount();
    // Outside a connection myConnectionFirst is UINT32_MAX, so no pair counts as the connection's.
    const uint32_t ofConnection = myConnectionFirst < count ? count - myConnectionFirst : 0;
    // With 500 pairs, the connection's first at 490 and a cap of 1024, ofConnection is 10 and kept
    // is 64, so 436 pairs go.
    const uint16_t kept = uint16_t(std::min<uint32_t>(std::max<uint32_t>(kKeptPairs, ofConnection), GetMostKeptPairs()));
    if (!CanTranslate() || myToRewrite.GetCount() != 0 || count <= kept)
        return;
    // Objects in memory with changes not written yet may still hold a temporary id: they are
    // written now, and any that keeps one goes on the list to rewrite.
    zHashTable* table = zHashTable::GetTable();
    if (table && !table->WriteBackChanged())
        return;
    // Tested again because the write-back may have listed records through NoteNeedsRewrite, and
    // those still need their pairs.
    if (myToRewrite.GetCount() != 0)
        return;
    // The newest pairs stay for the ids that windows and holders may still carry.
    std::vector<zOID> temporary(myLearnedTemporary.GetIDs().end() - kept, myLearnedTemporary.GetIDs().end());
    std::vector<zOID> permanent(myLearnedPermanent.GetIDs().end() - kept, myLearnedPermanent.GetIDs().end());
    // The index moves down with the pairs: 490 less 436 dropped gives 54, and slots 54 to 63 hold
    // the connection's 10 pairs. It stops at 0 when the cap cuts into them.
    if (myConnectionFirst != kNoConnection)
        myConnectionFirst = myConnectionFirst > uint32_t(count - kept) ? myConnectionFirst - (count - kept) : 0;
    myLearnedTemporary.Clear();
    myLearnedPermanent.Clear();
    for (size_t i = 0; i < temporary.size(); ++i) {
        myLearnedTemporary.Append(temporary[i]);
        myLearnedPermanent.Append(permanent[i]);
    }
    MarkChanged();
    Log("the translator dropped " + std::to_string(count - kept) + " pairs that nothing needs");
}
