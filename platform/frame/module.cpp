/*
 * Looks up a built-in module's functions by exact name and its resources by type and number.
 * Entries given at construction go through the same insertion as later ones, and string lists are
 * found through the general resource lookup, so both follow its choice of table.
 */
#include "platform/frame/module.h"

#include "platform/core/resource_templates.h"

cModule::cModule(std::string theFileName, std::initializer_list<NamedEntry> theEntries)
    : myFileName(std::move(theFileName))
{
    for (const NamedEntry& entry : theEntries)
        AddEntry(entry.myName, entry.myAddress);
}

cModule::Entry cModule::FindEntry(std::string_view theName) const
{
    auto it = myEntries.find(theName);
    return it == myEntries.end() ? nullptr : it->second;
}

void cModule::AddEntry(std::string_view theName, Entry theAddress)
{
    // A null address is skipped and leaves an existing entry of that name in place; otherwise the
    // later address wins.
    if (theAddress)
        myEntries.insert_or_assign(std::string(theName), theAddress);
}

const cResourceStore::Entry* cModule::FindResource(uint16_t theType, uint16_t theNumber) const
{
    // Once a module has a table, a miss in it gives null and the program's resources are not
    // tried.
    if (myResources.empty())
        return cResourceStore::Program().Find(theType, theNumber);
    for (const cResourceStore::Entry& entry : myResources)
        if (entry.myType == theType && entry.myNumber == theNumber)
            return &entry;
    return nullptr;
}

std::optional<cStringListResource> cModule::FindStringList(uint16_t theNumber) const
{
    const cResourceStore::Entry* entry = FindResource(cResourceStore::StringList, theNumber);
    if (!entry)
        return std::nullopt;
    return cStringListResource::Parse(entry->GetBytes(), theNumber);
}
