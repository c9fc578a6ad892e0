/*
 * Keeps an inbox folder's child list and "The List" in step while items are added, removed and
 * moved. AddChild checks for a duplicate, asks about the surcharge, picks the place, adds through
 * zFolder and only then touches the list; RemoveChild is its counterpart. MoveChild goes through
 * the Base methods instead, so a move between two inbox folders asks nothing and leaves "The List"
 * alone. FilterCommands adapts a command list to the folder, more strictly for the Inbox itself.
 */
#include "items/inbox_folder.h"

#include "items/cmd_id.h"
#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/item_p.h"
#include "items/item_services.h"
#include "items/list_folder.h"
#include "items/system_folder_creation_p.h"
#include "platform/core/object_list.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t kCut = 513;
constexpr uint16_t kDelete = 516;
constexpr uint16_t kRename = 8521;
constexpr uint16_t kMailMessage = 8472;
constexpr uint16_t kNewFolder = 8490;

} // namespace

// The flag word bit goes in directly, unmarked: it is the class's nature, not a change to store.
zInboxFolder::zInboxFolder() : zFolder(4101, true, kClassID)
{
    ChangeFlags(kSubscribed, true);
    SetDesignID(kMailBoxDesign);
}

zInboxFolder::zInboxFolder(const zOID& theID) : zFolder(theID, kClassID)
{
    ChangeFlags(kSubscribed, true);
    SetDesignID(kMailBoxDesign);
}

void zInboxFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zInboxFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zInboxFolder::CreateNew() { return AddSystemFolder(std::make_unique<zInboxFolder>()); }

zOID zInboxFolder::CreateWithzOID(const zOID& theID) { return AddSystemFolder(std::make_unique<zInboxFolder>(theID)); }

bool zInboxFolder::IsInInboxFolder(const zOID& theItem)
{
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return false;
    for (const zOID& parent : ParentIDsOf(*item)) {
        // Each parent is locked in turn; one that is absent or of another class gives null here
        // and is passed over.
        zItemLocker folder(parent);
        if (folder.GetPtrAs<zInboxFolder>())
            return true;
    }
    return false;
}

bool zInboxFolder::IsFixedChild(const zOID& theID) const
{
    return theID == kMailTopFolderzOID || theID == kDownloadsFolderzOID;
}

bool zInboxFolder::IsListed(const zOID& theChild)
{
    if (IsFixedChild(theChild))
        return false;
    // An absent child counts as no inbox folder, so its subscription still goes with it.
    zItemLocker locker(theChild);
    auto* child = locker.GetPtrAs<zItem>();
    return !child || child->GetClassID() != kClassID;
}

zOID zInboxFolder::PlaceOf(const zOID& theChild, const zOID& thePosition)
{
    // In other inbox folders the caller's position stands. In the Inbox it counts only for the
    // fixed children: adding folders A and then B gives Downloads, B, A, whatever positions were
    // asked for.
    if (GetzOID() != kInboxFolderzOID || IsFixedChild(theChild))
        return thePosition;
    zItemLocker locker(theChild);
    // New folders come straight after the fixed children, the newest first.
    return locker.GetPtrAs<zFolder>() ? kDownloadsFolderzOID : kEndPositionzOID;
}

bool zInboxFolder::AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue)
{
    // Tested before the surcharge question, so the user is never asked about a child that would be
    // refused anyway. Nothing has changed yet when either test answers false.
    if (CanAddChild(theChild) != kCanAdd)
        return false;
    if (theValue != 0 && !zItemServices::Get().ConfirmSurcharge(theChild))
        return false;
    const bool added = zFolder::AddChild(theChild, PlaceOf(theChild, thePosition), theValue);
    // Only a completed add reaches "The List". If the list cannot be locked the child still stays
    // in the folder, and the answer is still true.
    if (added && IsListed(theChild)) {
        zItemLocker list(kListFolderzOID);
        if (auto* theList = list.GetPtrAs<zListFolder>())
            theList->AddItem(theChild);
    }
    return added;
}

bool zInboxFolder::RemoveChild(const zOID& theChild)
{
    // Decided before the removal, which can leave the child in no folder.
    const bool listed = IsListed(theChild);
    const bool removed = zFolder::RemoveChild(theChild);
    if (removed && listed) {
        zItemLocker list(kListFolderzOID);
        if (auto* theList = list.GetPtrAs<zListFolder>())
            theList->RemoveItem(theChild);
    }
    return removed;
}

bool zInboxFolder::AddChildren(const zSimplezOIDList& theIDs, const zOID& thePosition)
{
    bool all = true;
    zOID position = thePosition;
    // Walks a copy of the ids, so the loop holds even if adding changes the list that was passed
    // in.
    for (const zOID& id : std::vector<zOID>(theIDs.GetIDs().begin(), theIDs.GetIDs().end())) {
        // AddChild stands before the && so that it runs for the remaining ids after one has
        // failed.
        all = AddChild(id, position, 1) && all;
        position = id;
    }
    return all;
}

bool zInboxFolder::RemoveChildren(const zSimplezOIDList& theIDs)
{
    bool all = true;
    // The copy matters when theIDs is this folder's own child list, which shrinks with each
    // removal.
    for (const zOID& id : std::vector<zOID>(theIDs.GetIDs().begin(), theIDs.GetIDs().end()))
        all = RemoveChild(id) && all;
    return all;
}

bool zInboxFolder::BaseAddChild(const zOID& theChild, const zOID& thePosition)
{
    // The qualified call passes by this class's AddChild, and with it the question, the placement
    // and the listing. The position is therefore taken as given, even in the Inbox.
    return zFolder::AddChild(theChild, thePosition, 1);
}

bool zInboxFolder::BaseRemoveChild(const zOID& theChild) { return zFolder::RemoveChild(theChild); }

bool zInboxFolder::MoveChild(zItemLocker& theSource, const zOID& thePosition, const zOID& theChild)
{
    // Reset first, so the code left by an earlier failed move does not survive a successful one.
    myMoveError = 0;
    auto* source = theSource.GetPtrAs<zInboxFolder>();
    if (!source) {
        myMoveError = 1;
        return false;
    }
    const auto& children = source->GetChildList().GetIDs();
    const auto at = std::find(children.begin(), children.end(), theChild);
    if (at == children.end()) {
        myMoveError = 0x10;
        return false;
    }
    // The child keeps a parent throughout: added here before it leaves the source, it is never
    // left in no folder, where the store would queue it for deletion. A failed add (a child of
    // this folder already, among others) leaves it where it was.
    if (!BaseAddChild(theChild, thePosition)) {
        myMoveError = 4;
        return false;
    }
    if (!source->BaseRemoveChild(theChild)) {
        // Undoes the add, so that a failed removal does not leave the child in both folders.
        BaseRemoveChild(theChild);
        myMoveError = 8;
        return false;
    }
    return true;
}

void zInboxFolder::FilterCommands(cObjectList& theCommands)
{
    // Runs from the end because a removal shifts the later commands down: taking out index 3 of 5
    // moves index 4 to 3, which has already been seen.
    for (int32_t at = theCommands.GetCount() - 1; at >= 0; --at) {
        auto* command = dynamic_cast<zCmdId*>(theCommands.GetAt(at));
        // An entry that is not a zCmdId counts as base 0, which matches no case, so the null
        // pointer is never used.
        switch (command ? command->GetBase() : 0) {
        case kCut:
        case kDelete:
        case kRename:
            if (GetzOID() == kInboxFolderzOID)
                delete theCommands.RemoveAt(at);
            else
                command->SetThirdWord(1);
            break;
        case kMailMessage:
        case kNewFolder:
            command->SetThirdWord(1);
            break;
        default:
            break;
        }
    }
    // The base class comes last and sees the list already thinned out.
    zFolder::FilterCommands(theCommands);
}
