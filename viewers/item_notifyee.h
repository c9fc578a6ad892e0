#pragma once
// zItemNotifyee: the rest of an open that must wait for the service. It keeps every argument of
// the open, lets the waiters tell it (as commands) when the item, its design or its section's
// design has arrived, and then opens the item again through its open operation, which now finds
// everything in place. The notifyees still waiting are held in one program-wide list, which owns
// them: a newer open into the same window replaces an older one, and the destruction of a window
// or a viewer takes its pending notifyee with it.
//
// Commands (each with the sending waiter as argument): 8622 the watched waiter has ended; 8646
// the awaited item has arrived or its wait failed; 8676 the same for the section's design, whose
// failure does not stop the open: the item is shown in its own design then.

#include "items/oid.h"
#include "platform/ui/bureaucrat.h"
#include "viewers/item_inspect.h"

#include <cstdint>
#include <memory>
#include <optional>

class cView;
class zWaiter;

class zItemNotifyee : public cBureaucrat {
    OV_CLASS(zItemNotifyee, cBureaucrat)

    static constexpr uint16_t kCmdWatchedWaitOver = 8622;
    static constexpr uint16_t kCmdArrived = 8646;
    static constexpr uint16_t kCmdSectionArrived = 8676;
    static constexpr uint16_t kNotFetchedNotice = 13400;
    static constexpr uint16_t kViewerFailedNotice = 13402;

    // What the open waits for: the item's design (neither flag of the record), a surrogate's
    // real item, or a package and its key item.
    enum class Kind : uint8_t { Design, Surrogate, Package };

    // Makes the notifyee of an open of theItem and enters it in the pending list, which owns it.
    // An open into an existing window or pane first destroys the older notifyee for that
    // enclosure. theKeyFlag: for packages, the key item is known to be up to date; for designs,
    // the open-package key flag at the time of the open.
    static zItemNotifyee* Create(const zOID& theItem, const zInspectArguments& theArguments, zWaiter* theWatched,
                                 Kind theKind, bool theKeyFlag);
    ~zItemNotifyee() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    // Destroys theNotifyee when it is pending; a notifyee destroyed already is left alone.
    static void DestroyIfPending(const zItemNotifyee* theNotifyee);
    // Destroys the pending notifyees whose supervisor is theViewer (an item viewer going).
    static void ForgetSupervisor(const cBureaucrat* theViewer);
    // Destroys the pending notifyees of the item of theWindow's director (a viewer window going).
    static void ForgetDirectorItem(const cView* theWindow);
    // Destroys the pending notifyees of theItem (its director going).
    static void ForgetItem(const zOID& theItem);
    // 1 to go on; 0 when theWaiter ended with a failure: quietly for a lost or refused connection
    // (the notifyee is destroyed), with the notice 13400 for an error the service reported.
    int CheckWaiterOutcome(const cObject* theWaiter);

    static size_t GetPendingCount();
    static bool IsPending(const zItemNotifyee* theNotifyee);
    // Whether a pending notifyee waits to open theItem.
    static bool IsWaitingFor(const zOID& theItem);

    // The waiter and key flag that a re-open of a package's key item waits on instead of starting
    // a fetch of its own; set only for the length of that re-open.
    static zWaiter* GetOpenPackageWaiter() { return theOpenPackageWaiter; }
    static bool GetOpenPackageKeyFlag() { return theOpenPackageKeyFlag; }

    const zOID& GetItem() const { return myItem; }
    const zInspectArguments& GetArguments() const { return myArguments; }
    zWaiter* GetWatchedWaiter() const { return myWatched; }
    Kind GetKind() const { return myKind; }
    bool GetKeyFlag() const { return myKeyFlag; }
    bool IsWaitingForSection() const { return myWaitingForSection; }
    void SetWaitingForSection(bool theOn) { myWaitingForSection = theOn; }

private:
    zItemNotifyee(const zOID& theItem, const zInspectArguments& theArguments, zWaiter* theWatched, Kind theKind,
                  bool theKeyFlag);

    void HandleArrival(zWaiter* theWaiter);
    // Whether what theWaiter brought lets the open go on.
    bool IsAwaitedAvailable(zWaiter* theWaiter, const zOID& theAwaited);
    bool IsPackageReady(zWaiter* theWaiter, const zOID& thePackage);
    // A design that did not come is compiled here; false when the open had to be given up.
    bool CompileMissingDesign();
    // Opens the item through its open operation with the stored arguments.
    void OpenAgain();
    // OpenAgain, and then the notifyee ends (unless the re-open ended it already).
    void OpenAgainAndEnd();
    void GiveUp();

    zOID myItem;
    zInspectArguments myArguments;
    std::optional<zOID> myPackage;   // the copy that myArguments.myPackage points at
    zWaiter* myWatched;              // not owned; forgotten when its wait is over
    Kind myKind;
    bool myKeyFlag;
    bool myWaitingForSection = false;
    // Lets a command that re-opened the item learn whether that destroyed this notifyee.
    std::shared_ptr<bool> myAlive = std::make_shared<bool>(true);

    static zWaiter* theOpenPackageWaiter;
    static bool theOpenPackageKeyFlag;
};
