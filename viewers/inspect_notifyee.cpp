#include "viewers/inspect_notifyee.h"

#include "bookdesign/book_design_id.h"
#include "items/data_dictionary.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/item_product_definition_folder.h"
#include "items/registrar.h"
#include "items/transferable.h"
#include "platform/frame/error_message.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi_frame.h"
#include "protocol/circuit_manager.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter.h"
#include "protocol/waiter_notifyee.h"
#include "viewers/inspector_director.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using LiveList = std::vector<std::unique_ptr<zInspectNotifyee>>;

LiveList& LiveInspectNotifyees()
{
    static LiveList theList;
    return theList;
}

constexpr uint16_t kOpenFlags = 0x2FC0, kOpenPriority = 6;
// Definitions: extent 2, depth 1, live.
constexpr uint16_t kDefinitionFlags = 0x12C0;
constexpr uint32_t kCriteriaDeferred = 0x2, kCriteriaAsIs = 0x4;

// Brings theID up to date, through the item when the store has it; null when nothing was asked.
zWaiter* Fetch(const zOID& theID)
{
    uint16_t status = 0;
    return zReplicateWaiter::ReplicateWithParameters(theID, zReplicateParameters(kDefinitionFlags, kOpenPriority),
                                                     kOpenPriority, status);
}

bool IsStored(const zOID& theID)
{
    return !theID.IsNull() && theID.IsInStore();
}

// The product definition of theItem's type and product; the null id when there is none.
zOID ProductDefinitionOf(const zOID& theItem)
{
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    zOID definition;
    if (item)
        FindProductDefinition(item->GetClassID(), item->GetProduct(), definition);
    return definition;
}

}   // namespace

zInspectNotifyee::zInspectNotifyee(uint16_t theMode, const zOID& theItem, const zInspectArguments& theArguments,
                                   cBureaucrat* theOwner)
    : cBureaucrat(theOwner), myItem(theItem), myArguments(theArguments), myMode(theMode)
{
    // The package id of the open is not carried across the wait.
    myArguments.myPackage = nullptr;
}

zInspectNotifyee* zInspectNotifyee::Create(const zOID& theItem, const zInspectArguments& theArguments)
{
    LiveInspectNotifyees().push_back(std::unique_ptr<zInspectNotifyee>(
        new zInspectNotifyee(0, theItem, theArguments, theArguments.mySupervisor)));
    return LiveInspectNotifyees().back().get();
}

zInspectNotifyee* zInspectNotifyee::Create(uint16_t theMode, const zOID& theItem, const zInspectArguments& theArguments)
{
    LiveInspectNotifyees().push_back(
        std::unique_ptr<zInspectNotifyee>(new zInspectNotifyee(theMode, theItem, theArguments, nullptr)));
    return LiveInspectNotifyees().back().get();
}

zInspectNotifyee::~zInspectNotifyee()
{
    LiveList& list = LiveInspectNotifyees();
    for (auto& n : list)
        if (n.get() == this)
            n.release();
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
}

size_t zInspectNotifyee::GetLiveCount() { return LiveInspectNotifyees().size(); }

void zInspectNotifyee::DropAllWaiting()
{
    // Taken out first: each destructor looks for itself in the list.
    LiveList doomed = std::move(LiveInspectNotifyees());
    LiveInspectNotifyees().clear();
    doomed.clear();
}

void zInspectNotifyee::Destroy()
{
    LiveList& list = LiveInspectNotifyees();
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.get() == this; });
    if (found == list.end())
        return;
    std::unique_ptr<zInspectNotifyee> doomed = std::move(*found);
    list.erase(found);
}

int zInspectNotifyee::HandleCommand(uint16_t theCommand, cObject*, uint16_t)
{
    switch (theCommand) {
    case kOpen: {
        // Gone before the open runs: whatever the open does, it cannot reach this notifyee twice.
        std::unique_ptr<zInspectNotifyee> self;
        LiveList& list = LiveInspectNotifyees();
        auto found = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.get() == this; });
        if (found != list.end()) {
            self = std::move(*found);
            list.erase(found);
        }
        Inspect();
        return 1;
    }
    case kTypeDefinition: FetchTypeDefinition(); return 1;
    case kProductDefinition: FetchProductDefinition(); return 1;
    case kNamedDefinition: FetchNamedDefinition(); return 1;
    case kDesign: OpenWithDesign(); return 1;
    default: return 0;
    }
}

void zInspectNotifyee::Inspect()
{
    zItemLocker locker(myItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item || item->HasFlag(kDiscontinuedFlag))
        return;
    // The item is its own open target: the links that would resolve to another one open their
    // target themselves. The criteria still choose the layout the user asked for.
    zInspectArguments open = myArguments;
    open.myAfterWait = true;
    open.myOption = 0;
    open.myPackage = nullptr;
    OpenItemInViewer(*item, open);
}

void zInspectNotifyee::Start()
{
    {
        zItemLocker locker(myItem);
        auto* item = locker.GetPtrAs<zItem>();
        if (!item || item->IsInOutgoingMail()) {
            Fail(kOpenBlockedNotice);
            return;
        }
    }
    FetchThen(kDDRootzOID, kTypeDefinition);
}

void zInspectNotifyee::FetchThen(const zOID& theID, uint16_t theNext)
{
    if (zWaiter* waiter = Fetch(theID)) {
        waiter->AddBureaucratNotifyee(this, theNext, zWaiterNotifyee::kWhenDone);
        return;
    }
    HandleCommand(theNext, nullptr, 0);
}

void zInspectNotifyee::Fail(uint16_t theNotice)
{
    {
        cErrorMessage notice(theNotice);
    }
    Destroy();
}

void zInspectNotifyee::FetchTypeDefinition()
{
    if (IsStored(kDDRootzOID)) {
        zItemLocker home(kTopzOID);
        auto* folder = home.GetPtrAs<zFolder>();
        if (folder && !folder->HasChild(kDDRootzOID))
            folder->AddChild(kDDRootzOID, zOID(), 1);
    }
    uint16_t type = 0;
    {
        zItemLocker locker(myItem);
        if (auto* item = locker.GetPtrAs<zItem>())
            type = item->GetClassID();
    }
    zOID definition;
    FindItemTypeDefinition(type, definition);
    if (definition.IsNull()) {
        Fail(kNoTypeDefinitionNotice);
        return;
    }
    FetchThen(definition, kProductDefinition);
}

void zInspectNotifyee::FetchProductDefinition()
{
    const zOID definition = ProductDefinitionOf(myItem);
    if (definition.IsNull()) {
        Fail(kNoProductDefinitionNotice);
        return;
    }
    FetchThen(definition, kNamedDefinition);
}

void zInspectNotifyee::FetchNamedDefinition()
{
    const zOID definition = ProductDefinitionOf(myItem);
    if (definition.IsNull()) {
        Fail(kNoProductDefinitionNotice);
        return;
    }
    zOID named;
    {
        zItemLocker locker(definition);
        auto* product = locker.GetPtrAs<zItemProductDefinitionFolder>();
        if (!product) {
            Fail(kProductNotStoredNotice);
            return;
        }
        // The definition names the list of the designs that may show the item.
        named = product->GetLegalBookDesignList();
    }
    if (!IsStored(named)) {
        Fail(kNamedNotStoredNotice);
        return;
    }
    FetchThen(named, kDesign);
}

void zInspectNotifyee::OpenWithDesign()
{
    zBookDesignID design;
    if (!GetDefaultDesignID(myItem, design)) {
        Fail(kNoDesignNotice);
        return;
    }
    if (myMode == kRebuildMode) {
        auto* director = dynamic_cast<zInspectorDirector*>(zRegistrar::FindWindow(myItem));
        // Showing the item again in place is not there yet.
        if (director && director->GetViewer(0))
            cErrorMessage notice(kNotAvailableNotice);
        Destroy();
        return;
    }
    zInspectArguments open = myArguments;
    open.myNavigator = nullptr;
    open.myDesign = design;
    open.myCursor = -1;
    open.myOption = 0;
    open.myPackage = nullptr;
    // Gone first: the open may make a new notifyee, and this one has done its part.
    std::unique_ptr<zInspectNotifyee> self;
    {
        LiveList& list = LiveInspectNotifyees();
        auto found = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.get() == this; });
        if (found != list.end()) {
            self = std::move(*found);
            list.erase(found);
        }
    }
    zItemLocker locker(myItem);
    if (auto* item = locker.GetPtrAs<zItem>())
        OpenItemInViewer(*item, open);
}

void OpenItemInViewer(zItem& theItem, const zInspectArguments& theArguments)
{
    const uint32_t criteria = theArguments.myCriteria;
    if (theItem.IsInOutgoingMail() && (criteria & (kCriteriaDeferred | kCriteriaAsIs))) {
        cErrorMessage notice(zInspectNotifyee::kOpenBlockedNotice);
        return;
    }
    // A surrogate is fetched by the open itself, in the window that shows the wait. An open after
    // its wait is not fetched again: a fetch that failed would otherwise start the next one for
    // ever.
    const bool present = theItem.IsSurrogate() || theItem.IsContentHeld();
    if (present || (criteria & kCriteriaAsIs) || theArguments.myAfterWait || zInspectFlags::theAbandon) {
        InspectItem(theItem, theArguments);
        return;
    }
    zWaiter* waiter = theItem.Replicate(kOpenFlags, 0, kOpenPriority);
    zInspectNotifyee* notifyee = zInspectNotifyee::Create(theItem.GetzOID(), theArguments);
    if (waiter)
        waiter->AddBureaucratNotifyee(notifyee, zInspectNotifyee::kOpen, zWaiterNotifyee::kWhenDone);
    else
        notifyee->HandleCommand(zInspectNotifyee::kOpen, nullptr, 0);
}

namespace {

zInspectArguments DesktopArguments(int32_t theDesign, uint32_t theFlags)
{
    cApplication* application = cApplication::GetCurrent();
    cMDIFrame* frame = application ? application->GetMDIFrame() : nullptr;
    zInspectArguments arguments;
    arguments.mySupervisor = application;
    arguments.myEnclosure = frame ? frame->GetClient() : nullptr;
    arguments.myCriteria = theFlags != 0 ? theFlags : 1;
    arguments.myDesign = zBookDesignID(theDesign);
    return arguments;
}

}   // namespace

void OpenItemOnDesktop(zItem& theItem, int32_t theDesign, uint32_t theFlags, zNavigator* theNavigator)
{
    // The item viewer fetches what the store lacks of the item, and the open a surrogate's item.
    zInspectArguments arguments = DesktopArguments(theDesign, theFlags);
    arguments.myNavigator = theNavigator;
    InspectItem(theItem, arguments);
}

void OpenItemOnDesktopAfter(zItem& theItem, zWaiter* theWaiter, int32_t theDesign, uint32_t theFlags,
                            zNavigator* theNavigator)
{
    if (!theWaiter) {
        OpenItemOnDesktop(theItem, theDesign, theFlags, theNavigator);
        return;
    }
    zInspectNotifyee* notifyee = zInspectNotifyee::Create(theItem.GetzOID(), DesktopArguments(theDesign, theFlags));
    theWaiter->AddBureaucratNotifyee(notifyee, zInspectNotifyee::kOpen, zWaiterNotifyee::kWhenDone);
}
