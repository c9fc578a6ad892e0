/*
 * Keeps a list of resource tables and finds entries in them by type and number. Install and
 * Uninstall change only the list; Find walks it, and Load builds on Find, turning a missing entry
 * into an exception worded by Describe.
 */
#include "platform/core/resource_store.h"

#include "platform/core/library_errors.h"


namespace {

// Tables are the same when they are the same array, by address and length; equal contents in
// another array make another table.
bool IsSameTable(std::span<const cResourceStore::Entry> a, std::span<const cResourceStore::Entry> b)
{
    return a.data() == b.data() && a.size() == b.size();
}

} // namespace

cResourceStore& cResourceStore::Program()
{
    static cResourceStore theStore;
    return theStore;
}

void cResourceStore::Install(std::span<const Entry> theTable)
{
    for (const auto& table : myTables)
        if (IsSameTable(table, theTable))
            return;
    myTables.push_back(theTable);
}

void cResourceStore::Uninstall(std::span<const Entry> theTable)
{
    std::erase_if(myTables, [&](const auto& table) { return IsSameTable(table, theTable); });
}

void cResourceStore::UninstallAll()
{
    myTables.clear();
}

const cResourceStore::Entry* cResourceStore::Find(uint16_t theType, uint16_t theNumber) const
{
    // The newest table wins, but within one table the first match does. The pointer leads into the
    // table's own array, not into myTables, so later installs do not invalidate it.
    for (auto table = myTables.rbegin(); table != myTables.rend(); ++table)
        for (const Entry& entry : *table)
            if (entry.myType == theType && entry.myNumber == theNumber)
                return &entry;
    return nullptr;
}

std::span<const uint8_t> cResourceStore::Load(uint16_t theType, uint16_t theNumber) const
{
    if (const Entry* entry = Find(theType, theNumber))
        return entry->GetBytes();
    throw xResourceNotFound("no " + Describe(theType, theNumber) + " among the program's resources");
}

std::string cResourceStore::Describe(uint16_t theType, uint16_t theNumber)
{
    const char* kind = nullptr;
    switch (theType) {
    case Bitmap:             kind = "bitmap"; break;
    case Accelerators:       kind = "accelerator table"; break;
    case Cursor:             kind = "cursor"; break;
    case Icon:               kind = "icon"; break;
    case StringList:         kind = "string list"; break;
    case WindowTemplate:     kind = "window template"; break;
    case MenuTemplate:       kind = "menu template"; break;
    case MessageBoxTemplate: kind = "message-box template"; break;
    // A type without a name here still gets a usable message, with both numbers in it.
    default:
        return "resource " + std::to_string(theNumber) + " of type " + std::to_string(theType);
    }
    return std::string(kind) + " " + std::to_string(theNumber);
}
