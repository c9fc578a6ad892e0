#pragma once
// What the item model asks of the application: opening an item for the user, the surcharge
// question before a priced item goes into the Inbox, and whether editorial mode is on. The shell
// installs its answers at start-up; without them (a program without windows) an item opens
// nowhere, nothing is asked and editorial mode is off.

#include "items/forward.h"
#include "platform/core/installable.h"

#include <cstdint>

class zNavigator;

class zItemServices : public cInstallable<zItemServices> {
public:
    virtual ~zItemServices() = default;

    // Opens theItem on the desktop with theDesign (0 its own) and theFlags as criteria, once
    // theWaiter's wait is over (at once without a waiter).
    virtual void OpenOnDesktop(zItem& theItem, zWaiter* theWaiter, int32_t theDesign, uint32_t theFlags);
    // Whether theItem may go into the Inbox: false when the user declines its surcharge.
    virtual bool ConfirmSurcharge(const zOID& theItem);
    virtual bool IsEditorialMode() const;

    // The list of rows that an open from a browser is made from, while that open runs: a viewer
    // window the open makes at once steps through its rows. Null outside such an open.
    class OpeningNavigator {
    public:
        explicit OpeningNavigator(zNavigator* theNavigator);
        ~OpeningNavigator();
        OpeningNavigator(const OpeningNavigator&) = delete;
        OpeningNavigator& operator=(const OpeningNavigator&) = delete;
        static zNavigator* Get();

    private:
        zNavigator* myPrevious;
    };
};
