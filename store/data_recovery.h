#pragma once
// zDataRecoveryTool: mends a damaged local store. When the store open finds a damaged index, the
// index files are rebuilt from the record files (Rebuild); at the end of that start-up the tool
// walks the store once (Run) and mends the references between items and folders, item flags that
// claim missing parts, orphaned parts and pods whose file is gone, each check switched by an
// [ObjectStore] key. Every repair is written to the diagnostic log ("ov1.log").
//
// Only parts that are absent are repaired away: a part that is in the store but cannot be read
// is never taken for missing (its read error is passed on). The store's well-known objects are
// roots by design: being in no folder does not put them on the deletion list.

#include "platform/core/object.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "store/ctree_index.h"
#include "store/file_iterator.h"

#include <cstdint>
#include <set>
#include <string>

class zItem;

// A walk over every key of every index file of the data directory.
class zGlobalKeyIterator : public cObject {
    OV_CLASS(zGlobalKeyIterator, cObject)

    zGlobalKeyIterator();
    // The next key; false when no index file is left.
    virtual bool Next();
    const zOID& GetzOID() const { return myKeys.GetzOID(); }
    uint16_t GetPart() const { return myKeys.GetPart(); }
    zRecordAddress GetAddress() const { return myKeys.GetAddress(); }

private:
    zFileIterator myFiles;
    zKeyIterator myKeys;
    bool myHasFile = false;
};

// A walk over the keys of items: part 0, not the translator, and an object that can be locked
// and is a zItem.
class zGlobalItemKeyIterator : public zGlobalKeyIterator {
    OV_CLASS(zGlobalItemKeyIterator, zGlobalKeyIterator)

    bool Next() override;
};

class zDataRecoveryTool : public cObject {
    OV_CLASS(zDataRecoveryTool, cObject)

    // AtStartUp runs only after a rebuild; Forced always (the developer test harness).
    enum Mode : uint16_t { AtStartUp = 0, Forced = 1 };
    static constexpr const char* kReportCaption = "Data Errors";
    static constexpr uint16_t kReportStyle = 0x30;   // OK, exclamation icon

    zDataRecoveryTool() = default;

    // Rebuilds every index file from the record files and leaves the checks pending for Run.
    static bool Rebuild();
    static bool AreChecksPending();
    static void SetChecksPending(bool thePending);

    // The enabled checks, timed, then the report; the recovery marker exists meanwhile.
    bool Run(uint16_t theMode);
    void CheckReferences();
    void CheckUnreadCounts();
    void CheckOrphans();
    void CheckPodFiles();
    // With "EnableReporting": the counts in a message box.
    void Report();
    // The report's text.
    std::string GetReportText() const;
    // Locks every child of the item, depth first, watching the memory floor; changes nothing. Each
    // item is walked once per walk (started at depth 0), and no deeper than kMaxWalkDepth.
    void WalkItemTree(const zItemLocker& theItem, uint16_t theDepth);
    // The deepest nesting "MaxItemDepth" accepts.
    static constexpr uint16_t kMaxWalkDepth = 64;
    // The items the last walk locked.
    size_t GetWalkedCount() const { return myWalked.size(); }

    // The store's well-known objects: roots and bookkeeping, never orphans.
    static bool IsWellKnown(const zOID& theID);

    uint32_t GetUnreadCountErrors() const { return myUnreadCountErrors; }
    uint32_t GetReferencingErrors() const { return myReferencingErrors; }
    uint32_t GetItemIntegrityErrors() const { return myItemIntegrityErrors; }
    uint32_t GetElapsedTime() const { return myElapsedTime; }
    uint32_t GetItemCount() const { return myItemCount; }
    // Parts removed by the orphan and pod file checks, and parts left alone because they could
    // not be read.
    uint32_t GetPartsRemoved() const { return myPartsRemoved; }
    uint32_t GetPartsUnreadable() const { return myPartsUnreadable; }
    // Pod files of the data directory that no pod named, deleted by the pod file check.
    uint32_t GetPodFilesRemoved() const { return myPodFilesRemoved; }

private:
    void CheckParents(zItem& theItem);
    void CheckChildren(zItem& theItem);
    void CheckIntegrity(zItem& theItem);
    void Log(const std::string& theLine);
    void DeleteUnnamedPodFiles(const std::set<std::string>& theNamed);

    uint32_t myUnreadCountErrors = 0;
    uint32_t myReferencingErrors = 0;
    uint32_t myItemIntegrityErrors = 0;
    uint32_t myElapsedTime = 0;
    uint32_t myItemCount = 0;
    uint32_t myPartsRemoved = 0;
    uint32_t myPartsUnreadable = 0;
    std::set<zOID> myWalked;
    uint32_t myPodFilesRemoved = 0;
};

// At the end of the application's start-up: runs the checks when a rebuild left them pending.
bool RunDataRecoveryTool();
