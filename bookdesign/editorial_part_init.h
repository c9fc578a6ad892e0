#pragma once
// The common start-up of the two editorial parts (the editor and the design tools): when the
// profile's switch asks for the part, its modules are loaded from the registry and the part's
// create entry is called; the part counts as started when that entry accepts. A module that is
// not there gives the part's notice and leaves it unloaded, and the program runs without it.

#include "platform/frame/subsystem_init.h"

#include <cstdint>
#include <memory>

class cLibrary;

class zEditorialPartInit : public cSubsystemInit {
    OV_CLASS(zEditorialPartInit, cSubsystemInit)

    // The texts the part reads from its string list, by index: the resource module's name, the
    // main module's name, the profile section, the key and the switch value; and the notice shown
    // when making the part fails.
    struct cNames {
        uint16_t myStringList;
        uint16_t myResourceModuleIndex, myMainModuleIndex, mySectionIndex, myKeyIndex, myValueIndex;
        const char* myCreateEntry;
        const char* myDestroyEntry;
        uint16_t myFailureNotice;
    };
    // The entries' types: create (application, resource module) answers non-zero when ready.
    using CreateEntry = int (*)(cApplication*, const cLibrary*);
    using DestroyEntry = void (*)();

    zEditorialPartInit(cApplication* theApplication, const cNames& theNames);
    // When started, calls the destroy entry; then unloads the modules.
    ~zEditorialPartInit() override;

    void Start() override;
    void Stop() override {}
    cObject* CreateControl(const cTemplateItem&, uint16_t) override { return nullptr; }

    uint16_t GetStarted() const { return myStarted; }
    bool IsLoaded() const { return myStarted != 0; }
    // The main module, through which the application looks up the menu entries; null when not loaded.
    const cLibrary* GetLibrary() const { return myMainLibrary.get(); }

private:
    bool IsAskedFor() const;
    void Unload();

    cNames myNames;
    std::unique_ptr<cLibrary> myResourceLibrary;
    std::unique_ptr<cLibrary> myMainLibrary;
    uint16_t myStarted = 0;
};
