#include "viewers/item_notifyee.h"

#include "bookdesign/bd_compiler.h"
#include "bookdesign/editor.h"
#include "bookdesign/bd_exceptions.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/package.h"
#include "platform/frame/error_message.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi_frame.h"
#include "protocol/circuit_manager.h"
#include "protocol/list_response.h"
#include "protocol/replicate_waiter.h"
#include "protocol/small_responses.h"
#include "protocol/status_response.h"
#include "protocol/waiter.h"
#include "viewers/inspect_notifyee.h"
#include "viewers/inspector_director.h"

#include <algorithm>
#include <vector>

zWaiter* zItemNotifyee::theOpenPackageWaiter = nullptr;
bool zItemNotifyee::theOpenPackageKeyFlag = false;

namespace {

using PendingList = std::vector<std::unique_ptr<zItemNotifyee>>;

PendingList& PendingItemNotifyees()
{
    static PendingList theList;
    return theList;
}

// The desktop's client area (or the frame itself) takes top-level opens; every other enclosure is
// an existing window or a pane.
bool IsDesktop(const cView* theEnclosure)
{
    if (!theEnclosure)
        return true;
    cApplication* application = cApplication::GetCurrent();
    cMDIFrame* frame = application ? application->GetMDIFrame() : nullptr;
    return frame && (theEnclosure == frame->GetClient() || theEnclosure == frame);
}

bool IsSame(const zOID& theOne, const zOID& theOther)
{
    zOID one = theOne, other = theOther;
    return one.IsSameObject(other);
}

// The item a waiter fetches; the null id for a waiter that fetches no one item.
zOID AwaitedItemOf(const zWaiter* theWaiter)
{
    auto* replicate = dynamic_cast<const zReplicateWaiter*>(theWaiter);
    return replicate ? replicate->GetItem() : zOID();
}

// The item's held content bits, 0 when it is not in the store.
uint16_t ReplicateFlagsOf(const zOID& theItem)
{
    if (theItem.IsNull())
        return 0;
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    return item ? item->GetReplicateFlags() : 0;
}

// A design that has come is filed in the designs folder.
void FileDesign(const zOID& theDesign)
{
    if (ReplicateFlagsOf(theDesign) == 0)
        return;
    zItemLocker folder(kBookDesignsFolderzOID);
    if (auto* designs = folder.GetPtrAs<zFolder>(); designs && !designs->HasChild(theDesign))
        designs->AddChild(theDesign, zOID(), 1);
}

// The item itself has come in the place of its surrogate.
bool IsRealItemHeld(const zOID& theItem)
{
    if (theItem.IsNull())
        return false;
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    return item && !item->IsSurrogate() && item->GetReplicateFlags() != 0;
}

// The process-wide flags of an open are set only for one re-open, whatever it throws.
class cReopenFlags {
public:
    cReopenFlags(bool theAbandon) { zInspectFlags::theNoRestore = true; zInspectFlags::theAbandon = theAbandon; }
    ~cReopenFlags() { zInspectFlags::theNoRestore = false; zInspectFlags::theAbandon = false; }
};

}   // namespace

zItemNotifyee::zItemNotifyee(const zOID& theItem, const zInspectArguments& theArguments, zWaiter* theWatched,
                             Kind theKind, bool theKeyFlag)
    : cBureaucrat(theArguments.mySupervisor), myItem(theItem), myArguments(theArguments), myWatched(theWatched),
      myKind(theKind), myKeyFlag(theKeyFlag)
{
    // The open's package id may not outlive the open; the notifyee keeps its own copy.
    if (theArguments.myPackage)
        myPackage = *theArguments.myPackage;
    myArguments.myPackage = myPackage ? &*myPackage : nullptr;
}

zItemNotifyee* zItemNotifyee::Create(const zOID& theItem, const zInspectArguments& theArguments, zWaiter* theWatched,
                                     Kind theKind, bool theKeyFlag)
{
    // A newer open into the same window or pane replaces the one that still waits there.
    if (!IsDesktop(theArguments.myEnclosure)) {
        PendingList& list = PendingItemNotifyees();
        auto older = std::find_if(list.begin(), list.end(), [&](const auto& n) {
            return n->myArguments.myEnclosure == theArguments.myEnclosure;
        });
        if (older != list.end())
            DestroyIfPending(older->get());
    }
    PendingItemNotifyees().push_back(
        std::unique_ptr<zItemNotifyee>(new zItemNotifyee(theItem, theArguments, theWatched, theKind, theKeyFlag)));
    return PendingItemNotifyees().back().get();
}

zItemNotifyee::~zItemNotifyee()
{
    *myAlive = false;
    PendingList& list = PendingItemNotifyees();
    for (auto& n : list)
        if (n.get() == this)
            n.release();   // being destroyed by someone else: the list lets go of it
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
}

void zItemNotifyee::DestroyIfPending(const zItemNotifyee* theNotifyee)
{
    PendingList& list = PendingItemNotifyees();
    for (;;) {
        auto found = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.get() == theNotifyee; });
        if (found == list.end())
            return;
        // Out of the list first: the destructor may reach the list again.
        std::unique_ptr<zItemNotifyee> doomed = std::move(*found);
        list.erase(found);
        doomed.reset();
    }
}

void zItemNotifyee::ForgetSupervisor(const cBureaucrat* theViewer)
{
    // Every one of them: a notifyee left behind would keep a supervisor that is gone.
    for (;;) {
        PendingList& list = PendingItemNotifyees();
        auto found = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n->GetSupervisor() == theViewer; });
        if (found == list.end())
            return;
        DestroyIfPending(found->get());
    }
}

void zItemNotifyee::ForgetDirectorItem(const cView* theWindow)
{
    auto* director = theWindow ? dynamic_cast<const zInspectorDirector*>(theWindow->GetDocWindow()) : nullptr;
    if (!director)
        return;
    ForgetItem(*director->GetzOID());
}

void zItemNotifyee::ForgetItem(const zOID& theItem)
{
    for (;;) {
        PendingList& list = PendingItemNotifyees();
        auto found = std::find_if(list.begin(), list.end(), [&](const auto& n) { return IsSame(n->myItem, theItem); });
        if (found == list.end())
            return;
        DestroyIfPending(found->get());
    }
}

size_t zItemNotifyee::GetPendingCount() { return PendingItemNotifyees().size(); }

bool zItemNotifyee::IsWaitingFor(const zOID& theItem)
{
    const PendingList& list = PendingItemNotifyees();
    return std::any_of(list.begin(), list.end(), [&](const auto& n) { return n->myItem == theItem; });
}

bool zItemNotifyee::IsPending(const zItemNotifyee* theNotifyee)
{
    const PendingList& list = PendingItemNotifyees();
    return std::any_of(list.begin(), list.end(), [&](const auto& n) { return n.get() == theNotifyee; });
}

int zItemNotifyee::CheckWaiterOutcome(const cObject* theWaiter)
{
    auto* waiter = dynamic_cast<const zWaiter*>(theWaiter);
    auto* status = waiter ? dynamic_cast<const zStatusResponseSM*>(waiter->GetAnswer()) : nullptr;
    if (!status)
        return 1;
    switch (status->GetStatus()) {
    case zStatusResponseSM::kCircuitAborted:
    case zStatusResponseSM::kCircuitClosed:
        DestroyIfPending(this);
        return 0;
    case zStatusResponseSM::kNonexistentItem:
    case zStatusResponseSM::kNonexistentFolder:
    case zStatusResponseSM::kReadPermissions:
    case zStatusResponseSM::kItemUnavailable:
    case zStatusResponseSM::kInvalidRequest:
    case zStatusResponseSM::kNotSupported: {
        {
            cErrorMessage notice(kNotFetchedNotice);
        }
        // Nothing more will come: the open is given up, so that a window made for it does not
        // stay empty, and the notifyee goes.
        const std::shared_ptr<bool> alive = myAlive;
        GiveUp();
        if (*alive)
            DestroyIfPending(this);
        return 0;
    }
    default:
        return 1;
    }
}

int zItemNotifyee::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    auto* waiter = dynamic_cast<zWaiter*>(theArgument);
    switch (theCommand) {
    case kCmdWatchedWaitOver:
        myWatched = nullptr;
        return 1;
    case kCmdSectionArrived:
        // The section's design only adds named styles: come or failed, the open goes on with the
        // item's own design, and its re-open does not ask for the section's again.
        FileDesign(AwaitedItemOf(waiter));
        myWaitingForSection = false;
        myArguments.mySectionAsked = true;
        // While the item's design is still on its way, its arrival opens the item.
        if (!myItem.IsNull() && ReplicateFlagsOf(myArguments.myDesign.GetzOID()) != 0)
            OpenAgainAndEnd();
        return 1;
    case kCmdArrived:
        if (myWatched && !myWatched->IsBusy())
            myWatched = nullptr;
        if (!CheckWaiterOutcome(theArgument))
            return 1;
        HandleArrival(waiter);
        return 1;
    default:
        return cBureaucrat::HandleCommand(theCommand, theArgument, theWord);
    }
}

bool zItemNotifyee::IsPackageReady(zWaiter* theWaiter, const zOID& thePackage)
{
    zItemLocker locker(thePackage);
    auto* package = locker.GetPtrAs<zPackage>();
    const zOID key = package ? package->GetKeyItem() : zOID();
    zServiceMessage* answer = theWaiter ? theWaiter->GetAnswer() : nullptr;
    if (auto* upToDate = dynamic_cast<zItemUpToDateSM*>(answer))
        return package && IsSame(upToDate->GetzOID(), key);
    if (auto* list = dynamic_cast<zListResponse*>(answer)) {
        // A list answer confirms the key item unless it takes it out of the package.
        const zSimplezOIDList& removed = list->GetRemovedIds();
        for (uint16_t i = 0; i < removed.GetCount(); ++i)
            if (IsSame(removed[i], key))
                return false;
        return true;
    }
    // Without an answer the object that just arrived decides.
    return package && theWaiter && !key.IsNull() && IsSame(key, theWaiter->GetArrivedzOID());
}

bool zItemNotifyee::IsAwaitedAvailable(zWaiter* theWaiter, const zOID& theAwaited)
{
    if (myKind == Kind::Surrogate)
        return IsRealItemHeld(theAwaited);
    if (myKind != Kind::Package)
        return ReplicateFlagsOf(theAwaited) != 0;
    if (!IsPackageReady(theWaiter, theAwaited))
        return false;
    myKeyFlag = true;
    return true;
}

void zItemNotifyee::HandleArrival(zWaiter* theWaiter)
{
    const zOID awaited = AwaitedItemOf(theWaiter);
    bool available = IsAwaitedAvailable(theWaiter, awaited);
    // A surrogate or a package goes on only once its item is there; otherwise the next completion
    // is awaited.
    if (myKind != Kind::Design && !available)
        return;
    // A design that did not come is compiled here; the open goes on with that one.
    if (myKind == Kind::Design && !available && !CompileMissingDesign())
        return;
    if (myKind == Kind::Design)
        FileDesign(awaited);
    if (!myWaitingForSection)
        OpenAgainAndEnd();
}

void zItemNotifyee::OpenAgainAndEnd()
{
    const std::shared_ptr<bool> alive = myAlive;
    try {
        OpenAgain();
    } catch (...) {
        if (*alive)
            DestroyIfPending(this);
        throw;
    }
    if (*alive)
        DestroyIfPending(this);
}

bool zItemNotifyee::CompileMissingDesign()
{
    const zBookDesignID design = myArguments.myDesign;
    try {
        // Only a built-in design has a source, and only the editor compiles it.
        if (zBDCompiler* compiler = zEditor::GetCompiler(); compiler && zBDCompiler::IsBuiltInDesign(design))
            compiler->CompileDesign(design);
        // A compile that filed nothing cannot show the item: that is a design that is not found.
        if (ReplicateFlagsOf(design.GetzOID()) == 0)
            throw xBDBookDesignNotFound(uint16_t(design.GetNumber()));
        return true;
    } catch (xBDGeneral& e) {
        if (e.GetSpareWord() == 0) {
            e.SetSpareWord(1);
            cErrorMessage notice(kViewerFailedNotice);
        }
        const std::shared_ptr<bool> alive = myAlive;
        GiveUp();
        if (*alive)
            DestroyIfPending(this);
        return false;
    } catch (...) {
        DestroyIfPending(this);
        throw;
    }
}

void zItemNotifyee::GiveUp()
{
    zItemLocker locker(myItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    // The re-open only cleans up what the first open left: its inspect sees the abandon flag.
    const zInspectArguments arguments = myArguments;
    cReopenFlags flags(true);
    OpenItemInViewer(*item, arguments);
}

void zItemNotifyee::OpenAgain()
{
    zItemLocker locker(myItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    // Copies: the re-open may destroy this notifyee.
    const zInspectArguments arguments = myArguments;
    const std::optional<zOID> package = myPackage;
    zInspectArguments open = arguments;
    open.myPackage = package ? &*package : nullptr;
    open.myAfterWait = true;
    // The viewer that asked for a failure to be passed to it is no caller now: the re-open
    // reports its own.
    open.myPassesFailures = false;
    struct cPackageWait {
        cPackageWait(zWaiter* theWaiter, bool theKeyFlag)
        {
            theOpenPackageWaiter = theWaiter;
            theOpenPackageKeyFlag = theKeyFlag;
        }
        ~cPackageWait()
        {
            theOpenPackageWaiter = nullptr;
            theOpenPackageKeyFlag = false;
        }
    } packageWait(myWatched, myKeyFlag);
    // A package whose key item is known to be missing opens nothing.
    cReopenFlags flags(myKeyFlag && package && package->IsNull());
    OpenItemInViewer(*item, open);
}
