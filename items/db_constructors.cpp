/*
 * Keeps one table from 16-bit class ids to factories and builds stored objects through it.
 * Registration and lookup split an id the same way into a sub-table and a slot, and share the
 * geometry, the user count and a one-entry cache. Create reads an id from the stream, looks it up,
 * checks the class's origin for wire-form input and hands the rest of the stream to the factory.
 * The cache points into the slot vectors, so whatever changes them has to clear it.
 */
#include "items/db_constructors.h"

#include "items/transferable.h"
#include "store/decompressor.h"

#include <string>
#include <vector>

namespace {

// A default slot has no factory; Lookup takes that as an unregistered id, which is how the gaps
// left by a resize read.
struct Slot {
    zStorableFactory myFactory = nullptr;
    zDBConstructors::Origin myOrigin = zDBConstructors::Origin::StoreOnly;
};

// The one table. A sub-table's vector ends at its highest registered offset.
struct Table {
    zDBConstructors::Geometry myGeometry;
    std::vector<std::vector<Slot>> mySubTables = std::vector<std::vector<Slot>>(myGeometry.myNumTables);
    uint16_t myUsers = 0;
    // The last id looked up and its slot: a run of objects of one class costs one lookup.
    uint16_t myCachedID = 0;
    // Tells whether the cache holds anything: 0 can be looked up like other ids, so myCachedID
    // alone could not.
    const Slot* myCachedSlot = nullptr;

    void ClearCache()
    {
        myCachedID = 0;
        myCachedSlot = nullptr;
    }
    // With the default geometry id 2177 gives 2177 & 64512 = 2048, shifted right by 10 = sub-table
    // 2, and 2177 & 1023 = slot 129.
    uint32_t SubTableOf(uint16_t theID) const { return uint32_t(theID & myGeometry.myTableMask) >> myGeometry.myBitShift; }
    uint32_t OffsetOf(uint16_t theID) const { return theID & myGeometry.myOffsetMask; }
};

Table& TheTable()
{
    // Built on first use, so a class may register before any zDBConstructors object exists.
    static Table theTable;
    return theTable;
}

// The offset mask must be the low bits that the shift leaves, and the table mask the bits above.
bool IsConsistent(const zDBConstructors::Geometry& theGeometry)
{
    if (theGeometry.myBitShift == 0 || theGeometry.myBitShift > 15 || theGeometry.myNumTables == 0)
        return false;
    // A shift of 10 gives 1024 - 1 = 1023, the only offset mask accepted with it.
    const uint32_t offsetBits = (1u << theGeometry.myBitShift) - 1;
    return theGeometry.myOffsetMask == offsetBits && (theGeometry.myTableMask & offsetBits) == 0;
}

const Slot* Lookup(uint16_t theID)
{
    Table& table = TheTable();
    if (table.myCachedSlot && table.myCachedID == theID)
        return table.myCachedSlot;
    table.ClearCache();
    const uint32_t t = table.SubTableOf(theID);
    if (t >= table.mySubTables.size())
        return nullptr;
    const std::vector<Slot>& sub = table.mySubTables[t];
    const uint32_t o = table.OffsetOf(theID);
    if (o >= sub.size() || !sub[o].myFactory)
        return nullptr;
    table.myCachedID = theID;
    table.myCachedSlot = &sub[o];
    return table.myCachedSlot;
}

} // namespace

zDBConstructors::zDBConstructors() : zDBConstructors(Geometry{}) {}

zDBConstructors::zDBConstructors(const Geometry& theGeometry)
{
    Table& table = TheTable();
    // The user is counted whatever the other tests say. The offset mask need not be compared, as
    // IsConsistent has tied it to the shift.
    if (table.myUsers++ == 0 && IsConsistent(theGeometry) &&
        (theGeometry.myNumTables != table.myGeometry.myNumTables || theGeometry.myBitShift != table.myGeometry.myBitShift ||
         theGeometry.myTableMask != table.myGeometry.myTableMask)) {
        // A new shape only while nothing is registered under the old one.
        bool isEmpty = true;
        // Classes registered before the first user would sit in the wrong slots under a new shape.
        for (const auto& sub : table.mySubTables)
            isEmpty = isEmpty && sub.empty();
        if (isEmpty) {
            table.myGeometry = theGeometry;
            table.mySubTables.assign(theGeometry.myNumTables, {});
        }
    }
    table.ClearCache();
}

zDBConstructors::~zDBConstructors()
{
    Table& table = TheTable();
    if (table.myUsers > 0 && --table.myUsers == 0) {
        for (auto& sub : table.mySubTables)
            sub.clear();
        table.ClearCache();
    }
}

uint16_t zDBConstructors::GetUserCount() { return TheTable().myUsers; }

bool zDBConstructors::Register(zStorableFactory theFactory, uint16_t theID, Origin theOrigin)
{
    Table& table = TheTable();
    table.ClearCache();
    const uint32_t t = table.SubTableOf(theID);
    if (t >= table.mySubTables.size())
        return false;
    std::vector<Slot>& sub = table.mySubTables[t];
    const uint32_t o = table.OffsetOf(theID);
    if (o >= sub.size())
        sub.resize(o + 1);
    sub[o] = Slot{theFactory, theOrigin};
    return true;
}

zStorableFactory zDBConstructors::Find(uint16_t theID, Origin* theOrigin)
{
    const Slot* slot = Lookup(theID);
    if (slot && theOrigin)
        *theOrigin = slot->myOrigin;
    return slot ? slot->myFactory : nullptr;
}

std::unique_ptr<zTransferable> zDBConstructors::Create(zDecompressor& theSource)
{
    if (theSource.ReadsRequestCode())
        theSource.SetRequestCode(theSource.ReadUShort());
    const uint16_t id = theSource.ReadUShort();
    // Stored before the lookup, so that CreateStorable can name the id in its error when nothing
    // is registered.
    theSource.SetClassID(id);
    const Slot* slot = Lookup(id);
    if (!slot)
        return nullptr;
    // Tested before the factory runs, so no object of a store-only class is begun from wire bytes.
    if (theSource.IsWireForm() && slot->myOrigin != Origin::FromService)
        zDecompressor::RaiseMalformed("class id " + std::to_string(id) + " never comes from the service");
    return slot->myFactory(theSource);
}

bool RegisterStorableClass(zStorableFactory theFactory, uint16_t theID, zDBConstructors::Origin theOrigin)
{
    return zDBConstructors::Register(theFactory, theID, theOrigin);
}

std::unique_ptr<zTransferable> CreateStorable(zDecompressor& theSource)
{
    std::unique_ptr<zTransferable> made = zDBConstructors::Create(theSource);
    if (!made)
        zDecompressor::RaiseMalformed("no class is registered under class id " + std::to_string(theSource.GetClassID()));
    return made;
}
