/*
 * Shows the children of a container item as a scrolling or plain galley of item viewers, each made
 * from the design template that matches the item's class. BuildSubviewers collects the templates,
 * gives each child a bureaucrat that waits for it, and asks for the container's list; the answers,
 * list changes and navigator moves come back as commands through HandleCommand. Update lays the
 * galley out, wakes the viewers in sight and looks for the navigator. myPending holds the
 * bureaucrats still waiting, myInitialLoad holds back the first choice of a current item, and
 * myCurrent is kept in step with the navigator's cursor.
 */
#include "itemviewers/item_galley.h"

#include "bookdesign/bd_elem.h"
#include "bookdesign/consistency.h"
#include "browsers/browser_navigator.h"
#include "browsers/browser_viewer.h"
#include "browsers/navigator.h"
#include "documents/drag_object.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/package.h"
#include "items/registrar.h"
#include "items/transferable.h"
#include "itemviewers/discussion_viewer.h"
#include "itemviewers/item_galley_waiter.h"
#include "platform/ui/scroller_pane.h"
#include "platform/ui/show_message.h"
#include "protocol/circuit_manager.h"
#include "protocol/list_response.h"
#include "protocol/status_response.h"
#include "protocol/waiter.h"
#include "protocol/waiter_notifyee.h"
#include "viewers/item_viewer.h"
#include "viewers/post_viewer_command.h"
#include "viewers/viewer_factory.h"
#include "viewers/viewer_window.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "vwitmgal.cpp";
constexpr uint16_t kITEMCLASSPROP = 363, kSTYLE = 297, kREPLICATEPARAMSPROP = 364, kNAVIGATOR = 362;

// The item viewer at the top of theViewer's window, or null.
zVWItem* TopItemViewer(zVWView& theViewer)
{
    zVWView* top = &theViewer;
    while (top->GetEnclosure())
        top = top->GetEnclosure();
    return dynamic_cast<zVWItem*>(top);
}

// The id a pending item is known by among the arrivals: a package's key item stands for it.
zOID ArrivalKeyOf(const zOID& theItem)
{
    // An item that is no package, or a package with a null key item, is known by its own id.
    zItemLocker locker(theItem);
    if (auto* package = locker.GetPtrAs<zPackage>())
        if (const zOID key = package->GetKeyItem(); !key.IsNull())
            return key;
    return theItem;
}

}   // namespace

zVWItemGalley::~zVWItemGalley()
{
    // The manager is asked to forget this galley before its members are taken down.
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
    // Each bureaucrat leaves the list as it goes.
    const std::vector<zItemGalleyWaiterBureaucrat*> pending = myPending;
    // The loop runs over the copy, because an erase from myPending during it would invalidate the
    // iterators.
    for (zItemGalleyWaiterBureaucrat* bureaucrat : pending)
        delete bureaucrat;
    myPending.clear();
    myTemplates.clear();
    // The id kept at registration is used, so that both calls name the same item even if the
    // container id differs by now.
    if (myIsRegistered)
        zRegistrar::Unregister(myRegisteredzOID, this, zRegistrar::Registry::Values);
    if (myNavigator && myCursor != zNavigator::kNoCursor)
        myNavigator->DeleteCursor(myCursor);
    myNavigator = nullptr;
    myCurrent = nullptr;
}

void zVWItemGalley::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWItemGalley", kViewerType, &CreateViewer<zVWItemGalley>, zViewClassNode::Collection,
                                 0, 0);
}

cPanorama* zVWItemGalley::CreatePanorama(cScrollerPane& theFrame)
{
    return new zItemGalleyPanorama(theFrame, *this);   // a child of the frame, destroyed with it
}

// Walks the elements below the galley in design order and keeps those exactly one level down that
// name an item class. The order matters: FindTemplate takes the first match.
void zVWItemGalley::CollectTemplates(uint8_t theLevel, uint16_t theIndex)
{
    const zBDLayout* layout = GetLayout();
    if (!layout)
        return;
    zBDElemCursor cursor(*layout);
    // Counts every element passed, deeper ones too, so that a holder gets its index in the whole
    // layout. With theIndex 10, the first child gets 11; if it has two children of its own (12 and
    // 13), the next template gets 14.
    uint32_t position = uint32_t(theIndex) + 1;
    if (!cursor.NthElement(theIndex))
        return;
    zVWItem* itemViewer = dynamic_cast<zVWItem*>(GetItemViewer());
    while (const zBDElem* child = cursor.GetCurrent()) {
        // An element at the galley's own level or above ends its subtree.
        if (child->GetLevel() <= theLevel)
            break;
        // The step comes before the continue statements below, so a skipped element cannot hold
        // the loop in place.
        cursor.Next();
        const uint32_t childIndex = position++;
        if (child->GetLevel() != theLevel + 1)
            continue;
        if (myTemplates.size() >= size_t(kMaxTemplates))
            break;
        const zBDKeyValue* classKey = child->FindKeyValue(zBDKey(kITEMCLASSPROP));
        // The element's own class name wins; only without one is its named style asked. An element
        // with neither is passed over.
        if (!classKey)
            if (const zBDKeyValue* style = child->FindKeyValue(zBDKey(kSTYLE)))
                if (const zBDElem* named = FindNamedStyle(itemViewer, style->GetValue().Get().GetUShort()))
                    classKey = named->FindKeyValue(zBDKey(kITEMCLASSPROP));
        if (!classKey)
            continue;
        // A value that is not a string yields no template.
        zBDValue value = ResolveValue(*classKey);
        if (const auto* name = value.GetPointer<cString>())
            myTemplates.push_back(std::make_unique<zTemplateHolder>(cDynString(*name), child, uint16_t(childIndex)));
    }
}

// On entry theIndex is the galley's place in the layout, on return the last element of its
// subtree: 10 with four elements below it becomes 14. The pane must have been constructed first.
// The building state is cleared on the normal way out and on an exception alike.
void zVWItemGalley::BuildSubviewers(uint8_t theLevel, uint16_t* theIndex)
{
    BD_CHECK(IsState(VW_PANE_CONSTRUCTED_STATE), kSource);
    BD_CHECK(theLevel >= 1, kSource);
    if (!theIndex)
        return;
    SetState(VW_BUILDING_SUBVIEWERS_STATE, true);
    try {
        CollectTemplates(theLevel, *theIndex);
        // The templates are no viewers of their own: the index goes past the galley's subtree.
        if (const zBDLayout* layout = GetLayout()) {
            zBDElemCursor cursor(*layout);
            uint32_t last = *theIndex;
            if (cursor.NthElement(*theIndex)) {
                for (const zBDElem* e = cursor.GetCurrent(); e && e->GetLevel() > theLevel; e = cursor.GetCurrent()) {
                    ++last;
                    cursor.Next();
                }
            }
            *theIndex = uint16_t(last);
        }
        // Set before any child is added: an item shown at once from AddItem must not end the load
        // while the others are still to come.
        myInitialLoad = 1;
        auto* itemViewer = dynamic_cast<zVWItem*>(GetItemViewer());
        // A request of the enclosing item viewer that is still running is shared. One that has
        // finished will bring no more arrivals, so it is dropped and the galley makes its own.
        zWaiter* waiter = itemViewer ? itemViewer->GetPendingWaiter() : nullptr;
        if (waiter && !waiter->IsBusy())
            waiter = nullptr;
        const zOID container = GetContainerzOID();
        // The ids are copied out under the lock, which is released before AddItem locks the
        // children in turn.
        std::vector<zOID> children;
        {
            zItemLocker locker(container);
            if (auto* item = locker.GetPtrAs<zItem>())
                children = item->GetChildIDs();
        }
        // A child the shared waiter already waits for is added without a request of its own;
        // OnContainerStep shows it when it arrives.
        for (size_t i = 0; i < children.size() && !IsStopped(); ++i)
            AddItem(children[i], int16_t(i), zOID(), !(waiter && waiter->IsWaitingFor(children[i])));
        if (IsConnected() && !IsStopped()) {
            if (!waiter) {
                uint32_t flags = kDefaultReplicateFlags;
                GetULong(zBDKey(kREPLICATEPARAMSPROP), flags);
                zItemLocker locker(container);
                if (auto* item = locker.GetPtrAs<zItem>()) {
                    uint16_t status = 0;
                    // The list flag is added to whatever the design asks for, and only the low 16
                    // bits of the result are passed on.
                    waiter = item->Replicate(uint16_t(flags | kListFlag), 1, kPriority, &status);
                }
            }
            if (waiter) {
                // One waiter serves two commands: the step shows single items as they arrive, the
                // list brings the answer about the container's children.
                waiter->AddBureaucratNotifyee(this, kCmdContainerStep, zWaiterNotifyee::kOnArrival);
                waiter->AddBureaucratNotifyee(this, kCmdContainerList, zWaiterNotifyee::kAlways);
            } else {
                // With no request there is no list to wait for, so the load may end as soon as no
                // bureaucrat is pending, for instance at the end of an Update.
                myInitialLoad = 0;
            }
        } else {
            myInitialLoad = 0;
        }
        if (!container.IsNull()) {
            zRegistrar::RegisterWithValue(container, this, kCmdChildListChanged, zRegistrar::kChildrenAttribute);
            myIsRegistered = true;
            myRegisteredzOID = container;
        }
    } catch (...) {
        SetState(VW_BUILDING_SUBVIEWERS_STATE, false);
        throw;
    }
    SetState(VW_BUILDING_SUBVIEWERS_STATE, false);
}

// Templates are tried in design order and the first match wins, so a broad class listed early
// takes items a later, narrower one would match. It never returns null: with no match, or when the
// item cannot be locked, it shows the message and throws. theIndex is written only on a match.
const zBDElem* zVWItemGalley::FindTemplate(const zOID& theItem, uint16_t& theIndex)
{
    zItemLocker locker(theItem);
    const zItem* item = locker.GetPtrAs<zItem>();
    for (const auto& holder : myTemplates) {
        if (item && item->IsKindOf(holder->GetClassNameCriteria().Std().c_str())) {
            theIndex = holder->GetIndex();
            return holder->GetTemplate();
        }
    }
    ShowMessage("You must have a template that matches zItem", "Book Design Author Error");
    throw xKesGeneral(kNoTemplateCode);
}

// The design's value comes first, cut to its low 16 bits; then a folder whose own flags are not
// zero gets the folder set; everything else, an item that cannot be locked included, gets the
// default.
uint16_t zVWItemGalley::ReplicateFlagsFor(const zOID& theItem)
{
    uint32_t flags = 0;
    if (GetULong(zBDKey(kREPLICATEPARAMSPROP), flags))
        return uint16_t(flags);
    zItemLocker locker(theItem);
    const auto* item = locker.GetPtrAs<zItem>();
    if (item && item->GetReplicateFlags() != 0 && dynamic_cast<const zFolder*>(item))
        return kFolderReplicateFlags;
    return kDefaultReplicateFlags;
}

// Starts the wait for one child. thePosition is its place in the container's list, or -1 when a
// list change gives theAnchor instead. Without theRequest the bureaucrat is only left pending, for
// the container's waiter to serve through OnContainerStep.
void zVWItemGalley::AddItem(const zOID& theItem, int16_t thePosition, const zOID& theAnchor, bool theRequest)
{
    CheckConsistency(!theItem.IsNull(), "FALSE == theNewzOID.IsNull()", kSource, __LINE__);
    if (theItem.IsNull() || IsStopped())
        return;
    // An item shown already, or waited for already, needs no second bureaucrat: a list answer
    // names every child again.
    if (FindSubviewerFor(theItem))
        return;
    for (zItemGalleyWaiterBureaucrat* pending : myPending)
        if (pending->GetItemzOID() == theItem)
            return;
    const uint16_t flags = ReplicateFlagsFor(theItem);
    auto* bureaucrat = new zItemGalleyWaiterBureaucrat(*this, theItem, thePosition, theAnchor);   // the list's
    if (!theRequest)
        return;
    zWaiter* waiter = nullptr;
    // The lock ends with this block, before the bureaucrat may be told to show the item.
    if (IsConnected()) {
        zItemLocker locker(theItem);
        if (auto* item = locker.GetPtrAs<zItem>()) {
            uint16_t status = 0;
            waiter = item->Replicate(flags, 0, kPriority, &status);
        }
    }
    // No waiter means not connected, no item to lock, or nothing requested by Replicate; no answer
    // will follow, so the bureaucrat is told to go ahead with what there is.
    if (waiter)
        waiter->AddBureaucratNotifyee(bureaucrat, zItemGalleyWaiterBureaucrat::kCmdStep, zWaiterNotifyee::kWhenDone);
    else
        bureaucrat->HandleCommand(zItemGalleyWaiterBureaucrat::kCmdShowNow, nullptr, 0);
}

void zVWItemGalley::RemovePending(const zItemGalleyWaiterBureaucrat* theBureaucrat)
{
    myPending.erase(std::remove(myPending.begin(), myPending.end(), theBureaucrat), myPending.end());
}

// Compares addresses only and never looks into theBureaucrat, so it can be asked about one that
// has already been destroyed. OnContainerStep relies on this.
bool zVWItemGalley::IsPending(const zItemGalleyWaiterBureaucrat* theBureaucrat) const
{
    return std::find(myPending.begin(), myPending.end(), theBureaucrat) != myPending.end();
}

zVWView* zVWItemGalley::FindSubviewerFor(const zOID& theItem) const
{
    for (int32_t i = 0; i < GetSubviewerCount(); ++i) {
        zVWView* viewer = GetSubviewerAt(i);
        zOID shown = viewer->GetItemzOID();
        if (shown.IsSameObject(const_cast<zOID&>(theItem)))
            return viewer;
    }
    return nullptr;
}

// Inserts by replacing along the row: with A, B, C and X inserted at 1, X replaces B, B replaces C
// and C is appended, giving A, X, B, C. A negative index counts as 0, and one at or past the end
// just appends.
void zVWItemGalley::InsertSubviewer(int32_t theIndex, std::unique_ptr<zVWView> theViewer)
{
    // Each viewer from theIndex on takes the place of the one after it; the last is appended.
    std::unique_ptr<zVWView> moving = std::move(theViewer);
    for (int32_t i = std::max(theIndex, 0); i < GetSubviewerCount(); ++i)
        moving = ReplaceSubviewer(GetSubviewerAt(i), std::move(moving));
    AddSubviewer(std::move(moving));
}

// Null only clears the current item and leaves the navigator's cursor where it is.
void zVWItemGalley::SetCurrent(zVWView* theViewer)
{
    myCurrent = theViewer;
    if (!theViewer)
        return;
    // While this bit is set, HandleCommand ignores kCmdNavigatorMoved, so the galley does not
    // follow a cursor move it made itself.
    myBusy |= 1;
    if (myNavigator && myCursor != zNavigator::kNoCursor)
        myNavigator->MoveCursorTozOID(myCursor, theViewer->GetItemzOID());
    if (zVWItem* top = TopItemViewer(*this))
        top->UpdateCommandStates();
    myBusy &= ~1;
}

// A viewer that is not among the subviewers is left alone, so a second call for the same one does
// nothing.
void zVWItemGalley::RemoveItemViewer(zVWView* theViewer)
{
    BD_CHECK_POINTER(theViewer, kSource);
    const int32_t index = FindSubviewer(theViewer);
    if (index < 0)
        return;
    // Remembered here because myCurrent is cleared before the viewer goes, so that it never points
    // at a removed one. The first remaining viewer takes over below.
    const bool wasCurrent = theViewer == myCurrent;
    if (wasCurrent)
        myCurrent = nullptr;
    theViewer->SetState(VW_BEING_DESTROYED_STATE, true);
    RemoveSubviewerAt(index);
    // The laid-out state is off just for the PostUpdate call and then restored. A galley not laid
    // out yet posts nothing.
    if (IsState(VW_LAID_OUT_STATE)) {
        SetState(VW_LAID_OUT_STATE, false);
        PostUpdate();
        SetState(VW_LAID_OUT_STATE, true);
    }
    if (wasCurrent && GetSubviewerCount() > 0)
        SetCurrent(GetSubviewerAt(0));
    if (cPane* outer = GetOuterPaneVirtual()) {
        outer->InvalidateAll(true);
        outer->Update();
    }
    if (zVWItem* top = TopItemViewer(*this))
        if (cPane* outer = top->GetOuterPaneVirtual())
            outer->Update();
}

// Ends the load once the list is in and no bureaucrat is left. myInitialLoad is 0 only between
// those two moments: it is 1 while the list is awaited and is set to 1 again here, so the
// discussion is told once per load however often this is called.
void zVWItemGalley::CompleteInitialLoadIfDone()
{
    if (!myPending.empty() || myInitialLoad || IsStopped())
        return;
    myInitialLoad = 1;
    if (auto* discussion = dynamic_cast<zVWDiscussion*>(TopItemViewer(*this)))
        discussion->AllItemsPresent();
    // A current item chosen in the meantime, by a click for example, is kept.
    if (!myCurrent && GetSubviewerCount() > 0)
        SetCurrent(GetSubviewerAt(0));
}

bool zVWItemGalley::IsWindowIconic()
{
    zVWItem* top = TopItemViewer(*this);
    zViewerWindow* window = top ? top->GetViewerWindow() : nullptr;
    return window && window->IsIconic();
}

// Keeps only the viewers in sight awake: dormant ones that come into view are realised, the others
// made dormant. Nothing changes while the window is iconic.
void zVWItemGalley::RealiseInView()
{
    if (IsWindowIconic() || IsStopped())
        return;
    bool relayout = false;
    for (int32_t i = 0; i < GetSubviewerCount(); ++i) {
        auto* viewer = dynamic_cast<zVWItem*>(GetSubviewerAt(i));
        if (!viewer)
            continue;
        const bool inView = IsSubviewerInView(*viewer);
        if (inView && viewer->IsState(VW_DORMANT_STATE)) {
            // The viewer's wish for a new layout is read and cleared before Realise, and all such
            // wishes are gathered into one Update after the loop.
            const bool wanted = viewer->IsState(zVWItem::kRelayoutEnclosure);
            viewer->SetState(zVWItem::kRelayoutEnclosure, false);
            viewer->Realise();
            relayout = relayout || wanted;
        } else if (!inView && !viewer->IsState(VW_DORMANT_STATE)) {
            viewer->MakeDormant();
        }
    }
    if (relayout)
        Update();
}

void zVWItemGalley::Update()
{
    // The guard turns away nested calls, such as the one from RealiseInView, which would otherwise
    // start a layout inside the running one.
    if (IsStopped() || myUpdateGuard)
        return;
    myUpdateGuard = 1;
    try {
        // The layout comes first, since RealiseInView needs the viewers' final places to tell
        // which are in sight.
        zVWGalley::Update();
        // Only a scrolling galley has a panorama; without one every subviewer counts as in view.
        if (dynamic_cast<zItemGalleyPanorama*>(GetPanorama())) {
            SetState(VW_LAID_OUT_STATE, true);
            RealiseInView();
        }
        const bool wasFound = myNavigator != nullptr;
        FindNavigator();
        CompleteInitialLoadIfDone();
        // The navigator has only just been found, so earlier SetCurrent calls had no cursor to
        // move: the current item is passed on now. The follow command is posted, to run after this
        // update has ended.
        if (!wasFound && myNavigator && myCurrent) {
            SetCurrent(myCurrent);
            zPostViewerCommand::Post(kCmdFollowNavigator, this, nullptr, 0);
        }
    } catch (...) {
        // Without this reset, an exception would leave the guard set and each later Update would
        // return at once.
        myUpdateGuard = 0;
        throw;
    }
    myUpdateGuard = 0;
}

// Tries again at each Update until it succeeds, as the browser named by the design may not have a
// viewer or a navigator yet. The key holds the browser's element index in the layout, as a long or
// an unsigned short.
void zVWItemGalley::FindNavigator()
{
    if (myNavigator)
        return;
    int32_t index = 0;
    uint16_t shortIndex = 0;
    if (!GetLong(zBDKey(kNAVIGATOR), index)) {
        if (!GetUShort(zBDKey(kNAVIGATOR), shortIndex))
            return;
        index = shortIndex;
    }
    if (index < 0)
        return;
    zVWItem* top = TopItemViewer(*this);
    const zBDLayout* layout = GetLayout();
    if (!top || !layout)
        return;
    zBDElemCursor cursor(*layout);
    const zBDElem* element = cursor.NthElement(uint32_t(index));
    zVWView* found = nullptr;
    if (!element || !top->FindViewerForElement(element, found))
        return;
    auto* browser = dynamic_cast<zVWBrowser*>(found);
    zNavigator* navigator = browser ? browser->GetNavigator() : nullptr;
    if (!navigator)
        return;
    uint16_t hasNext = 0, hasPrevious = 0;
    const zOID current = myCurrent ? myCurrent->GetItemzOID() : zOID();
    // The cursor starts at the current item, or at a null id when there is none.
    myCursor = navigator->CreateCursor(1, this, current, &hasNext, &hasPrevious);
    myNavigator = navigator;
}

void zVWItemGalley::FollowNavigator()
{
    if (!myNavigator)
        return;
    const zOID selected = myNavigator->GetSelectedzOID();
    if (selected.IsNull())
        return;
    // A selected item without a viewer here leaves the current item and the scroll position as
    // they are.
    zVWView* viewer = FindSubviewerFor(selected);
    if (!viewer)
        return;
    SetCurrent(viewer);
    ScrollToSubviewer(*viewer);
}

// Shows the pending items an arrival has made available. It works on a copy and asks IsPending
// before each one, because a command to one bureaucrat can remove it or others from the list.
void zVWItemGalley::OnContainerStep(zWaiter* theWaiter)
{
    if (!theWaiter)
        return;
    const zOID arrived = theWaiter->GetArrivedzOID();
    const std::vector<zItemGalleyWaiterBureaucrat*> pending = myPending;
    for (zItemGalleyWaiterBureaucrat* bureaucrat : pending) {
        if (!IsPending(bureaucrat) || IsStopped())
            continue;
        const zOID item = bureaucrat->GetItemzOID();
        // An item not in the store stays pending, even when the waiter has finished.
        if (!item.IsInStore())
            continue;
        // While the waiter is busy, only the item that just arrived qualifies: if package P has
        // key item K, the arrival of K shows P. Once it is done, every pending item in the store
        // does.
        const bool hasArrived = !theWaiter->IsBusy() || (!arrived.IsNull() && ArrivalKeyOf(item) == arrived);
        if (hasArrived)
            bureaucrat->HandleCommand(zItemGalleyWaiterBureaucrat::kCmdShowNow, theWaiter, 0);
    }
    if (theWaiter->IsBusy())
        return;
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
    CompleteInitialLoadIfDone();
}

void zVWItemGalley::OnContainerList(zWaiter* theWaiter)
{
    const zOID container = GetContainerzOID();
    // The waiter brings other answers as well, so a list counts only when it names this container.
    auto* list = theWaiter ? dynamic_cast<zListResponse*>(theWaiter->GetAnswer()) : nullptr;
    if (list && list->GetFolder() == container) {
        // The list is here, so the load may end when the last bureaucrat has gone.
        myInitialLoad = 0;
        for (const zOID& removed : list->GetRemovedIds().GetIDs())
            if (zVWView* viewer = FindSubviewerFor(removed))
                RemoveItemViewer(viewer);
        // Read again from the container, after the removed items' viewers have gone. AddItem skips
        // children already shown or pending, and makes no request for the rest.
        std::vector<zOID> children;
        {
            zItemLocker locker(container);
            if (auto* item = locker.GetPtrAs<zItem>())
                children = item->GetChildIDs();
        }
        // Whether the answer was the whole list or its changes, the container holds the list
        // now: each child gets its place from it.
        for (size_t i = 0; i < children.size() && !IsStopped(); ++i)
            AddItem(children[i], int16_t(i), zOID(), false);
        return;
    }
    // The waiter carries the requests for the children and their definitions too: a refusal
    // closes the window only when it left the container itself out of the store.
    auto* status = theWaiter ? dynamic_cast<zStatusResponseSM*>(theWaiter->GetAnswer()) : nullptr;
    if (status && !zItemGalleyWaiterBureaucrat::IsAnswerUsable(theWaiter) && !container.IsInStore()) {
        // Posted, so that the window is not closed in the middle of the waiter's notice.
        zPostViewerCommand::Post(kCmdClose, this, nullptr, 0);
        return;
    }
    // The request is over with no list (an unchanged one brings none): the children shown are
    // all there are, and the load ends, naming a current item.
    if (theWaiter && !theWaiter->IsBusy()) {
        myInitialLoad = 0;
        CompleteInitialLoadIfDone();
    }
}

// In a change the first id is the child, the second its container and the third the anchor passed
// to AddItem. A code other than 0 means the child has left.
void zVWItemGalley::OnChildListChanged(cObject* theChange)
{
    auto* change = dynamic_cast<zChildListChangeObject*>(theChange);
    if (!change || change->GetSecondzOID() != GetContainerzOID())
        return;
    const zOID& child = change->GetFirstzOID();
    if (change->GetCode() != 0) {
        if (zVWView* viewer = FindSubviewerFor(child))
            RemoveItemViewer(viewer);
        return;
    }
    // No running request is known to cover this child, so it gets one of its own.
    AddItem(child, -1, change->GetThirdzOID(), true);
}

// Returns 1 for the galley's own commands, even when nothing had to be done, and leaves the others
// to the base class.
int zVWItemGalley::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdNavigatorMoved:
        // Only moves made by others are followed; those from SetCurrent are dropped.
        if (!(myBusy & 1))
            zPostViewerCommand::Post(kCmdFollowNavigator, this, nullptr, 0);
        return 1;
    case kCmdFollowNavigator:
        FollowNavigator();
        return 1;
    case kCmdChildListChanged:
        OnChildListChanged(theArgument);
        return 1;
    case zBrowserNavigator::kCmdChildListChanged:
        // The navigator's notice to its cursors' clients: the galley follows the container through
        // its own registration.
        return 1;
    case kCmdContainerStep:
        // An argument that is no waiter becomes null, which both container handlers ignore.
        OnContainerStep(dynamic_cast<zWaiter*>(theArgument));
        return 1;
    case kCmdContainerList:
        OnContainerList(dynamic_cast<zWaiter*>(theArgument));
        return 1;
    case kCmdShowNow:
        return 1;
    case kCmdClose:
        // The window goes: the top item viewer closes it after this message.
        if (zVWItem* top = TopItemViewer(*this))
            top->CloseWindow(1);
        return 1;
    default:
        return zVWGalley::HandleCommand(theCommand, theArgument, theWord);
    }
}

// Selects in the base class first, then makes the clicked item current if the click was not
// handled and came from a direct subviewer that is not current yet. In the other cases only the
// command states are refreshed; SetCurrent does that itself.
int zVWItemGalley::SelectByClick(zVWView* theTarget, zVWView* theSource, cPoint theFirst, cPoint theSecond,
                                 uint16_t theFlags, int* theSelect)
{
    const int handled = zVWGalley::SelectByClick(theTarget, theSource, theFirst, theSecond, theFlags, theSelect);
    // The click came up through one of the item viewers: that item becomes the current one.
    if (!handled && theSource && theSource != this && FindSubviewer(theSource) >= 0 && theSource != myCurrent)
        SetCurrent(theSource);
    else if (zVWItem* top = TopItemViewer(*this))
        top->UpdateCommandStates();
    return handled;
}
