/*
 * Rebuilds the store's index files and then checks and mends what the records say about each
 * other. Rebuild marks the checks as pending; Run carries out those the settings switch on, in a
 * fixed order: references, unread counts, orphaned parts, pod files. The checks walk the index
 * keys or the folder tree, load items through zItemLocker, repair them in place, and count and log
 * what they did. The counters end in the closing log line and in the report. WalkItemTree is a
 * separate walk down from one item, guarded against cycles.
 */
#include "store/data_recovery.h"

#include "platform/core/directory_search.h"
#include "platform/core/file_system.h"
#include "platform/core/global_memory.h"
#include "platform/frame/frame_log.h"
#include "platform/frame/time_stamp.h"
#include "platform/ui/application.h"
#include "platform/ui/cursor.h"
#include "platform/ui/show_message.h"
#include "items/folder.h"
#include "items/item.h"
#include "store/ctree_file.h"
#include "store/data_directory.h"
#include "store/file_manager.h"
#include "store/index_rebuild.h"
#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"
#include "store/oid_translator.h"
#include "store/pod.h"
#include "store/store_directory.h"
#include "store/store_file_spec.h"
#include "store/to_be_deleted_list.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Lives only as long as the program runs. Rebuild and SetChecksPending set it, Run clears it, and
// a Run at start-up does nothing while it is false.
bool theChecksPending = false;

// 90 % of the free memory at the start of a walk; below it the walk has the cache trimmed, so
// that the items it loads do not fill memory.
class cMemoryFloor {
public:
    // With 1,000,000 bytes free at the start the floor is 900,000: once a walk has used more than
    // a tenth of the free memory, each Watch asks the store to trim its cache until enough is free
    // again.
    cMemoryFloor() : myFloor(uint32_t(GetFreeSpace(0) * 0.9)) {}
    void Watch() const
    {
        if (GetFreeSpace(0) < myFloor)
            if (zObjectStore* store = zObjectStore::Get())
                store->TrimCache(0xFFFF, 1);
    }

private:
    uint32_t myFloor;
};

std::string Describe(const zOID& theID, uint16_t thePart)
{
    return std::string(theID.FormatHex().View()) + " part " + std::to_string(thePart);
}

// Any value but zero switches a check on, negative ones included.
bool IsSetting(int32_t theValue) { return theValue != 0; }

} // namespace

// ---- key walks ----

zGlobalKeyIterator::zGlobalKeyIterator() : myFiles(zFileSpec::IndexFile), myKeys(0) {}

// Two nested walks: the keys of the current index file, then the next file. The first call has no
// file yet and goes straight to the search for one. A file without keys makes the outer loop go
// round again, so an empty file in the middle does not end the walk.
bool zGlobalKeyIterator::Next()
{
    for (;;) {
        if (myHasFile && myKeys.Next())
            return true;
        myHasFile = false;
        while (!myHasFile) {
            if (!myFiles.Next())
                return false;
            // File number 0 is passed over, and the inner loop asks for the next file.
            if (const uint8_t number = myFiles.GetFileNumber(); number != 0) {
                myKeys.Reset(number);
                myHasFile = true;
            }
        }
    }
}

bool zGlobalItemKeyIterator::Next()
{
    while (zGlobalKeyIterator::Next()) {
        // Each item has one primary key, so skipping the other parts yields an item once however
        // many parts it has. The translator's own record is left out of the item walk.
        if (GetPart() != kPrimaryIndex || GetzOID() == kTranslatorzOID)
            continue;
        // The record is loaded just to see whether it really is a zItem. The lock ends when Next
        // returns, so the caller has to lock the item again and must expect that to fail.
        zItemLocker locker(GetzOID(), kPrimaryIndex);
        if (locker.GetPtrAs<zItem>())
            return true;
    }
    return false;
}

// ---- the tool ----

bool zDataRecoveryTool::AreChecksPending() { return theChecksPending; }

void zDataRecoveryTool::SetChecksPending(bool thePending) { theChecksPending = thePending; }

bool zDataRecoveryTool::Rebuild()
{
    // Set before the work starts, so the checks stay pending even when the rebuild below raises.
    theChecksPending = true;
    // The wait cursor only where there are windows: a program without them rebuilds all the same.
    std::optional<cWaitCursor> wait;
    if (cApplication::GetCurrent())
        wait.emplace();
    zFileManager::GetIndexFiles().CloseAll();
    const zIndexRebuildCounts counts = RebuildIndexFiles();
    if (cFrameLog* log = GetFrameLog())
        log->LogLine("data recovery: index files rebuilt with " + std::to_string(counts.myRecords) + " keys; " +
                     std::to_string(counts.myDuplicates) + " older copies freed; " + std::to_string(counts.myDamaged) +
                     " record files damaged");
    return true;
}

void zDataRecoveryTool::Log(const std::string& theLine)
{
    if (cFrameLog* log = GetFrameLog()) {
        log->LogLine("data recovery: " + theLine);
        return;
    }
    // Without a frame log the line goes through a log object made for this one line, under the
    // application's log name, so repairs are recorded in either case.
    cFrameLog(cFrameLog::kApplicationLogName).LogLine("data recovery: " + theLine);
}

// Tells the items that may rightly have no parent: local ones with a number below
// kFirstLocalNumber, three fixed ids and the table of well-known ids. CheckReferences relies on it
// to keep them off the deletion list, so a new root-like item has to be covered here.
bool zDataRecoveryTool::IsWellKnown(const zOID& theID)
{
    if (theID.GetKind() == zOID::kLocalKind && theID.GetObjectNumber() < zOID::kFirstLocalNumber)
        return true;
    if (theID == kSuperFolderzOID || theID == kDefaultQueryManagerzOID || theID == kDDRootzOID)
        return true;
    for (const zWellKnownzOID& known : GetWellKnownzOIDs())
        if (known.myID == theID)
            return true;
    return false;
}

bool zDataRecoveryTool::Run(uint16_t theMode)
{
    if (theMode == AtStartUp && !theChecksPending)
        return true;
    // The marker is taken before the first check and deleted after the report. An exception from a
    // check leaves Run before the deletion.
    TakeRecoveryMarker();
    theChecksPending = false;
    const cTimeStamp start = cTimeStamp::Now();
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();
    // References come first because this check can add children to folders, and the unread counts
    // are worked out from the children. Orphaned parts go before the pod check, which then has no
    // pods without an item to load.
    if (IsSetting(settings.myEnableReferenceCheck))
        CheckReferences();
    if (IsSetting(settings.myEnableUnreadCountCheck))
        CheckUnreadCounts();
    if (IsSetting(settings.myEnableOrphanCheck))
        CheckOrphans();
    if (IsSetting(settings.myEnablePodFileCheck))
        CheckPodFiles();
    myElapsedTime = uint32_t(int32_t(int16_t(cTimeStamp::Now().SecondsSince(start))));
    Log("checks done: " + std::to_string(myReferencingErrors) + " referencing errors, " +
        std::to_string(myItemIntegrityErrors) + " item integrity errors, " + std::to_string(myUnreadCountErrors) +
        " unread count errors, " + std::to_string(myPartsRemoved) + " parts removed, " +
        std::to_string(myPartsUnreadable) + " parts unreadable, " + std::to_string(myItemCount) + " items");
    Report();
    DeleteRecoveryMarker();
    return true;
}

void zDataRecoveryTool::CheckReferences()
{
    cWaitCursor wait;
    const cMemoryFloor floor;
    zGlobalItemKeyIterator items;
    while (items.Next()) {
        ++myItemCount;
        zItemLocker locker(items.GetzOID(), kPrimaryIndex);
        auto* item = locker.GetPtrAs<zItem>();
        if (!item)
            continue;
        // Parents are checked before the test for having none, because CheckParents can take away
        // the last one. An item whose only parent is missing thus loses that reference and lands
        // on the deletion list in the same round.
        CheckParents(*item);
        if (!item->HasParents() && !IsWellKnown(item->GetzOID())) {
            zItemLocker list(kRemoveListzOID, kPrimaryIndex);
            if (auto* deletions = list.GetPtrAs<zToBeDeletedList>()) {
                deletions->Add(item->GetzOID(), 0);
                Log(Describe(item->GetzOID(), 0) + " is in no folder: put on the deletion list");
            }
        }
        CheckChildren(*item);
        CheckIntegrity(*item);
        if (item->GetzOID().GetKind() == zOID::kTemporaryKind)
            if (zOIDTranslator* translator = GetStoreTranslator())
                translator->AddPending(item->GetzOID());
        floor.Watch();
    }
}

void zDataRecoveryTool::CheckParents(zItem& theItem)
{
    const zOID id = theItem.GetzOID();
    // A copy: the walk edits the item's list.
    const std::vector<zOID> parents = [&] {
        std::vector<zOID> list;
        for (uint16_t i = 0; i < theItem.GetParents().GetCount(); ++i)
            list.push_back(theItem.GetParents().Get(i));
        return list;
    }();
    for (const zOID& parent : parents) {
        zItemLocker locker(parent, kPrimaryIndex);
        // No item, yet its key is in the index: the parent exists but cannot be loaded. Its
        // reference is kept, since removing it could make the child look parentless and put it on
        // the deletion list. Only a parent without a key counts as missing.
        if (!locker.GetPtr() && parent.IsInStore(kPrimaryIndex)) {
            ++myPartsUnreadable;
            Log("parent " + Describe(parent, 0) + " of " + Describe(id, 0) + " cannot be read: left as it is");
            continue;
        }
        auto* folder = locker.GetPtrAs<zFolder>();
        if (folder && folder->HasChild(id))
            continue;
        // A parent item that keeps its children elsewhere (its secondary record) is not judged.
        if (!folder && locker.GetPtrAs<zItem>())
            continue;
        ++myReferencingErrors;
        // The side that is mended depends on the parent. If item X names local folder F and F does
        // not list X, F gains X; if F is not local, or is missing altogether, X loses the
        // reference to F.
        if (folder && parent.GetKind() == zOID::kLocalKind) {
            folder->AppendChildEntry(id);
            Log(Describe(id, 0) + " added to the children of its local parent " + Describe(parent, 0));
            continue;
        }
        theItem.RemoveParentEntry(parent);
        theItem.SetStateFlags(zStorable::kMarkChanged, true);
        Log("parent " + Describe(parent, 0) + (folder ? " does not hold " : " is missing for ") + Describe(id, 0) +
            ": reference removed");
    }
}

// The opposite direction to CheckParents: each child a folder lists must name that folder as a
// parent. Only the child's missing entry is added. A listed child that cannot be loaded as an item
// stays in the list untouched.
void zDataRecoveryTool::CheckChildren(zItem& theItem)
{
    auto* folder = dynamic_cast<zFolder*>(&theItem);
    if (!folder)
        return;
    zOID folderID = folder->GetzOID();
    // A copy, so that loading and changing the children cannot disturb the list being walked.
    const std::vector<zOID> children(folder->GetChildList().GetIDs().begin(), folder->GetChildList().GetIDs().end());
    for (const zOID& childID : children) {
        zItemLocker locker(childID, kPrimaryIndex);
        auto* child = locker.GetPtrAs<zItem>();
        if (!child)
            continue;
        bool listed = false;
        for (uint16_t p = 0; p < child->GetParents().GetCount() && !listed; ++p) {
            zOID parent = child->GetParents().Get(p);
            listed = parent.IsSameObject(folderID);
        }
        if (listed)
            continue;
        child->AppendParentEntry(folderID);
        // Marked so that the repair is written back, not lost when the child leaves the cache.
        child->SetStateFlags(zStorable::kMarkChanged, true);
        ++myReferencingErrors;
        Log(Describe(folderID, 0) + " added to the parents of its child " + Describe(childID, 0));
    }
}

void zDataRecoveryTool::CheckIntegrity(zItem& theItem)
{
    const zOID id = theItem.GetzOID();
    // A held flag promises a record, and the index decides whether there is one: the flag is
    // cleared when the key is absent. The reverse case, a key without its flag, is not touched.
    // The content flag below is treated in the same way.
    if (theItem.HasSecondary() && theItem.HasFlag(zItem::kSecondaryHeld) && !id.IsInStore(kSecondaryIndex)) {
        theItem.ChangeFlags(zItem::kSecondaryHeld, false);
        theItem.SetStateFlags(zStorable::kChanged, true);
        ++myItemIntegrityErrors;
        Log(Describe(id, 0) + " claimed a secondary record it does not have");
    }
    if (theItem.HasFlag(zItem::kContent200Held) && !id.IsInStore(kFirstPodIndex)) {
        theItem.ChangeFlags(zItem::kContent200Held, false);
        theItem.SetStateFlags(zStorable::kMarkChanged, true);
        ++myItemIntegrityErrors;
        Log(Describe(id, 0) + " claimed a content pod it does not have");
    }
}

void zDataRecoveryTool::CheckUnreadCounts()
{
    cWaitCursor wait;
    const cMemoryFloor floor;
    // A folder met again (a cycle, or a folder in two places) was mended the first time.
    std::set<zOID> checked;
    // A std::function because the lambda calls itself by name. The walk starts at the desktop, so
    // folders that cannot be reached from there keep their counts.
    std::function<void(const zOID&)> check = [&](const zOID& theFolder) {
        floor.Watch();
        // Entered in the set before its children are visited; otherwise a folder that contains
        // itself would recurse without end.
        if (!checked.insert(theFolder).second)
            return;
        zItemLocker locker(theFolder, kPrimaryIndex);
        auto* folder = locker.GetPtrAs<zFolder>();
        if (!folder)
            return;
        uint16_t unread = 0;
        uint16_t unreadChildren = 0;
        for (const zOID& childID : folder->GetChildIDs()) {
            zItemLocker child(childID, kPrimaryIndex);
            auto* item = child.GetPtrAs<zItem>();
            if (!item)
                continue;
            // Depth first: a child folder's own counts are right before its answers are counted.
            check(childID);
            // Only direct children count, and the two numbers are independent. With three
            // children, two of them unread and one folder holding unread items, the folder gets 2
            // and 1; a child that is both raises both numbers.
            unread = uint16_t(unread + (item->IsUnread() ? 1 : 0));
            unreadChildren = uint16_t(unreadChildren + (item->HasUnreadChildren() ? 1 : 0));
        }
        if (unread == folder->GetUnreadCount() && unreadChildren == folder->GetUnreadChildrenCount())
            return;
        ++myUnreadCountErrors;
        Log(Describe(theFolder, 0) + " counted " + std::to_string(folder->GetUnreadCount()) + " unread and " +
            std::to_string(folder->GetUnreadChildrenCount()) + " with unread children; set to " +
            std::to_string(unread) + " and " + std::to_string(unreadChildren));
        folder->SetUnreadCounts(unread, unreadChildren);
    };
    check(kDesktopzOID);
}

void zDataRecoveryTool::CheckOrphans()
{
    // Collected first: the walk never runs over keys that are being removed.
    std::vector<zSOID> orphans;
    zGlobalKeyIterator keys;
    // An orphan is a part whose zOID has no primary key. Deleting it here would break the walk,
    // because ToNext raises when the key it steps from is gone.
    while (keys.Next())
        if (keys.GetPart() != kPrimaryIndex && !keys.GetzOID().IsInStore(kPrimaryIndex))
            orphans.push_back({keys.GetzOID(), keys.GetPart()});
    for (const zSOID& orphan : orphans) {
        zObjectStore::Get()->GetCache().DeletePart(orphan.myzOID, orphan.myPart);
        ++myPartsRemoved;
        Log(Describe(orphan.myzOID, orphan.myPart) + " belongs to no item: removed");
    }
}

void zDataRecoveryTool::CheckPodFiles()
{
    cWaitCursor wait;
    const cMemoryFloor floor;
    std::vector<zSOID> missing;
    std::set<std::string> named;
    // CheckReferences may already have counted unreadable parents, so only the difference tells
    // about this walk: 3 before and 3 after means every pod could be read, while 4 after means one
    // could not, and no pod file is deleted.
    const uint32_t unreadableBefore = myPartsUnreadable;
    // Every pod of the cache gets its record first, so the key walk meets each pod that has a file.
    zObjectStore::Get()->GetCache().FlushAll();
    zGlobalKeyIterator keys;
    while (keys.Next()) {
        if (keys.GetPart() < kFirstPodIndex)
            continue;
        floor.Watch();
        zItemLocker locker(keys.GetzOID(), keys.GetPart());
        auto* pod = locker.GetPtrAs<zPod>();
        if (!pod) {
            ++myPartsUnreadable;
            Log("pod " + Describe(keys.GetzOID(), keys.GetPart()) + " cannot be read: left as it is");
            continue;
        }
        // Names are kept in lower case, and DeleteUnnamedPodFiles lowers the names it finds as
        // well, so a difference in case alone never makes a file look unnamed.
        if (!pod->IsInMemory() && !pod->GetFileSpec().IsEmpty())
            named.insert(cFileSystem::ToLowerName(std::string(pod->GetFileSpec().GetNameString().View())));
        // A pod held in memory or without a file name has no file to lose; only a named file that
        // is not there makes the pod count as missing.
        if (pod->IsInMemory() || pod->GetFileSpec().IsEmpty() || pod->GetFileSpec().Exists())
            continue;
        missing.push_back({keys.GetzOID(), keys.GetPart()});
    }
    // Pod files that no pod names: what an import or a transfer cut short leaves. Only after a
    // walk that read every pod, so that no file of an unreadable pod goes.
    if (myPartsUnreadable == unreadableBefore)
        DeleteUnnamedPodFiles(named);
    // Removed after the key walk has ended, for the same reason as the orphans: the walk steps
    // from a key that must still exist.
    for (const zSOID& pod : missing) {
        zObjectStore::Get()->GetCache().DeletePart(pod.myzOID, pod.myPart);
        ++myPartsRemoved;
        Log("pod " + Describe(pod.myzOID, pod.myPart) + " lost its file: removed");
    }
}

void zDataRecoveryTool::DeleteUnnamedPodFiles(const std::set<std::string>& theNamed)
{
    const cDynString& data = GetDataDirectory();
    cDirectorySearch search;
    // Names are collected first and deleted after the search has ended, so the directory does not
    // change while it is being read.
    std::vector<std::string> unnamed;
    for (bool found = search.FindFirst((data + "*.pod").View(), cDirectorySearch::Normal); found; found = search.FindNext()) {
        const std::string name(search.GetName().View());
        // The pattern alone is not enough to delete a file: the name must also pass the pod's own
        // test for file names, so another file that happens to end in .pod stays.
        if (zPod::IsPodFileName(name) && !theNamed.count(cFileSystem::ToLowerName(name)))
            unnamed.push_back(name);
    }
    for (const std::string& name : unnamed) {
        // A file that cannot be deleted is left where it is, without a count or a log line, and
        // the loop goes on with the next one.
        if (cFileSystem::DeleteFile(cFileSpec((data + name).View())) == cFileSystem::Success) {
            ++myPodFilesRemoved;
            Log("pod file " + name + " belongs to no pod: deleted");
        }
    }
}

std::string zDataRecoveryTool::GetReportText() const
{
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();
    // Keeps a check that is switched off apart from one that found nothing: the first shows "Not
    // Done", the second "0". Referencing and integrity errors depend on the same setting because
    // CheckReferences fills both counters.
    const auto count = [](bool theDone, uint32_t theValue) { return theDone ? std::to_string(theValue) : std::string("Not Done"); };
    const bool references = IsSetting(settings.myEnableReferenceCheck);
    return "\nUnread Count Errors: " + count(IsSetting(settings.myEnableUnreadCountCheck), myUnreadCountErrors) +
           "\nReferencing Errors: " + count(references, myReferencingErrors) +
           "\nItem Integrity Errors: " + count(references, myItemIntegrityErrors) +
           "\nSee log file for more information.\nTime: " + std::to_string(myElapsedTime);
}

void zDataRecoveryTool::Report()
{
    if (!IsSetting(zObjectStoreSettings::Get().myEnableReporting))
        return;
    MessageBox(GetReportText(), kReportCaption, kReportStyle);
}

void zDataRecoveryTool::WalkItemTree(const zItemLocker& theItem, uint16_t theDepth)
{
    // Static, so the free memory is measured at the first call and not again at each level of the
    // recursion, where the floor would sink along with the memory already used.
    static const cMemoryFloor theFloor;
    theFloor.Watch();
    auto* folder = theItem.GetPtrAs<zFolder>();
    if (!folder)
        return;
    // A damaged store can hold a cycle, or a folder reached by many ways: each item is walked
    // once, and never deeper than any nesting the store lets folders have.
    if (theDepth == 0)
        myWalked.clear();
    if (!myWalked.insert(folder->GetzOID()).second)
        return;
    // A folder at the depth limit is still entered in myWalked, but its children are not visited.
    // This bounds the recursion, and with it the number of items locked at once.
    if (theDepth >= kMaxWalkDepth) {
        Log(Describe(folder->GetzOID(), 0) + " lies deeper than " + std::to_string(kMaxWalkDepth) +
            " folders: its children are not walked");
        return;
    }
    const std::vector<zOID> children(folder->GetChildList().GetIDs().begin(), folder->GetChildList().GetIDs().end());
    for (const zOID& childID : children) {
        // The child stays locked while everything below it is walked, so a lock is held for each
        // level from the start down to the current item.
        zItemLocker child(childID, kPrimaryIndex);
        if (child.GetPtr())
            WalkItemTree(child, uint16_t(theDepth + 1));
    }
}

// Does nothing unless a rebuild or SetChecksPending asked for the checks. Run answers true on each
// of its paths, so the result does not tell whether anything was checked or mended.
bool RunDataRecoveryTool()
{
    zDataRecoveryTool tool;
    return tool.Run(zDataRecoveryTool::AtStartUp);
}
