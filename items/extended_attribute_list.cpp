/*
 * Saves and restores the extended entries of the global attribute table, of which it keeps no copy
 * itself. Linearize picks the flagged descriptors out of the table and ends them with id 0; the
 * reading constructor collects entries up to that 0 and then hands them to the table. Both sides
 * must keep the same field order after the storable part.
 */
#include "items/extended_attribute_list.h"

#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <utility>
#include <vector>

zExtendedAttributeList::zExtendedAttributeList() : zStorable(kExtendedAttributeListzOID) {}

zExtendedAttributeList::zExtendedAttributeList(zDecompressor& theSource) : zStorable(theSource)
{
    // Every entry is read before any is registered, so a damaged list changes nothing.
    std::vector<std::pair<uint16_t, zAttributeDescriptor>> entries;
    for (;;) {
        const uint16_t id = theSource.ReadUShort();
        if (id == 0)
            break;
        zAttributeList::CheckID(id, "the extended attribute list");
        zAttributeDescriptor descriptor;
        descriptor.Read(theSource);
        entries.emplace_back(id, descriptor);
    }
    // Without a table the entries are dropped, though the stream has still been read to its end
    // mark.
    if (!theAttributeList)
        return;
    for (const auto& [id, descriptor] : entries)
        theAttributeList->RegisterExtended(id, descriptor);
}

zExtendedAttributeList::~zExtendedAttributeList() = default;

void zExtendedAttributeList::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zExtendedAttributeList>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zExtendedAttributeList::Create()
{
    zStorable* list = AddToStore(std::make_unique<zExtendedAttributeList>());
    list->Unlock();
    return list->GetzOID();
}

void zExtendedAttributeList::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    if (theAttributeList) {
        for (uint16_t id = 1; id <= zAttributeList::kLastID; ++id) {
            const zAttributeDescriptor* descriptor = theAttributeList->GetDescriptor(id);
            if (!descriptor->HasFlags(zAttributeDescriptor::kExtended))
                continue;
            theLinearizer.WriteUShort(id);
            descriptor->Write(theLinearizer);
        }
    }
    // Written even with no table or no extended entry, as the reading loop ends normally only at
    // this 0.
    theLinearizer.WriteUShort(0);
}
