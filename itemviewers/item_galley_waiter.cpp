/*
 * Turns children of the galley's container into item viewers as they arrive in the store, and
 * keeps a scrolling galley in step with what is in sight. A waiting bureaucrat hears of its
 * waiter's steps in HandleCommand, which tries ShowItem and then settles the bureaucrat's own
 * deletion. ShowItem picks the template, finds the place among the viewers already there, creates
 * the viewer and hands it to the galley. The galley's pending list is the shared state: only a
 * bureaucrat on it may act. The panorama answers scrolling and resizing by having the galley
 * realise or update its viewers.
 */
#include "itemviewers/item_galley_waiter.h"

#include "bookdesign/bd_elem.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "itemviewers/item_galley.h"
#include "platform/ui/scroller_pane.h"
#include "protocol/circuit_manager.h"
#include "protocol/status_response.h"
#include "protocol/waiter.h"
#include "viewers/failure_report_p.h"
#include "viewers/inspect_parameters.h"
#include "viewers/inspector_registry.h"
#include "viewers/item_viewer.h"
#include "viewers/post_viewer_command.h"

#include <algorithm>

namespace {

// The service's refusals: the galley cannot show what they answer.
constexpr uint16_t kRefusals[] = {14, 15, 31, 34, 38, 39, 1003, 1004};

// Climbs the enclosures to the outermost viewer. The result is null when that one is not an item
// viewer, so callers test it before they send a note.
zVWItem* TopItemViewer(zVWView& theViewer)
{
    zVWView* top = &theViewer;
    while (top->GetEnclosure())
        top = top->GetEnclosure();
    return dynamic_cast<zVWItem*>(top);
}

cPaneGeometry FillingGeometry()
{
    cPaneGeometry geometry;
    geometry.myUnit = cPaneGeometry::Pixels;
    return geometry;
}

}   // namespace

zItemGalleyWaiterBureaucrat::zItemGalleyWaiterBureaucrat(zVWItemGalley& theGalley, const zOID& theItem,
                                                         int16_t thePosition, const zOID& theAnchor)
    : myGalley(&theGalley), myItem(theItem), myAnchor(theAnchor), myPosition(thePosition)
{
    // The bureaucrat enters itself, and ShowItem does nothing for one that is not on the list. It
    // must be made with new, because HandleCommand ends it with delete this.
    theGalley.AddPending(this);
}

zItemGalleyWaiterBureaucrat::~zItemGalleyWaiterBureaucrat()
{
    // Whatever may still hold this pointer has to let go of it here. A later step from a waiter,
    // or a delete command still in the queue, would otherwise reach a destroyed object.
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
    if (myGalley)
        myGalley->RemovePending(this);
    zPostViewerCommand::ForgetViewer(this);
}

// Only a status message with one of the refusal codes is unusable. A null argument, an object that
// is not a waiter, an answer of another kind and other status codes all pass, so ShowItem still
// has to check that the item is in the store.
bool zItemGalleyWaiterBureaucrat::IsAnswerUsable(const cObject* theWaiter)
{
    const auto* waiter = dynamic_cast<const zWaiter*>(theWaiter);
    const auto* status = waiter ? dynamic_cast<const zStatusResponseSM*>(waiter->GetAnswer()) : nullptr;
    if (!status)
        return true;
    return std::find(std::begin(kRefusals), std::end(kRefusals), status->GetStatus()) == std::end(kRefusals);
}

// The hint is the number of children before the new one: the caller's, else the anchor's 1-based
// place, else the item's own 0-based place. With children A, B, C, D and viewers for A and D,
// adding C gives hint 2. A has place 1 and passes, D has place 4 and does not, so the result is 1,
// between the two.
int32_t zItemGalleyWaiterBureaucrat::FindInsertPosition(zVWItemGalley& theGalley, const zOID& theItem,
                                                        int16_t theHint, const zOID& theAnchor)
{
    std::vector<zOID> children;
    {
        // The IDs are copied out so that the container is locked for this block only. If it cannot
        // be had, the list stays empty and the new viewer goes last.
        zItemLocker locker(theGalley.GetContainerzOID());
        if (auto* container = locker.GetPtrAs<zItem>())
            children = container->GetChildIDs();
    }
    // The 1-based place of theID among the children; past the last one when it is none of them.
    auto indexOf = [&](const zOID& theID) {
        const auto at = std::find(children.begin(), children.end(), theID);
        return int32_t(at - children.begin()) + (at == children.end() ? 0 : 1);
    };
    int32_t hint = theHint;
    // An anchor that is not among the children yields the child count. No viewer's place exceeds
    // that, so the new viewer goes last.
    if (hint == -1 && !theAnchor.IsNull())
        hint = indexOf(theAnchor);
    // Without either, the item's own place in the list (it is there once the list has it): the
    // child added first in the list goes first, not last.
    if (hint == -1) {
        const auto own = std::find(children.begin(), children.end(), theItem);
        if (own == children.end())
            return theGalley.GetSubviewerCount();
        hint = int32_t(own - children.begin());
    }
    int32_t position = 0;
    // The loop does not stop at the first viewer that fails the test, so the new one goes behind
    // the last viewer that passes it.
    for (int32_t i = 0; i < theGalley.GetSubviewerCount(); ++i)
        if (indexOf(theGalley.GetSubviewerAt(i)->GetItemzOID()) <= hint)
            position = i + 1;
    return position;
}

// The bureaucrat may be gone when this returns, so a caller must not use it afterwards. Show-now
// deletes it whether or not the item could be shown. A step deletes it at once only when no waiter
// came along; while the waiter is busy it stays for the next step.
int zItemGalleyWaiterBureaucrat::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdShowNow:
        ShowItem(theArgument);
        delete this;
        return 1;
    case kCmdStep: {
        ShowItem(theArgument);
        auto* waiter = dynamic_cast<zWaiter*>(theArgument);
        if (!waiter)
            delete this;
        else if (!waiter->IsBusy())
            // The waiter that tells this is still walking its notifyees: the deletion waits.
            zPostViewerCommand::Post(kCmdDeleteYourself, this, nullptr, 0);
        return 1;
    }
    case kCmdDeleteYourself:
        delete this;
        return 1;
    default:
        return cBureaucrat::HandleCommand(theCommand, theArgument, theWord);
    }
}

// Can run for several steps of one waiter. Each path that settles the item takes the bureaucrat
// off the pending list, which turns later calls into nothing. An item not yet in the store leaves
// it pending.
void zItemGalleyWaiterBureaucrat::ShowItem(cObject* theArgument)
{
    zVWItemGalley& galley = *myGalley;
    if (galley.IsStopped() || !galley.IsPending(this))
        return;
    if (!IsAnswerUsable(theArgument) || !myItem.IsInStore())
        return;
    if (galley.FindSubviewerFor(myItem)) {
        galley.RemovePending(this);
        if (zVWItem* top = TopItemViewer(galley))
            top->HandleCommand(kCmdItemChanged, this, 0);
    } else {
        const int32_t position = FindInsertPosition(galley, myItem, myPosition, myAnchor);
        uint16_t index = 0;
        const zBDElem* element = nullptr;
        uint16_t state = 0;
        std::unique_ptr<zVWView> viewer;
        try {
            // Throws when the item's class fits no template; the handler below then stops the
            // galley and closes it.
            element = galley.FindTemplate(myItem, index);
            {
                zItemLocker locker(myItem);
                if (auto* item = locker.GetPtrAs<zItem>())
                    state = item->IsUnread() ? 1 : 0;
            }
            viewer = CreateItemViewer(index, *element);
        } catch (...) {
            // The galley adds nothing more, and its window closes after this message.
            galley.Stop();
            ReportViewerFailure("### Unknown Error Occurred! Can't open viewer.");
            Fail();
            return;
        }
        // Done even when no viewer came back, so that the item no longer counts as outstanding
        // when the initial load is checked below.
        galley.RemovePending(this);
        if (viewer) {
            // Ownership moves to the galley with the insertion, so a plain pointer is kept for the
            // finishing step.
            zVWView* made = viewer.get();
            galley.InsertSubviewer(position, std::move(viewer));
            if (galley.IsState(zVWView::VW_PANE_CONSTRUCTED_STATE))
                FinishInsertion(*made);
            zOIDIsViewedObject viewed(myItem, state, &galley);
            if (zVWItem* top = TopItemViewer(galley))
                top->HandleCommand(zVWItemGalley::kCmdItemViewed, &viewed, 0);
        }
        galley.CompleteInitialLoadIfDone();
    }
    if (!galley.IsStopped() && galley.IsState(zVWView::VW_PANE_CONSTRUCTED_STATE)
        && dynamic_cast<zItemGalleyPanorama*>(galley.GetPanorama()))
        galley.RealiseInView();
}

void zItemGalleyWaiterBureaucrat::Fail()
{
    myGalley->RemovePending(this);
    myGalley->HandleCommand(zVWItemGalley::kCmdClose, nullptr, 0);
}

// Answers null, without an exception, when the template's type has no factory or is not that of a
// whole item viewer. ShowItem then inserts nothing.
std::unique_ptr<zVWView> zItemGalleyWaiterBureaucrat::CreateItemViewer(uint16_t theIndex, const zBDElem& theTemplate)
{
    const uint16_t type = theTemplate.GetViewerType();
    int16_t kind = 0;
    zViewerFactory factory = zInspectorRegistry::FindCtor(type, kind);
    if (kind != zViewClassNode::WholeItem || !factory)
        return nullptr;
    zInspectParameters record;
    record.myItemzOID = myItem;
    record.myLayout = myGalley->GetLayout();
    record.myOwnsIndexBlock = 1;
    record.myLoadNow = 1;
    record.myStateFlags = zVWView::kInitialState;
    // In a scrolling galley the viewer starts dormant: it is built when it comes into sight.
    if (dynamic_cast<zItemGalleyPanorama*>(myGalley->GetPanorama()))
        record.myStateFlags |= zVWView::VW_DORMANT_STATE | zVWItem::kRelayoutEnclosure;
    record.myIndexBlock = std::make_unique<uint16_t>(theIndex);
    // The block lies on the heap, so this address stays good if the record's ownership of it is
    // moved elsewhere.
    uint16_t* block = record.myIndexBlock.get();
    return factory(myGalley, myGalley, &theTemplate, block, type, &record);
}

// Called only when the galley's own panes exist. A viewer that is not constructed yet has no pane
// to show, so for it neither layout nor painting follows.
void zItemGalleyWaiterBureaucrat::FinishInsertion(zVWView& theViewer)
{
    theViewer.SetSupervisor();
    theViewer.SetState(zVWItem::kNewContent, false);
    if (!theViewer.IsState(zVWView::VW_PANE_CONSTRUCTED_STATE))
        return;
    zVWItemGalley& galley = *myGalley;
    if (galley.IsState(zVWView::VW_LAID_OUT_STATE)) {
        galley.SetState(zVWView::VW_LAID_OUT_STATE, false);
        galley.Update();
        galley.SetState(zVWView::VW_LAID_OUT_STATE, true);
    }
    if (cPane* pane = theViewer.GetOuterPaneVirtual()) {
        pane->Show(1);
        pane->InvalidateAll();
    }
}

zItemGalleyPanorama::zItemGalleyPanorama(cScrollerPane& theFrame, zVWItemGalley& theViewer)
    : zGalleyPanorama(theFrame, theViewer), myGalley(&theViewer)
{
}

void zItemGalleyPanorama::OnScrolled(uint16_t theOrientation, int32_t theOldPosition)
{
    zGalleyPanorama::OnScrolled(theOrientation, theOldPosition);
    if (myIsBusy)
        return;
    // Realising viewers can scroll or resize this panorama again; the flag, shared with
    // OnSizeChanged, cuts such nested calls short. It is cleared on an exception too, or later
    // scrolls would realise nothing.
    myIsBusy = true;
    try {
        myGalley->RealiseInView();
    } catch (...) {
        myIsBusy = false;
        throw;
    }
    myIsBusy = false;
}

void zItemGalleyPanorama::OnSizeChanged(int32_t theWidth, int32_t theHeight)
{
    cPanorama::OnSizeChanged(theWidth, theHeight);
    zVWItemGalley& galley = *myGalley;
    if (myIsBusy || galley.IsState(zVWGalley::kLayingOut) || galley.IsWindowIconic())
        return;
    myIsBusy = true;
    try {
        if (cScrollerPane* frame = GetScroller()) {
            // A direction that scrolls keeps the document's extent, the other takes the pane's
            // interior size. With vertical scrolling only, an interior of 300 by 200 and an extent
            // of 400 by 1000 give 300 by 1000.
            const cRect interior = frame->GetInteriorRect(), extent = GetExtent();
            const cRect wanted(0, 0, frame->HasHorizontal() ? extent.GetWidth() : interior.GetWidth(),
                               frame->HasVertical() ? extent.GetHeight() : interior.GetHeight());
            if (!(wanted == extent)) {
                SetDocumentRect(1, wanted);
                for (int32_t i = 0; i < galley.GetSubviewerCount(); ++i) {
                    zVWView& viewer = *galley.GetSubviewerAt(i);
                    // A dormant viewer is only marked, to be laid out when it wakes. One in view
                    // loses its laid-out state so that the update below handles it, and an item
                    // viewer out of view is made dormant instead of being laid out for nothing.
                    const bool isDormant = viewer.IsState(zVWView::VW_DORMANT_STATE);
                    if (isDormant)
                        viewer.SetState(zVWItem::kRelayoutEnclosure, true);
                    else if (galley.IsSubviewerInView(viewer))
                        viewer.SetState(zVWView::VW_LAID_OUT_STATE, false);
                    else if (auto* item = dynamic_cast<zVWItem*>(&viewer))
                        item->MakeDormant();
                }
            }
        }
        // A galley that is not constructed, or is still being built, gets its update posted
        // instead of run in the middle of that work.
        if (galley.IsState(zVWView::VW_PANE_CONSTRUCTED_STATE) && !galley.IsState(zVWView::VW_BEING_BUILT_STATE))
            galley.Update();
        else
            galley.PostUpdate();
    } catch (...) {
        myIsBusy = false;
        throw;
    }
    myIsBusy = false;
    Update();
}
