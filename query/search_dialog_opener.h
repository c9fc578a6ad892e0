#pragma once
// zSearchDialogOpener: how a results folder opens the Find dialog over itself. The dialog is a
// window, so the application installs the opener at start-up; without one the search says that
// the dialog is not available.

#include "query/forward.h"

#include <cstdint>

class zOID;

class zSearchDialogOpener {
public:
    virtual ~zSearchDialogOpener() = default;
    // theParent is the results folder being refined (null otherwise).
    virtual void Open(const zOID& theFolder, const zOID& theParent, const zDomainList& theDomains,
                      int32_t theFirstDomain, bool theIsRefinement) = 0;

    // Not owned; null removes it.
    static void Install(zSearchDialogOpener* theOpener);
    static zSearchDialogOpener* Get();
};
