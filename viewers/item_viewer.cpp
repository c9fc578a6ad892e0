/*
 * Shows one item in a tree of subviewers, either as the top of a viewer window or embedded in
 * another viewer. Creation takes design, layout, director and navigator cursor from the inspect
 * record, then loading either waits for the service or leads straight to a rebuild, which makes
 * the pane, builds the subviewers and lays them out. Commands arrive at one handler, which passes
 * saving and closing on to the inspector director. State flags tie the steps together: a viewer
 * marked replaced leaves its cursor to its successor, and one marked failed is neither updated nor
 * saved. Panes can also be swapped for windowless ones and back.
 */
#include "viewers/item_viewer.h"
#include "viewers/failure_report_p.h"
#include "viewers/item_viewer_p.h"

#include "bookdesign/bd_elem.h"
#include "browsers/navigator.h"
#include "itemviewers/channel_changer.h"
#include "bookdesign/consistency.h"
#include "documents/link_element.h"
#include "documents/oid_object.h"
#include "documents/ordered_collection.h"
#include "items/item.h"
#include "platform/core/dyn_string.h"
#include "platform/core/resource_templates.h"
#include "platform/frame/error_message.h"
#include "platform/frame/message_box.h"
#include "platform/core/global_memory.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "shell/cmd_list.h"
#include "shell/command_dict.h"
#include "shell/kes_app.h"
#include "viewers/oid_collection.h"
#include "platform/ui/control.h"
#include "platform/ui/push_button.h"
#include "viewers/doc_pane.h"
#include "viewers/windless_pane.h"
#include "bookdesign/section_table.h"
#include "platform/ui/panorama.h"
#include "protocol/circuit_manager.h"
#include "protocol/waiter.h"
#include "viewers/inspector_director.h"
#include "viewers/item_notifyee.h"
#include "viewers/post_viewer_command.h"
#include "viewers/viewer_window.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kSource = "vwitem.cpp";
constexpr uint16_t kCRITERIA = 329, kTITLE = 294, kNEWTITLEPROP = 365, kFIRSTFOCUS = 331, kREPLICATEPARAMSPROP = 364,
                   kRECTANGLE = 291, kSNAPTOHEIGHT = 356, kSTYLE = 297, kZOIDPROP = 352;
// Inside a panorama an item viewer's height is a whole number of 16-pixel rows, and always grows.
constexpr int32_t kPanoramaRow = 16;
// The open flags of a re-open of the item shown.
constexpr uint32_t kReopenFlags = 0x100;
constexpr uint16_t kEscapeKey = 27, kACTION = 261;
// The item viewer's default size, in the design's distance units.
constexpr int32_t kDefaultWidth = 606, kDefaultHeight = 338;
// REPLICATEPARAMSPROP's value that shows an item without marking it read.
constexpr uint32_t kDoNotMarkRead = 64;

// The fields that take the focus after a build, until their 8675 arrives; a target destroyed
// meanwhile leaves the list with its viewer.
std::vector<const zVWView*>& PendingFocusTargets()
{
    // The list holds bare addresses and owns nothing, so an entry may be dereferenced only while
    // it is still listed; FocusAfterBuild relies on that.
    static std::vector<const zVWView*> theTargets;
    return theTargets;
}

// Removes each entry for the viewer, however often it was added, and does nothing when there is
// none. The address is only compared, so this may be called for a viewer in the middle of its
// destruction.
void ForgetFocusTarget(const zVWView* theViewer)
{
    auto& targets = PendingFocusTargets();
    targets.erase(std::remove(targets.begin(), targets.end(), theViewer), targets.end());
}

// 9059: the viewer's share of the selection, the link it shows or else its item.
uint16_t CollectOwnSelection(cObject* theTarget, cObject* theArgument, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    // Query 1 asks only for the command's state: it answers 0 and collects nothing.
    if (theQuery == 1) {
        if (theOut)
            *theOut = 0;
        return 1;
    }
    auto* viewer = dynamic_cast<zVWItem*>(theTarget);
    auto* selection = dynamic_cast<zOIDCollection*>(theArgument);
    if (!viewer || !selection)
        return 1;
    // The associated link comes first, because a viewer reached through a link stands for that
    // link in the selection; without one the item's own id is added.
    const zOID* link = viewer->GetAssociatedzOID();
    selection->AddzOID(link ? *link : viewer->GetItemzOID());
    return 1;
}

// A pane that takes the keyboard focus: a control that is not a push button.
bool TakesFocus(const cPane* thePane)
{
    if (!thePane)
        return false;
    for (cView* child : thePane->GetChildren())
        if (dynamic_cast<cControl*>(child) && !dynamic_cast<cPushButton*>(child) && child->IsEnabled())
            return true;
    return false;
}
// The design's criteria bit that asks an item window to close when editorial mode asks.
constexpr uint16_t kCloseOnRequestCriteria = 0x4;

// The string list is looked up once, on the first call, and that result is kept even when nothing
// was found. A missing list or a missing string gives an empty text instead of a failure.
std::string_view UploadText(uint16_t theId)
{
    static const std::optional<cStringListResource> theList = cStringListResource::Find(zVWItem::kUploadStrings);
    if (!theList)
        return {};
    return theList->FindText(theId).value_or(std::string_view());
}

// The item's edits go back to what is stored, under its busy mark.
void RevertItem(const zOID& theItem)
{
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    // The busy mark is set before the revert and is still set on return; the destructor, which
    // calls this, clears it after its commit.
    item->SetBusy();
    item->Revert(false);
}

// An item that cannot be had from the store is passed over, so this can be called during clean-up
// whatever became of the item.
void ClearBusy(const zOID& theItem)
{
    zItemLocker locker(theItem);
    if (auto* item = locker.GetPtrAs<zItem>())
        item->ClearBusy();
}

}   // namespace

// Takes over the record, then hooks the viewer up according to its place. A top viewer enters
// itself with its director and window; an embedded one looks upwards for a missing design. Nothing
// is built here: FinishCreate starts the loading once the object is complete.
zVWItem::zVWItem(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
                 uint16_t theViewerType, const zInspectParameters& theRecord)
    : zVWCollection(theEnclosure, theSupervisor, theElement, theIndex, theViewerType),
      myDirector(dynamic_cast<zInspectorDirector*>(theRecord.myDirector)), myNavigator(theRecord.myNavigator),
      myCursor(theRecord.myCursor), myWindowID(theRecord.myWindowID), myHolder(theRecord.myItemzOID),
      myBookDesignID(theRecord.myBookDesignID), myLayout(theRecord.myLayout),
      myElementOfRecord(theRecord.myReopen ? theRecord.myElementOfRecord : theElement), myTopLevel(theRecord.myTopLevel),
      myLinkzOID(theRecord.myLinkzOID ? *theRecord.myLinkzOID : zOID())
{
    SetState(theRecord.myStateFlags, true);
    if (myTopLevel)
        TakeSectionDesign();
    // The style the element names is one of the design this viewer shows.
    if (theElement)
        if (const zBDKeyValue* style = theElement->FindKeyValue(zBDKey(kSTYLE)))
            SetStyle(style->GetValue().Get().GetUShort());
    // Without an enclosure this is the top viewer of a window. It holds a selection count from the
    // start and needs a director to reach its window.
    if (!theEnclosure) {
        IncrementSelection();
        if (myDirector) {
            // A negative window id means none was given, and the viewer is then entered under 0;
            // an id of 3 is kept as 3.
            myDirector->SetViewer(myWindowID < 0 ? 0 : myWindowID, this);
            // Commands the tree does not take go on to the director.
            if (!theSupervisor)
                SetSupervisor(myDirector);
        }
        // A top viewer has no enclosure to inherit from, so its design number must be set already.
        BD_CHECK(0 != myBookDesignID.getIDInto16Bits(), kSource);
        if (zViewerWindow* window = GetViewerWindow()) {
            window->SetViewer(this);
            if (!zInspectorDirector::IsPrinting())
                window->Show(1);
        }
    } else if (dynamic_cast<zVWChannelChanger*>(theEnclosure)) {
        // The viewer a channel changer shows holds the selection as a top viewer does.
        IncrementSelection();
    }
    // An embedded item viewer without a design of its own takes that of the nearest item viewer
    // above it that has one. Collections in between that are not item viewers are skipped, and
    // with none found the number stays 0.
    if (theEnclosure && myBookDesignID.getIDInto16Bits() == 0) {
        for (zVWCollection* above = theEnclosure; above; above = above->GetEnclosure()) {
            if (above->IsItemViewer() && above->GetBookDesignID().getIDInto16Bits() != 0) {
                myBookDesignID = above->GetBookDesignID();
                break;
            }
        }
    }
    // The locker is a member, so it holds the design for as long as the viewer lives. The flag is
    // set only when this SetBusy call succeeded, so that the destructor clears no mark that
    // someone else made.
    myDesignLocker.Lock(myBookDesignID.GetzOID());
    if (auto* design = myDesignLocker.GetPtrAs<zItem>(); design && design->SetBusy())
        SetState(kSetDesignLock, true);
    // The record's state flags may carry this one over from the viewer being replaced. The new
    // viewer has to start without it, or its destructor would leave its cursor undeleted.
    SetState(kReplaced, false);
    TakeNavigatorCursor();
    // An index block owned by the viewer stays valid for later builds, so its address is kept.
    // Otherwise myIndex is left unset and BuildOwnSubviewers starts at element 0.
    if (theRecord.myOwnsIndexBlock)
        myIndex = theIndex;
    RegisterClass();
    // Once per dictionary: a second registration of a key changes nothing.
    zCommandDict::RegisterFunction(zVWView::ID_CMD_COLLECT_SELECTION, &CollectOwnSelection, kViewerType, 0, 1);
    zCommandDict::RegisterMethod(514, &zVWItem::CopyItemLink, kViewerType, 1, 0);
}

// Makes the viewer's place in the navigator known. Without a cursor from the record a new one is
// created at the item shown; a cursor handed over is only asked for its state. Either way the two
// answers become the flags that QueryCommand uses for the previous and next item.
void zVWItem::TakeNavigatorCursor()
{
    if (!myNavigator)
        return;
    uint16_t hasNext = 0, hasPrevious = 0;
    if (myCursor == zNavigator::kNoCursor)
        myCursor = myNavigator->CreateCursor(1, nullptr, GetItemzOID(), &hasNext, &hasPrevious);
    else
        myNavigator->GetCursorState(myCursor, &hasNext, &hasPrevious);
    SetState(kHasNext, hasNext != 0);
    SetState(kHasPrevious, hasPrevious != 0);
}

// True for the viewer that stands for the whole document: a top viewer that is not itself a
// channel changer, or the viewer directly inside a channel changer. With a changer at the top, the
// changer answers false and its child true.
bool zVWItem::IsDocumentLevel() const
{
    const zVWCollection* enclosure = GetEnclosure();
    if (!enclosure)
        return dynamic_cast<const zVWChannelChanger*>(this) == nullptr;
    return dynamic_cast<const zVWChannelChanger*>(enclosure) != nullptr;
}

// The link through which the item was opened takes precedence over the item itself, so commands on
// the target act on that link.
std::unique_ptr<cObject> zVWItem::NewItemCommandTarget()
{
    return std::make_unique<zOIDObject>(myLinkzOID.IsNull() ? GetItemzOID() : myLinkzOID);
}

// Puts a link to the shown item on the clipboard. Returning kNoHandler leaves the command to
// others, while 0 means it was dealt with here, even when copying is not permitted and nothing is
// copied.
uint16_t zVWItem::CopyItemLink(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut)
{
    if (!IsDocumentLevel())
        return zCommandDict::kNoHandler;
    // With something selected, the viewer's own handling is tried first; a result of 0 from it
    // ends the matter here without a link to the whole item.
    if (GetSelectionCount() != 0 && HandleOwnCommandLast(theCommand, theArgument, theQuery, theOut) == 0)
        return zCommandDict::kNoHandler;
    std::unique_ptr<cObject> target = NewItemCommandTarget();
    const zOID shown = static_cast<zOIDObject&>(*target).GetzOID();
    zItemLocker locker(shown);
    const auto* item = locker.GetPtrAs<zItem>();
    // Asked again when it is carried out: a posted command or a key comes without the query.
    const uint16_t permission = item ? item->CheckOperation(zItem::kCopyOperation, true) : 1;
    if (theQuery == 1) {
        if (theOut)
            *theOut = permission;
        return 0;
    }
    if (!permission)
        return 0;
    // When the item is not at hand the link is still made from its id, only without a text.
    auto links = std::make_unique<zOrderedCollection>();
    auto* link = new zLinkElement(shown);
    links->Add(link);
    if (item)
        link->SetLinkText(item->GetTitle().View());
    cClipboard::Get().SetScrap(std::move(links));
    return 0;
}

// Runs its registration once per process. The flag is set before the call, so a second constructor
// does not register the class again.
void zVWItem::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWItem", kViewerType, &zVWItem::Create, zViewClassNode::WholeItem, 0, 1);
}

// The factory entered in the registry. A caller may leave out the record, in which case a default
// one stands in for it, both here and in FinishCreate.
std::unique_ptr<zVWView> zVWItem::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                         const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                         zInspectParameters* theRecord)
{
    zInspectParameters empty;
    return FinishCreate(std::make_unique<zVWItem>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType,
                                                  theRecord ? *theRecord : empty),
                        theRecord, theIndex);
}

// Completes a newly constructed viewer: it takes over the index block, checks resources and starts
// loading. The viewer is held by the unique pointer throughout, so an exception destroys it before
// it reaches the caller.
std::unique_ptr<zVWView> zVWItem::FinishCreate(std::unique_ptr<zVWItem> viewer, zInspectParameters* theRecord,
                                               uint16_t* theIndex)
{
    zInspectParameters empty;
    const zInspectParameters& record = theRecord ? *theRecord : empty;
    // Ownership moves only when the record's block is the very one the viewer was given. The block
    // itself does not move in memory, so the pointer the constructor stored stays good.
    if (theRecord && theRecord->myIndexBlock.get() == theIndex)
        viewer->myOwnedIndex = std::move(theRecord->myIndexBlock);
    try {
        if (!viewer->HasEnoughResources()) {
            viewer->SetState(VW_BUILD_FAILED_STATE, true);
            throw xKesGeneral(kNotEnoughResources);
        }
        if (record.myLoadNow)
            viewer->SetLoadPending(false);
        // A viewer that waits for the service is built when its waiter tells it.
        if (!viewer->StartLoading(record.myStartLoadingArgument, dynamic_cast<zWaiter*>(record.mySharedWaiter)))
            viewer->HandleCommand(kCmdRebuild, nullptr, 0);
    } catch (...) {
        // A failed re-open must not delete the cursor it was handed, which the viewer still on
        // screen goes on using. Marking the new viewer as replaced makes its destructor leave the
        // cursor alone.
        if (record.myReopen)
            viewer->SetState(kReplaced, true);
        throw;
    }
    return viewer;
}

bool zVWItem::HasEnoughResources() const
{
    return cGlobalMemory::Get().HasEnoughResources();
}

// Runs a full build unless resources are short or the window is iconic. The resource check applies
// only while loading is still pending, so a viewer that has been through it once can be rebuilt
// without it.
void zVWItem::Rebuild()
{
    if (IsLoadPending() && !HasEnoughResources()) {
        SetState(VW_BUILD_FAILED_STATE, true);
        // Posted: the director closes the window whose viewer this is after the current message.
        CloseWindow(1);
        throw xKesGeneral(kNotEnoughResources);
    }
    zViewerWindow* window = GetViewerWindow();
    // Nothing is laid out in an iconic window. The flag records that a build is owed, and an
    // editable item gets its busy mark now, as Build would have given it.
    if (window && window->IsIconic()) {
        SetState(kNeedsRebuild, true);
        if (IsEditable())
            if (zItemLocker locker(GetItemzOID()); auto* item = locker.GetPtrAs<zItem>())
                item->SetBusy();
        return;
    }
    SetLoadPending(false);
    try {
        Build();
    } catch (...) {
        // The whole tree is marked, not just this viewer, because the failure may have left it
        // half built at any depth. Update and Save then return early on this viewer.
        ForEachViewer([](zVWView& theViewer) {
            theViewer.SetState(VW_BUILD_FAILED_STATE, true);
            return 0;
        });
        throw;
    }
}

// Creates the pane this viewer draws in, from the geometry in the design or the default of 606 by
// 338. A dormant viewer gets a windowless pane; a live one gets a plain pane when embedded and a
// document pane at the top.
void zVWItem::ConstructPane()
{
    try {
        Placement placement;
        int32_t height = kDefaultHeight, width = kDefaultWidth;
        GetGeometryParams(placement, height, width);
        SetPane(nullptr);
        cPaneGeometry geometry = placement.ToGeometry(width, height);
        const bool isDormant = IsState(VW_DORMANT_STATE);
        if (GetEnclosure()) {
            // A galley decides the position itself, so the pane waits outside the visible area at
            // -1000, -1000 instead of flashing up at a wrong place.
            if (IsGalleyPlaced())
                geometry.myX = geometry.myY = -1000;
            if (isDormant)
                SetPane(std::make_unique<zWindlessPane>(placement.myEnclosingPane, this, geometry));
            else
                SetPane(std::make_unique<cPane>(placement.myEnclosingPane, this, geometry));
        } else {
            zViewerWindow* window = GetViewerWindow();
            BD_CHECK_POINTER(window, kSource);
            if (isDormant)
                SetPane(std::make_unique<zWindlessPane>(window, this, geometry));
            else
                SetPane(std::make_unique<zDocPane>(window, *this, geometry));
        }
        if (!isDormant) {
            GetOwnPane()->Show(1);
            // Only a live pane is shown and flagged as new content; a dormant one stays as it was
            // made.
            SetState(kNewContent, true);
        }
        SetState(VW_PANE_CONSTRUCTED_STATE, true);
        ApplyPaneColors();
    } catch (...) {
        // After a failure no half-made pane is left behind, and the failed state stops a later
        // Update from working without one.
        SetState(VW_BUILD_FAILED_STATE, true);
        SetPane(nullptr);
        throw;
    }
}

// Builds the viewer anew: old tree out, new pane, new subviewers, then layout if the surroundings
// are ready for it. The order matters, since the subviewers draw in the new pane and the focus
// search only looks at viewers already laid out.
void zVWItem::Build()
{
    zItemLocker locker(GetItemzOID());
    auto* item = locker.GetPtrAs<zItem>();
    // The section's design may have been absent when the constructor looked for it and have
    // arrived since, so a top-level viewer tries again.
    if (mySecondDesignID.IsNull() && myTopLevel)
        TakeSectionDesign();
    if (item && IsEditable())
        item->SetBusy();
    // A rebuild replaces the tree: the old subviewers go before the pane they draw in.
    DestroyOwnTree();
    ConstructPane();
    SetState(VW_BEING_BUILT_STATE, false);
    BuildOwnSubviewers();
    uint32_t replicate = 0;
    // Showing an item marks it read, also when the design does not have the property; only the
    // value 64 prevents it.
    if (item && !(GetULong(zBDKey(kREPLICATEPARAMSPROP), replicate) && replicate == kDoNotMarkRead))
        item->SetRead(true);
    const bool isTop = !GetEnclosure();
    // An embedded viewer whose enclosure is not laid out yet stops after building its subviewers;
    // supervisor, update and focus are left out for now. At the top, or in an enclosure already
    // laid out, it completes itself here.
    if (isTop || GetEnclosure()->IsState(VW_LAID_OUT_STATE)) {
        SetSupervisor();
        Update();
        SetState(VW_LAID_OUT_STATE, true);
        zViewerWindow* window = isTop ? GetViewerWindow() : nullptr;
        if (window)
            window->PlaceIndicator();
        // This also runs for embedded viewers, where the target goes unused, because the search
        // refreshes the changed flags of editable viewers on its way. The command states below
        // depend on those flags.
        zVWView* target = FindFocusTarget();
        if (zVWView* top = GetSuperEnclosure())
            if (auto* topItem = dynamic_cast<zVWItem*>(top))
                topItem->UpdateCommandStates();
        if (isTop && GetOwnPane()) {
            GetOwnPane()->InvalidateAll();
            GetOwnPane()->Update();
        } else if (zVWView* top = GetSuperEnclosure(); top && top->GetOuterPaneVirtual()) {
            top->GetOuterPaneVirtual()->InvalidateAll();
        }
        // An item not stored yet is not committed just because it was opened; that waits for a
        // save.
        if (item && item->IsStored() && IsEditable())
            item->Commit(zOID());
        // The focus is set by a posted command, after the current message. The target is listed
        // first, so that its destruction in the meantime can be noticed.
        if (isTop && target && window) {
            PendingFocusTargets().push_back(target);
            zPostViewerCommand::Post(kCmdFocusAfterBuild, this, std::make_unique<zTabChangeObject>(target, this), 0);
        }
    }
}

// Picks the viewer to receive the focus after a build and, in the same walk, sets the changed
// state of editable viewers. Null means that nothing in the tree wants the focus.
zVWView* zVWItem::FindFocusTarget()
{
    zVWView* requested = nullptr;
    zVWView* candidate = nullptr;
    ForEachViewer([&](zVWView& theViewer) {
        if (!theViewer.IsState(VW_LAID_OUT_STATE))
            return 0;
        if (theViewer.IsEditable()) {
            zItemLocker locker(theViewer.GetItemzOID());
            // An item that has never been stored counts as changed from the start, so saving is
            // offered before the user types anything.
            if (const auto* shown = locker.GetPtrAs<zItem>())
                theViewer.SetState(VW_CHANGED_STATE, !shown->IsStored());
        }
        // The walk goes on after a match, since the viewers that follow still need their changed
        // state set above.
        if (requested)
            return 0;
        uint16_t first = 0;
        // The first viewer whose design asks for the focus wins, wherever it stands. Failing that,
        // the first embedded viewer with an enabled control that is not a push button is used:
        // with a button, a field and a requested field in that order, the third is chosen.
        if (theViewer.GetElement() && theViewer.LookupOwnEnum(zBDKey(kFIRSTFOCUS), first, 0) && first) {
            requested = &theViewer;
        } else if (!candidate && theViewer.GetEnclosure() && TakesFocus(theViewer.GetOwnPane())) {
            candidate = &theViewer;
        }
        return 0;
    });
    return requested ? requested : candidate;
}

// Carries out the focus change posted by Build and owns its argument, so the change object is
// freed on each way out. The target's address is looked up in the pending list before it is used,
// because the viewer may have been destroyed since the post.
void zVWItem::FocusAfterBuild(std::unique_ptr<cObject> theChange)
{
    auto* change = dynamic_cast<zTabChangeObject*>(theChange.get());
    if (!change)
        return;
    zVWView* target = change->GetTarget();
    auto& targets = PendingFocusTargets();
    if (std::find(targets.begin(), targets.end(), target) == targets.end())
        return;
    ForgetFocusTarget(target);
    // While the window does not have the focus flag, the target is only handed to the window as
    // its focus viewer. Otherwise its pane takes the focus at once.
    zViewerWindow* window = GetViewerWindow();
    if (window && !window->HasFocusFlag())
        window->SetFocusViewer(target);
    else if (cPane* pane = target->GetOwnPane())
        pane->TakeFocus();
}

int zVWItem::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    if (theKey == kEscapeKey) {
        // Only the top closes the window; an embedded viewer's Escape goes no further up, where
        // the top would take it.
        if (GetEnclosure())
            return 0;
        HandleCommand(kCmdClose, nullptr, 1);
        return 1;
    }
    return zVWCollection::HandleKey(theKey, theRepeat, theFlags);
}

// Answers 1 when a command is available and 0 when it is not; UpdateCommandStates uses this to
// enable buttons. Saving needs a change, and moving to a neighbour needs both a navigator and the
// flag set from the cursor's state.
int zVWItem::QueryCommand(uint16_t theCommand)
{
    switch (theCommand) {
    case kCmdClose:
        return 1;
    case kCmdSave:
    case kCmdSaveDraft:
    case kCmdSaveAlso:
        return IsChanged() ? 1 : 0;
    case 8627:
        return IsEditable() ? 0 : 1;
    case kCmdPreviousItem:
        return myNavigator && IsState(kHasPrevious) ? 1 : 0;
    case kCmdNextItem:
        return myNavigator && IsState(kHasNext) ? 1 : 0;
    default:
        return zVWCollection::QueryCommand(theCommand);
    }
}

// Undoes what construction and editing left elsewhere: busy marks, pending waits and focus
// requests, the cursor, and the entries in window and director. The director is looked up first,
// while the way up through the enclosures is intact.
zVWItem::~zVWItem()
{
    *myAlive = false;
    zInspectorDirector* director = GetInspectorDirector();
    if (IsEditable() && GetElement() && director) {
        const zOID item = GetItemzOID();
        // Without the director's save flag, or after a failed build, there is nothing to put back;
        // only the busy mark goes.
        if (!director->GetSaveFlag() || IsState(VW_BUILD_FAILED_STATE)) {
            ClearBusy(item);
        } else {
            // A save that failed left the edits unstored: reverting now would drop them and queue
            // the old copy, so they stay as they are.
            if (!director->HasSaveFailed()) {
                // The item returns to its stored state before it is committed to the system task
                // manager, and its busy mark is cleared last. The save flag is then reset, so that
                // it counts for one closing only.
                RevertItem(item);
                zItemLocker locker(item);
                if (auto* reverted = locker.GetPtrAs<zItem>())
                    reverted->Commit(kSystemTaskManagerzOID);
            }
            ClearBusy(item);
            director->SetSaveFlag(false);
        }
    }
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
    zItemNotifyee::ForgetSupervisor(this);
    // This walk needs the subviewers, so it comes before they are destroyed. They in turn go while
    // this object is still a complete item viewer, not later in the base destructor.
    ForgetFocusTargetsBelow();
    DestroySubviewers();
    ForgetPagingViewer(this);
    // A viewer that takes this one's place takes its cursor over; the last cursor takes the
    // navigator with it.
    if (!IsState(kReplaced) && myNavigator && myCursor != zNavigator::kNoCursor)
        myNavigator->DeleteCursor(myCursor);
    myNavigator = nullptr;
    myCursor = zNavigator::kNoCursor;
    ForgetFocusTarget(this);
    if (IsState(kSetDesignLock))
        if (auto* design = myDesignLocker.GetPtrAs<zItem>())
            design->ClearBusy();
    if (!GetEnclosure()) {
        // A successor enters itself with the window in its constructor, before this viewer goes.
        // The window is therefore cleared only if it still names this one.
        if (zViewerWindow* window = GetViewerWindow(); window && window->GetViewer() == this)
            window->SetViewer(nullptr);
        if (myDirector)
            myDirector->RemoveViewer(this);
    }
}

void zVWItem::LayoutSubviewerAt(int32_t)
{
    ReportUnsupported();
}

// An embedded viewer without its own layout uses that of its enclosure, asked level by level. The
// result is null when a top viewer has none, and the viewer does not own it.
const zBDLayout* zVWItem::GetLayout() const
{
    if (myLayout)
        return myLayout;
    return GetEnclosure() ? GetEnclosure()->GetLayout() : nullptr;
}

// Only viewers given a director in the record hold one; an embedded viewer without one asks the
// topmost item viewer. The comparison with this keeps the call from recursing forever, and null is
// a normal answer that callers must check.
zInspectorDirector* zVWItem::GetInspectorDirector() const
{
    if (myDirector || !GetEnclosure())
        return myDirector;
    zVWView* top = const_cast<zVWItem*>(this)->GetSuperEnclosure();
    auto* topItem = dynamic_cast<zVWItem*>(top);
    return topItem && topItem != this ? topItem->GetInspectorDirector() : nullptr;
}

zViewerWindow* zVWItem::GetViewerWindow() const
{
    zInspectorDirector* director = GetInspectorDirector();
    return director ? director->GetViewerWindow() : nullptr;
}

// Returns 1 for a command taken here and 0 for one refused; the rest goes to the collection. Some
// cases may destroy the viewer, so nothing of it may be touched after them.
int zVWItem::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdCut:
    case kCmdPaste:
    case kCmdDelete:
        // At the top the command dictionary or the application takes them.
        if (!GetEnclosure())
            return 0;
        break;
    case kCmdReopen:
        // The viewer may be gone once the item has been opened anew: nothing of it is used after.
        try {
            ShowItem(GetItemzOID(), kReopenFlags, zBookDesignID());
        } catch (...) {
            ReportViewerFailure("An exceptional condition occurred!");
            return 0;
        }
        return 1;
    case kCmdClose:
        // An embedded viewer does not close the window; the command goes on to the common handling
        // below.
        if (GetEnclosure())
            break;
        CloseWindow(theWord);
        return 1;
    case kCmdSave:
    case kCmdSaveAlso:
        Save();
        return 1;
    case kCmdSaveDraft:
        SaveDraft();
        return 1;
    case kCmdCloseCriteria:
        HandleCloseCriteria(dynamic_cast<zCloseCriteriaResult*>(theArgument));
        return 1;
    case kCmdItemChanged:
        RefreshFromItem();
        return 1;
    case kCmdPreviousItem:
    case kCmdNextItem:
        ShowAdjacentDocument(theCommand);
        return 1;
    case kCmdRebuild:
        RebuildAfterWait(theArgument);
        return 1;
    case kCmdRebuildUnlessLaidOut:
    case kCmdRebuildWhenStored:
    case kCmdRebuildWhenArrived:
        return HandleLoadingCommand(theCommand, theArgument);
    case kCmdFocusAfterBuild:
        // The posted argument arrives as a bare pointer, and its ownership is taken over here.
        FocusAfterBuild(std::unique_ptr<cObject>(theArgument));
        return 1;
    default:
        break;
    }
    // What the supervisor sent down and nothing here takes does not go back up to it.
    if (theCommand != ID_CMD_DEFERRED_UPDATE && theArgument && theArgument == GetSupervisor())
        return 0;
    return zVWCollection::HandleCommand(theCommand, theArgument, theWord);
}

// Fits the viewer to its content after the collection has updated its subviewers. The order is
// needed because the size is taken from the subviewers' rectangles. A rectangle in the design
// rules this out, and a viewer whose build failed is left alone.
void zVWItem::Update()
{
    if (IsState(VW_BUILD_FAILED_STATE))
        return;
    BD_CHECK_POINTER(GetElement(), kSource);
    const bool isTop = !GetEnclosure();
    if (isTop)
        SetWindowTitle();
    zVWCollection::Update();
    const bool hasRectangle = GetElement() && GetElement()->FindKeyValue(zBDKey(kRECTANGLE));
    const bool inPanorama = !isTop && dynamic_cast<cPanorama*>(GetEnclosure()->GetDrawPane()) != nullptr;
    if (IsState(VW_DORMANT_STATE)) {
        if (!hasRectangle && inPanorama) {
            cRect bounds = GetBounds();
            // The bottom edge moves to the next multiple of 16 and grows by a full row when it is
            // on one already: 100 becomes 112, and 96 becomes 112 too.
            bounds.SetBottom(bounds.GetBottom() + kPanoramaRow - bounds.GetBottom() % kPanoramaRow);
            SetBounds(bounds);
        }
        return;
    }
    cPane* pane = GetOwnPane();
    if (pane && (isTop || GetEnclosure()->IsState(VW_LAID_OUT_STATE)))
        pane->InvalidateAll();
    // Snapping to the content is the default; a design must set the property to 0 to keep the
    // pane's own size.
    uint16_t snap = 1;
    if (!hasRectangle && pane)
        LookupOwnEnumOrDefault(zBDKey(kSNAPTOHEIGHT), snap, 0, 1);
    if (!hasRectangle && pane && snap) {
        // The viewer takes the size of its content: the union of its subviewers' rectangles. A
        // subviewer without a pane of its own draws in this one and has no rectangle to give.
        int32_t right = 0, bottom = 0;
        // Subviewers without an outer pane do not count. If none has one, the flag stays false and
        // the size is kept, where it would otherwise shrink to nothing.
        bool hasContent = false;
        for (int32_t i = 0; i < GetSubviewerCount(); ++i) {
            zVWView* subviewer = GetSubviewerAt(i);
            if (!subviewer->GetOuterPane())
                continue;
            const cRect bounds = subviewer->GetBounds();
            // The extent is measured from this viewer's origin, so space before the first
            // subviewer is included. Rectangles ending at 200, 90 and 150, 130 give 200 by 130,
            // and in a panorama 130 grows to 144. A viewer at 5, 20 then ends at 205, 164.
            right = std::max(right, bounds.GetRight());
            bottom = std::max(bottom, bounds.GetBottom());
            hasContent = true;
        }
        if (hasContent) {
            if (inPanorama)
                bottom += kPanoramaRow - bottom % kPanoramaRow;
            const cRect bounds = GetBounds();
            SetBounds(cRect(bounds.GetLeft(), bounds.GetTop(), bounds.GetLeft() + right, bounds.GetTop() + bottom));
        }
    }
    if (isTop && pane) {
        pane->InvalidateAll();
        pane->Update();
        pane->Show(1);
    }
    if (myTopLevel == 1 && isTop)
        UpdateCommandStates();
}

void zVWItem::Refresh()
{
    zVWCollection::Refresh();
    if (!GetEnclosure())
        SetWindowTitle();
}

// Chooses the title in steps: for an item not stored yet the design's title for new items, then
// the design's ordinary title, then the item's own. If none is to be had the window keeps the
// title it has. Only a top viewer may call this.
void zVWItem::SetWindowTitle()
{
    BD_CHECK(nullptr == GetEnclosure(), kSource);
    zViewerWindow* window = GetViewerWindow();
    if (!window)
        return;
    zItemLocker locker(GetItemzOID());
    const auto* item = locker.GetPtrAs<zItem>();
    std::unique_ptr<cDynString> title;
    if (item && !item->IsStored())
        GetStringOrDefault(zBDKey(kNEWTITLEPROP), title, nullptr);
    if (!title)
        GetStringOrDefault(zBDKey(kTITLE), title, nullptr);
    if (title)
        window->SetTitle(title->View());
    else if (item)
        window->SetTitle(item->GetTitle().View());
}

void zVWItem::HandleAction(uint16_t, cObject*)
{
}

// Enables or disables each laid-out button of the tree by asking the viewer that would carry out
// its command, then brings the application's command list up to date. It has to run again whenever
// the changed state, the cursor flags or the tree change.
void zVWItem::UpdateCommandStates()
{
    // A button's command goes to the viewer of the tree that takes it (a browser beside the
    // button), else up through the button's supervisors: its state comes from the same place.
    const auto taker = [this](uint16_t theCommand) {
        zVWView* found = nullptr;
        ForEachViewer([&](zVWView& theViewer) {
            if (theViewer.IsCommandTaker(theCommand))
                found = &theViewer;
            return found ? 1 : 0;
        });
        return found;
    };
    ForEachViewer([&](zVWView& theViewer) {
        uint16_t command = 0;
        cPane* pane = theViewer.GetOwnPane();
        // Viewers without a pane, an element or a command number other than 0 are no action
        // buttons and keep their state.
        if (!pane || !theViewer.IsState(VW_LAID_OUT_STATE) || !theViewer.GetElement()
            || !theViewer.GetUShort(zBDKey(kACTION), command) || command == 0)
            return 0;
        zVWView* handler = taker(command);
        pane->Enable((handler ? handler : &theViewer)->QueryCommand(command) ? 1 : 0);
        return 0;
    });
    if (auto* application = dynamic_cast<zzKesApp*>(cApplication::GetCurrent()))
        if (zCmdList* list = zCmdList::Get())
            application->UpdateCommandStates(*list, nullptr);
}

// Before the layout is done the change is only recorded, since Build updates the command states
// itself at its end. After that a change at the top shows at once, for example by enabling the
// save buttons.
void zVWItem::SetChanged(bool theFlag)
{
    zVWCollection::SetChanged(theFlag);
    if (!GetEnclosure() && IsState(VW_LAID_OUT_STATE))
        UpdateCommandStates();
}

void zVWItem::RefreshFromItem()
{
    // A tree still being laid out shows the item as it is anyway; an editable one keeps the
    // user's changes.
    const bool isLaidOut = ForEachViewer([](zVWView& theViewer) { return theViewer.IsState(VW_LAID_OUT_STATE) ? 0 : 1; }) == 0;
    // The test above stops at the first viewer not laid out, so a single unfinished one is enough
    // to skip the refresh.
    if (!isLaidOut || IsEditable())
        return;
    // What the refresh puts into the fields comes from the item: it is no change of the user's.
    auto mark = [this](bool theOn) {
        ForEachViewer([theOn](zVWView& theViewer) {
            theViewer.SetState(VW_REFRESHING_STATE, theOn);
            return 0;
        });
    };
    mark(true);
    try {
        Refresh();
    } catch (...) {
        // The mark has to come off on failure as well; otherwise later input by the user would
        // still be taken for part of a refresh.
        mark(false);
        throw;
    }
    mark(false);
    UpdateCommandStates();
}

void zVWItem::CloseWindow(uint16_t)
{
    // After the current message: the close destroys this viewer. The director only compares the
    // viewer with its windows' viewers, so a viewer gone meanwhile closes nothing.
    if (zInspectorDirector* director = GetInspectorDirector())
        zPostViewerCommand::Post(kCmdClose, director, static_cast<cObject*>(this), 0);
}

// Saves in two steps: the fields are written into the item first, and then the director is told to
// store it. Without changes, or after a failed build whose fields may be incomplete, nothing is
// written.
void zVWItem::Save()
{
    if (!IsChanged() || IsState(VW_BUILD_FAILED_STATE))
        return;
    SaveToItem();
    if (zInspectorDirector* director = GetInspectorDirector())
        director->HandleCommand(kCmdSave, this, 1);
}

void zVWItem::SaveDraft()
{
    if (!IsChanged())
        return;
    SaveToItem();
    if (zInspectorDirector* director = GetInspectorDirector())
        director->HandleCommand(kCmdSaveDraft, this, 1);
}

// Closes the viewer when its design allows it and reports the outcome: 0 when it was not asked to
// close, 2 when the director still has viewers and is not being deleted, 1 otherwise. The result
// may be null if the sender wants no answer.
void zVWItem::HandleCloseCriteria(zCloseCriteriaResult* theResult)
{
    if (theResult)
        theResult->myStatus = 0;
    // Only the bit 0x4 counts: criteria of 6 close the viewer, while 3 leaves it open with status
    // 0.
    uint16_t criteria = 0;
    if (!GetInheritedEnum(zBDKey(kCRITERIA), criteria) || !(criteria & kCloseOnRequestCriteria))
        return;
    zInspectorDirector* director = GetInspectorDirector();
    if (!director)
        return;
    director->CloseViewer(this);
    if (!theResult)
        return;
    // This viewer may be gone now: only the director is asked.
    theResult->myStatus = director->GetViewerCount() > 0 && !director->IsDeleting() ? 2 : 1;
}

// Asks the user about uploading changes and waits for the answer. The item stays locked while the
// box is up, and its title fills the first argument of the text, or an empty string if the item is
// not at hand.
uint16_t zVWItem::ConfirmUploadChanges()
{
    zItemLocker locker(GetItemzOID());
    const auto* item = locker.GetPtrAs<zItem>();
    cMessageBox box(GetViewerWindow(), kUploadBox);
    box.SetTitle(UploadText(kUploadTitle));
    box.SetText(UploadText(kUploadText));
    box.SetArgument(1, item ? std::string_view(item->GetTitle().View()) : std::string_view());
    switch (box.Run()) {
    case kYesButton: return kYes;
    case kNoButton: return kNo;
    case kCancelButton: return kCancel;
    default: return kOther;
    }
}

// Looks up the design of the item's section by its product and keeps it locked beside the viewer's
// own. If the item or that design is not in the store, the second design stays null, which is what
// makes Build try again.
void zVWItem::TakeSectionDesign()
{
    const zOID shown = GetItemzOID();
    if (!shown.IsInStore())
        return;
    zItemLocker locker(shown);
    const auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    const zOID design = zSectionTable::Lookup(item->GetProduct());
    if (design.IsNull() || !design.IsInStore())
        return;
    mySecondDesignID = zBookDesignID(design);
    mySecondDesignLocker.Lock(design);
}

// Marks the viewers below as being destroyed before the first of them goes, so that they can tell
// while their neighbours disappear. This viewer is left unmarked because it lives on and is built
// again.
void zVWItem::DestroyOwnTree()
{
    ForEachViewer([this](zVWView& theViewer) {
        if (&theViewer != this)
            theViewer.SetState(VW_BEING_DESTROYED_STATE, true);
        return 0;
    });
    ForgetFocusTargetsBelow();
    DestroySubviewers();
}

void zVWItem::ForgetFocusTargetsBelow()
{
    // A field waiting for its focus goes with the tree: a later viewer at its address must not
    // take its place in the list.
    ForEachViewer([](zVWView& theViewer) {
        ForgetFocusTarget(&theViewer);
        return 0;
    });
}

// Builds the subviewers from the viewer's place in the layout and then puts the index back.
// BuildSubviewers may move the index onward, say from 7 to 12; without the reset, also after an
// exception, the next build would start at 12.
void zVWItem::BuildOwnSubviewers()
{
    // A top viewer's element is the layout's first; an embedded one starts at its own, which its
    // index block keeps for the next build.
    uint16_t first = 0;
    uint16_t* index = myIndex ? myIndex : &first;
    const uint16_t start = *index;
    try {
        BuildSubviewers(GetElement()->GetLevel(), index);
    } catch (...) {
        *index = start;
        throw;
    }
    *index = start;
}

// A design that names a link by property decides the matter: an empty value gives null and does
// not fall back to the collection's link. The caller owns the copy returned.
std::unique_ptr<zOID> zVWItem::GetLinkzOID(const zBDElem& theElement)
{
    const zBDKeyValue* keyValue = theElement.FindKeyValue(zBDKey(kZOIDPROP));
    if (!keyValue)
        return zVWCollection::GetLinkzOID(theElement);
    if (zBDKey(kZOIDPROP).GetCType() != CTYPEID_ZOID)
        return nullptr;
    zBDValue value = ResolveValue(*keyValue);
    const zOID* linked = value.GetPointer<zOID>();
    return linked ? std::make_unique<zOID>(*linked) : nullptr;
}

// Swaps the pane for a windowless one and drops the subviewers, keeping the viewer's size. Returns
// true, with nothing done, for an editable viewer, whose fields may hold unsaved input, and false
// once it is dormant. Realise is the way back.
bool zVWItem::MakeDormant()
{
    if (IsEditable())
        return true;
    DestroyOwnTree();
    // The bounds are read before the pane is released, because the new pane is to take this size.
    const cRect kept = GetBounds();
    SetState(VW_BEING_BUILT_STATE | VW_RELEASING_PANES_STATE, true);
    SetPane(nullptr);
    SetBorderPane(nullptr);
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
    Placement placement;
    int32_t height = kDefaultHeight, width = kDefaultWidth;
    GetGeometryParams(placement, height, width);
    const cPaneGeometry geometry = placement.ToGeometry(width, height);
    cView* enclosing = placement.myEnclosingPane;
    // A top viewer may have no enclosing pane in its placement; its window then takes that part.
    if (!enclosing && !GetEnclosure())
        enclosing = GetViewerWindow();
    auto pane = std::make_unique<zWindlessPane>(enclosing, this, geometry);
    // The size it had, at the design's place or, in a galley, where the galley had put it.
    const cRect placed = pane->GetRect();
    const cRect at = IsGalleyPlaced() ? kept : placed;
    pane->Move(at.GetLeft(), at.GetTop(), kept.GetWidth(), kept.GetHeight(), 0);
    SetPane(std::move(pane));
    SetState(VW_PANE_CONSTRUCTED_STATE, true);
    SetState(VW_BEING_BUILT_STATE, false);
    SetState(VW_DORMANT_STATE, true);
    return false;
}

// Brings a dormant viewer back with a live pane and a newly built tree. As in MakeDormant, true
// means that an editable viewer was left as it is.
bool zVWItem::Realise()
{
    if (IsEditable())
        return true;
    // The dormant state is cleared first, since ConstructPane chooses the kind of pane by it and
    // would make another windowless one.
    SetState(VW_DORMANT_STATE, false);
    const cRect kept = GetBounds();
    SetPane(nullptr);
    SetState(VW_PANE_CONSTRUCTED_STATE | VW_BORDER_ADDED_STATE | VW_LAID_OUT_STATE, false);
    SetState(VW_BEING_BUILT_STATE, true);
    ConstructPane();
    SetState(VW_BEING_BUILT_STATE, false);
    BuildOwnSubviewers();
    // Layout is left out while the enclosure is not laid out itself; the laid-out state then stays
    // cleared and a wanted relayout stays noted.
    if (GetEnclosure() && !GetEnclosure()->IsState(VW_LAID_OUT_STATE))
        return false;
    SetSupervisor();
    Update();
    SetState(VW_LAID_OUT_STATE, true);
    // When a relayout was asked for, the new size stands and the enclosure arranges itself around
    // it. Otherwise the old bounds are restored after Update, which may have resized the viewer,
    // so that its neighbours need not move.
    if (IsState(kRelayoutEnclosure)) {
        SetState(kRelayoutEnclosure, false);
        if (zVWCollection* enclosure = GetEnclosure())
            enclosure->PostUpdate();
    } else {
        SetBounds(kept);
    }
    return false;
}
