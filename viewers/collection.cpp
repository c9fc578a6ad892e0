/*
 * Holds a list of owned child viewers and passes updates, saving, selection, commands and searches
 * on to them. BuildSubviewers fills the list from the layout: it walks the elements below the
 * collection's own and makes a viewer or a placeholder for the direct children, with an element
 * index shared between the builders. The collection's pane has to be constructed before the
 * children are built, and Update then lays out those that have a pane. A failed build is
 * remembered in the state, and Update does nothing from then on.
 */
#include "viewers/collection.h"

#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_exceptions.h"
#include "bookdesign/consistency.h"
#include "viewers/viewer_factory.h"
#include "platform/core/dyn_string.h"
#include "platform/core/error.h"
#include "platform/frame/error_message.h"
#include "platform/ui/application.h"
#include "platform/ui/pane.h"
#include "platform/ui/show_message.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "shell/error_code.h"
#include "viewers/failure_report_p.h"
#include "viewers/inspect_parameters.h"
#include "viewers/post_viewer_command.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "vwcol.cpp";
// Says why an embedded item viewer could not be made; each exception once.
void ReportEmbeddedFailure()
{
    ReportViewerFailure("An exceptional condition occurred and a subviewer can't be opened!");
}

}   // namespace

zVWCollection::zVWCollection(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                             uint16_t* theIndex, uint16_t theViewerType)
    : zVWView(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
    // An element at level 2 or deeper must sit inside another collection; at a lower level, or
    // with no element at all, the enclosure may be null.
    if (theElement && theElement->GetLevel() > 1) {
        const cObject* par = theEnclosure;
        BD_CHECK_POINTER(par, kSource);
        BD_CHECK(ISKINDOF(zVWCollection, par), kSource);
    }
}

zVWCollection::~zVWCollection()
{
    // Set before the children go, so the state already holds while they are destroyed. Emptying
    // the list here, instead of leaving it to the member's own destructor, lets each child be
    // marked and taken out of the list first.
    SetState(VW_BEING_DESTROYED_STATE, true);
    DestroySubviewers();
}

void zVWCollection::RegisterClass()
{
    // The flag keeps a second call from registering the class again.
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    zInspectorRegistry::Register("zVWCollection", kViewerType, nullptr, zViewClassNode::OneElement,
                                 zVWView::kViewerType, 0);
    theIsRegistered = true;
}

int zVWCollection::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    if (theKey != kTabKey)
        return zVWView::HandleKey(theKey, theRepeat, theFlags);
    // GetKeyState sets the top bit of its 16-bit result while the key is down, so a negative value
    // means that Shift is held.
    const bool backwards = GetKeyState(VK_SHIFT) < 0;
    zPostViewerCommand::Post(ID_CMD_TAB_CHANGE, this, std::make_unique<zTabChangeObject>(this, backwards), 0);
    return 1;
}

void zVWCollection::Update()
{
    if (IsState(VW_BUILD_FAILED_STATE))
        return;
    BD_CHECK(IsState(VW_PANE_CONSTRUCTED_STATE), kSource);
    // The loop goes by index and tests the size anew on each pass, so it stays valid if a child's
    // Update appends viewers to the list.
    for (size_t i = 0; i < mySubviewers.size(); ++i) {
        zVWView& viewer = *mySubviewers[i];
        // A child already laid out is not laid out again while its state holds, and one without a
        // pane keeps its turn for a later call.
        if (viewer.IsState(VW_LAID_OUT_STATE) || !viewer.IsState(VW_PANE_CONSTRUCTED_STATE))
            continue;
        viewer.Update();
        viewer.SetState(VW_LAID_OUT_STATE, true);
    }
}

void zVWCollection::MarkDirty()
{
    zVWView::MarkDirty();
    for (auto& viewer : mySubviewers)
        viewer->MarkDirty();
}

void zVWCollection::Refresh()
{
    zVWView::Refresh();
    for (auto& viewer : mySubviewers)
        viewer->Refresh();
}

bool zVWCollection::IsChanged() const
{
    bool changed = false;
    // Changes in the children count only while the collection is editable; its own change mark
    // counts either way.
    if (IsEditable())
        changed = std::any_of(mySubviewers.begin(), mySubviewers.end(), [](const auto& v) { return v->IsChanged(); });
    return changed || zVWView::IsChanged();
}

// Returns the sum of what the changed children report. A change of the collection itself adds
// nothing to the sum; its mark is simply cleared.
int zVWCollection::SaveToItem()
{
    int stored = 0;
    for (auto& viewer : mySubviewers)
        if (viewer->IsChanged())
            stored += viewer->SaveToItem();
    zVWView::SetChanged(false);
    return stored;
}

void zVWCollection::DeselectAll()
{
    // The children are left alone until the collection is laid out, but its own selection is
    // dropped in any state.
    if (IsState(VW_LAID_OUT_STATE))
        for (auto& viewer : mySubviewers)
            viewer->DeselectAll();
    Deselect();
}

bool zVWCollection::IsSelected() const
{
    if (zVWView::IsSelected())
        return true;
    return std::any_of(mySubviewers.begin(), mySubviewers.end(), [](const auto& v) { return v->IsSelected(); });
}

// Offers the command to the children in list order and stops at the first result with bit 0 clear:
// after results of 1, 1 and 0, the third child's 0 is returned and later children are not asked.
// If none stops the walk, the last result is returned, or kNoHandler when no child was asked.
uint16_t zVWCollection::HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut)
{
    uint16_t result = kNoHandler;
    for (size_t i = 0; i < mySubviewers.size(); ++i) {
        zVWView& viewer = *mySubviewers[i];
        // A selection count of -1 or less takes the child out of the command's path; a child with
        // a count of 0 is still asked.
        if (viewer.GetSelectionCount() <= -1)
            continue;
        result = viewer.DoCommand(theCommand, theArgument, thePhase, theOut);
        if ((result & 1) == 0)
            return result;
    }
    return result;
}

// Walks and stops just as HandleOwnCommand does, but asks each child through
// DoCommandDictionaryFirst.
uint16_t zVWCollection::HandleOwnCommandLast(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                             uint16_t* theOut)
{
    uint16_t result = kNoHandler;
    for (size_t i = 0; i < mySubviewers.size(); ++i) {
        zVWView& viewer = *mySubviewers[i];
        if (viewer.GetSelectionCount() <= -1)
            continue;
        result = viewer.DoCommandDictionaryFirst(theCommand, theArgument, thePhase, theOut);
        if ((result & 1) == 0)
            return result;
    }
    return result;
}

bool zVWCollection::FindViewerForElement(const zBDElem* theElement, zVWView*& theFound)
{
    // The collection itself is tried before its children, so its own match wins.
    if (zVWView::FindViewerForElement(theElement, theFound))
        return true;
    for (auto& viewer : mySubviewers)
        if (viewer->FindViewerForElement(theElement, theFound))
            return true;
    return false;
}

void zVWCollection::SetSupervisor()
{
    zVWView::SetSupervisor();
    for (auto& viewer : mySubviewers)
        viewer->SetSupervisor();
}

void zVWCollection::AddSubviewer(std::unique_ptr<zVWView> theViewer)
{
    mySubviewers.push_back(std::move(theViewer));
}

void zVWCollection::RemoveSubviewerAt(int32_t theIndex)
{
    // An index out of range is ignored, including the -1 that FindSubviewer returns for a viewer
    // it does not hold.
    if (theIndex < 0 || size_t(theIndex) >= mySubviewers.size())
        return;
    // Out of the list before it goes, so that its destruction never meets itself in the list.
    std::unique_ptr<zVWView> viewer = std::move(mySubviewers[size_t(theIndex)]);
    mySubviewers.erase(mySubviewers.begin() + theIndex);
}

int32_t zVWCollection::GetSubviewerCount() const
{
    const int32_t nViewers = int32_t(mySubviewers.size());
    BD_CHECK(nViewers < MAX_SUBVIEWERS, kSource);
    return nViewers;
}

zVWView* zVWCollection::GetSubviewerAt(int32_t theIndex) const
{
    // A bad index becomes null instead of a read outside the vector, and then fails the check;
    // LayoutSubviewerAt tests the result for that reason.
    zVWView* view = (theIndex >= 0 && size_t(theIndex) < mySubviewers.size()) ? mySubviewers[size_t(theIndex)].get()
                                                                             : nullptr;
    BD_CHECK(view, kSource);
    return view;
}

int32_t zVWCollection::FindSubviewer(const zVWView* theViewer) const
{
    for (size_t i = 0; i < mySubviewers.size(); ++i)
        if (mySubviewers[i].get() == theViewer)
            return int32_t(i);
    return -1;
}

void zVWCollection::DestroySubviewers()
{
    // Each child leaves the list before its destructor runs at the end of the pass, so a call back
    // into the collection meets only the remaining siblings. Testing for empty on each pass, with
    // no iterator held, keeps the loop valid if such a call changes the list.
    while (!mySubviewers.empty()) {
        std::unique_ptr<zVWView> viewer = std::move(mySubviewers.front());
        mySubviewers.erase(mySubviewers.begin());
        viewer->SetState(VW_BEING_DESTROYED_STATE, true);
    }
}

std::unique_ptr<zVWView> zVWCollection::ReplaceSubviewer(zVWView* theOriginal, std::unique_ptr<zVWView> theReplacement)
{
    const zVWView* originalViewPtr = theOriginal;
    const zVWView* newViewPtr = theReplacement.get();
    BD_CHECK_POINTER(originalViewPtr, kSource);
    BD_CHECK_POINTER(newViewPtr, kSource);
    bool foundTheMatch = false;
    for (auto& entry : mySubviewers) {
        if (entry.get() != theOriginal)
            continue;
        foundTheMatch = true;
        // The swap keeps the slot, and so the indexes of the siblings, and leaves the original in
        // theReplacement to be handed back to the caller, who then owns it.
        std::swap(entry, theReplacement);
        break;
    }
    CheckConsistency(foundTheMatch, "TRUE == foundTheMatch", kSource, __LINE__);
    // Without a match the list is unchanged, the result is null, and the replacement is destroyed
    // along with the parameter.
    return foundTheMatch ? std::move(theReplacement) : nullptr;
}

// Leaves the rectangle as it came, so with this version LayoutSubviewerAt gives the child the
// bounds it already has.
void zVWCollection::PlaceSubviewer(zVWView&, int32_t, int32_t, cRect&) {}

void zVWCollection::LayoutSubviewerAt(int32_t theIndex)
{
    zVWView* viewer = GetSubviewerAt(theIndex);
    if (!viewer)
        return;
    cRect rect = viewer->GetBounds();
    PlaceSubviewer(*viewer, rect.GetWidth(), rect.GetHeight(), rect);
    viewer->SetBounds(rect);
}

const zBDLayout* zVWCollection::GetLayout() const
{
    // The request can climb through nested collections until an enclosure supplies a layout. With
    // no enclosure the answer is null, which BuildSubviewers takes as nothing to build.
    const zBDLayout* returnVal = GetEnclosure() ? GetEnclosure()->GetLayout() : nullptr;
    BD_CHECK_POINTER(returnVal, kSource);
    return returnVal;
}

std::unique_ptr<zOID> zVWCollection::GetLinkzOID(const zBDElem& theElement)
{
    return GetEnclosure() ? GetEnclosure()->GetLinkzOID(theElement) : nullptr;
}

// Visits the collection and then its direct children only. An answer of 1 ends the walk; any other
// value lets it go on, and the last answer given is returned.
int zVWCollection::ForEachSubviewer(const ViewerFunction& theFunction)
{
    if (!BD_CHECK(theFunction, kSource))
        return 0;
    int answer = theFunction(*this);
    for (size_t i = 0; answer != 1 && i < mySubviewers.size(); ++i)
        answer = theFunction(*mySubviewers[i]);
    return answer;
}

// Visits the whole tree, a collection before its children: if A holds B and D, and B is a
// collection holding C, the order is A, B, C, D. An answer of 1 given deep inside comes back as
// the nested call's result and so ends the outer walks too.
int zVWCollection::ForEachViewer(const ViewerFunction& theFunction)
{
    if (!BD_CHECK(theFunction, kSource))
        return 0;
    int answer = theFunction(*this);
    for (size_t i = 0; answer != 1 && i < mySubviewers.size(); ++i) {
        zVWView& viewer = *mySubviewers[i];
        // The nested call applies the function to that collection itself, so calling it here as
        // well would visit the collection twice.
        answer = viewer.IsCollection() ? static_cast<zVWCollection&>(viewer).ForEachViewer(theFunction)
                                       : theFunction(viewer);
    }
    return answer;
}

std::unique_ptr<zVWView> zVWCollection::MakePlaceholder(uint16_t* theIndex, const zBDElem* theElement)
{
    // The placeholder gets the element and index of the viewer it stands in for, with this
    // collection as both enclosure and supervisor.
    return FinishViewerBuild(std::make_unique<zVWDummy>(this, this, theElement, theIndex, zVWDummy::kViewerType));
}

int zVWCollection::TabToNextField(zVWView& theViewer, bool theForward)
{
    zVWView* top = theViewer.GetSuperEnclosure();
    cPane* pane = top ? top->GetOwnPane() : nullptr;
    if (!pane)
        return 0;
    int wrapped = 0;
    // A move that wraps round beeps and is reported as 0, so 1 means a move to another field
    // without wrapping.
    const int moved = pane->TabToNextField(theForward, 1, &wrapped);
    if (wrapped)
        MessageBeep(0);
    return moved && !wrapped ? 1 : 0;
}

// theIndex holds the collection's own element index on entry. Take elements 1 to 4 at levels 1, 2,
// 3 and 2, with theLevel 1 and index 1: the walk starts at element 2, makes children for 2 and 4,
// passes over 3, which lies below 2, and leaves the index at 4, the last element of the subtree.
void zVWCollection::BuildSubviewers(uint8_t theLevel, uint16_t* theIndex)
{
    uint16_t& nthBDElem = *theIndex;
    BD_CHECK(IsState(VW_PANE_CONSTRUCTED_STATE), kSource);
    BD_CHECK(theLevel >= 1, kSource);
    BD_CHECK(theIndex != nullptr, kSource);
    // The state has to be cleared on each way out: the early return, the handler and the normal
    // end.
    SetState(VW_BUILDING_SUBVIEWERS_STATE, true);
    try {
        const zBDLayout* layout = GetLayout();
        // A missing layout or a dormant collection is not a failure: no child is made, the index
        // stays where it was, and Update may still run.
        if (!layout || IsState(VW_DORMANT_STATE)) {
            SetState(VW_BUILDING_SUBVIEWERS_STATE, false);
            return;
        }
        // The loop walks its own cursor and tells each child its index, so a child that consumed
        // less or more of its subtree than it owns cannot shift its siblings; the cursor ends at
        // the layout's end, however the levels run.
        const bool isPlaceholder = ISKINDOF(zVWColDummy, static_cast<cObject*>(this));
        zBDElemCursor cursor(*layout);
        uint32_t position = uint32_t(nthBDElem) + 1;   // the index of the element under the cursor
        if (!cursor.NthElement(nthBDElem))
            position = layout->CountElements();
        while (const zBDElem* child = cursor.GetCurrent()) {
            // An element at the collection's own level or above it is no longer part of its
            // subtree.
            if (child->GetLevel() <= theLevel)
                break;
            // Moves on before any of the continues below; otherwise a skipped element would come
            // up again for ever.
            cursor.Next();
            const uint32_t childIndex = position++;
            if (child->GetLevel() != theLevel + 1)
                continue;   // below a child: that child's own builder walks it
            // The child's builder reads its index from here and may move it while it builds its
            // own children. The next direct child overwrites it from position, which such moves do
            // not touch.
            nthBDElem = uint16_t(childIndex);
            if (isPlaceholder)
                continue;   // a placeholder collection shows nothing of its subtree
            const uint16_t type = child->GetViewerType();
            int16_t kind = -1;
            zViewerFactory factory = nullptr;
            try {
                // The lookup also supplies kind, which decides below how the factory is called.
                factory = zInspectorRegistry::FindCtor(type, kind);
            } catch (const xInspectorNotFound&) {
                // Shown already by the registry: the element gets a placeholder, and its
                // siblings are built as usual.
                AddSubviewer(MakePlaceholder(theIndex, child));
                continue;
            }
            std::unique_ptr<zVWView> viewer = kind == zViewClassNode::WholeItem
                                                  ? BuildItemViewer(factory, *child, type, theIndex)
                                                  : BuildElementViewer(factory, kind, *child, type, theIndex);
            // Null comes from a kind that BuildElementViewer does not build or an item without a
            // link; that element is left out and the walk goes on.
            if (viewer)
                AddSubviewer(std::move(viewer));
        }
        nthBDElem = uint16_t(position - 1);
    } catch (...) {
        // The factory deleted what it made; what was appended is the collection's.
        SetState(VW_BUILD_FAILED_STATE, true);
        SetState(VW_BUILDING_SUBVIEWERS_STATE, false);
        throw;
    }
    SetState(VW_BUILDING_SUBVIEWERS_STATE, false);
}

std::unique_ptr<zVWView> zVWCollection::BuildElementViewer(zViewerFactory theFactory, int16_t theKind,
                                                           const zBDElem& theChild, uint16_t theType,
                                                           uint16_t* theIndex)
{
    if (theKind != zViewClassNode::OneElement && theKind != zViewClassNode::Collection)
        return nullptr;
    // An element viewer works on the caller's index and gets no parameters, unlike a whole item in
    // BuildItemViewer.
    return theFactory(this, this, &theChild, theIndex, theType, nullptr);
}

std::unique_ptr<zVWView> zVWCollection::BuildItemViewer(zViewerFactory theFactory, const zBDElem& theChild,
                                                        uint16_t theType, uint16_t* theIndex)
{
    std::unique_ptr<zOID> linked = GetLinkzOID(theChild);
    // With no linked item there is nothing to open, so the element gets neither a viewer nor a
    // placeholder.
    if (!linked || linked->IsNull())
        return nullptr;
    try {
        zInspectParameters parameters;
        parameters.myLayout = GetLayout();
        parameters.myOwnsIndexBlock = 1;
        parameters.myStateFlags = kInitialState;
        parameters.myItemzOID = *linked;
        // The item's viewer works on a copy of the index, so whatever it does to it cannot move
        // the caller's.
        parameters.myIndexBlock = std::make_unique<uint16_t>(*theIndex);
        // The factory gets this same number twice, as the index argument and inside the
        // parameters.
        uint16_t* block = parameters.myIndexBlock.get();
        return theFactory(this, this, &theChild, block, theType, &parameters);
    } catch (...) {
        // A failure in an embedded item stops here: it is reported and a placeholder fills the
        // gap, so the siblings are still built. An exception from BuildElementViewer instead
        // reaches the handler in BuildSubviewers and fails the whole collection.
        ReportEmbeddedFailure();
        return MakePlaceholder(theIndex, &theChild);
    }
}
