/*
 * Implements the common behaviour of viewers, which form a tree: a viewer may have an enclosing
 * collection, itself a viewer. What it lacks, such as a pane, navigator, property context or item
 * viewer, it asks of its enclosure, and changed marks and selection counts travel outward the same
 * way. Commands go through the viewer's own handler and a dictionary searched along its type
 * chain. Updates are posted for later and merged by a pending flag.
 */
#include "viewers/view.h"

#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_item.h"
#include "bookdesign/bd_layout.h"
#include "bookdesign/consistency.h"
#include "items/holder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/ui/font.h"
#include "platform/ui/pane.h"
#include "shell/cmd_list.h"
#include "shell/command_dict.h"
#include "shell/kes_app.h"
#include "viewers/collection.h"
#include "viewers/inspector_registry.h"
#include "viewers/oid_collection.h"
#include "viewers/post_viewer_command.h"

namespace {

constexpr const char* kSource = "vwviewer.cpp";
constexpr uint16_t kSTYLE = 297, kISEDITABLE = 280, kSUPERVISOR = 337;
// How many item viewers SetSupervisor climbs, at most, to find the one of section mode 1.
constexpr int kSupervisorClimb = 6;

// A viewer whose type chain has no selection handler reports no selection.
uint16_t NoSelection(cObject*, cObject*, uint16_t, uint16_t thePhase, uint16_t* theOut)
{
    // Phase 1 asks for the command's state, here 0; in other phases the argument is left alone, so
    // a collecting caller ends up with an empty list.
    if (thePhase == 1 && theOut)
        *theOut = 0;
    return 1;
}

void Repaint(cPane* thePane)
{
    if (!thePane || !thePane->HasWindow())
        return;
    thePane->InvalidateAll();
    thePane->Update();
}

}   // namespace

zVWView::zVWView(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t*,
                 uint16_t theViewerType)
    : cBureaucrat(theSupervisor), myElement(theElement), myEnclosure(theEnclosure), myViewerType(theViewerType)
{
    // An item viewer's element names the style of its place in the enclosing design, not one of
    // the design it shows; it looks its own up once it knows that design.
    const zViewClassNode* node = zInspectorRegistry::FindNode(theViewerType);
    const bool isItemViewer = node && node->ctorType == zViewClassNode::WholeItem;
    if (myElement && !isItemViewer) {
        if (const zBDKeyValue* style = myElement->FindKeyValue(zBDKey(kSTYLE)))
            SetStyle(style->GetValue().Get().GetUShort());
    }
    uint16_t editable = 0;
    GetInheritedEnumOrDefault(zBDKey(kISEDITABLE), editable, 0);
    if (editable)
        SetState(VW_EDITABLE_STATE, true);
    if (myEnclosure)
        BD_CHECK(ISKINDOF(zVWCollection, static_cast<cObject*>(myEnclosure)), kSource);
}

zVWView::~zVWView()
{
    myFont.reset();
    myTitleFont.reset();
    // Set before the panes go, so that code called during their destruction can tell that the
    // viewer is releasing them.
    SetState(VW_RELEASING_PANES_STATE, true);
    myPane.reset();
    myBorderPane.reset();
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
    // Last, so that a command posted to this viewer during the steps above is cancelled too.
    zPostViewerCommand::ForgetViewer(this);
}

void zVWView::RegisterClass()
{
    static bool theIsRegistered = false;
    if (!theIsRegistered) {
        zInspectorRegistry::Register("zVWView", kViewerType, nullptr, zViewClassNode::OneElement, 0, 0);
        theIsRegistered = true;
    }
    zCommandDict::RegisterFunction(ID_CMD_COLLECT_SELECTION, &NoSelection, kViewerType,
                                   zCommandDict::InnermostFirst, 1);
}

void zVWView::SetPane(std::unique_ptr<cPane> thePane)
{
    myPane = std::move(thePane);
}

void zVWView::SetBorderPane(std::unique_ptr<cPane> thePane)
{
    myBorderPane = std::move(thePane);
    SetState(VW_BORDER_ADDED_STATE, myBorderPane != nullptr);
}

// Climbs to the nearest enclosure with a pane. A viewer without an enclosure must have a pane of
// its own, or the check fails; GetPane demands a result in either case.
cPane* zVWView::FindPane() const
{
    cPane* panePtr = myPane.get();
    if (!panePtr && myEnclosure)
        panePtr = myEnclosure->FindPane();
    if (!myEnclosure)
        BD_CHECK(panePtr, kSource);
    return panePtr;
}

cPane* zVWView::GetPane() const
{
    cPane* panePtr = FindPane();
    BD_CHECK(panePtr, kSource);
    return panePtr;
}

int zVWView::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand != ID_CMD_DEFERRED_UPDATE)
        return cBureaucrat::HandleCommand(theCommand, theArgument, theWord);
    // A direct Update clears the flag while its command is still queued. If PostUpdate then queues
    // a second command, the first to arrive takes the flag and updates, and the second finds it
    // cleared and does nothing.
    const bool wasPending = IsUpdatePending();
    SetUpdatePending(false);
    if (wasPending)
        Update();
    return 1;
}

int zVWView::QueryCommand(uint16_t theCommand)
{
    if (theCommand == 0)
        return 0;
    // A viewer may be supervised by a pane rather than another viewer, as SetSupervisor can
    // arrange, so one level past a supervisor that is not a viewer is tried too.
    cBureaucrat* supervisor = GetSupervisor();
    if (auto* viewer = dynamic_cast<zVWView*>(supervisor))
        return viewer->QueryCommand(theCommand);
    if (supervisor)
        if (auto* owner = dynamic_cast<zVWView*>(supervisor->GetSupervisor()))
            return owner->QueryCommand(theCommand);
    return 0;
}

void zVWView::Update()
{
    BD_CHECK(IsState(VW_PANE_CONSTRUCTED_STATE), kSource);
    SetUpdatePending(false);
}

void zVWView::PostUpdate()
{
    if (IsUpdatePending())
        return;
    // The flag is set only once a command is queued: set after a failed post, it would turn away
    // later calls with nothing on its way to clear it.
    if (zPostViewerCommand::Post(ID_CMD_DEFERRED_UPDATE, this, nullptr, 0))
        SetUpdatePending(true);
}

void zVWView::SetChanged(bool theFlag)
{
    // What a refresh from the item puts into a field is no change of the user's.
    if (IsState(VW_REFRESHING_STATE))
        return;
    // Only a set mark travels outward; clearing stays with this viewer, as others in the enclosure
    // may still have changes.
    if (theFlag && myEnclosure)
        myEnclosure->SetChanged(true);
    SetState(VW_CHANGED_STATE, theFlag);
}

int zVWView::SaveToItem()
{
    zItemLocker locker(GetItemzOID());
    auto* item = locker.GetPtrAs<zItem>();
    // Returning here leaves the changed mark in place, since nothing was stored.
    if (!item || !myElement)
        return 0;
    const bool stored = myElement->StoreAttributes(item, [this](zBDKey theKey, uint16_t theAttribute,
                                                               zAttributeValue& theValue) {
        return GetValueForKey(theKey, theAttribute, theValue);
    });
    SetChanged(false);
    return stored ? 1 : 0;
}

bool zVWView::GetValueForKey(zBDKey, uint16_t, zAttributeValue&)
{
    return false;
}

zNavigator* zVWView::GetNavigator() const
{
    return myEnclosure ? myEnclosure->GetNavigator() : nullptr;
}

const zItemHolder* zVWView::GetPropertyContext() const
{
    return myEnclosure ? myEnclosure->GetPropertyContext() : nullptr;
}

zOID zVWView::GetItemzOID() const
{
    const zItemHolder* holder = GetPropertyContext();
    return holder ? holder->GetzOID() : zOID();
}

zVWView* zVWView::GetDesignItemViewer()
{
    return myEnclosure ? myEnclosure->GetDesignItemViewer() : nullptr;
}

zVWView* zVWView::GetItemViewer()
{
    return myEnclosure ? myEnclosure->GetItemViewer() : nullptr;
}

zVWView* zVWView::GetSuperEnclosure()
{
    zVWView* top = this;
    while (top->myEnclosure)
        top = top->myEnclosure;
    zVWView* theSuperEnclosurePtr = top->IsItemViewer() ? top : nullptr;
    BD_CHECK_POINTER(theSuperEnclosurePtr, kSource);
    return theSuperEnclosurePtr;
}

// Toggles the clicked viewer. With mySelectionCount at -1 select becomes 1, and Select raises the
// count to 0, so the next click gets select 0 and deselects. The enclosure is asked first and can
// settle the click by answering nonzero.
int zVWView::SelectByClick(zVWView* theTarget, zVWView* theSource, cPoint theFirst, cPoint theSecond,
                           uint16_t theFlags, int* theSelect)
{
    (void)theSource;
    int select = mySelectionCount == -1 ? 1 : 0;
    if (theSelect)
        *theSelect = select;
    if (myEnclosure) {
        // The points travel in the pane's terms; a viewer without a pane of its own shares its
        // enclosure's, so they stay as they are.
        int outer = 0;
        if (myEnclosure->SelectByClick(theTarget ? theTarget : this, this, theFirst, theSecond, theFlags, &outer))
            return 1;
    }
    // A viewer asked on behalf of another one declines with 0, and the clicked viewer goes on with
    // its own selection.
    if (theTarget && theTarget != this)
        return 0;
    if (mySelectionCount == -1)
        ClearSelection();
    if (select)
        Select();
    else
        DeselectAll();
    return 1;
}

void zVWView::Select()
{
    // The early return keeps the counts right, as a repeated Select would count this viewer twice.
    // Counts change before SelectionChanged, so enclosures hear of the change with the new counts
    // in place.
    if (IsSelected())
        return;
    IncrementSelection();
    SelectionChanged();
    SetState(VW_SELECTED_STATE, true);
    Repaint(myPane.get());
}

void zVWView::Deselect()
{
    if (!IsSelected())
        return;
    DecrementSelection();
    SelectionChanged();
    SetState(VW_SELECTED_STATE, false);
    Repaint(myPane.get());
}

void zVWView::SelectionChanged()
{
    if (myEnclosure)
        myEnclosure->SelectionChanged();
}

void zVWView::IncrementSelection()
{
    ++mySelectionCount;
    if (myEnclosure)
        myEnclosure->IncrementSelection();
}

void zVWView::DecrementSelection()
{
    --mySelectionCount;
    if (myEnclosure)
        myEnclosure->DecrementSelection();
}

void zVWView::ClearSelection()
{
    // Starts from the outermost viewer so that a selection in another branch of the tree is
    // reached too.
    zVWView* top = this;
    while (top->myEnclosure)
        top = top->myEnclosure;
    top->DeselectAll();
}

uint16_t zVWView::DoCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut)
{
    const uint16_t result = HandleOwnCommand(theCommand, theArgument, thePhase, theOut);
    if (!zCommandDict::IsPassedOn(result))
        return result;
    return DispatchThroughDictionary(theCommand, theArgument, thePhase, theOut);
}

// The reverse order of DoCommand: the dictionary's handlers come first, and HandleOwnCommandLast
// gets only what they pass on.
uint16_t zVWView::DoCommandDictionaryFirst(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                           uint16_t* theOut)
{
    const uint16_t result = DispatchThroughDictionary(theCommand, theArgument, thePhase, theOut);
    if (!zCommandDict::IsPassedOn(result))
        return result;
    return HandleOwnCommandLast(theCommand, theArgument, thePhase, theOut);
}

// Walks from the viewer's type through its parents to the first type with a handler for the
// command. After the last parent, a viewer whose own type has itemLevelFlag set gets one more try
// under kItemTarget. The first handler found ends the search, even if its answer is to pass the
// command on.
uint16_t zVWView::DispatchThroughDictionary(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                            uint16_t* theOut)
{
    uint16_t result = kNoHandler;
    bool handled = false;
    uint16_t type = myViewerType;
    const zViewClassNode* node = zInspectorRegistry::FindNode(type);
    const bool toItem = node && node->itemLevelFlag != 0;
    zCommandDict* dictionary = zCommandDict::Get();
    while (!handled && type != 0 && dictionary) {
        const auto* handler = static_cast<const zCommandHandlerValue*>(dictionary->Find(zCommandKey(theCommand, type)));
        if (handler) {
            handled = true;
            if (type == zInspectorRegistry::kItemTarget) {
                std::unique_ptr<cObject> target = NewItemCommandTarget();
                // handled is already true here, so without a target the answer stays kNoHandler
                // and the phase 1 fallback below is skipped.
                if (!target)
                    break;
                result = handler->Call(target.get(), theArgument, theCommand, thePhase, theOut);
            } else {
                result = handler->Call(this, theArgument, theCommand, thePhase, theOut);
            }
            break;
        }
        if (type == zInspectorRegistry::kItemTarget)
            break;
        node = node ? node->parentNode : nullptr;
        type = node ? node->type : (toItem ? zInspectorRegistry::kItemTarget : 0);
    }
    // A state query that met no handler gives state 0 and kNotHandled, but only for commands
    // flagged for it.
    if (thePhase == 1 && !handled && zCommandDict::LookupUnhandledFlag(theCommand) == 1) {
        if (theOut)
            *theOut = 0;
        result = kNotHandled;
    }
    return result;
}

void zVWView::UpdateCommandListStates(const zCmdList& theList, cObject* theArgument)
{
    for (zCmdListIter walk(theList); !walk.IsDone(); walk.Next()) {
        zCommandID* entry = walk.Current();
        if (!entry)
            continue;
        // Fresh for each entry, so a command that nobody answers gets state 0 and not the previous
        // entry's.
        uint16_t state = 0;
        switch (zCommandDict::LookupRouteFlag(entry->GetCommand())) {
        case zCommandDict::InnermostFirst: DoCommand(entry->GetCommand(), theArgument, 1, &state); break;
        case zCommandDict::ApplicationFirst: DoCommandDictionaryFirst(entry->GetCommand(), theArgument, 1, &state); break;
        // Goes on with the next entry, so the state of a command with another route is left as it
        // was.
        default: continue;
        }
        entry->ApplyState(state);
    }
}

bool zVWView::IsValid() const
{
    if (myElement) {
        // Level and enclosure must agree: an element above level 1 belongs inside a collection,
        // one at level 1 or below stands at the top.
        if (myElement->GetLevel() > 1 && !myEnclosure)
            return false;
        if (myElement->GetLevel() <= 1 && myEnclosure)
            return false;
    }
    if (IsState(VW_PANE_CONSTRUCTED_STATE) && !myElement)
        return false;
    return true;
}

bool zVWView::FindViewerForElement(const zBDElem* theElement, zVWView*& theFound)
{
    if (theElement != myElement)
        return false;
    theFound = this;
    return true;
}

void zVWView::SetSupervisor()
{
    if (!myEnclosure)
        return;
    // kSUPERVISOR gives a position in the enclosure's layout, and the element there is then
    // matched to its viewer. Wherever a step fails, the present supervisor stays.
    uint32_t index = 0;
    if (!GetULong(zBDKey(kSUPERVISOR), index))
        return;
    const zBDLayout* layout = myEnclosure->GetLayout();
    if (!layout)
        return;
    zBDElemCursor cursor(*layout);
    const zBDElem* element = cursor.NthElement(index);
    if (!element)
        return;
    zVWView* itemViewer = GetItemViewer();
    // Starts with the viewer's own item viewer and, with kSupervisorClimb at 6, moves outward at
    // most five times, so up to six are looked at.
    for (int i = 1; i < kSupervisorClimb && itemViewer && itemViewer->GetSectionMode() != 1; ++i)
        itemViewer = itemViewer->GetEnclosure() ? itemViewer->GetEnclosure()->GetItemViewer() : nullptr;
    if (!itemViewer || itemViewer->GetSectionMode() != 1)
        return;
    zVWView* found = nullptr;
    if (!itemViewer->FindViewerForElement(element, found) || !found)
        return;
    if (cPane* pane = found->GetOwnPane())
        cBureaucrat::SetSupervisor(pane);
    else
        cBureaucrat::SetSupervisor(found);
}

const zBDElem* zVWView::FindNamedStyle(zVWView* theItemViewer, uint32_t theStyleNumber)
{
    if (!theItemViewer)
        return nullptr;
    const uint32_t number = theStyleNumber & ~uint32_t(zBDKey::kFlagBit);
    for (const zBookDesignID& design : {theItemViewer->GetBookDesignID(), theItemViewer->GetSecondDesignID()}) {
        if (design.IsNull())
            continue;
        // The design item stays in the cache for as long as the item viewer keeps it locked, so
        // the style element outlives this locker.
        zItemLocker locker(design.GetzOID());
        if (const auto* item = locker.GetPtrAs<zBDItem>())
            if (const zBDElem* style = item->FindStyle(number))
                return style;
    }
    return nullptr;
}

bool zVWView::FindStyle(uint32_t theStyleNumber)
{
    return FindNamedStyle(GetDesignItemViewer(), theStyleNumber) != nullptr;
}

void zVWView::SetStyle(uint32_t theStyleNumber)
{
    // An unknown number leaves myStyle null, whatever style was set before.
    myStyle = FindNamedStyle(GetItemViewer(), theStyleNumber);
}

uint32_t CountSelection(zVWView* theViewer)
{
    zOIDCollection selection;
    CollectSelection(theViewer, selection);
    return uint32_t(selection.GetCount());
}

bool CollectSelection(zVWView* theViewer, zOIDCollection& theSelection)
{
    // Emptied first so that earlier entries do not count; the answer rests on what the list holds
    // afterwards, not on out.
    theSelection.DeleteAll();
    uint16_t out = 0;
    if (theViewer)
        theViewer->DoCommand(zVWView::ID_CMD_COLLECT_SELECTION, &theSelection, 0, &out);
    else if (auto* application = dynamic_cast<zzKesApp*>(cApplication::GetCurrent()))
        application->RouteCommand(zVWView::ID_CMD_COLLECT_SELECTION, &theSelection, 0, &out);
    return theSelection.GetCount() > 0;
}
