#pragma once
// zSearchDialogOpener: how the search items open their windows: a results folder the Find dialog
// over itself, a query manager its design tool. Those are windows, so the application installs
// the opener at start-up; without one the item says that the window is not available.

#include "query/forward.h"

#include <cstdint>

class zOID;

class zSearchDialogOpener {
public:
    virtual ~zSearchDialogOpener() = default;
    // theParent is the results folder being refined (null otherwise).
    virtual void Open(const zOID& theFolder, const zOID& theParent, const zDomainList& theDomains,
                      int32_t theFirstDomain, bool theIsRefinement) = 0;
    // Runs the query-manager design tool over theQueryManager; false when there is none.
    virtual bool OpenQueryManagerTool(const zOID&) { return false; }

    // Not owned; null removes it.
    static void Install(zSearchDialogOpener* theOpener);
    static zSearchDialogOpener* Get();
};
