/*
 * Carries a document's attributes and attached files and ties its life to the body record, which
 * it reaches by locking the secondary index of its own id. Opening leaves the locks with the body;
 * a commit has the body write its elements before the item writes itself; a revert closes the body
 * for its users, swaps the objects and opens the new body as often. The attachment methods share
 * one list that is stored with the body, so attaching, measuring and preparing mark that record.
 * Measuring expands directories into file entries, and preparing for upload builds on that
 * expansion.
 */
#include "documents/document.h"

#include "documents/document_secondary.h"
#include "items/attachment_file_spec.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/item_locker.h"
#include "platform/frame/error_message.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_cache.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

using Type = zAttributeDescriptor::ValueType;

zDocument::AttachDialog& AttachDialogHook()
{
    static zDocument::AttachDialog theDialog;
    return theDialog;
}

zDocument::AttachDialog& DetachDialogHook()
{
    static zDocument::AttachDialog theDialog;
    return theDialog;
}

// Without the attach and detach dialogs of the program (a program without windows) the commands
// say that they are not available.
constexpr uint16_t kUnsupportedNotice = 13258;

// Dynamic and free download are the item's own virtual operations: the rows take any item, so
// that a folder still answers whether it is dynamic after documents register these ids.
zAttributeValue GetDynamic(zStorable& theObject, uint16_t) { return static_cast<zItem&>(theObject).IsDynamic(); }
void SetDynamicAttribute(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    static_cast<zItem&>(theObject).SetDynamic(theValue.IsTrue());
}
zAttributeValue GetFreeDownload(zStorable& theObject, uint16_t)
{
    return static_cast<zItem&>(theObject).IsFreeDownload();
}
void SetFreeDownload(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    static_cast<zItem&>(theObject).SetFreeDownload(theValue.IsTrue());
}
zAttributeValue GetSurchargeAttribute(zStorable& theObject, uint16_t)
{
    return static_cast<zDocument&>(theObject).GetDocSurcharge();
}
void SetSurchargeAttribute(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    static_cast<zDocument&>(theObject).SetDocSurcharge(theValue.GetShort());
}
zAttributeValue GetHasAttachment(zStorable& theObject, uint16_t)
{
    return static_cast<zDocument&>(theObject).HasAttachment();
}
zAttributeValue GetDiscardDate(zStorable& theObject, uint16_t)
{
    return const_cast<cTimeStamp*>(static_cast<zDocumentSecondary&>(theObject).GetDiscardDate());
}
void SetDiscardDate(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    if (auto* theDate = theValue.GetPointer<cTimeStamp>())
        static_cast<zDocumentSecondary&>(theObject).SetDiscardDate(*theDate);
}

// Pairs a registration row with the class its accessors may be called for. The accessors cast
// without a check, so the class test must be at least as narrow as the cast: GetSurchargeAttribute
// casts to zDocument and goes with kDocument.
struct Row {
    zAttributeList::Row myRow;
    zAttributeClassTest myClass;
};

constexpr zAttributeClassTest kAnyItem = &IsAccessorClass<zItem>;
constexpr zAttributeClassTest kDocument = &IsAccessorClass<zDocument>;
constexpr zAttributeClassTest kBody = &IsAccessorClass<zDocumentSecondary>;

const Row kRows[] = {
    {{aidDynamic, "aidDynamic", Type::kBoolean, zAttributeList::OnItem, GetDynamic, SetDynamicAttribute}, kAnyItem},
    {{aidDocSurcharge, "aidDocSurcharge", Type::kInteger, zAttributeList::OnItem, GetSurchargeAttribute,
      SetSurchargeAttribute},
     kDocument},
    {{aidHasAttachment, "aidHasAttachment", Type::kBoolean, zAttributeList::OnItem, GetHasAttachment,
      &zItem::ErrorSetAccessor},
     kDocument},
    {{aidFreeDownload, "aidFreeDownload", Type::kBoolean, zAttributeList::OnItem, GetFreeDownload, SetFreeDownload},
     kAnyItem},
    {{aidDiscardDate, "aidDiscardDate", Type::kDateTime, zAttributeList::OnSecondary, GetDiscardDate, SetDiscardDate},
     kBody},
    {{aidFileNames, "aidFileNames", Type::kAttachmentList, zAttributeList::OnSecondary, &zItemSecondary::PropertyGetter,
      &zItemSecondary::PropertySetter},
     kBody},
};

// Whether a path names a directory itself, not through a symbolic link.
bool IsRealDirectory(const std::filesystem::path& thePath)
{
    struct stat theStat {};
    return lstat(thePath.c_str(), &theStat) == 0 && S_ISDIR(theStat.st_mode);
}

// Counts a missing file, a directory and a symbolic link as 0, because lstat looks at the link
// itself and not at its target.
uint32_t FileSize(const std::filesystem::path& thePath)
{
    struct stat theStat {};
    if (lstat(thePath.c_str(), &theStat) != 0 || !S_ISREG(theStat.st_mode))
        return 0;
    return uint32_t(theStat.st_size);
}

} // namespace

zDocument::zDocument(uint16_t theItemType, uint16_t theCatalog) : zItem(theCatalog, false, theItemType) {}

zDocument::zDocument(zDecompressor& theSource) : zItem(theSource)
{
    // The surcharge travels as an unsigned word and is cast back: -1 is written as 65535 and read
    // as -1 again. It must be read after the item's part, the order in which Linearize writes.
    mySurcharge = int16_t(theSource.ReadUShort());
}

zDocument::~zDocument() = default;

zOID zDocument::Enter(std::unique_ptr<zDocument> theDocument, zOID (*theMakeBody)(const zOID&))
{
    zItem* theItem = zItem::AddNew(std::move(theDocument), Secondary::Without);
    // The item enters the store without a body, because the body is made from the id that the item
    // gets there. PostCreate comes last, when the body and its flag are in place.
    const zOID theID = theItem->GetzOID();
    if (theMakeBody) {
        theMakeBody(theID);
        theItem->ChangeFlags(kSecondaryHeld, true);
    }
    theItem->PostCreate();
    return theID;
}

zOID zDocument::CreateNew(bool theMakeBody, uint16_t theItemType, uint16_t theCatalog)
{
    return Enter(std::make_unique<zDocument>(theItemType, theCatalog), theMakeBody ? &zDocumentSecondary::CreateNew : nullptr);
}

void zDocument::RegisterAttributes()
{
    if (!theAttributeList)
        return;
    for (const auto& [theRow, theClass] : kRows)
        theAttributeList->RegisterAttribute(theRow.myID, theRow.myName, theRow.myType, theRow.myFlag, theRow.myGetter,
                                            theRow.mySetter, theClass);
}

void zDocument::Linearize(zLinearizer& theLinearizer)
{
    zItem::Linearize(theLinearizer);
    theLinearizer.WriteUShort(uint16_t(mySurcharge));
}

const cDynString& zDocument::GetKindName() const
{
    static const cDynString theName("Document");
    return theName;
}

void zDocument::SetDynamic(bool theOn)
{
    SetFlagPair(IsDynamic(), theOn, kDynamicFlag, kMarkChanged);
}

// The second step can apply only to a positive surcharge, as 0x0280 is what brings in bit 0x0080.
// A surcharge of 5 gives 0x0280, and 0x0A80 when kFilePodsNotForced is clear; a surcharge of 0 or
// less gives 0.
int32_t zDocument::GetSurchargeFlags() const
{
    int32_t theFlags = mySurcharge > 0 ? 0x0280 : 0;
    if ((theFlags & 0x0080) != 0 && !HasFlag(kFilePodsNotForced))
        theFlags |= 0x0800;
    return theFlags;
}

void zDocument::SetDocSurcharge(int16_t theSurcharge)
{
    SetStateFlags(kMarkChanged, true);
    mySurcharge = theSurcharge;
}

bool zDocument::HasAttachment()
{
    if (HasFlag(kAttachmentFlag))
        return true;
    zAttributeValue theValue = GetAttribute(aidFileNames);
    auto theList = theValue.TakeObject<zPointerListIterator>();
    return theList && theList->GetCount() > 0;
}

// Sets or clears only the busy mark; the body's open count and locks stay as they are.
// zDocumentSecondary::IsOpen needs both its lock and this mark, so with a body that nobody opened
// IsBodyOpen stays false after SetBodyOpen(true).
void zDocument::SetBodyOpen(bool theOn)
{
    if (IsBodyOpen() == theOn)
        return;
    if (theOn)
        SetBusy();
    else
        ClearBusy();
}

zDocumentSecondary* zDocument::OpenSecondary()
{
    zItemLocker theLock(GetzOID(), kSecondaryIndex);
    auto* theBody = theLock.GetPtrAs<zDocumentSecondary>();
    if (theBody)
        theBody->Open();
    // The pointer outlives theLock because Open has the body hold a lock of its own until the last
    // matching Close.
    return theBody;
}

int zDocument::CloseSecondary()
{
    zItemLocker theLock(GetzOID(), kSecondaryIndex);
    if (auto* theBody = theLock.GetPtrAs<zDocumentSecondary>())
        theBody->Close();
    return 2;
}

bool zDocument::IsBodyOpen()
{
    zItemLocker theLock(GetzOID(), kSecondaryIndex);
    auto* theBody = theLock.GetPtrAs<zDocumentSecondary>();
    return theBody && theBody->IsOpen();
}

uint16_t zDocument::Commit(const zOID& theTaskList)
{
    const zOID theID = GetzOID();
    if (HasFlag(kBodyInUse)) {
        // The elements go into the body part before the item commits. A failed save ends the
        // commit here, with the busy mark still up and the item unwritten.
        zItemLocker theLock(theID, kSecondaryIndex);
        if (auto* theBody = theLock.GetPtrAs<zDocumentSecondary>())
            if (theBody->SaveElements() == 0)
                return 0;
    }
    // The store holds back the writes of a busy item's body: a commit is the moment to write it,
    // so the flag is off for the whole commit, not only for the item's own write.
    const bool theWasBusy = IsBusy();
    ClearBusy();
    uint16_t theAnswer = 0;
    try {
        theAnswer = zItem::Commit(theTaskList);
    } catch (...) {
        // An exception must not leave an open document without its busy mark, since
        // zDocumentSecondary::IsOpen would then answer false.
        if (theWasBusy)
            SetBusy();
        throw;
    }
    if (theWasBusy)
        SetBusy();
    return theAnswer;
}

int zDocument::Commit()
{
    return Commit(zOID()) != 0 ? 1 : 0;
}

// With a body opened twice, the loop closes it twice and counts 2, the item's revert replaces both
// objects, and the new body is opened twice. LoadElements reads the table on the first round and
// finds it loaded on the second.
uint16_t zDocument::Revert(bool theRemoveFromContainer)
{
    if (!HasFlag(kBodyInUse))
        return zItem::Revert(theRemoveFromContainer);
    const zOID theID = GetzOID();
    // The body object is replaced: its users let it go first, so that no stream or lock of the
    // old object stays behind, and take the new one as often.
    uint32_t theOpenCount = 0;
    {
        zItemLocker theBodyLock(theID, kSecondaryIndex);
        if (auto* theBody = theBodyLock.GetPtrAs<zDocumentSecondary>())
            while (theBody->GetOpenCount() > 0) {
                theBody->Close();
                ++theOpenCount;
            }
    }
    // This object may be gone after the item's revert: only theID is used from here on.
    const uint16_t theAnswer = zItem::Revert(theRemoveFromContainer);
    zItemLocker theLock(theID, kPrimaryIndex);
    auto* theDocument = theLock.GetPtrAs<zDocument>();
    if (!theDocument || theAnswer == 0)
        return theAnswer;
    theDocument->SetBusy();
    for (uint32_t theIndex = 0; theIndex < theOpenCount; ++theIndex)
        if (zDocumentSecondary* theBody = theDocument->OpenSecondary())
            theBody->LoadElements();
    return theAnswer;
}

int zDocument::Revert(const zOID& theID)
{
    zItemLocker theLock(theID, kPrimaryIndex);
    auto* theDocument = theLock.GetPtrAs<zDocument>();
    if (!theDocument || !theDocument->HasFlag(kBodyInUse))
        return 0;
    return theDocument->Revert(false);
}

void zDocument::SetAttachDialog(AttachDialog theDialog)
{
    AttachDialogHook() = std::move(theDialog);
}

void zDocument::SetDetachDialog(AttachDialog theDialog)
{
    DetachDialogHook() = std::move(theDialog);
}

int zDocument::AttachFiles(cObject* theParent)
{
    if (!AttachDialogHook()) {
        cErrorMessage theNotice(kUnsupportedNotice);
        return 0;
    }
    // The answer is a new cursor over the list, which the test must not leave behind.
    if (!GetAttribute(aidFileNames).TakeObject<zPointerListIterator>())
        SetAttribute(zAttributeValue(0), aidFileNames);
    if (!AttachDialogHook()(*this, theParent))
        return 0;
    // The file list belongs to the body, so it is the body record that must be marked for writing,
    // and only after the dialog has agreed.
    zItemLocker theBody(GetzOID(), kSecondaryIndex);
    if (zStorable* theRecord = theBody.GetPtr())
        theRecord->SetStateFlags(kMarkChanged, true);
    return 1;
}

int zDocument::DetachFiles(cObject* theParent)
{
    if (!DetachDialogHook()) {
        cErrorMessage theNotice(kUnsupportedNotice);
        return 0;
    }
    return DetachDialogHook()(*this, theParent) ? 1 : 0;
}

// Adds up plain entries directly and replaces the expansion of each directory entry by a fresh
// one. With a 100-byte file and a directory holding files of 10 and 20 bytes, the list grows from
// two entries to four and the answer is 130. The new entries carry kWalkedEntry, so the outer
// loop, which comes upon them next, does not count them again.
uint32_t zDocument::GetAttachmentsSize()
{
    auto theList = GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    if (!theList)
        return 0;
    uint32_t theTotal = 0;
    std::set<std::filesystem::path> theVisited;
    // Walks a directory depth first, inserting its files after the iterator's position.
    std::function<void(const std::filesystem::path&)> theWalk = [&](const std::filesystem::path& theDirectory) {
        std::error_code theError;
        // Directories are remembered by canonical path, so one that is reached twice within a walk
        // is entered once and a loop ends.
        const auto theCanonical = std::filesystem::canonical(theDirectory, theError);
        if (theError || !theVisited.insert(theCanonical).second)
            return;
        for (std::filesystem::directory_iterator theEntry(theDirectory, theError), theEnd; !theError && theEntry != theEnd;
             theEntry.increment(theError)) {
            const auto theName = theEntry->path().filename().string();
            if (theName.empty() || theName[0] == '.')
                continue;
            if (IsRealDirectory(theEntry->path())) {
                theWalk(theEntry->path());
                continue;
            }
            // A link to a directory is not walked, nor counted as a file.
            if (std::filesystem::is_directory(theEntry->path(), theError))
                continue;
            theList->Next();
            theList->Insert(std::make_unique<zAttachmentFileSpec>(theEntry->path().string(), kWalkedEntry, 0, 0u, 0));
            theTotal += FileSize(theEntry->path());
        }
    };
    for (theList->First(); !theList->IsDone(); theList->Next()) {
        auto* theSpec = static_cast<zAttachmentFileSpec*>(theList->GetCurrent());
        if ((theSpec->GetFlags() & kWalkedEntry) != 0)
            continue;
        if (!theSpec->IsDirectory()) {
            theTotal += FileSize(theSpec->ToPath());
            continue;
        }
        // A second measurement gives the same list: the entries of the last walk go first.
        const uint16_t theAt = theList->GetIndex();
        theList->Next();
        while (!theList->IsDone() && (static_cast<zAttachmentFileSpec*>(theList->GetCurrent())->GetFlags() & kWalkedEntry) != 0)
            theList->DeleteCurrent();
        // Back to the directory entry, so that the walk puts its files right behind it, where the
        // next measurement looks for old ones.
        theList->SetPosition(theAt);
        // The memory of visited directories is for one entry only: a directory attached twice is
        // walked and counted for both.
        theVisited.clear();
        theWalk(theSpec->ToPath());
    }
    zItemLocker theBody(GetzOID(), kSecondaryIndex);
    if (zStorable* theRecord = theBody.GetPtr())
        theRecord->SetStateFlags(kMarkChanged, true);
    return theTotal;
}

// Needs the expansion made by GetAttachmentsSize: a directory entry is deleted, and only its
// walked files stand for it afterwards. With /a/d holding x and s/y, in that order, the entries
// become x with flag 0x08 and s/y with flag 0x40, so the first file of each directory carries the
// directory flag. Run it once per list, since a second run would take that first file for a
// directory and delete it.
void zDocument::PrepareAttachmentsForUpload()
{
    auto theList = GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    if (!theList)
        return;
    uint32_t theMark = 0;
    std::filesystem::path theDirectory;
    theList->First();
    while (!theList->IsDone()) {
        auto* theSpec = static_cast<zAttachmentFileSpec*>(theList->GetCurrent());
        const uint32_t theFlags = theSpec->GetFlags();
        if ((theFlags & kDirectoryEntry) != 0) {
            theDirectory = theSpec->ToPath();
            theMark = kDirectoryEntry;
            // Deleting moves the list on to the following entry, so the loop goes round without
            // Next.
            theList->DeleteCurrent();
            continue;
        }
        if ((theFlags & kWalkedEntry) != 0 && !theDirectory.empty()) {
            // The name is the file's path below the directory, by components; a name that would
            // leave the directory keeps only the file's own name.
            std::filesystem::path theRelative = std::filesystem::path(theSpec->GetFullPath().View()).lexically_relative(theDirectory);
            // For a file /a/e/f and the directory /a/d the relative path is ../e/f, whose first
            // piece fails the test, and the entry is named f. An empty result, which means that no
            // relative path exists, fails as well.
            bool theConfined = !theRelative.empty() && !theRelative.is_absolute();
            for (const auto& thePiece : theRelative)
                theConfined = theConfined && thePiece != "..";
            const std::string theName = theConfined ? theRelative.generic_string() : std::string(theSpec->GetNameString().View());
            uint32_t theNewFlags = theFlags | theMark;
            if (theMark == kDirectoryEntry)
                theNewFlags &= ~kWalkedEntry;
            theSpec->SetText(theName);
            theSpec->SetFlags(theNewFlags);
            theMark = kWalkedEntry;
        } else {
            theSpec->SetText(theSpec->GetNameString().View());
        }
        theList->Next();
    }
    zItemLocker theBody(GetzOID(), kSecondaryIndex);
    if (zStorable* theRecord = theBody.GetPtr())
        theRecord->SetStateFlags(kMarkChanged, true);
}
