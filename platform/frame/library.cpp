/*
 * Resolves file names to registered modules and entry names to addresses, and raises an exception
 * carrying the names when one is absent. A cLibrary shares ownership of its module, which
 * therefore lives at least as long as the library object.
 */
#include "platform/frame/library.h"

#include "platform/frame/module_registry.h"

xModuleNotFound::xModuleNotFound(std::string_view theFileName)
    : cError("module " + std::string(theFileName) + " is not part of the program"), myFileName(theFileName)
{
}

xEntryNotFound::xEntryNotFound(std::string_view theFileName, std::string_view theEntryName)
    : cError("module " + std::string(theFileName) + " has no entry " + std::string(theEntryName)),
      myFileName(theFileName), myEntryName(theEntryName)
{
}

cLibrary::cLibrary(std::string_view theFileName) : myModule(cModuleRegistry::Get().Share(theFileName))
{
    // Throwing here means no cLibrary is built without a module, so the other methods use myModule
    // untested.
    if (!myModule)
        throw xModuleNotFound(theFileName);
}

bool cLibrary::IsAvailable(std::string_view theFileName)
{
    return cModuleRegistry::Get().IsRegistered(theFileName);
}

cModule::Entry cLibrary::GetEntry(std::string_view theName) const
{
    cModule::Entry entry = myModule->FindEntry(theName);
    if (!entry)
        throw xEntryNotFound(myModule->GetFileName(), theName);
    return entry;
}
