#pragma once
// The hold of one editorial part on its two modules, the main module (the editor module) and the
// resource module: building it loads both (xModuleNotFound when either is not there), deleting it
// releases them. The part's operations are found through the main module's lookup entry.

#include "platform/core/object.h"
#include "platform/frame/module.h"

#include <memory>
#include <string>
#include <string_view>

class cLibrary;

class zEditorialLoader : public cObject {
    OV_CLASS(zEditorialLoader, cObject)

    zEditorialLoader(std::string_view theResourceModule, std::string_view theMainModule, std::string theLookupEntry);
    ~zEditorialLoader() override;

    const cLibrary& GetMainLibrary() const { return *myMainLibrary; }
    const cLibrary& GetResourceLibrary() const { return *myResourceLibrary; }
    // The operation theName as the lookup entry answers it; null when the module has no lookup
    // entry or the lookup does not know the name, so that nothing is called through null.
    cModule::Entry GetClassFunc(std::string_view theName) const;
    template <class Function>
    Function GetClassFuncAs(std::string_view theName) const { return reinterpret_cast<Function>(GetClassFunc(theName)); }

private:
    std::unique_ptr<cLibrary> myResourceLibrary;
    std::unique_ptr<cLibrary> myMainLibrary;
    std::string myLookupEntry;
};
