#pragma once
// What the entries ask of the application: the inspector window of an entry. The shell installs
// its answer at start-up; without it (a program without windows) an entry opens nowhere.

#include "items/oid.h"
#include "platform/core/installable.h"

class zNavigator;

class zEntryServices : public cInstallable<zEntryServices> {
public:
    virtual ~zEntryServices() = default;

    // Opens theEntry's inspector, or brings the one open for it forward; theNavigator is the list
    // the entry was chosen in, or null.
    virtual void OpenInspector(const zOID& theEntry, zNavigator* theNavigator)
    {
        (void)theEntry;
        (void)theNavigator;
    }
};
