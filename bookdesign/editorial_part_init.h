#pragma once
// The common start-up of the two editorial parts (the editor and the design tools): when the
// profile's switch asks for the part, its loader loads the modules, its controller is made, and
// the part's create operation is called; the part counts as started when that accepts. A module
// or operation that is not there gives the part's notice and leaves it unloaded, and the program
// runs without it. The controllers are command targets of the window layer: the shell installs
// the factory that makes them.

#include "platform/frame/subsystem_init.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cBureaucrat;
class cLibrary;
class zEditorialLoader;

class zEditorialPartInit : public cSubsystemInit {
    OV_CLASS(zEditorialPartInit, cSubsystemInit)

    // The texts the part reads from its string list, by index: the resource module's name, the
    // main module's name, the profile section, the key and the switch value; its two operations;
    // and the notice shown when making the part fails.
    struct cNames {
        uint16_t myStringList;
        uint16_t myResourceModuleIndex, myMainModuleIndex, mySectionIndex, myKeyIndex, myValueIndex;
        const char* myCreateEntry;
        const char* myDestroyEntry;
        uint16_t myFailureNotice;
    };
    // The operations' types: create (application, resource module) answers non-zero when ready.
    using CreateEntry = int (*)(cApplication*, const cLibrary*);
    using DestroyEntry = void (*)();
    // Makes a part's controller for the application (null: the part has none).
    using ControllerFactory = std::unique_ptr<cBureaucrat> (*)(cApplication* theApplication);

    zEditorialPartInit(cApplication* theApplication, const cNames& theNames);
    // When started, calls the destroy operation; then deletes the controller and the loader.
    ~zEditorialPartInit() override;

    void Start() override;
    void Stop() override {}
    cObject* CreateControl(const cTemplateItem&, uint16_t) override { return nullptr; }

    uint16_t GetStarted() const { return myStarted; }
    bool IsLoaded() const { return myStarted != 0; }
    // The main module, through which the application looks up the menu operations; null when not loaded.
    const cLibrary* GetLibrary() const;
    // The resource module, which holds the part's dialogs and menus; null when not loaded.
    const cLibrary* GetResourceLibrary() const;
    // The part's controller, null while the part is not started.
    cBureaucrat* GetController() const { return myStarted ? myController.get() : nullptr; }
    // The part's operation theName, found through its main module's lookup; null when not loaded
    // or unknown.
    template <class Function>
    Function GetOperation(std::string_view theName) const { return reinterpret_cast<Function>(FindOperation(theName)); }

protected:
    // The part's own loader of its two modules; raises when a module is not there.
    virtual std::unique_ptr<zEditorialLoader> MakeLoader(std::string_view theResourceModule,
                                                         std::string_view theMainModule) = 0;
    virtual ControllerFactory GetControllerFactory() const = 0;

private:
    bool IsAskedFor() const;
    void Unload();
    void (*FindOperation(std::string_view theName) const)();

    cNames myNames;
    std::unique_ptr<zEditorialLoader> myLoader;
    std::unique_ptr<cBureaucrat> myController;
    uint16_t myStarted = 0;
};
