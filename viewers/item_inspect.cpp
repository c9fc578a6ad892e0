#include "viewers/item_inspect.h"

#include "bookdesign/bd_compiler.h"
#include "bookdesign/editor.h"
#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/bd_layout.h"
#include "bookdesign/consistency.h"
#include "bookdesign/section_table.h"
#include "documents/document.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/item_surrogate.h"
#include "items/package.h"
#include "items/registrar.h"
#include "items/transferable.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/pane.h"
#include "protocol/connection_helper.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter.h"
#include "protocol/waiter_notifyee.h"
#include "shell/error_code.h"
#include "viewers/inspect_parameters.h"
#include "viewers/inspector_director.h"
#include "viewers/inspector_registry.h"
#include "viewers/item_notifyee.h"
#include "viewers/item_viewer.h"
#include "viewers/property_lookup.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <string>

bool zInspectFlags::theAbandon = false;
bool zInspectFlags::theNoRestore = false;

namespace {

constexpr const char* kSource = "inspect.cpp";
constexpr uint16_t kRECTANGLE = 291, kMINBOUNDS = 353, kMAXBOUNDS = 354;
constexpr uint16_t kViewerFailedNotice = 13402, kNotAvailableNotice = 13258;
// Surrogates: extent 2, depth 2, live; designs: extent 2, depth 1, live.
// Packages, like designs, depth 1.
constexpr uint16_t kSurrogateFlags = 0x22C0, kDesignFlags = 0x12C0, kPackageFlags = 0x12C0, kFetchPriority = 6;
constexpr uint16_t kConsole = 1, kPrinter = 2;
constexpr uint16_t kStateBitsToAdd = 5;
// The item that the application opens at start-up has a window of its own kind.
constexpr zOID kStartUpItemzOID{4101, 0, 0, 0, 0, 2};

struct WindowDefaults {
    cRect myRect;
    uint16_t myStyle;
};

WindowDefaults DefaultsFor(const zOID& theItem)
{
    if (theItem == kStartUpItemzOID)
        return {cRect(7, 26, 633, 387), zViewerWindow::kStartUpWindowStyle};
    return {cRect(21, 40, 621, 378), zViewerWindow::kItemWindowStyle};
}

// A rectangle of the element (through its style) or theDefault.
cRect ElementRect(const zBDElem& theElement, uint16_t theKey, const zBookDesignID& theDesign, const cRect& theDefault)
{
    zBDValue value;
    if (!ResolveBDElemProperty(theElement, zBDKey(theKey), value, nullptr, &theDesign))
        return theDefault;
    const cRect* rect = value.GetPointer<cRect>();
    return rect ? *rect : theDefault;
}

// The window's frame around theClient: half the extra width on each side and at the bottom, the
// rest of the extra height on top.
cRect AddFrame(const cRect& theClient, int32_t theExtraWidth, int32_t theExtraHeight)
{
    const int32_t border = theExtraWidth / 2;
    const int32_t caption = theExtraHeight - border;
    return cRect(theClient.GetLeft() - border, theClient.GetTop() - caption, theClient.GetRight() + border,
                 theClient.GetBottom() + border);
}

// The design's rectangles come from the service: no negative extent, and the window inside the
// desktop.
cRect ClampToDesktop(const cRect& theRect, const cRect& theDesktop)
{
    const int32_t width = std::clamp(theRect.GetWidth(), 0, std::max(0, theDesktop.GetWidth()));
    const int32_t height = std::clamp(theRect.GetHeight(), 0, std::max(0, theDesktop.GetHeight()));
    const int32_t left = std::clamp(theRect.GetLeft(), 0, std::max(0, theDesktop.GetWidth() - width));
    const int32_t top = std::clamp(theRect.GetTop(), 0, std::max(0, theDesktop.GetHeight() - height));
    return cRect(left, top, left + width, top + height);
}

void SizeViewerWindowFromDesign(const zBDElem& theFirst, const zBookDesignID& theDesign, zViewerWindow& theWindow)
{
    const cRect window = theWindow.GetRect();
    const cRect client = theWindow.GetClientRect();
    const int32_t extraWidth = std::max(0, window.GetWidth() - client.GetWidth());
    const int32_t extraHeight = std::max(0, window.GetHeight() - client.GetHeight());
    const cRect requested = ElementRect(theFirst, kRECTANGLE, theDesign, cRect(21, 40, 621, 378));
    cView* desktop = theWindow.GetParent();
    const cRect bounds = desktop ? desktop->GetClientRect() : cRect(0, 0, 32767, 32767);
    theWindow.SetRect(ClampToDesktop(AddFrame(requested, extraWidth, extraHeight), bounds), 1);
    const cRect minimum = ElementRect(theFirst, kMINBOUNDS, theDesign, cRect(0, 0, 0, 0));
    const cRect maximum = ElementRect(theFirst, kMAXBOUNDS, theDesign, cRect(0, 0, 32767, 32767));
    const cRect anywhere(0, 0, 32767, 32767);
    theWindow.SetMinTrackSize(ClampToDesktop(AddFrame(minimum, extraWidth, extraHeight), anywhere));
    theWindow.SetMaxTrackSize(ClampToDesktop(AddFrame(maximum, extraWidth, extraHeight), anywhere));
}

// A top-level open's new window: placed and styled by the defaults, titled, shown unless printing.
zViewerWindow* OpenNewViewerWindow(const zItem& theItem, zInspectorDirector& theDirector,
                                   const std::optional<cRect>& thePlace)
{
    const WindowDefaults defaults = DefaultsFor(theItem.GetzOID());
    zViewerWindow* window = theDirector.CreateViewerWindow(defaults.myRect, defaults.myStyle);
    if (!window)
        return nullptr;
    if (thePlace)
        window->SetRect(*thePlace, 1);
    window->SetTitle(theItem.GetTitle().View());
    if (!zInspectorDirector::IsPrinting()) {
        window->Show(1);
        window->Activate();
    }
    return window;
}

// What an open that failed or was given up made goes again: the new viewer, and the window and
// director of a director made for it.
void AbandonInspect(zInspectorDirector* theDirector, bool theIsMadeHere, zViewerWindow* theWindow, const zOID& theItem)
{
    if (theWindow)
        theWindow->DestroyViewer();
    // A director left without a viewer was made by an open that waited for the service: its empty
    // window goes as well.
    if (!theDirector || (!theIsMadeHere && theDirector->GetViewer(0)))
        return;
    zRegistrar::Unregister(theItem, theDirector);
    if (theWindow && theDirector->IndexOf(theWindow) >= 0) {
        theWindow->DestroyLater();
        theDirector->LeaveWindow(theWindow);
    }
    theDirector->DeleteLater();
}

void ReportInspectFailure()
{
    try {
        throw;
    } catch (xBDGeneral& e) {
        if (e.GetSpareWord() == 0) {
            e.SetSpareWord(1);
            cErrorMessage notice(kViewerFailedNotice);
        }
    } catch (const xKesGeneral& e) {
        // The user chose not to connect or not to pay: nothing more to say.
        if (e.GetCode() == kNotAvailableNotice)
            cErrorMessage notice(kNotAvailableNotice);
        else if (e.GetCode() != xUserDidntConnect::kCode)
            e.Report();
    } catch (const cError& e) {
        cErrorMessage notice(ErrorCodeFromException(cApplication::GetCurrent(), e));
    } catch (...) {
        cErrorMessage box("An exceptional condition occurred and a viewer for that document can't be opened!", "Error!");
    }
}

// The design item, compiled here from its built-in source when the store lacks it.
zItemLocker LockDesign(const zBookDesignID& theDesign)
{
    zItemLocker locker(theDesign.GetzOID());
    if (locker.GetPtrAs<zBDItem>())
        return locker;
    // Only the editor compiles: without it a design the store lacks is not found.
    if (zBDCompiler* compiler = zEditor::GetCompiler(); compiler && zBDCompiler::IsBuiltInDesign(theDesign)) {
        compiler->CompileDesign(theDesign);
        locker.Lock(theDesign.GetzOID());
    }
    if (!locker.GetPtrAs<zBDItem>())
        throw xBDBookDesignNotFound(uint16_t(theDesign.GetNumber()));
    return locker;
}

// The design an open uses: the one asked for, else the item's own, else its type's default.
zBookDesignID ChooseDesign(const zItem& theItem, const zInspectArguments& theArguments)
{
    zBookDesignID design = theArguments.myDesign;
    if (design.IsNull())
        design = zBookDesignID(theItem.GetDesignID());
    if (design.IsNull())
        design = DefaultDesignForItem(theItem);
    return design;
}

// Brings theID from the service when it is not in the store; null when nothing was asked.
zWaiter* FetchDefinition(const zOID& theID)
{
    if (theID.IsNull() || theID.IsInStore())
        return nullptr;
    uint16_t status = 0;
    return zReplicateWaiter::ReplicateWithParameters(theID, zReplicateParameters(kDesignFlags, kFetchPriority),
                                                     kFetchPriority, status);
}

// Off line, the user is asked whether to connect for theItem; a refusal raises xUserDidntConnect.
void ConnectOnDemand(const zOID& theItem, cBureaucrat* theSupervisor)
{
    if (IsConnected())
        return;
    zConnectionHelper helper(theSupervisor, theItem, zOID(), true);
    helper.ConnectOrRefuse();
}

// A surrogate stands for an item still on the service: it is fetched, and the open goes on when
// the item has come.
void FetchSurrogate(zItem& theItem, const zInspectArguments& theArguments, zViewerWindow* theWindow)
{
    ConnectOnDemand(theItem.GetzOID(), theArguments.mySupervisor);
    zWaiter* waiter = theItem.Replicate(kSurrogateFlags, 0, kFetchPriority);
    if (!waiter)
        throw xReplicateFailure();
    if (theWindow)
        theWindow->WatchWaiter(waiter);
    zItemNotifyee* notifyee =
        zItemNotifyee::Create(theItem.GetzOID(), theArguments, waiter, zItemNotifyee::Kind::Surrogate, false);
    waiter->AddBureaucratNotifyee(notifyee, zItemNotifyee::kCmdWatchedWaitOver, zWaiterNotifyee::kWhenDone);
    waiter->AddBureaucratNotifyee(notifyee, zItemNotifyee::kCmdArrived, zWaiterNotifyee::kAlways);
}

// A package is shown through its key item: once the package is up to date (an item notifyee
// waits for its waiter while connected), the key item opens at the package window's place with
// the package named, and the package's own window and director go; in a viewer's place the key
// item takes that place (theKeyEnclosure null: the open's own). True when the open has ended
// (waiting or done); a package without a usable key item opens nothing.
bool OpenPackage(zPackage& thePackage, const zInspectArguments& theArguments, zViewerWindow* theWindow,
                 cView* theKeyEnclosure)
{
    const zOID package = thePackage.GetzOID();
    zWaiter* waiter = zItemNotifyee::GetOpenPackageWaiter();
    if (!waiter && !theArguments.myAfterWait) {
        waiter = thePackage.Replicate(kPackageFlags, 0, kFetchPriority);
        if (waiter && theWindow)
            theWindow->WatchWaiter(waiter);
    }
    if (waiter && !zItemNotifyee::GetOpenPackageKeyFlag()) {
        zItemNotifyee* notifyee = zItemNotifyee::Create(package, theArguments, waiter, zItemNotifyee::Kind::Package, false);
        waiter->AddBureaucratNotifyee(notifyee, zItemNotifyee::kCmdWatchedWaitOver, zWaiterNotifyee::kWhenDone);
        waiter->AddBureaucratNotifyee(notifyee, zItemNotifyee::kCmdArrived, zWaiterNotifyee::kAlways);
        return true;
    }
    const zOID key = thePackage.GetKeyItem();
    zItemLocker locker(key);
    auto* keyItem = key.IsNull() ? nullptr : locker.GetPtrAs<zItem>();
    // The key item comes from the service: a package as the key of a package would open itself
    // for ever.
    if (!keyItem || dynamic_cast<zPackage*>(keyItem))
        return false;
    zInspectArguments open = theArguments;
    open.myPackage = &package;
    open.myAfterWait = false;
    if (theKeyEnclosure)
        open.myEnclosure = theKeyEnclosure;
    InspectItem(*keyItem, open);
    return true;
}

// The designs an open fetches while connected: the item's design when the store lacks it, and
// the design of the item's section when the store lacks that one. Only a missing item design is
// worth a connect question: the section's design only adds named styles. True when the open now
// waits.
bool FetchMissingDesigns(zItem& theItem, const zInspectArguments& theArguments, const zBookDesignID& theDesign,
                         zViewerWindow* theWindow)
{
    const bool isDesignMissing = !theDesign.GetzOID().IsInStore();
    if (isDesignMissing)
        ConnectOnDemand(theDesign.GetzOID(), theArguments.mySupervisor);
    // Still off line: the build step compiles a built-in design here.
    if (!IsConnected())
        return false;
    const zOID section = theArguments.mySectionAsked ? zOID() : zSectionTable::Lookup(theItem.GetProduct());
    zWaiter* designWaiter = isDesignMissing ? FetchDefinition(theDesign.GetzOID()) : nullptr;
    zWaiter* sectionWaiter = FetchDefinition(section);
    zWaiter* waiter = designWaiter ? designWaiter : sectionWaiter;
    if (!waiter)
        return false;
    if (theWindow)
        theWindow->WatchWaiter(waiter);
    zInspectArguments open = theArguments;
    open.myDesign = theDesign;
    zWaiter* packageWaiter = zItemNotifyee::GetOpenPackageWaiter();
    zItemNotifyee* notifyee = zItemNotifyee::Create(theItem.GetzOID(), open, packageWaiter,
                                                    zItemNotifyee::Kind::Design, zItemNotifyee::GetOpenPackageKeyFlag());
    if (sectionWaiter) {
        notifyee->SetWaitingForSection(true);
        sectionWaiter->AddBureaucratNotifyee(notifyee, zItemNotifyee::kCmdSectionArrived, zWaiterNotifyee::kWhenDone);
    }
    if (packageWaiter)
        packageWaiter->AddBureaucratNotifyee(notifyee, zItemNotifyee::kCmdWatchedWaitOver, zWaiterNotifyee::kWhenDone);
    if (designWaiter)
        designWaiter->AddBureaucratNotifyee(notifyee, zItemNotifyee::kCmdArrived, zWaiterNotifyee::kWhenDone);
    return true;
}

// What the viewer of an open is built from: the design, a copy of its layout for the device, and
// the factory of the whole-item viewer its first element names.
struct ViewerPlan {
    zBookDesignID myDesign;
    zItemLocker myDesignLocker;
    std::unique_ptr<zBDLayout> myLayout;
    zBDElem* myFirst = nullptr;
    uint16_t myType = 0;
    zViewerFactory myFactory = nullptr;
};

ViewerPlan PlanViewer(const zItem& theItem, const zInspectArguments& theArguments)
{
    ViewerPlan plan;
    plan.myDesign = ChooseDesign(theItem, theArguments);
    plan.myDesignLocker = LockDesign(plan.myDesign);
    const auto& designItem = *plan.myDesignLocker.GetPtrAs<zBDItem>();
    const uint16_t device = zInspectorDirector::IsPrinting() ? kPrinter : kConsole;
    const uint16_t criteria = uint16_t(theArguments.myCriteria & 0xFFFF);
    plan.myLayout = CopyDesignLayout(designItem, criteria, device);
    plan.myFirst = plan.myLayout->GetFirstElement();
    if (!plan.myFirst)
        throw xBDLayoutNotFound(device, criteria);
    plan.myType = plan.myFirst->GetViewerType();
    // A viewer class that is not built yet: opening such an item is not available, which is said
    // once, without the registry's box about a design that names an unknown viewer.
    const zViewClassNode* node = zInspectorRegistry::FindNode(plan.myType);
    if (!node || !node->factory)
        throw xKesGeneral(kNotAvailableNotice);
    int16_t kind = 0;
    plan.myFactory = zInspectorRegistry::FindCtor(plan.myType, kind);
    // Only a whole-item viewer shows an item.
    if (kind != zViewClassNode::WholeItem || !plan.myFactory)
        throw xKesGeneral(kNotAvailableNotice);
    return plan;
}

// The creation record of an open's viewer, as far as every placement fills it alike.
zInspectParameters RecordFor(const zItem& theItem, const zInspectArguments& theArguments, const ViewerPlan& thePlan)
{
    zInspectParameters record;
    record.myItemzOID = theItem.GetzOID();
    record.myBookDesignID = thePlan.myDesign.GetNumber();
    record.myLayout = thePlan.myLayout.get();
    record.myNavigator = theArguments.myNavigator;
    record.myCursor = theArguments.myCursor;
    record.myTopLevel = 1;
    record.myOwnsIndexBlock = 1;
    record.myStateFlags = kStateBitsToAdd;
    record.myStartLoadingArgument = theArguments.myOption;
    record.myLinkzOID = theArguments.myPackage;
    return record;
}

// The viewer takes the layout copy over: it lives as long as the tree built from it.
std::unique_ptr<zVWView> TakeLayout(std::unique_ptr<zVWView> theViewer, ViewerPlan& thePlan)
{
    if (auto* itemViewer = dynamic_cast<zVWItem*>(theViewer.get()))
        itemViewer->AdoptLayout(std::move(thePlan.myLayout));
    return theViewer;
}

// Builds the top viewer of theItem in theWindow of theDirector.
void BuildTopViewer(zItem& theItem, const zInspectArguments& theArguments, zInspectorDirector& theDirector,
                    zViewerWindow& theWindow)
{
    ViewerPlan plan = PlanViewer(theItem, theArguments);
    if (!zInspectorDirector::IsPrinting() && !theArguments.myWindowRect)
        SizeViewerWindowFromDesign(*plan.myFirst, plan.myDesign, theWindow);
    zInspectParameters record = RecordFor(theItem, theArguments, plan);
    record.myDirector = &theDirector;
    record.myWindowID = 0;
    theWindow.TakeViewer(TakeLayout(plan.myFactory(nullptr, &theDirector, plan.myFirst, nullptr, plan.myType, &record), plan));
}

// The viewer of theItem in theSupervisor's place: made in the same enclosing collection (at the
// same bounds when its design places it by a rectangle), then put in theSupervisor's place, which
// goes. Until then theSupervisor is left as it is, so a failure leaves it as it was.
void BuildInPlace(zItem& theItem, const zInspectArguments& theArguments, zVWView& theSupervisor,
                  zVWCollection& theEnclosing)
{
    ViewerPlan plan = PlanViewer(theItem, theArguments);
    if (plan.myFirst->RemoveKeyValue(zBDKey(kRECTANGLE)))
        plan.myFirst->SetRect(zBDKey(kRECTANGLE), theSupervisor.GetBounds());
    auto* replaced = dynamic_cast<zVWItem*>(&theSupervisor);
    zInspectParameters record = RecordFor(theItem, theArguments, plan);
    record.myReopen = replaced ? 1 : 0;
    record.myElementOfRecord = replaced ? replaced->GetElementOfRecord() : nullptr;
    record.mySharedWaiter = zItemNotifyee::GetOpenPackageWaiter();
    // The viewer's own running-index cell, at its layout's first element.
    record.myIndexBlock = std::make_unique<uint16_t>(0);
    uint16_t* block = record.myIndexBlock.get();
    std::unique_ptr<zVWView> viewer = TakeLayout(
        plan.myFactory(&theEnclosing, theSupervisor.GetSupervisor(), plan.myFirst, block, plan.myType, &record), plan);
    const int32_t index = theEnclosing.FindSubviewer(&theSupervisor);
    std::unique_ptr<zVWView> old = theEnclosing.ReplaceSubviewer(&theSupervisor, std::move(viewer));
    // Not held by its enclosure after all (a failed check): the newcomer has gone instead.
    if (!old)
        return;
    // The newcomer took the navigator cursor over.
    if (replaced)
        replaced->SetState(zVWItem::kReplaced, true);
    old.reset();
    // A galley or flow places the newcomer as it places its subviewers; an item viewer places
    // none (its subviewers stand where the design puts them).
    if (!theEnclosing.IsItemViewer())
        theEnclosing.LayoutSubviewerAt(index);
}

// The open of theItem in the place of theSupervisor, a viewer inside another: the item, its
// design or its package are fetched first as for a window of its own, then its viewer takes the
// supervisor's place. Failures pass on when the caller asked for them (a viewer replacing
// itself reports them), else they are reported here.
void InspectInPlace(zItem& theItem, const zInspectArguments& theArguments, zVWView& theSupervisor)
{
    zVWCollection* enclosing = theSupervisor.GetEnclosure();
    if (!BD_CHECK_POINTER(enclosing, kSource))
        return;
    auto* nearest = dynamic_cast<zVWItem*>(theSupervisor.IsItemViewer() ? &theSupervisor : theSupervisor.GetItemViewer());
    zViewerWindow* window = nearest ? nearest->GetViewerWindow() : nullptr;
    try {
        if (zInspectFlags::theAbandon) {
            zInspectFlags::theAbandon = false;
            return;
        }
        if (dynamic_cast<zItemSurrogate*>(&theItem)) {
            FetchSurrogate(theItem, theArguments, window);
            return;
        }
        if (auto* package = dynamic_cast<zPackage*>(&theItem)) {
            OpenPackage(*package, theArguments, window, nullptr);
            return;
        }
        const zBookDesignID design = ChooseDesign(theItem, theArguments);
        if (!ShouldCompileDesignLocally(design) && FetchMissingDesigns(theItem, theArguments, design, window))
            return;
        BuildInPlace(theItem, theArguments, theSupervisor, *enclosing);
    } catch (...) {
        if (theArguments.myPassesFailures)
            throw;
        ReportInspectFailure();
    }
}

}   // namespace

zBookDesignID DefaultDesignForItem(const zItem& theItem)
{
    switch (theItem.GetClassID()) {
    case 6: return zBookDesignID(int32_t(14));
    case 8: return zBookDesignID(int32_t(15));
    case 9: return zBookDesignID(int32_t(8));
    case 10: return zBookDesignID(int32_t(17));
    case 11: return zBookDesignID(int32_t(18));
    case 57: return zBookDesignID(int32_t(9));
    case 59: return zBookDesignID(int32_t(13));
    case 61: return zBookDesignID(int32_t(10));
    case 65: return zBookDesignID(int32_t(20));
    case 67:
    case 77: return zBookDesignID(int32_t(6));
    case 69: return zBookDesignID(int32_t(12));
    case 120: return zBookDesignID(int32_t(30));
    default: break;
    }
    if (dynamic_cast<const zFolder*>(&theItem))
        return zBookDesignID(int32_t(6));
    if (dynamic_cast<const zDocument*>(&theItem))
        return zBookDesignID(int32_t(7));
    return zBookDesignID(int32_t(5));
}

int32_t ShouldCompileDesignLocally(zBookDesignID theDesign)
{
    try {
        const cProfile* profile = GetAppProfile();
        if (!profile || profile->ProfileReadInt("EDITORIAL", "ztools", 0) != 1)
            return 0;
        int32_t always = 0;
        if (profile->ProfileReadInt("EDITORIAL", "AlwaysCompileBDLLocally", &always))
            return always;
        std::string fileName, designName;
        zOID designzOID;
        if (!zBDCompiler::LookupBuiltInDesign(theDesign, fileName, designName, designzOID))
            return 0;
        const std::string key = fileName.substr(0, fileName.find('.'));
        return profile->ProfileReadInt("EDITORIAL", key, 0);
    } catch (...) {
        return 0;
    }
}

std::unique_ptr<zBDLayout> CopyDesignLayout(const zBDItem& theDesign, uint16_t theCriteria, uint16_t theDevice)
{
    BD_CHECK(theDevice == kConsole || theDevice == kPrinter, kSource);
    // Only the layout of this device and criteria: a design without one cannot show the item.
    const zBDLayout* found = nullptr;
    const ListOfzBDLayout& layouts = theDesign.GetLayouts();
    for (uint16_t i = 0; i < layouts.GetCount() && !found; ++i)
        if (layouts.Get(i)->GetDeviceType() == theDevice && layouts.Get(i)->GetLayoutNumber() == theCriteria)
            found = layouts.Get(i);
    if (!found)
        throw xBDLayoutNotFound(theDevice, theCriteria);
    auto copy = std::make_unique<zBDLayout>(theDevice, theCriteria);
    found->CopyElements(*copy);
    return copy;
}

namespace {

// The open of theItem into theWindow, an existing viewer window: the item opens in a window at
// the same place, and the viewer theWindow showed goes with its window once the open has made a
// window of its own. For its own item the old window goes first, so that the item opens anew.
void ReinspectIntoWindow(zItem& theItem, const zInspectArguments& theArguments, zViewerWindow& theWindow,
                         cView* theDesktop)
{
    zInspectorDirector* owner = theWindow.GetDirector();
    auto* replaced = dynamic_cast<zVWItem*>(zViewerWindow::GetViewerFor(&theWindow, owner));
    zInspectArguments open = theArguments;
    open.myEnclosure = theDesktop;
    open.myWindowRect = theWindow.GetRect();
    open.myPassesFailures = true;
    if (!replaced) {
        InspectItem(theItem, open);
        return;
    }
    zOID item = theItem.GetzOID();
    // The close, or a modal loop of the open, may destroy the viewer and its director.
    const std::shared_ptr<const bool> alive = replaced->GetAliveToken();
    const auto release = [&] {
        if (!*alive)
            return true;
        replaced->SetState(zVWItem::kReplaced, true);
        owner->CloseViewer(replaced);
        if (!*alive)
            return true;
        replaced->SetState(zVWItem::kReplaced, false);
        return false;
    };
    if (zOID shown = replaced->GetItemzOID(); shown.IsSameObject(item)) {
        if (release())
            InspectItem(theItem, open);
        return;
    }
    InspectItem(theItem, open);
    zInspectorDirector* shown = zInspectorDirector::FindForItem(item);
    // A failed open has been reported and left this window as it was.
    if (shown && shown != owner)
        release();
}

}   // namespace

void InspectItem(zItem& theItem, const zInspectArguments& theArguments)
{
    cApplication* application = cApplication::GetCurrent();
    cMDIFrame* frame = application ? application->GetMDIFrame() : nullptr;
    const bool isTopLevel = theArguments.mySupervisor == application && application;
    const bool isDesktop = !theArguments.myEnclosure || (frame && (theArguments.myEnclosure == frame->GetClient()
                                                                   || theArguments.myEnclosure == frame));
    auto* viewer = dynamic_cast<zVWView*>(theArguments.mySupervisor);
    // Without a desktop there is nowhere to open a window.
    if (!viewer && !frame) {
        cErrorMessage notice(kNotAvailableNotice);
        return;
    }
    if (!isTopLevel) {
        if (!CheckConsistency(viewer != nullptr, "(ISA(zzKesApp, (&theSupervisor))) || (ISA(zVWView, (&theSupervisor)))",
                              kSource, __LINE__)
            || !CheckConsistency(dynamic_cast<cPane*>(theArguments.myEnclosure) != nullptr,
                                 "ISA(cPane, (&theEnclosure))", kSource, __LINE__))
            return;
        InspectInPlace(theItem, theArguments, *viewer);
        return;
    }
    if (auto* window = dynamic_cast<zViewerWindow*>(theArguments.myEnclosure)) {
        ReinspectIntoWindow(theItem, theArguments, *window, frame->GetClient());
        return;
    }
    if (!CheckConsistency(isDesktop, "alreadyHaveWindow || isSubViewer || !isReinspect", kSource, __LINE__))
        return;
    const zOID item = theItem.GetzOID();
    zInspectorDirector* director = zInspectorDirector::FindForItem(item);
    // A package without a window of its own is shown by its key item's.
    if (auto* package = dynamic_cast<zPackage*>(&theItem); !director && package) {
        const zOID key = package->GetKeyItem();
        if (zInspectorDirector* keys = key.IsNull() ? nullptr : zInspectorDirector::FindForItem(key);
            keys && keys->GetViewer(0)) {
            keys->Activate();
            return;
        }
    }
    if (director) {
        cView* window = director->GetFrame();
        if (window && window->IsIconic() && !zInspectFlags::theNoRestore)
            director->Activate();
        if (director->GetViewer(0)) {
            director->Activate();
            return;
        }
    }
    const bool isMadeHere = director == nullptr;
    if (isMadeHere)
        director = new zInspectorDirector(item, application);
    zViewerWindow* window = director->GetViewerWindow();
    try {
        if (isMadeHere || !window)
            window = OpenNewViewerWindow(theItem, *director, theArguments.myWindowRect);
        if (zRegistrar::FindzOIDOf(director, zRegistrar::Registry::Windows).IsNull())
            zRegistrar::RegisterWindow(item, director, zInspectorDirector::kCmdItemChanged);
        if (zInspectFlags::theAbandon) {
            zInspectFlags::theAbandon = false;
            AbandonInspect(director, isMadeHere, window, item);
            return;
        }
        if (dynamic_cast<zItemSurrogate*>(&theItem)) {
            FetchSurrogate(theItem, theArguments, window);
            return;
        }
        if (auto* package = dynamic_cast<zPackage*>(&theItem)) {
            if (!OpenPackage(*package, theArguments, window, window))
                AbandonInspect(director, isMadeHere, window, item);
            // The key item has its own window now: the package's goes, with its director.
            else if (zInspectorDirector* own = zInspectorDirector::FindForItem(item); own && !own->GetViewer(0)
                     && !zItemNotifyee::IsWaitingFor(item))
                AbandonInspect(own, true, own->GetViewerWindow(), item);
            return;
        }
        if (!window)
            throw xKesGeneral(kNotAvailableNotice);
        const zBookDesignID design = ChooseDesign(theItem, theArguments);
        if (!ShouldCompileDesignLocally(design) && FetchMissingDesigns(theItem, theArguments, design, window))
            return;
        BuildTopViewer(theItem, theArguments, *director, *window);
    } catch (...) {
        AbandonInspect(director, isMadeHere, window, item);
        if (theArguments.myPassesFailures)
            throw;
        ReportInspectFailure();
    }
}
