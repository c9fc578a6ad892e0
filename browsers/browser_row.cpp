/*
 * Keeps a tree of rows that mirrors the child lists of stored items. Each row owns its children
 * and points back at its parent, through which it reads the attributes held by the top row.
 * LoadChildren lists the available items and makes a prepared row for each; preparing decides from
 * the item's child count whether a row starts collapsed or stays undecided. State changes go to
 * the row's template, or wait under a mark until SetTemplate supplies one. Items are locked just
 * for the length of each query, and a row marked removed changes the stored folder only when it is
 * deleted.
 */
#include "browsers/browser_row.h"

#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/simple_oid_list.h"
#include "platform/frame/frame_log.h"
#include "platform/ui/bureaucrat.h"
#include "protocol/replicate_waiter.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The persistent class of discussion folders.
constexpr uint16_t kDiscussionFolderClass = 69;

}   // namespace

zBrowserRow::zBrowserRow() = default;

zBrowserRow::zBrowserRow(const zOID& theItem, zBrowserRow* theParent, bool thePrepare)
    : myParent(theParent), myHolder(theItem), myLevel(theParent ? static_cast<int16_t>(theParent->GetLevel() + 1) : -1)
{
    if (thePrepare)
        Prepare();
}

zBrowserRow::~zBrowserRow()
{
    // The children go first, while this row can still give its id: a removed child asks for it to
    // find the folder it leaves.
    myChildren.reset();
    if (!HasItem() || !IsRemoved())
        return;
    const zOID item = GetzOID();
    if (EndsUpdatesOnRemoval()) {
        zItemLocker locker(item);
        if (auto* held = locker.GetPtrAs<zItem>(); held && held->IsExplicitProtection())
            held->SetExplicitProtection(false, false);
    }
    // The folder loses the item only now, when the row goes: until then it is merely hidden.
    const zOID parent = GetParentzOID();
    // The top row has no parent, so there is no folder to take its item from.
    if (parent.IsNull())
        return;
    zItemLocker folderLocker(parent);
    // The task is queued only when RemoveChild answers true.
    if (auto* folder = folderLocker.GetPtrAs<zFolder>(); folder && folder->RemoveChild(item))
        folder->QueueRemoveItemTask(item);
}

// An unchanged state is not filtered out: ReloadChildren and SetTemplate set the same value again
// just to send the notice.
void zBrowserRow::SetExpansionState(uint16_t theState)
{
    myExpansionState = theState;
    if (myTemplate)
        myTemplate->HandleCommand(kCmdExpansionChanged, this, 1);
    else
        SetMark(kExpansionPendingMark, true);
}

bool zBrowserRow::IsLoadRequested() const
{
    if (HasMark(kLoadRequestedMark))
        return true;
    return myParent ? myParent->IsLoadRequested() : false;
}

zBrowserRow* zBrowserRow::GetChildAt(int32_t theIndex) const
{
    if (!myChildren || theIndex < 0 || theIndex >= GetChildCount())
        return nullptr;
    return (*myChildren)[static_cast<size_t>(theIndex)].get();
}

// Looks at direct children only and compares their own ids, not the real ids they may stand for.
zBrowserRow* zBrowserRow::FindChild(const zOID& theItem) const
{
    if (!myChildren)
        return nullptr;
    for (const auto& child : *myChildren)
        if (child->GetzOID() == theItem)
            return child.get();
    return nullptr;
}

// The child must have been made with this row as its parent, since neither its parent nor its
// level is set here. An index out of range goes to the nearer end: 7 among two children becomes 2.
void zBrowserRow::InsertChild(std::unique_ptr<zBrowserRow> theChild, int32_t theIndex)
{
    if (!myChildren) {
        myChildren = std::make_unique<std::vector<std::unique_ptr<zBrowserRow>>>();
        myChildren->reserve(2);
        SetExpansionState(kCollapsed);
    }
    const auto at = std::clamp<int32_t>(theIndex, 0, GetChildCount());
    myChildren->insert(myChildren->begin() + at, std::move(theChild));
}

std::unique_ptr<zBrowserRow> zBrowserRow::RemoveChild(zBrowserRow* theChild)
{
    if (!myChildren)
        return nullptr;
    auto found = std::find_if(myChildren->begin(), myChildren->end(),
                              [theChild](const auto& theEntry) { return theEntry.get() == theChild; });
    if (found == myChildren->end())
        return nullptr;
    // The child is moved out before the erase, which would otherwise delete it with its entry.
    std::unique_ptr<zBrowserRow> child = std::move(*found);
    myChildren->erase(found);
    if (myChildren->empty()) {
        // Dropping the list, not just emptying it, makes HasChildList false, so the next ExpandRow
        // loads the children again. DeleteChildren keeps the empty list and so has no such effect.
        myChildren.reset();
        SetExpansionState(kUndecided);
    }
    return child;
}

void zBrowserRow::DeleteChildren()
{
    if (myChildren)
        myChildren->clear();
}

// A list is made even when no item is available, so the row counts as loaded and ExpandRow does
// not try again. A row without an item returns early and gets no list.
void zBrowserRow::LoadChildren()
{
    if (!Prepare() || !HasItem())
        return;
    const std::vector<zOID> listed = ListChildIDs();
    if (myChildren)
        myChildren->clear();
    else
        myChildren = std::make_unique<std::vector<std::unique_ptr<zBrowserRow>>>();
    myChildren->reserve(listed.size());
    for (const zOID& id : listed)
        myChildren->push_back(std::make_unique<zBrowserRow>(id, this, true));
}

std::vector<zOID> zBrowserRow::ListChildIDs() const
{
    std::vector<zOID> listed;
    if (!HasItem())
        return listed;
    zItemLocker locker(GetzOID());
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return listed;
    // The iterator is owned here and declared after the locker, so it is destroyed while the item
    // is still locked.
    std::unique_ptr<zSimplezOIDListIterator> it(item->GetAttribute(GetChildListAttribute()).GetPointer<zSimplezOIDListIterator>());
    if (!it)
        return listed;
    for (it->First(); !it->IsDone(); it->Next())
        if (IsItemAvailable(*it->GetCurrent()))
            listed.push_back(*it->GetCurrent());
    return listed;
}

bool zBrowserRow::IsItemAvailable(const zOID& theItem) const
{
    return theItem.IsInStore(kPrimaryIndex);
}

int32_t zBrowserRow::GetIndexOfChild(const zBrowserRow* theChild) const
{
    if (!myChildren)
        return 0;
    for (size_t i = 0; i < myChildren->size(); ++i)
        if ((*myChildren)[i].get() == theChild)
            return static_cast<int32_t>(i);
    return -1;
}

// Falls back on the row's own id when there is no item, the item cannot be locked, or the
// attribute is absent or null. The id is copied out while the lock holds.
zOID zBrowserRow::GetRealzOID() const
{
    const zOID own = GetzOID();
    if (!HasItem())
        return own;
    // Which attribute names the real item depends on the tree: one built on aidChildren reads
    // aidRealzOID, any other aidTheZOID.
    const uint16_t attribute = GetChildListAttribute() == aidChildren ? aidRealzOID : aidTheZOID;
    zItemLocker locker(own);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return own;
    const zOID* real = item->GetAttribute(attribute).GetPointer<zOID>();
    return real && !real->IsNull() ? *real : own;
}

void zBrowserRow::NoteKind(const zItem& theItem) const
{
    const auto* folder = dynamic_cast<const zFolder*>(&theItem);
    // A folder of any class but the discussion one counts as a plain Folder; an item that is not a
    // zFolder is Plain.
    myKind = !folder ? Kind::Plain : folder->GetClassID() == kDiscussionFolderClass ? Kind::Discussion : Kind::Folder;
}

zBrowserRow::Kind zBrowserRow::GetKind() const
{
    // When the item cannot be locked the kind stays Unknown, so the next call tries again.
    if (myKind == Kind::Unknown && HasItem()) {
        zItemLocker locker(GetzOID());
        if (auto* item = locker.GetPtrAs<zItem>())
            NoteKind(*item);
    }
    return myKind;
}

bool zBrowserRow::IsFolder() const
{
    switch (GetKind()) {
    case Kind::Plain: return false;
    case Kind::Folder:
    case Kind::Discussion: return true;
    default: break;
    }
    // Reached only while the kind is unknown. A discussion id counts as a folder here too.
    const uint16_t type = GetzOID().GetType();
    return type == kFolderType || type == kDiscussionType;
}

bool zBrowserRow::IsDiscussionFolder() const
{
    const Kind kind = GetKind();
    if (kind != Kind::Unknown)
        return kind == Kind::Discussion;
    return GetzOID().GetType() == kDiscussionType;
}

int zBrowserRow::CheckSubtree(const zBrowserRow* theParent) const
{
    cFrameLog* log = GetFrameLog();
    const auto name = [](const zBrowserRow* theRow) { return theRow ? theRow->GetzOID().FormatHex().Std() : std::string("none"); };
    const auto report = [&](const zBrowserRow& theRow, const zBrowserRow* theAbove, const std::string& theFault) {
        if (log)
            log->LogLine("zBrowserRow::CheckSubtree: row " + name(&theRow) + " under " + name(theAbove) + ": " + theFault);
    };
    // Iterative, so that a deep tree cannot exhaust the stack of a diagnostic.
    std::vector<std::pair<const zBrowserRow*, const zBrowserRow*>> pending{{this, theParent}};
    while (!pending.empty()) {
        // The pair is copied, since pop_back destroys the entry it came from.
        const auto [row, above] = pending.back();
        pending.pop_back();
        if (row->GetParent() != above)
            report(*row, above, "its parent is " + name(row->GetParent()));
        // The level is tested only below another row: under level 0 it must be 1. With theParent
        // null, the first row's own level goes untested.
        if (above && row->GetLevel() != above->GetLevel() + 1)
            report(*row, above, "level " + std::to_string(row->GetLevel()) + " under level " + std::to_string(above->GetLevel()));
        // Children are pushed last to first, so they are popped, and reported, in child order.
        for (int32_t i = row->GetChildCount() - 1; i >= 0; --i)
            pending.emplace_back(row->GetChildAt(i), row);
    }
    return 0;
}

// The walk starts at the parent, so a row's own collapsed state hides its children but not the row
// itself.
bool zBrowserRow::IsShown() const
{
    for (const zBrowserRow* above = myParent; above; above = above->GetParent())
        if (above->GetExpansionState() == kCollapsed)
            return false;
    return true;
}

bool zBrowserRow::LiesInSystemFolder() const
{
    if (!HasItem())
        return false;
    zItemLocker locker(GetzOID());
    auto* item = locker.GetPtrAs<zItem>();
    // An item that cannot be locked answers false, even when its id is one of the three folders.
    if (!item)
        return false;
    for (const zOID& folder : {kListFolderzOID, kArchiveFolderzOID, kInboxFolderzOID})
        if (GetzOID() == folder || item->IsDescendantOf(folder, false))
            return true;
    return false;
}

void zBrowserRow::MarkItem(bool theRead)
{
    if (!HasItem())
        return;
    zItemLocker locker(GetzOID());
    if (auto* item = locker.GetPtrAs<zItem>())
        item->SetRead(theRead);
}

void zBrowserRow::SetTemplate(cBureaucrat* theTemplate, bool theHasKnob)
{
    myTemplate = theTemplate;
    myTemplateHasKnob = theHasKnob;
    if (HasMark(kExpansionPendingMark)) {
        // The mark is cleared before the state is set again: with a null template
        // SetExpansionState puts it back, and the notice goes on waiting. Clearing it afterwards
        // would lose the notice.
        SetMark(kExpansionPendingMark, false);
        SetExpansionState(myExpansionState);
    }
}

bool zBrowserRow::Prepare()
{
    if (IsPrepared()) {
        // A prepared row that is still undecided is looked at again, so one whose item had no
        // children before can become collapsed once its count is no longer zero.
        ApplyInitialState();
        return true;
    }
    if (!HasItem())
        return false;
    ApplyInitialState();
    // The mark is set last because ApplyInitialState drops the template only while the row is not
    // yet prepared.
    SetMark(kPreparedMark, true);
    return true;
}

void zBrowserRow::ApplyInitialState()
{
    // Acts only on undecided rows, so a state already chosen is kept. A count of zero, or a tree
    // without a count attribute, leaves the row undecided. The kind is noted as well while the
    // item is locked, which saves GetKind a lock later.
    if (myExpansionState == kUndecided && HasItem()) {
        zItemLocker locker(GetzOID());
        auto* item = locker.GetPtrAs<zItem>();
        if (item)
            NoteKind(*item);
        if (item && GetChildCountAttribute() != 0 && !item->GetAttribute(GetChildCountAttribute()).IsZero())
            SetExpansionState(kCollapsed);
    }
    // A template chosen before the row was first prepared is chosen afresh.
    if (!IsPrepared())
        myTemplate = nullptr;
}

// The base is told not to prepare: during its constructor the virtual attribute getters would
// still be the base's and answer 0 for a row without a parent. Preparing here, once the attributes
// are set, reads the right count. A waiter of another type becomes null.
zBrowserTopRow::zBrowserTopRow(const zOID& theFolder, uint16_t theChildListAttribute, uint16_t theChildCountAttribute,
                               bool thePrepare, cObject* theWaiter)
    : zBrowserRow(theFolder, nullptr, false), myChildListAttribute(theChildListAttribute),
      myChildCountAttribute(theChildCountAttribute), myWaiter(dynamic_cast<zReplicateWaiter*>(theWaiter))
{
    if (thePrepare)
        Prepare();
}

// Serves only the top row's direct children, because ListChildIDs asks the row being loaded;
// deeper rows test the store alone. After ForgetWaiter the top row does the same.
bool zBrowserTopRow::IsItemAvailable(const zOID& theItem) const
{
    if (myWaiter && myWaiter->IsWaitingFor(theItem))
        return true;
    return zBrowserRow::IsItemAvailable(theItem);
}
