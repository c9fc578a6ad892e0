#pragma once
// The library object: the program's hold on one module of the registry, standing for a loaded DLL
// (the loader base of the compiler glue). Building it for a name that no module has raises
// xModuleNotFound; an entry looked up by FindEntry is null when absent, by GetEntry it raises
// xEntryNotFound, so nothing is ever called through a null address.

#include "platform/core/error.h"
#include "platform/frame/module.h"

#include <memory>

#include <string>
#include <string_view>

class xModuleNotFound : public cError {
    OV_CLASS(xModuleNotFound, cError)
    explicit xModuleNotFound(std::string_view theFileName);
    uint16_t GetLibraryErrorType() const override { return Framing; }
    const std::string& GetFileName() const { return myFileName; }

private:
    std::string myFileName;
};

class xEntryNotFound : public cError {
    OV_CLASS(xEntryNotFound, cError)
    xEntryNotFound(std::string_view theFileName, std::string_view theEntryName);
    uint16_t GetLibraryErrorType() const override { return Framing; }
    const std::string& GetFileName() const { return myFileName; }
    const std::string& GetEntryName() const { return myEntryName; }

private:
    std::string myFileName;
    std::string myEntryName;
};

class cLibrary : public cObject {
    OV_CLASS(cLibrary, cObject)

    // Raises xModuleNotFound when no module is registered under theFileName.
    explicit cLibrary(std::string_view theFileName);

    // Answers whether a library object could be built for theFileName.
    static bool IsAvailable(std::string_view theFileName);

    cModule::Entry FindEntry(std::string_view theName) const { return myModule->FindEntry(theName); }
    cModule::Entry GetEntry(std::string_view theName) const;   // raises xEntryNotFound
    template <class Function>
    Function GetEntryAs(std::string_view theName) const { return reinterpret_cast<Function>(GetEntry(theName)); }
    template <class Function>
    Function FindEntryAs(std::string_view theName) const { return reinterpret_cast<Function>(FindEntry(theName)); }

    // The module handle: for the module's resources and its entries.
    const cModule& GetModule() const { return *myModule; }
    const std::string& GetFileName() const { return myModule->GetFileName(); }

private:
    std::shared_ptr<const cModule> myModule;
};
