/*
 * Keeps a discussion's child list and its separate branch list in step. Local edits reach both
 * through AddChild, RemoveChild and JoinRenamedChild; the service's answer reaches the branch list
 * through ApplyListResponse, after RequestChildList has asked for it. myBranchCount follows the
 * list after these changes and stands in for it while the list is empty. The attribute rows lead
 * generic attribute reads and writes to the same getters and setters, with the days before discard
 * and the parent link held by the body record.
 */
#include "messaging/discussion_folder.h"

#include "documents/link_attribute.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/cmd_id.h"
#include "items/db_constructors.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/item_secondary.h"
#include "messaging/note_message.h"
#include "platform/core/object_list.h"
#include "platform/frame/app_holders.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/replicate_parameters.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <memory>

namespace {

using Type = zAttributeDescriptor::ValueType;

zDiscussionFolder& DiscussionOf(zStorable& theObject) { return static_cast<zDiscussionFolder&>(theObject); }

zAttributeValue GetFromDisplay(zStorable& theObject, uint16_t)
{
    return const_cast<cDynString*>(&DiscussionOf(theObject).GetFromDisplay());
}
void SetFromDisplay(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    if (auto* text = theValue.GetPointer<cString>())
        DiscussionOf(theObject).SetFromDisplay(text->View());
}
zAttributeValue GetNewNotes(zStorable& theObject, uint16_t) { return DiscussionOf(theObject).GetNewNoteCount(); }
zAttributeValue GetNotes(zStorable& theObject, uint16_t) { return DiscussionOf(theObject).GetNoteCount(); }
zAttributeValue GetReadStatus(zStorable& theObject, uint16_t) { return DiscussionOf(theObject).GetReadStatus(); }
zAttributeValue GetIsPosted(zStorable& theObject, uint16_t) { return DiscussionOf(theObject).IsPosted(); }
zAttributeValue GetEditLink(zStorable& theObject, uint16_t)
{
    // The value names an id the caller copies at once, as every zOID attribute does.
    static zOID theAnswer;
    theAnswer = DiscussionOf(theObject).GetEditLink();
    return &theAnswer;
}
zAttributeValue GetLastNoteRead(zStorable& theObject, uint16_t)
{
    return const_cast<zOID*>(&DiscussionOf(theObject).GetLastNoteRead());
}
void SetLastNoteRead(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    if (auto* id = theValue.GetPointer<zOID>())
        DiscussionOf(theObject).SetLastNoteRead(*id);
}
// The days live in the body record: these accessors take the body.
zAttributeValue GetDaysBeforeDiscard(zStorable& theObject, uint16_t)
{
    // Works only because the row is marked OnSecondary; with OnItem this would cast the discussion
    // itself to a body.
    return static_cast<zDiscussionFolderSecondary&>(theObject).GetDaysBeforeDiscard();
}
void SetDaysBeforeDiscard(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    static_cast<zDiscussionFolderSecondary&>(theObject).SetDaysBeforeDiscard(theValue.GetUShort());
}

// ErrorSetAccessor marks the values that cannot be set through an attribute. OnItem or OnSecondary
// decides which record the accessors get, so it must match the cast inside them.
const zAttributeList::Row kRows[] = {
    {aidDiscussionFromDisplay, "From display name", Type::kText, zAttributeList::OnItem, GetFromDisplay, SetFromDisplay},
    {aidDiscussionNumNewNotes, "Number of new notes", Type::kInteger, zAttributeList::OnItem, GetNewNotes,
     &zItem::ErrorSetAccessor},
    {aidDiscussionNumNotes, "Number of notes", Type::kInteger, zAttributeList::OnItem, GetNotes, &zItem::ErrorSetAccessor},
    {aidDiscussionRead, "Discussion read status", Type::kInteger, zAttributeList::OnItem, GetReadStatus,
     &zItem::ErrorSetAccessor},
    {aidDiscussionIsPosted, "Discussion is posted", Type::kBoolean, zAttributeList::OnItem, GetIsPosted,
     &zItem::ErrorSetAccessor},
    {aidDiscussionEditLink, "Branch edit link", Type::kzOID, zAttributeList::OnItem, GetEditLink,
     &zItem::ErrorSetAccessor},
    {aidDiscussionLastNoteRead, "Last note read", Type::kzOID, zAttributeList::OnItem, GetLastNoteRead, SetLastNoteRead},
    {aidDiscussionDaysBeforeDiscard, "Days before discard", Type::kInteger, zAttributeList::OnSecondary,
     GetDaysBeforeDiscard, SetDaysBeforeDiscard},
    {aidDiscussionLinkToParent, "Link to parent", Type::kLink, zAttributeList::OnSecondary,
     &zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter},
};

// Needs the item itself: an id whose item cannot be had counts as no discussion.
bool IsDiscussion(const zOID& theID)
{
    zItemLocker locker(theID);
    return locker.GetPtrAs<zDiscussionFolder>() != nullptr;
}

// Who the user is, as a discussion names its starter.
std::string UserName()
{
    const cAppUser* user = GetAppUser();
    return user ? user->GetUserName() : std::string();
}

} // namespace

zDiscussionFolder::zDiscussionFolder() : zFolder(kDiscussionCatalog, false, kClassID), myFromDisplay(UserName()) {}

// Must read in the order Linearize writes. The service's form ends after the branch count, so the
// early return leaves the later members at their initial values.
zDiscussionFolder::zDiscussionFolder(zDecompressor& theSource) : zFolder(theSource)
{
    theSource.ReadString(myFromDisplay);
    myBranchCount = theSource.ReadUShort();
    if (theSource.IsWireForm())
        return;
    myNewNoteCount = theSource.ReadUShort();
    myNewForMeCount = theSource.ReadUShort();
    theSource.ReadzOID(myLastNoteRead);
    theSource.ReadzOIDList(myBranches);
}

void zDiscussionFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zDiscussionFolder>, kClassID, zDBConstructors::Origin::FromService);
    RegisterStorableClass(zReadTransferable<zDiscussionFolderSecondary>, zDiscussionFolderSecondary::kClassID,
                          zDBConstructors::Origin::FromService);
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zDiscussionFolder>,
                                 &IsAccessorClass<zDiscussionFolderSecondary>);
}

// The link attribute is kept on the body, so the item is made with its secondary before the link
// is set. The change mark follows these settings, and PostCreate comes last, on the finished item.
zOID zDiscussionFolder::Create(const zOID& theParentLink)
{
    zItem* made = AddNew(std::make_unique<zDiscussionFolder>(), Secondary::With);
    const zOID id = made->GetzOID();
    made->SetDesignID(kDiscussionDesign);
    if (!theParentLink.IsNull()) {
        zLinkAttribute link(theParentLink);
        made->SetAttribute(zAttributeValue(&link), aidDiscussionLinkToParent);
    }
    made->SetStateFlags(kMarkChanged, true);
    made->PostCreate();
    return id;
}

void zDiscussionFolder::Linearize(zLinearizer& theLinearizer)
{
    zFolder::Linearize(theLinearizer);
    theLinearizer.WriteString(myFromDisplay.View());
    // The service's count stands until a branch list has come; after that the list is the count.
    theLinearizer.WriteUShort(GetBranchCount());
    if (theLinearizer.IsWireForm())
        return;
    theLinearizer.WriteUShort(myNewNoteCount);
    theLinearizer.WriteUShort(myNewForMeCount);
    theLinearizer.WritezOID(myLastNoteRead);
    theLinearizer.WritezOIDList(myBranches);
}

void zDiscussionFolder::CreateOwnSecondary() { zDiscussionFolderSecondary::Create(GetzOID()); }

const cDynString& zDiscussionFolder::GetChildNameSingular() const
{
    static const cDynString theName("note");
    return theName;
}

const cDynString& zDiscussionFolder::GetChildNamePlural() const
{
    static const cDynString theName("notes");
    return theName;
}

// Copies here just the members the service's form leaves out, so a discussion read from the
// service can take over what only this side knows. An object of another class gets the folder's
// part alone.
void zDiscussionFolder::CopyStateTo(zStorable& theOther) const
{
    zFolder::CopyStateTo(theOther);
    auto* other = dynamic_cast<zDiscussionFolder*>(&theOther);
    if (!other)
        return;
    other->myNewNoteCount = myNewNoteCount;
    other->myNewForMeCount = myNewForMeCount;
    other->myLastNoteRead = myLastNoteRead;
    // Moves the list rather than copying it: despite the const, this object gives up its branches
    // and must not be relied on for them afterwards.
    other->myBranches.TakeContents(const_cast<zSimplezOIDList&>(myBranches));
}

zAttributeValue zDiscussionFolder::GetBranches()
{
    return myBranches.CreateIterator(GetzOID(), GetPartNumber()).release();
}

uint16_t zDiscussionFolder::GetBranchCount()
{
    // An empty list cannot tell "no branches" from "not received yet", so the service's count
    // answers then. A list of 3 gives 3, whatever myBranchCount says.
    return myBranches.GetCount() != 0 ? myBranches.GetCount() : myBranchCount;
}

uint16_t zDiscussionFolder::GetNoteCount()
{
    // The branch count can be the service's while the child count is the local list's.
    const uint16_t children = GetChildCount();
    const uint16_t branches = GetBranchCount();
    // 10 children with 3 branches give 7 notes; 2 children with a reported 5 branches give 0,
    // where the plain difference would wrap to 65533.
    return children > branches ? uint16_t(children - branches) : 0;
}

// The position is a place in the child list and may be a note, which the branch list does not
// know, so it has to be turned into a place among the branches. With children n1, b1, n2 and
// position n2, the walk passes n2, stops at b1, and the new branch goes right after b1.
void zDiscussionFolder::InsertBranch(const zOID& theBranch, const zOID& thePosition)
{
    zSimplezOIDListIterator it(myBranches);
    if (thePosition.IsNull()) {
        it.First();
    } else if (thePosition == kEndPositionzOID) {
        it.ToEnd();
    } else {
        // After the nearest branch at or before the position in the child list; first without one.
        it.First();
        const std::span<const zOID> children = GetChildList().GetIDs();
        for (size_t at = children.size(); at-- > 0;) {
            if (children[at] != thePosition)
                continue;
            for (size_t back = at + 1; back-- > 0;) {
                // The list test comes first and spares locking an item already known as a branch.
                // The new branch itself is passed over, as it is not in the branch list yet.
                if (myBranches.Contains(children[back]) || (children[back] != theBranch && IsDiscussion(children[back]))) {
                    // Insert places in front of the current entry, so one step on puts the new
                    // branch behind the one found.
                    if (it.Find(children[back]))
                        it.Next();
                    break;
                }
            }
            break;
        }
    }
    it.Insert(theBranch);
    myBranchCount = myBranches.GetCount();
    SetStateFlags(kMarkChanged, true);
}

bool zDiscussionFolder::AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue)
{
    // Listed as the folder lists it: under the permanent id once the pair is known.
    zOID id = theChild;
    id.Translate();
    if (HasChild(id))
        return false;
    // A discussion can already be in the branch list, for instance when the service's list came
    // before the child; then only the child list takes it.
    if (IsDiscussion(id) && !myBranches.Contains(id)) {
        // The child list goes first; if it refuses, the branch list stays unchanged.
        if (!zFolder::AddChild(id, thePosition, theValue))
            return false;
        InsertBranch(id, thePosition);
        return true;
    }
    return zFolder::AddChild(id, thePosition, theValue);
}

bool zDiscussionFolder::RemoveChild(const zOID& theChild)
{
    zSimplezOIDListIterator it(myBranches);
    if (it.Find(theChild)) {
        it.RemoveCurrent();
        myBranchCount = myBranches.GetCount();
        SetStateFlags(kMarkChanged, true);
    }
    return zFolder::RemoveChild(theChild);
}

bool zDiscussionFolder::JoinRenamedChild(const zOID& theTemporary, const zOID& thePermanent)
{
    // Both lists can hold a temporary and a permanent id for one branch, so each drops its own
    // duplicate; the count follows only if the branch list changed.
    if (myBranches.DropRenamed(theTemporary, thePermanent)) {
        myBranchCount = myBranches.GetCount();
        SetStateFlags(kMarkChanged, true);
    }
    return zFolder::JoinRenamedChild(theTemporary, thePermanent);
}

// Only a note moves this discussion's own counts; a child of another class just goes on to the
// folder. The inner block releases the child before the folder's adjustment runs.
void zDiscussionFolder::AdjustUnreadCounts(int16_t theUnreadDelta, int16_t theUnreadChildrenDelta, const zOID& theChild)
{
    {
        zItemLocker child(theChild);
        if (auto* note = child.GetPtrAs<zNoteMessage>()) {
            auto moved = [](uint16_t theCount, int16_t theDelta) {
                // The sum is taken in 32 bits and held to 0..65535: 1 moved by -3 gives 0, and
                // 65535 moved by 1 stays 65535.
                const int32_t sum = int32_t(theCount) + theDelta;
                return uint16_t(sum < 0 ? 0 : sum > 0xFFFF ? 0xFFFF : sum);
            };
            myNewNoteCount = moved(myNewNoteCount, theUnreadDelta);
            if (note->IsAddressedToMe())
                myNewForMeCount = moved(myNewForMeCount, theUnreadDelta);
        }
    }
    zFolder::AdjustUnreadCounts(theUnreadDelta, theUnreadChildrenDelta, theChild);
}

// Sends up to two requests. Without a child request nothing goes out, and the branch request
// follows only when sending the first gave a nonzero result. The return value speaks for the child
// request alone.
uint16_t zDiscussionFolder::RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t thePriority, int16_t theLevel)
{
    std::unique_ptr<zListRequestSM> children = BuildChildListRequest(theDepth, thePriority);
    if (!children)
        return 0;
    std::unique_ptr<zListRequestSM> branches;
    // Changes can only be applied to a list that is held. The two counts differ only when the list
    // is empty while the service reported branches, say 0 against 5, and then the whole list is
    // asked for.
    if (children->GetClassID() == zListDeltaRequestSR::kClassID && myBranches.GetCount() == GetBranchCount())
        branches = std::make_unique<zListDeltaRequestSR>(GetzOID(), aidBranches, GetContentsUpdateDate().GetValue());
    else
        branches = std::make_unique<zListRequestSM>(GetzOID(), aidBranches);
    branches->SetRequestCode(thePriority);
    const uint16_t sent = SendChildListRequest(std::move(children), theWaiter, theLevel);
    if (sent != 0)
        SendChildListRequest(std::move(branches), theWaiter, theLevel);
    return sent;
}

uint16_t zDiscussionFolder::ComputeRequestFlags(const zReplicateParameters& theParameters, int16_t theDepth)
{
    const uint16_t flags = zFolder::ComputeRequestFlags(theParameters, theDepth);
    return flags != 0 && theParameters.GetExtent() >= 2 ? uint16_t(flags | zReplicateParameters::ExtentToFlags(2)) : flags;
}

// The folder goes first because its refusal must leave the branch list untouched. Answers for
// other attributes are its business alone.
bool zDiscussionFolder::ApplyListResponse(zListResponse& theResponse)
{
    // The folder checks a change list of the branches as it checks one of the children.
    const bool isApplied = zFolder::ApplyListResponse(theResponse);
    if (!isApplied || theResponse.GetAttribute() != aidBranches)
        return isApplied;
    theResponse.ApplyTo(myBranches);
    myBranchCount = myBranches.GetCount();
    SetStateFlags(kMarkChanged, true);
    return true;
}

uint16_t zDiscussionFolder::DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState)
{
    if (theMode == 1 && theCode == 102)
        return 0;
    if (theMode == 1 && theCode == 113) {
        if (!HasFlag(kSubscribed))
            return 0;
        const auto* command = dynamic_cast<const zCmdId*>(theState);
        // 116 passes only while kExplicitLevelB is set and 117 only while it is not, so at most
        // one of the two gets through. A state of another type counts as 0 and is left to the
        // folder.
        switch (command ? command->GetActual() : 0) {
        case 114:
        case 115:
            return 0;
        case 116:
            if (!HasFlag(kExplicitLevelB))
                return 0;
            break;
        case 117:
            if (HasFlag(kExplicitLevelB))
                return 0;
            break;
        default:
            break;
        }
        return zFolder::DoItemCommand(theCode, theMode, theState);
    }
    if (theMode != 1 && theCode == 119) {
        AddDomainRules(theState, 0x2F);
        return 1;
    }
    return zFolder::DoItemCommand(theCode, theMode, theState);
}

// Drops commands that do not fit the discussion's state before the folder filters the rest.
// Removed commands are deleted here, because RemoveAt hands them back.
void zDiscussionFolder::FilterCommands(cObjectList& theCommands)
{
    constexpr uint16_t kAlsoKeepBranches = 8503;
    const bool isLocal = GetzOID().GetKind() == zOID::kLocalKind;
    const bool isKept = HasFlag(kSubscribed);
    const bool keepsBranches = HasFlag(kExplicitLevelB);
    // Backwards, so a removal shifts only entries already visited.
    for (int32_t at = theCommands.GetCount() - 1; at >= 0; --at) {
        auto* command = dynamic_cast<zCmdId*>(theCommands.GetAt(at));
        if (!command)
            continue;
        if (command->GetBase() == kAlsoKeepBranches && command->GetThirdWord() == 0 && (isLocal || !isKept)) {
            delete theCommands.RemoveAt(at);
            // The command is gone, so the switch below must not touch it.
            continue;
        }
        switch (command->GetActual()) {
        case 8532:
        case 8533:
            delete theCommands.RemoveAt(at);
            break;
        // 8534 and 8535 are opposites: the one that fits kExplicitLevelB stays, with its third
        // word set to 1, and the other is deleted.
        case 8534:
            if (keepsBranches)
                command->SetThirdWord(1);
            else
                delete theCommands.RemoveAt(at);
            break;
        case 8535:
            if (keepsBranches)
                delete theCommands.RemoveAt(at);
            else
                command->SetThirdWord(1);
            break;
        default:
            break;
        }
    }
    zFolder::FilterCommands(theCommands);
}

void zDiscussionFolder::SetFromDisplay(std::string_view theText)
{
    myFromDisplay = theText;
    SetStateFlags(kMarkChanged, true);
}

uint16_t zDiscussionFolder::GetReadStatus() const
{
    return myNewForMeCount != 0 ? 2 : myNewNoteCount != 0 ? 1 : 0;
}

bool zDiscussionFolder::IsPosted() const { return !zItemCreationContextCollection::IsBeingCreated(GetzOID()); }

zOID zDiscussionFolder::GetEditLink() const
{
    if (IsPosted())
        return GetzOID();
    const std::span<const zOID> children = GetChildList().GetIDs();
    return children.empty() ? zOID() : children.front();
}

void zDiscussionFolder::SetLastNoteRead(const zOID& theNote)
{
    myLastNoteRead = theNote;
    SetStateFlags(kChanged, true);
}

// The body is a separate record under the same id at kSecondaryIndex. 0 also comes back when it
// cannot be had, so 0 does not prove that the body holds 0.
uint16_t zDiscussionFolder::GetDaysBeforeDiscard() const
{
    zItemLocker body(GetzOID(), kSecondaryIndex);
    auto* secondary = body.GetPtrAs<zDiscussionFolderSecondary>();
    return secondary ? secondary->GetDaysBeforeDiscard() : 0;
}

void zDiscussionFolder::SetDaysBeforeDiscard(uint16_t theDays)
{
    zItemLocker body(GetzOID(), kSecondaryIndex);
    if (auto* secondary = body.GetPtrAs<zDiscussionFolderSecondary>())
        secondary->SetDaysBeforeDiscard(theDays);
}

zDiscussionFolderSecondary::zDiscussionFolderSecondary(zDecompressor& theSource) : zFolderSecondary(theSource)
{
    // Read after the folder body's part and in both forms, matching Linearize below.
    myDaysBeforeDiscard = theSource.ReadUShort();
}

zOID zDiscussionFolderSecondary::Create(const zOID& theDiscussion)
{
    // AddToStore hands the body back locked; without this Unlock it would stay locked.
    AddToStore(std::make_unique<zDiscussionFolderSecondary>(theDiscussion))->Unlock();
    return theDiscussion;
}

void zDiscussionFolderSecondary::Linearize(zLinearizer& theLinearizer)
{
    zFolderSecondary::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myDaysBeforeDiscard);
}

void zDiscussionFolderSecondary::SetDaysBeforeDiscard(uint16_t theDays)
{
    myDaysBeforeDiscard = theDays;
    SetStateFlags(kChanged, true);
}
