#pragma once
// The registry of the modules built into the program, standing for DLL loading: each module
// registers itself under its file name ("panedit.dll", "panres.dll"), and names are found without
// regard to case, as DLL names are. The registry and the library object live in frame, beside their
// callers. A name without an extension is looked up with ".dll" added. There is no dlopen:
// a module that is not registered simply is not there. The framing library is there from the
// start as "morra.dll" (its resources are the program's). The editorial modules register themselves
// from platform/modules once they exist; until then the callers' "not loaded" paths run, as they would
// for a missing DLL.

#include <memory>
#include <string_view>
#include <vector>

class cModule;

class cModuleRegistry {
public:
    static cModuleRegistry& Get();
    static constexpr const char* kFramingModule = "morra.dll";

    // Registers theModule under its file name, replacing a module of the same name. Modules are
    // registered from main (or a part's start-up call), never by static constructors.
    void Register(std::unique_ptr<cModule> theModule);
    bool Unregister(std::string_view theFileName);
    // Null when no module has the name.
    const cModule* Find(std::string_view theFileName) const;
    // The same, as a hold that keeps the module alive after it is unregistered.
    std::shared_ptr<const cModule> Share(std::string_view theFileName) const;
    bool IsRegistered(std::string_view theFileName) const { return Find(theFileName) != nullptr; }
    size_t GetCount() const { return myModules.size(); }

private:
    cModuleRegistry();
    std::vector<std::shared_ptr<const cModule>> myModules;
};
