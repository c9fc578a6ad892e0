#include "platform/frame/module.h"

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
    if (theAddress)
        myEntries.insert_or_assign(std::string(theName), theAddress);
}
