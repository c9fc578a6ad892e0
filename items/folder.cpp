/*
 * Keeps a folder's ordered child list together with its counts, flags and unread state, and
 * carries them to and from the store. Adding and removing a child change both ends of the link,
 * the list here and the parent entry in the child when it is present, and then notify the
 * registrar; tasks for the service are queued by separate calls. The child count is held apart
 * from the list, because the wire form brings the count without the entries. Commands and
 * attributes build on the same state, and what a folder does not decide itself goes on to zItem.
 */
#include "items/folder.h"


#include "items/cmd_id.h"
#include "platform/core/object_list.h"
#include "platform/frame/error_message.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "items/folder_secondary.h"
#include "items/item_locker.h"
#include "items/item_secondary.h"
#include "items/item_walk_p.h"
#include "items/registrar.h"
#include "protocol/operation_parameters.h"
#include "query/query_results_folder.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_store_settings.h"
#include "tasks/add_item_task.h"
#include "tasks/remove_item_task.h"
#include "tasks/task_manager.h"

#include <algorithm>

namespace {

// Adds in 32 bits and then limits the sum to the 16-bit range: 2 with a delta of -5 gives 0, and
// 65535 with a delta of 1 stays 65535.
uint16_t Clamped(uint16_t theCount, int16_t theDelta)
{
    return uint16_t(std::clamp(int32_t(theCount) + theDelta, 0, 0xFFFF));
}

} // namespace

zFolder::zFolder(uint16_t theCatalog, bool theLocalOnly, uint16_t theItemType) : zItem(theCatalog, theLocalOnly, theItemType)
{
    InitFolder(theLocalOnly);
}

zFolder::zFolder(const zOID& theID, uint16_t theItemType) : zItem(theID, theItemType)
{
    // A service id names a folder whose children are not known yet, so its update date stays
    // unset; with another kind of id the empty list is already the true one and is dated now.
    InitFolder(theID.GetKind() != zOID::kServiceKind);
}

void zFolder::InitFolder(bool theListKnown)
{
    // A folder never holds first content of its own.
    ChangeFlags(kContent200Held, false);
    myQueryManager = kDefaultQueryManagerzOID;
    if (theListKnown)
        myContentsUpdateDate = cTimeStamp::Now();
}

zFolder::zFolder(zDecompressor& theSource) : zItem(theSource)
{
    // The reads mirror Linearize field by field. The wire form has none of this block, so a folder
    // from the service starts with an empty list and zero unread counts, while the child count
    // below may already be above 0.
    if (!theSource.IsWireForm()) {
        theSource.ReadTime(myContentsUpdateDate);
        myFolderSession = theSource.ReadUShort();
        myUnreadCount = theSource.ReadUShort();
        myUnreadChildrenCount = theSource.ReadUShort();
        myHeldChildExtents = theSource.ReadUShort();
        theSource.ReadzOIDList(myChildren);
    }
    myApplicationID = theSource.ReadUShort();
    theSource.ReadzOID(myQueryManager);
    myChildCount = theSource.ReadUShort();
}

void zFolder::Linearize(zLinearizer& theLinearizer)
{
    zItem::Linearize(theLinearizer);
    if (!theLinearizer.IsWireForm()) {
        theLinearizer.WriteTime(myContentsUpdateDate);
        theLinearizer.WriteUShort(myFolderSession);
        theLinearizer.WriteUShort(myUnreadCount);
        theLinearizer.WriteUShort(myUnreadChildrenCount);
        theLinearizer.WriteUShort(myHeldChildExtents);
        theLinearizer.WritezOIDList(myChildren);
    }
    theLinearizer.WriteUShort(uint16_t(myApplicationID));
    theLinearizer.WritezOID(myQueryManager);
    theLinearizer.WriteUShort(myChildCount);
}

void zFolder::RegisterClass()
{
    // Folders are allowed from the service, which is why both stream directions have a wire form.
    RegisterStorableClass(zReadTransferable<zFolder>, kFolderType, zDBConstructors::Origin::FromService);
}

zOID zFolder::CreateNew(Secondary theSecondary, uint16_t theCatalog, bool theLocalOnly, uint16_t theItemType)
{
    zItem* folder = AddNew(std::make_unique<zFolder>(theCatalog, theLocalOnly, theItemType), theSecondary);
    // The id is copied out first; the pointer is not used again after PostCreate.
    const zOID id = folder->GetzOID();
    folder->PostCreate();
    return id;
}

zOID zFolder::CreateWithzOID(Secondary theSecondary, const zOID& theID, uint16_t theItemType)
{
    zItem* folder = AddNew(std::make_unique<zFolder>(theID, theItemType), theSecondary);
    folder->PostCreate();
    return theID;
}

void zFolder::CreateOwnSecondary() { zFolderSecondary::Create(GetzOID()); }

uint32_t zFolder::GetGrowthReserve(uint32_t theUsed) const
{
    // The reserve grows by 8 for each listed child and stops at 800: 30 children ask for 240, and
    // from 100 children on it stays the same. The base's reserve comes on top.
    return std::min<uint32_t>(8u * myChildren.GetCount(), 800u) + zItem::GetGrowthReserve(theUsed);
}

// Beyond the base's reset, the folder comes out with no children, no counts and an unset update
// date, and is marked changed.
void zFolder::ReleaseAsNew()
{
    zItem::ReleaseAsNew();
    SetStateFlags(kChanged, true);
    myChildren.Clear();
    myChildCount = 0;
    myUnreadCount = 0;
    myUnreadChildrenCount = 0;
    myHeldChildExtents = 0;
    myContentsUpdateDate = cTimeStamp();
}

// Hands the locally kept state to a fresh copy of the same folder. The application id and the
// query manager are not passed on, so theOther keeps its own; an object that is not a folder gets
// the zItem part only.
void zFolder::CopyStateTo(zStorable& theOther) const
{
    zItem::CopyStateTo(theOther);
    auto* other = dynamic_cast<zFolder*>(&theOther);
    if (!other)
        return;
    other->myContentsUpdateDate = myContentsUpdateDate;
    other->myUnreadCount = myUnreadCount;
    other->myUnreadChildrenCount = myUnreadChildrenCount;
    other->myHeldChildExtents = myHeldChildExtents;
    other->myFolderSession = myFolderSession;
    // The list moves over; the fresh copy keeps the child count the service sent with it.
    other->myChildren.TakeContents(const_cast<zSimplezOIDList&>(myChildren));
}

// The iterator is released into the returned value, so this method no longer owns it.
zAttributeValue zFolder::GetChildren() { return myChildren.CreateIterator(GetzOID(), GetPartNumber()).release(); }

uint16_t zFolder::GetIconID() const { return GetzOID().GetKind() == zOID::kLocalKind ? kLocalFolderIcon : kFolderIcon; }

// The tests run in a fixed order and the first that fails gives the code, so a child already
// listed in a full folder answers kAlreadyChild, not kListFull. Nothing is changed here.
uint16_t zFolder::CanAddChild(const zOID& theChild)
{
    zItemLocker child(theChild);
    auto* item = child.GetPtrAs<zItem>();
    // The link is looked for from both ends: first among the child's parents, which needs the
    // child to be present, then in this folder's own list.
    if (item && item->GetParents().IndexOf(GetzOID()) >= 0)
        return kAlreadyChild;
    // The child may be listed under the other of its two ids once the pair is known.
    if (zSimplezOIDListIterator(myChildren).Find(theChild))
        return kAlreadyChild;
    // A folder that already lies below theChild cannot take it in, or the tree would loop.
    if (IsDescendantOf(theChild, false))
        return kWouldCycle;
    // The child brings its whole subtree: at depth 3, a child of height 2 needs 5 levels, which
    // must not exceed the limit. A child that is not present counts as height 0.
    const uint32_t depth = uint32_t(GetLocalDepth()) + (item ? item->GetLocalHeight() : 0);
    if (depth > uint32_t(zObjectStoreSettings::Get().myMaxItemDepth))
        return kTooDeep;
    // Both counts are 16-bit: a full folder refuses rather than wrap.
    if (myChildCount == 0xFFFF || myChildren.GetCount() >= zSimplezOIDList::kMaxCount)
        return kListFull;
    return kCanAdd;
}

bool zFolder::AddChild(const zOID& theChild, const zOID& thePosition, uint16_t)
{
    // A temporary id whose permanent one is known goes in as the permanent one.
    zOID id = theChild;
    id.Translate();
    // Passing this test also guarantees that the count raised below cannot wrap.
    if (CanAddChild(id) != kCanAdd)
        return false;
    zItemLocker child(id);
    zSimplezOIDListIterator it(myChildren);
    SetStateFlags(kChanged, true);
    ++myChildCount;
    // With children A, B, C, a null position puts the new one before A, the end position after C,
    // and position B between B and C.
    if (thePosition.IsNull()) {
        it.First();
    } else if (thePosition == kEndPositionzOID) {
        it.ToEnd();
    } else {
        // Right after the position; second when it is not a child (Find leaves the first entry).
        it.Find(thePosition);
        it.Next();
    }
    it.Insert(id);
    // The back link is made only in a present child; for an absent one the list entry stands
    // alone.
    if (auto* item = child.GetPtrAs<zItem>())
        item->AddParent(GetzOID());
    // Sent once both ends are linked; code 0 stands for an added child, 1 for one that left.
    NotifyChildChanged(id, thePosition, 0);
    return true;
}

bool zFolder::RemoveChild(const zOID& theChild)
{
    zSimplezOIDListIterator it(myChildren);
    if (!it.Find(theChild))
        return false;
    SetStateFlags(kChanged, true);
    it.RemoveCurrent();
    // The count may already be 0 while entries are listed, and taking 1 from it would give 65535.
    if (myChildCount != 0)
        --myChildCount;
    zItemLocker child(theChild);
    if (auto* item = child.GetPtrAs<zItem>())
        item->RemoveParent(GetzOID());
    NotifyChildChanged(theChild, kNullzOID, 1);
    return true;
}

// Adds a bare entry at the end: the child's parents are not touched, nobody is notified, and
// neither depth nor cycles are checked. A listed child or a full list leaves the folder as it was.
void zFolder::AppendChildEntry(const zOID& theChild)
{
    if (myChildren.GetCount() >= zSimplezOIDList::kMaxCount || HasChild(theChild))
        return;
    zSimplezOIDListIterator it(myChildren);
    it.ToEnd();
    it.Insert(theChild);
    if (myChildCount != 0xFFFF)
        ++myChildCount;
    SetStateFlags(kChanged, true);
}

// Called when a temporary id has got its permanent one and the list may hold the child under both.
// False means that no entry was dropped and nothing changed.
bool zFolder::JoinRenamedChild(const zOID& theTemporary, const zOID& thePermanent)
{
    if (!myChildren.DropRenamed(theTemporary, thePermanent))
        return false;
    // Lowers the count to the length of the list but never raises it: a count of 5 over 4
    // remaining entries becomes 4, a count of 3 stays 3.
    myChildCount = std::min<uint16_t>(myChildCount, myChildren.GetCount());
    SetStateFlags(kChanged, true);
    NotifyChildChanged(theTemporary, kNullzOID, 1);
    return true;
}

// Gives the caller the list itself. The child count is not adjusted and no notification is sent,
// so a change that needs them must see to both; the folder is marked changed whatever theChange
// did.
void zFolder::ChangeChildList(const std::function<void(zSimplezOIDList&)>& theChange)
{
    theChange(myChildren);
    SetStateFlags(kChanged, true);
}

void zFolder::NotifyChildChanged(const zOID& theChild, const zOID& thePosition, uint16_t theCode)
{
    zRegistrar::NotifyChildListChange(theChild, thePosition, GetzOID(), theCode, aidBranches);
}

void zFolder::QueueAddItemTask(const zOID& theChild, const zOID& thePosition)
{
    // A local folder or child has no counterpart on the service, so there is nothing to send.
    // AddChild does not queue this task itself.
    if (theChild.GetKind() == zOID::kLocalKind || GetzOID().GetKind() == zOID::kLocalKind)
        return;
    zSMTaskManager::QueueTask(zSMTaskManager::GetFolderTaskList(),
                              zSMAddItemTask::Create(GetzOID(), theChild, thePosition, zOID()));
}

void zFolder::QueueRemoveItemTask(const zOID& theChild)
{
    if (theChild.GetKind() == zOID::kLocalKind || GetzOID().GetKind() == zOID::kLocalKind)
        return;
    zSMTaskManager::QueueTask(zSMTaskManager::GetFolderTaskList(), zSMRemoveItemTask::Create(GetzOID(), theChild, zOID()));
}

void zFolder::SetFolderFlag(bool theCurrent, bool theOn, uint32_t theBit)
{
    // Setting a flag to the value it already has leaves the folder unmarked.
    if (theCurrent == theOn)
        return;
    SetStateFlags(kMarkChanged, true);
    ChangeFlags(theBit, theOn);
}

void zFolder::SetContainsUploadFolder(bool theOn) { SetFolderFlag(ContainsUploadFolder(), theOn, kContainsUploadFolder); }

void zFolder::SetTopicFolder(bool theOn) { SetFolderFlag(IsTopicFolder(), theOn, kTopicFolder); }

void zFolder::SetChildlistless(bool theOn) { SetFolderFlag(IsChildlistless(), theOn, kChildlistless); }

// A null manager reads as the default one, so setting null is the way back to the default.
const zOID& zFolder::GetQueryManager() const
{
    return myQueryManager.IsNull() ? kDefaultQueryManagerzOID : myQueryManager;
}

void zFolder::SetQueryManager(const zOID& theManager)
{
    SetStateFlags(kMarkChanged, true);
    myQueryManager = theManager;
}

void zFolder::SetApplicationID(uint32_t theID)
{
    SetStateFlags(kMarkChanged, true);
    myApplicationID = theID;
}

void zFolder::SetContentsUpdateDate(const cTimeStamp& theTime)
{
    SetStateFlags(kChanged, true);
    myContentsUpdateDate = theTime;
}

// Temporary ids count too: such a folder is still waiting for its permanent one.
bool zFolder::IsModifiableServiceFolder() const
{
    const auto kind = GetzOID().GetKind();
    return IsModifiable() && (kind == zOID::kServiceKind || kind == zOID::kTemporaryKind);
}

void zFolder::AdjustUnreadCounts(int16_t theUnreadDelta, int16_t theUnreadChildrenDelta, const zOID&)
{
    SetStateFlags(kChanged, true);
    // Both states are taken before the counts move, because PropagateStateToBranches is given the
    // old ones.
    const bool wasUnread = IsUnread();
    const bool hadUnreadChildren = HasUnreadChildren();
    // Clamped: a count that drifted below 0 would read 65535 and keep the folder unread for ever.
    myUnreadCount = Clamped(myUnreadCount, theUnreadDelta);
    myUnreadChildrenCount = Clamped(myUnreadChildrenCount, theUnreadChildrenDelta);
    PropagateStateToBranches(wasUnread, hadUnreadChildren);
}

// Takes the counts as given, without clamping and without telling the branches, unlike
// AdjustUnreadCounts.
void zFolder::SetUnreadCounts(uint16_t theUnread, uint16_t theUnreadChildren)
{
    myUnreadCount = theUnread;
    myUnreadChildrenCount = theUnreadChildren;
    SetStateFlags(kMarkChanged, true);
}

bool zFolder::IsUnread()
{
    // A folder that holds its first or file content counts as unread while a child is.
    if (myUnreadCount != 0 && HasFlag(kContent100Held | kContent800Held))
        return true;
    return zItem::IsUnread();
}

bool zFolder::MarkRead()
{
    // The path is shared by the nested calls, since marking a child folder comes back to this
    // method. A visit that is refused, or a folder with nothing unread, answers false and changes
    // nothing.
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit || !IsUnread())
        return false;
    ForEachPresentChild([](zItem& theChild) { theChild.MarkRead(); });
    // Cleared after the children, so both counts end at 0 whatever the visits did to them, and
    // children that are not present no longer count either.
    myUnreadCount = 0;
    myUnreadChildrenCount = 0;
    return true;
}

// Children that are not present, or are not items, are skipped. Each child stays locked while
// theVisit works on it.
void zFolder::ForEachPresentChild(const std::function<void(zItem&)>& theVisit)
{
    // A copy: a visit may change the list (a child that leaves, a list answer).
    for (const zOID& id : GetChildIDs()) {
        zItemLocker child(id);
        if (auto* item = child.GetPtrAs<zItem>())
            theVisit(*item);
    }
}

// Adds bits to the caller's word without clearing those already there: with rule kind 1 and 0x0F,
// a word of 0xC0 becomes 0xCF. The kind is compared as a whole value, so 3 adds nothing, and a
// state of another class is ignored.
void zFolder::AddDomainRules(cObject* theState, uint16_t theFirstKindRules)
{
    auto* rules = dynamic_cast<zDomainRulesParameters*>(theState);
    if (!rules)
        return;
    if (rules->myRules == 1)
        rules->myWord |= theFirstKindRules;
    else if (rules->myRules == 2)
        rules->myWord |= 0x01;
    else if (rules->myRules == 4)
        rules->myWord |= 0xC0;
}

uint16_t zFolder::DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState)
{
    const bool local = GetzOID().GetKind() == zOID::kLocalKind;
    // In mode 1 the result is only an answer, 0 for no, and nothing is changed. Code 119 is
    // handled in the other modes alone.
    if (theMode == 1) {
        switch (theCode) {
        case 105:
            return IsModifiableServiceFolder();
        case 109:
            return !local && HasState(kFromService);
        case 113: {
            if (local || !IsExplicitProtection())
                return 0;
            const auto* command = dynamic_cast<const zCmdId*>(theState);
            // A missing state, or one that is not a command, reads as 0 and so falls to zItem.
            // Codes 114 and 115 are opposites: with level B only 114 can be answered with yes,
            // without it only 115.
            switch (command ? command->GetActual() : 0) {
            case 116:
            case 117:
                return 0;
            case 114:
                return IsExplicitLevelB() ? zItem::DoItemCommand(theCode, theMode, theState) : 0;
            case 115:
                return IsExplicitLevelB() ? 0 : zItem::DoItemCommand(theCode, theMode, theState);
            default:
                return zItem::DoItemCommand(theCode, theMode, theState);
            }
        }
        default:
            return zItem::DoItemCommand(theCode, theMode, theState);
        }
    }
    if (theCode == 119) {
        AddDomainRules(theState, 0x0F);
        return 1;
    }
    return zItem::DoItemCommand(theCode, theMode, theState);
}

void zFolder::FilterCommands(cObjectList& theCommands)
{
    const bool local = GetzOID().GetKind() == zOID::kLocalKind;
    enum class Rule { Leave, Accept, Remove };
    // Runs from the end, so that removing a command does not shift those still to be looked at.
    for (int32_t at = theCommands.GetCount() - 1; at >= 0; --at) {
        auto* command = dynamic_cast<zCmdId*>(theCommands.GetAt(at));
        // A third word other than 0 means that the command has been decided already; accepting one
        // below sets it to 1.
        if (!command || command->GetThirdWord() != 0)
            continue;
        Rule rule = Rule::Leave;
        switch (command->GetBase()) {
        case 8490:   // New Folder
        case 8521:   // Rename
            rule = local ? Rule::Accept : Rule::Remove;
            break;
        case 8494:   // New Upload
            rule = ContainsUploadFolder() ? Rule::Accept : Rule::Leave;
            break;
        case 8473:   // New Discussion
            rule = IsTopicFolder() ? Rule::Accept : Rule::Remove;
            break;
        case 8503:   // Also Keep Branches Updated
            // What remains is chosen by level B: with it 8532 is accepted and 8533 removed,
            // without it the other way round. 8534 and 8535 always go, and other actual codes are
            // left to zItem.
            if (local || !IsExplicitProtection()) {
                rule = Rule::Remove;
                break;
            }
            switch (command->GetActual()) {
            case 8534:
            case 8535:
                rule = Rule::Remove;
                break;
            case 8532:
                rule = IsExplicitLevelB() ? Rule::Accept : Rule::Remove;
                break;
            case 8533:
                rule = IsExplicitLevelB() ? Rule::Remove : Rule::Accept;
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
        if (rule == Rule::Accept)
            command->SetThirdWord(1);
        else if (rule == Rule::Remove)
            delete theCommands.RemoveAt(at);
    }
    // Commands that no rule settled are still in the list with third word 0 when zItem gets it.
    zItem::FilterCommands(theCommands);
}

void zFolder::StartSearch(const zDomainList& theDomains, int32_t theFirstDomain)
{
    // Each search gets a results folder of its own, which takes over this folder's query manager.
    // The locker holds it while the dialog is opened; if it cannot be reached, no dialog appears.
    const zOID results = zQueryResultsFolder::Create(zQueryResultsFolder::kNoBase, 0, GetQueryManager());
    zItemLocker locker(results);
    if (locker.GetPtr())
        zQueryResultsFolder::OpenSearchDialog(results, zOID(), theDomains, theFirstDomain, false);
}

namespace {

using Type = zAttributeDescriptor::ValueType;

// The cast is unchecked: the accessors below may be called only with an object that is a zFolder.
zFolder& FolderOf(zStorable& theObject) { return static_cast<zFolder&>(theObject); }

// Each member function named as the argument yields a plain function of its own, which is what a
// row of the table can hold.
template <bool (zFolder::*Get)() const>
zAttributeValue GetFlag(zStorable& o, uint16_t) { return (FolderOf(o).*Get)(); }
template <void (zFolder::*Set)(bool)>
void SetFlag(zStorable& o, uint16_t, zAttributeValue v) { (FolderOf(o).*Set)(v.IsTrue()); }

// The value points at the id itself, not at a copy, so it must not outlive the folder.
zAttributeValue GetQueryManager(zStorable& o, uint16_t) { return &FolderOf(o).GetQueryManager(); }
void SetQueryManager(zStorable& o, uint16_t, zAttributeValue v)
{
    // A null pointer stores the null id, which then reads as the default manager.
    const zOID* id = v.GetPointer<const zOID>();
    FolderOf(o).SetQueryManager(id ? *id : zOID());
}
zAttributeValue GetContentsDate(zStorable& o, uint16_t) { return &FolderOf(o).GetContentsUpdateDate(); }
void SetContentsDate(zStorable& o, uint16_t, zAttributeValue v)
{
    const cTimeStamp* time = v.GetPointer<const cTimeStamp>();
    FolderOf(o).SetContentsUpdateDate(time ? *time : cTimeStamp());
}
// The unsigned id travels as a signed integer and comes back unchanged: 0xFFFFFFFF is passed as -1
// and cast back to 0xFFFFFFFF.
zAttributeValue GetApplication(zStorable& o, uint16_t) { return int32_t(FolderOf(o).GetApplicationID()); }
void SetApplication(zStorable& o, uint16_t, zAttributeValue v) { FolderOf(o).SetApplicationID(uint32_t(v.GetLong())); }
zAttributeValue GetLocation(zStorable& o, uint16_t) { return int32_t(FolderOf(o).GetLocation()); }
void SetLocation(zStorable& o, uint16_t, zAttributeValue v) { FolderOf(o).SetLocation(uint32_t(v.GetLong())); }

using Row = zAttributeList::Row;

// Rows marked OnSecondary are served by the property accessors of the secondary record; the others
// go to the folder object through the functions above.
const Row kRows[] = {
    {aidFolderContainsUploadFolder, "ContainsUploadFolder", Type::kBoolean, 0, GetFlag<&zFolder::ContainsUploadFolder>,
     SetFlag<&zFolder::SetContainsUploadFolder>},
    // Two ids, one flag and one name.
    {222, "IsChildlistlessFolder", Type::kBoolean, 0, GetFlag<&zFolder::IsChildlistless>,
     SetFlag<&zFolder::SetChildlistless>},
    {aidFolderIsChildlistless, "IsChildlistlessFolder", Type::kBoolean, 0, GetFlag<&zFolder::IsChildlistless>,
     SetFlag<&zFolder::SetChildlistless>},
    {aidFolderNewDiscussionsOK, "IsTopicFolder", Type::kBoolean, 0, GetFlag<&zFolder::IsTopicFolder>,
     SetFlag<&zFolder::SetTopicFolder>},
    {aidQueryManager, "QueryManager", Type::kzOID, 0, GetQueryManager, SetQueryManager},
    {aidLastUpdateDate, "ContentsUpdateDate", Type::kDateTime, 0, GetContentsDate, SetContentsDate},
    {aidApplication, "ApplicationID", Type::kInteger, 0, GetApplication, SetApplication},
    {aidLocation, "Location", Type::kInteger, 0, GetLocation, SetLocation},
    {aidDefaultDiscard, "DefaultDaysBeforeDiscard", Type::kInteger, zAttributeList::OnSecondary,
     &zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter},
    {aidUploadFolder, "UploadFolder", Type::kzOID, zAttributeList::OnSecondary, &zItemSecondary::PropertyGetter,
     &zItemSecondary::PropertySetter},
};

} // namespace

void zFolder::RegisterAttributes()
{
    // The two class tests match the two kinds of rows: zFolder for those on the object,
    // zFolderSecondary for those marked OnSecondary.
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zFolder>, &IsAccessorClass<zFolderSecondary>);
}
