/*
 * Builds, reads, writes and copies the objects of the local store. Construction ends in Stamp,
 * which counts the object and gives it a usage number when a store is open. Linearize writes the
 * head in the order in which ReadHead takes it, so the two must change together. CloneAs joins
 * these steps: it writes the object, reads it back as a new one, re-keys that, hands it to the
 * store and lets go of its lock.
 */
#include "items/storable.h"

#include "platform/frame/kes_general.h"
#include "items/db_constructors.h"
#include "store/clone_linearizer.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_cache.h"

#include <string>

namespace {

uint32_t theLiveCount = 0;
uint16_t theCurrentVersion = 1;

zHashTable& OpenTable()
{
    zHashTable* table = zHashTable::GetTable();
    if (!table)
        throw xKesGeneral(zDecompressor::kMalformed, xKesGeneral::KeepRunning, "no object store is open");
    return *table;
}

} // namespace

zStorable::zStorable(uint16_t theCatalog, bool theLocalOnly)
    : zStorable(zOID::NewLocalzOID(theCatalog, theLocalOnly)) {}

zStorable::zStorable(const zOID& theID) : myState(kNewState), myzOID(theID), myVersion(theCurrentVersion)
{
    Stamp();
}

zStorable::zStorable(zDecompressor& theSource) : myState(kNewState), myVersion(0)
{
    // Stamp comes after ReadHead because a malformed head throws, and the destructor that lowers
    // the live count does not run for an object whose constructor threw.
    myState = ReadHead(theSource, myzOID, myVersion);
    Stamp();
}

uint16_t zStorable::ReadHead(zDecompressor& theSource, zOID& theID, uint16_t& theVersion)
{
    theSource.ReadzOID(theID);
    theVersion = theSource.ReadUShort();
    theSource.SetVersion(theVersion);
    // What is read matches its stored record, so it counts as unchanged and recorded: a stored
    // 0x26 comes back as 0x32.
    if (!theSource.IsWireForm())
        return uint16_t((theSource.ReadUShort() & ~kChanged) | kHasRecord);
    const uint16_t kind = theID.GetKind();
    if (kind == zOID::kTemporaryKind || kind == zOID::kLocalKind)
        zDecompressor::RaiseMalformed("an object from the service carries the local id " +
                                      std::string(theID.FormatHex().View()));
    return kReceivedState;
}

zStorable::zStorable(const zStorable& theOther)
    : zTransferable(theOther), myState(theOther.myState), myzOID(theOther.myzOID), myVersion(theOther.myVersion)
{
    Stamp();
}

zStorable::~zStorable() { --theLiveCount; }

void zStorable::Stamp()
{
    ++theLiveCount;
    // A new object has never been stamped, so it always takes a fresh number: stamping only when
    // the stamp differed let every object made on a fresh cache share its number 0, and then no
    // lock ever advanced the clock.
    if (zHashTable* table = zHashTable::GetTable())
        myUsageStamp = table->AdvanceUsageNumber();
}

uint16_t zStorable::SetStateFlags(uint16_t theMask, bool theOn)
{
    const uint16_t old = myState;
    uint16_t state = theOn ? uint16_t(old | theMask) : uint16_t(old & ~theMask);
    // A new object at 0x22 that is given 0x08 becomes 0x2E. Masks with 0x04 are left out, or
    // clearing that bit would set it again at once.
    if (state != old && (theMask & (kChanged | kHasRecord)) == 0)
        state |= kChanged;
    myState = state;
    return old;
}

void zStorable::Linearize(zLinearizer& theLinearizer)
{
    zTransferable::Linearize(theLinearizer);
    myVersion = theCurrentVersion;
    theLinearizer.WritezOID(myzOID);
    theLinearizer.WriteUShort(myVersion);
    if (!theLinearizer.IsWireForm())
        theLinearizer.WriteUShort(myState);
}

uint32_t zStorable::GetGrowthReserve(uint32_t theUsed) const
{
    return HasState(kFromService) ? 0 : theUsed / 2;
}

uint16_t zStorable::HandleOutcome(uint16_t theCode, cObject*) { return theCode; }

void zStorable::CopyStateTo(zStorable& theOther) const
{
    if (HasState(kHasRecord))
        theOther.SetStateFlags(kHasRecord, true);
    // Setting the record bit does not set 0x04 by itself, so the copy is marked here.
    theOther.SetStateFlags(kChanged, true);
}

void zStorable::Unlock()
{
    zHashTable* table = zHashTable::GetTable();
    if (!table)
        return;
    if (zCacheEntry* entry = table->FindCached(myzOID, GetPartNumber()))
        entry->Unlock();
}

void zStorable::ReleaseAsNew()
{
    Unlock();
    // The mask holds 0x10, so clearing does not mark the object changed: 0x33 becomes 0x22.
    SetStateFlags(kHasRecord | kFromService, false);
}

void zStorable::CloneAs(const zOID& theNewID, const cObjectList* thePairs)
{
    // Through the pair list, so that references among objects copied together point at the copies.
    zCloneLinearizer linearizer(thePairs);
    Linearize(linearizer);
    zDecompressor source(linearizer);
    std::unique_ptr<zTransferable> made = CreateStorable(source);
    auto* copy = dynamic_cast<zStorable*>(made.get());
    if (!copy)
        zDecompressor::RaiseMalformed("a clone read back as no storable");
    // Ownership moves only once the cast has succeeded; until then made frees the object on a
    // throw.
    made.release();
    std::unique_ptr<zStorable> owned(copy);
    // The new id must be in place before the store takes the object, since Unlock looks up the
    // entry by id and part number.
    owned->SetzOID(theNewID);
    AddToStore(std::move(owned))->ReleaseAsNew();
}

zStorable* zStorable::AddToStore(std::unique_ptr<zStorable> theObject)
{
    return OpenTable().AddNewObject(std::move(theObject))->GetObject();
}

zOID zStorable::PeekzOID(const void* theBuffer, uint32_t theLength)
{
    zDecompressor source(theBuffer, theLength, zLinearizer::StoreForm);
    // Steps over the class id that stands before the zOID.
    source.ReadUShort();
    zOID id;
    source.ReadzOID(id);
    return id;
}

uint32_t zStorable::GetLiveCount() { return theLiveCount; }

uint16_t zStorable::GetCurrentVersion() { return theCurrentVersion; }

uint16_t zStorable::RaiseVersion(uint16_t theVersion)
{
    if (theVersion > theCurrentVersion)
        theCurrentVersion = theVersion;
    return theCurrentVersion;
}
