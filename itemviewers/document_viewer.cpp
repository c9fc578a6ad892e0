/*
 * Shows one whole document and keeps its body open while the viewers below read from it. The
 * constructor may refuse the view, Build opens the body and loads its elements, and MarkDirty or
 * the destructor lets it go. The kHoldsBody state and myBody change together, which keeps a body
 * from being opened or closed twice by one viewer. The stored item is reached by locking its id
 * for the step at hand, so the code tests the pointer it gets each time. The infobase, highlights
 * and article viewers run this same code under their own type numbers.
 */
#include "itemviewers/document_viewer.h"

#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_key_value.h"
#include "browsers/navigator.h"
#include "documents/document.h"
#include "documents/document_secondary.h"
#include "documents/link_element.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "platform/ui/pane.h"
#include "platform/core/dyn_string.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/application.h"
#include "protocol/connection_helper.h"
#include "viewers/inspector_director.h"
#include "viewers/inspector_registry.h"

namespace {

constexpr uint16_t kISEDITABLE = 280, kELEMENTID = 305, kELEMENTNAME = 345;
// What the document must hold for its body to be let go: its state, body and content, or only
// its state when it has no body.
constexpr uint16_t kWholeDocument = 0x02C0, kStateOnly = 0x0040, kStateAndBody = 0x00C0;

// An item that cannot be locked counts as not holding its content, so the callers then leave its
// state alone. The masks combine bits: an item that lacks only the 0x0200 part fails
// kWholeDocument (0x02C0) but passes kStateAndBody (0x00C0).
bool HoldsAll(const zOID& theID, uint16_t theExtent)
{
    zItemLocker locker(theID);
    const auto* item = locker.GetPtrAs<zItem>();
    return item && item->GetMissingContent(theExtent) == 0;
}

}   // namespace

zVWDocument::zVWDocument(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement,
                         uint16_t* theIndex, uint16_t theViewerType, const zInspectParameters& theRecord)
    : zVWItem(theEnclosure, theSupervisor, theElement, theIndex, theViewerType, theRecord)
{
    // Read-only views of one document may be opened any number of times; an editable one only
    // where no other window shows it.
    uint16_t editable = 0;
    // Either source is enough to make the view editable: the design's ISEDITABLE value or the
    // viewer's own answer. A throw here leaves no body to close, since the body is opened only in
    // Build, and this class's destructor does not run for an object whose constructor threw.
    GetEnumOrDefault(zBDKey(kISEDITABLE), editable, 0);
    if ((editable != 0 || IsEditable()) && IsShownElsewhere())
        throw xKesGeneral(kDoubleOpenNotice);
}

zVWDocument::~zVWDocument()
{
    // The element viewers read the body: they go before it is let go.
    ForgetFocusTargetsBelow();
    DestroySubviewers();
    const zOID item = GetItemzOID();
    // The flag that Build set for an editable viewer is cleared here on a weaker condition than in
    // MarkDirty: state and body are enough, and missing content does not hold it back.
    if (!item.IsNull() && item.IsInStore()) {
        if (IsEditable() && HoldsAll(item, kStateAndBody))
            if (zItemLocker locker(item); auto* document = locker.GetPtrAs<zDocument>())
                document->SetBodyOpen(false);
    }
    // Does nothing when MarkDirty has already let the body go.
    CloseBody();
}

void zVWDocument::RegisterClass()
{
    // A second call returns at once, so the four types are entered in the registry a single time.
    // They differ in name, type number and the class that CreateAs makes.
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWDocument", kViewerType, &CreateAs<zVWDocument>, zViewClassNode::WholeItem, 0, 1);
    zInspectorRegistry::Register("zVWInfobase", zVWInfobase::kViewerType, &CreateAs<zVWInfobase>,
                                 zViewClassNode::WholeItem, 0, 1);
    zInspectorRegistry::Register("zVWHilits", zVWHilits::kViewerType, &CreateAs<zVWHilits>, zViewClassNode::WholeItem,
                                 0, 1);
    zInspectorRegistry::Register("zVWArticle", zVWArticle::kViewerType, &CreateAs<zVWArticle>,
                                 zViewClassNode::WholeItem, 0, 1);
}

// Walks the viewer trees of the application's document windows and compares object ids. This
// viewer is skipped both as a top viewer and inside a tree, as it would otherwise find itself.
// Without an application object there are no windows to search and the answer is false.
bool zVWDocument::IsShownElsewhere()
{
    cApplication* application = cApplication::GetCurrent();
    if (!application)
        return false;
    zOID own = GetItemzOID();
    for (cDocWindow* window : application->GetDocWindows()) {
        auto* director = dynamic_cast<zInspectorDirector*>(window);
        // A window on its way out does not count, so a document can be opened for editing again
        // while its former window is still being deleted.
        if (!director || director->IsDeleting())
            continue;
        for (int16_t index = 0; index < int16_t(director->GetViewerCount()); ++index) {
            auto* top = dynamic_cast<zVWCollection*>(director->GetViewer(index));
            if (!top || top == this)
                continue;
            const int found = top->ForEachViewer([&](zVWView& theViewer) {
                auto* document = dynamic_cast<zVWDocument*>(&theViewer);
                if (!document || document == this)
                    return 0;
                zOID shown = document->GetItemzOID();
                return shown.IsSameObject(own) ? 1 : 0;
            });
            if (found)
                return true;
        }
    }
    return false;
}

void zVWDocument::Build()
{
    const zOID id = GetItemzOID();
    {
        zItemLocker locker(id);
        auto* document = locker.GetPtrAs<zDocument>();
        if (!document)
            throw xReplicateFailure();
        // Set before the body is opened, and again on each rebuild, because MarkDirty may have
        // cleared it in between.
        if (IsEditable())
            document->SetBodyOpen(true);
        // A rebuild can come while the body is still held, when MarkDirty found content missing
        // and returned early. The body is then not opened a second time, but its elements are
        // loaded again.
        if (!IsState(kHoldsBody)) {
            myBody = document->OpenSecondary();
            if (!myBody)
                throw xReplicateFailure();
            SetState(kHoldsBody, true);
        }
        // A body that stays open after a failure here is closed by MarkDirty or the destructor.
        if (!myBody->LoadElements())
            throw xReplicateFailure();
    }
    zVWItem::Build();
}

void zVWDocument::CloseBody()
{
    if (!IsState(kHoldsBody))
        return;
    // State and pointer are cleared before the document is locked, so GetBody answers null from
    // here on even if the lock yields no document.
    SetState(kHoldsBody, false);
    myBody = nullptr;
    if (zItemLocker locker(GetItemzOID()); auto* document = locker.GetPtrAs<zDocument>())
        document->CloseSecondary();
}

void zVWDocument::MarkDirty()
{
    zVWView::MarkDirty();
    const zOID id = GetItemzOID();
    // An item that cannot be locked keeps the stricter demand; HoldsAll then fails for it too and
    // the body stays open.
    bool hasBody = true;
    if (zItemLocker locker(id); auto* item = locker.GetPtrAs<zItem>())
        hasBody = item->HasSecondary();
    if (!HoldsAll(id, hasBody ? kWholeDocument : kStateOnly))
        return;
    if (IsEditable())
        if (zItemLocker locker(id); auto* document = locker.GetPtrAs<zDocument>())
            document->SetBodyOpen(false);
    CloseBody();
}

int zVWDocument::QueryCommand(uint16_t theCommand)
{
    switch (theCommand) {
    case kCmdAttach: return IsEditable() ? 1 : 0;
    case kCmdRemove: return 1;
    case kCmdAttachments: {
        zItemLocker locker(GetItemzOID());
        auto* document = locker.GetPtrAs<zDocument>();
        return document && document->HasAttachment() ? 1 : 0;
    }
    default: return zVWItem::QueryCommand(theCommand);
    }
}

int zVWDocument::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdAttach: {
        zItemLocker locker(GetItemzOID());
        // Pending edits are written to the item before files are attached. The tree is refreshed
        // only when AttachFiles answers 1, while the command counts as handled either way.
        SaveToItem();
        if (auto* document = locker.GetPtrAs<zDocument>(); document && document->AttachFiles(this) == 1)
            Refresh();
        return 1;
    }
    case kCmdAttachments: {
        zItemLocker locker(GetItemzOID());
        if (auto* document = locker.GetPtrAs<zDocument>(); document && document->HasAttachment())
            document->DetachFiles(this);
        return 1;
    }
    case kCmdRemove: return Remove();
    default: return zVWItem::HandleCommand(theCommand, theArgument, theWord);
    }
}

// Takes one of two ways. In a window with a navigator and a cursor, the document is taken out of
// its parent folder and the window moves to the next item or closes. Otherwise the window is
// closed and the document reverted.
int zVWDocument::Remove()
{
    // The edits are dropped without a question.
    ForEachViewer([](zVWView& theViewer) {
        // Clearing the changed state throughout the tree comes first, so that closing or moving on
        // below finds no viewer marked as changed.
        theViewer.SetState(VW_CHANGED_STATE, false);
        return 0;
    });
    const zOID id = GetItemzOID();
    zNavigator* navigator = GetNavigator();
    const int32_t cursor = GetNavigatorCursor();
    if (navigator && cursor != zNavigator::kNoCursor) {
        if (navigator->NotifyCursorsOfUpdate(cursor) != 0) {
            zItemLocker parentLocker(navigator->GetParent(cursor, 0));
            auto* folder = parentLocker.GetPtrAs<zFolder>();
            // Only a folder whose id is of kind 5 gives up the child; for another parent, or one
            // that cannot be locked, the user gets notice 13150 instead.
            if (folder && folder->GetzOID().GetKind() == 5) {
                if (zItemLocker locker(id); auto* item = locker.GetPtrAs<zItem>())
                    item->ClearBusy();
                folder->RemoveChild(id);
            } else {
                cErrorMessage notice(kUnsupportedNotice);
            }
        }
        return HandleCommand(IsState(kHasNext) ? kCmdNextItem : kCmdClose, nullptr, 0);
    }
    // On its own the window closes (posted: this viewer goes after the current message), and the
    // document goes back to its stored copy; nothing of this viewer is used after the revert.
    CloseWindow(0);
    zItemLocker locker(id);
    if (auto* item = locker.GetPtrAs<zItem>()) {
        // The item is marked busy for the length of the revert. The mark is taken off only if
        // SetBusy answered true, so one that was there before stays. The item is fetched anew
        // afterwards, and the pointer from before the revert is not used again.
        const bool wasClear = item->SetBusy();
        item->Revert(true);
        zItemLocker fresh(id);
        if (auto* after = fresh.GetPtrAs<zItem>(); after && wasClear)
            after->ClearBusy();
    }
    return 1;
}

// ELEMENTID takes precedence: when the element has that key, ELEMENTNAME is not consulted, even if
// no body element has the id. An element that is missing or is not a link element falls through to
// the item viewer.
std::unique_ptr<zOID> zVWDocument::GetLinkzOID(const zBDElem& theElement)
{
    if (myBody) {
        zItemLocker locker(GetItemzOID(), kSecondaryIndex);
        const zElement* element = nullptr;
        if (const zBDKeyValue* id = theElement.FindKeyValue(zBDKey(kELEMENTID))) {
            zBDValue value = ResolveValue(*id);
            element = myBody->FindElement(uint16_t(value.Get().GetULong()));
        } else if (const zBDKeyValue* name = theElement.FindKeyValue(zBDKey(kELEMENTNAME))) {
            zBDValue value = ResolveValue(*name);
            if (const auto* text = value.GetPointer<cDynString>())
                element = myBody->FindFlowElement(text->View());
        }
        if (const auto* link = dynamic_cast<const zLinkElement*>(element))
            return std::make_unique<zOID>(*link->GetTargetzOID());
    }
    return zVWItem::GetLinkzOID(theElement);
}
