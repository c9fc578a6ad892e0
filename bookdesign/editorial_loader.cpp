/*
 * Holds a part's two modules loaded and finds its operations by asking the main module's own
 * lookup function.
 */
#include "bookdesign/editorial_loader.h"

#include "platform/frame/library.h"

zEditorialLoader::zEditorialLoader(std::string_view theResourceModule, std::string_view theMainModule,
                                   std::string theLookupEntry)
    : myResourceLibrary(std::make_unique<cLibrary>(theResourceModule)),
      myMainLibrary(std::make_unique<cLibrary>(theMainModule)), myLookupEntry(std::move(theLookupEntry))
{
}

zEditorialLoader::~zEditorialLoader()
{
    // The order is explicit: without these resets the members would go in reverse of declaration,
    // main module first.
    myResourceLibrary.reset();
    myMainLibrary.reset();
}

cModule::Entry zEditorialLoader::GetClassFunc(std::string_view theName) const
{
    using Lookup = cModule::Entry (*)(const char*);
    auto theLookup = myMainLibrary->FindEntryAs<Lookup>(myLookupEntry);
    return theLookup ? theLookup(std::string(theName).c_str()) : nullptr;
}
