/*
 * Keeps a library package's description in two stored records, the message and its body, and
 * offers both by attribute id through one table of getters and setters. The constructors and the
 * Linearize methods mirror each other, so a field must be read in the position where it was
 * written. Around a download, RelocateAttachments turns the attached list to the saved copies and
 * RestoreAttachments brings back the list as received. HandleOutcome counts down the writes that
 * SaveDownloadedFiles started and reports to the waiting retrieve task. Setters mark their own
 * record changed, which a new setter must do as well.
 */
#include "messaging/library_msg.h"

#include "bookdesign/edit_init.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/cmd_id.h"
#include "items/db_constructors.h"
#include "items/registrar.h"
#include "messaging/library_msg_secondary.h"
#include "messaging/pending_task_p.h"
#include "platform/comm/comm_settings.h"
#include "platform/core/object_list.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/task.h"

namespace {

using Type = zAttributeDescriptor::ValueType;

// The cast is unchecked, so it may only be used for rows marked OnItem, whose object is a
// zLibraryMsg. BodyOf answers null for any other class instead, and its callers test for that.
zLibraryMsg& MessageOf(zStorable& theObject) { return static_cast<zLibraryMsg&>(theObject); }
zLibraryMsgSecondary* BodyOf(zStorable& theObject) { return dynamic_cast<zLibraryMsgSecondary*>(&theObject); }

// The value is built from the address of the string passed in, so pass a member of the record and
// not a temporary.
zAttributeValue Text(const cDynString& theText) { return const_cast<cDynString*>(&theText); }
const cString* TextOf(zAttributeValue theValue) { return theValue.GetPointer<cString>(); }

// The item's text attributes: getter and setter through member pointers of the message.
template <const cDynString& (zLibraryMsg::*Get)() const>
zAttributeValue GetText(zStorable& theObject, uint16_t)
{
    return Text((MessageOf(theObject).*Get)());
}
// The member setter is a template argument, not a parameter, so each instance is a plain function
// that fits a table row.
template <void (zLibraryMsg::*Set)(std::string_view)>
void SetText(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    // A value that carries no text leaves the field as it was; clearing a field takes an empty
    // string.
    if (const cString* text = TextOf(theValue))
        (MessageOf(theObject).*Set)(text->View());
}
// The body's names.
template <const cDynString& (zLibraryMsgSecondary::*Get)() const>
zAttributeValue GetBodyText(zStorable& theObject, uint16_t)
{
    zLibraryMsgSecondary* body = BodyOf(theObject);
    // An object that is not a library message body answers 0 instead of a text.
    return body ? Text((body->*Get)()) : zAttributeValue(0);
}
template <void (zLibraryMsgSecondary::*Set)(std::string_view)>
void SetBodyText(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    zLibraryMsgSecondary* body = BodyOf(theObject);
    if (const cString* text = TextOf(theValue); body && text)
        (body->*Set)(text->View());
}

zAttributeValue GetDownloads(zStorable& theObject, uint16_t) { return MessageOf(theObject).GetDownloads(); }
zAttributeValue GetFileDate(zStorable& theObject, uint16_t)
{
    return const_cast<cTimeStamp*>(&MessageOf(theObject).GetFileDate());
}
zAttributeValue GetDateLastDown(zStorable& theObject, uint16_t)
{
    return const_cast<cTimeStamp*>(&MessageOf(theObject).GetDateLastDownloaded());
}
zAttributeValue GetPrice(zStorable& theObject, uint16_t) { return int32_t(MessageOf(theObject).GetDownloadPrice()); }
void SetPrice(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    // The 16 bits are taken as signed, so 0xFFFF is stored as -1; GetPrice widens with the sign
    // and gives -1 back.
    MessageOf(theObject).SetDownloadPrice(int16_t(theValue.GetUShort()));
}
zAttributeValue GetDownloaded(zStorable& theObject, uint16_t)
{
    // True as soon as a directory is noted. QueueDownload notes it before any file is written, so
    // this does not tell whether the saving succeeded; kSaved does.
    return !MessageOf(theObject).GetDownloadDirectory().IsEmpty();
}
zAttributeValue GetExpanded(zStorable& theObject, uint16_t)
{
    // Reports the choice made when the download was queued, not the result of the saving.
    return MessageOf(theObject).HasLibFlag(zLibraryMsg::kSaveFiles);
}
zAttributeValue GetCopyOnSend(zStorable& theObject, uint16_t)
{
    return MessageOf(theObject).HasLibFlag(zLibraryMsg::kCopyOnSend);
}
void SetCopyOnSend(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    MessageOf(theObject).SetLibFlag(zLibraryMsg::kCopyOnSend, theValue.IsTrue());
}
zAttributeValue GetCompressed(zStorable& theObject, uint16_t)
{
    zLibraryMsgSecondary* body = BodyOf(theObject);
    return body ? body->GetCompressedSize() : 0u;
}
zAttributeValue GetUncompressed(zStorable& theObject, uint16_t)
{
    zLibraryMsgSecondary* body = BodyOf(theObject);
    return body ? body->GetUncompressedSize() : 0u;
}
zAttributeValue GetDownloadTime(zStorable& theObject, uint16_t)
{
    zLibraryMsgSecondary* body = BodyOf(theObject);
    return body ? Text(body->GetDownloadTime()) : zAttributeValue(0);
}
zAttributeValue GetTask(zStorable& theObject, uint16_t)
{
    return const_cast<zOID*>(&MessageOf(theObject).GetPendingTaskzOID());
}

constexpr auto kItem = zAttributeList::OnItem;
constexpr auto kBody = zAttributeList::OnSecondary;
// Rows with this setter cannot be changed by attribute; their values change only through the
// methods of the two classes.
constexpr zAttributeSetter kReadOnly = &zItem::ErrorSetAccessor;

// A row's OnItem or OnSecondary must agree with the cast in its accessors: MessageOf for the item,
// BodyOf for the body. Requirements, purchase information and registration benefits use the body's
// general property accessors, and zLibraryMsgSecondary::Linearize writes no field of its own for
// them.
const zAttributeList::Row kRows[] = {
    {aidLibMsgDownloads, "", Type::kInteger, kItem, GetDownloads, kReadOnly},
    {aidLibMsgVersion, "", Type::kText, kItem, GetText<&zLibraryMsg::GetVersion>, SetText<&zLibraryMsg::SetVersion>},
    {aidLibMsgRating, "", Type::kText, kItem, GetText<&zLibraryMsg::GetRating>, SetText<&zLibraryMsg::SetRating>},
    {aidLibMsgAuthor, "", Type::kText, kItem, GetText<&zLibraryMsg::GetAuthor>, SetText<&zLibraryMsg::SetAuthor>},
    {aidLibMsgSource, "", Type::kText, kItem, GetText<&zLibraryMsg::GetSource>, SetText<&zLibraryMsg::SetSource>},
    {aidLibMsgFileDate, "", Type::kDateTime, kItem, GetFileDate, kReadOnly},
    {aidLibMsgFileFormat, "", Type::kText, kItem, GetText<&zLibraryMsg::GetFileFormat>,
     SetText<&zLibraryMsg::SetFileFormat>},
    {aidLibMsgFileType, "", Type::kText, kItem, GetText<&zLibraryMsg::GetFileType>, SetText<&zLibraryMsg::SetFileType>},
    {aidLibMsgSynopsis, "", Type::kText, kItem, GetText<&zLibraryMsg::GetSynopsis>, SetText<&zLibraryMsg::SetSynopsis>},
    {aidLibMsgDateLastDown, "", Type::kDateTime, kItem, GetDateLastDown, kReadOnly},
    {aidLibMsgDownloadPrice, "", Type::kInteger, kItem, GetPrice, SetPrice},
    {aidLibMsgDownloaded, "", Type::kBoolean, kItem, GetDownloaded, kReadOnly},
    {aidLibMsgExpanded, "", Type::kBoolean, kItem, GetExpanded, kReadOnly},
    {aidLibMsgCopyOnSend, "", Type::kBoolean, kItem, GetCopyOnSend, SetCopyOnSend},
    {aidLibMsgRunFileName, "", Type::kText, kBody, GetBodyText<&zLibraryMsgSecondary::GetRunFileName>,
     SetBodyText<&zLibraryMsgSecondary::SetRunFileName>},
    {aidLibMsgReadFileName, "", Type::kText, kBody, GetBodyText<&zLibraryMsgSecondary::GetReadFileName>,
     SetBodyText<&zLibraryMsgSecondary::SetReadFileName>},
    {aidLibMsgDownloadName, "", Type::kText, kBody, GetBodyText<&zLibraryMsgSecondary::GetDownloadName>,
     SetBodyText<&zLibraryMsgSecondary::SetDownloadName>},
    {aidLibMsgCompressedSize, "", Type::kNumber, kBody, GetCompressed, kReadOnly},
    {aidLibMsgUncompressedSize, "", Type::kNumber, kBody, GetUncompressed, kReadOnly},
    {aidLibMsgDownloadTime, "", Type::kText, kBody, GetDownloadTime, kReadOnly},
    {aidLibMsgRequirements, "", Type::kText, kBody, &zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter},
    {aidLibMsgPurchaseInfo, "", Type::kText, kBody, &zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter},
    {aidLibMsgRegistrationBenefits, "", Type::kText, kBody, &zItemSecondary::PropertyGetter,
     &zItemSecondary::PropertySetter},
    {aidLibMsgTaskzOID, "", Type::kzOID, kItem, GetTask, kReadOnly},
};

} // namespace

zLibraryMsg::zLibraryMsg(uint16_t theCatalog) : zDocument(kClassID, theCatalog) {}

zLibraryMsg::zLibraryMsg(zDecompressor& theSource) : zDocument(theSource)
{
    myDownloads = theSource.ReadUShort();
    theSource.ReadString(myVersion);
    theSource.ReadString(myRating);
    theSource.ReadString(myAuthor);
    theSource.ReadString(mySource);
    myFileDate.SetValue(theSource.ReadULong());
    theSource.ReadString(myFileFormat);
    theSource.ReadString(myFileType);
    theSource.ReadString(mySynopsis);
    myDownloadPrice = int16_t(theSource.ReadUShort());
    myDateLastDownloaded.SetValue(theSource.ReadULong());
    // A message from the service ends here. The local fields keep their defaults (no directory,
    // null ids, no flags, no kept files) until CopyStateTo fills them from the stored copy.
    if (theSource.IsWireForm())
        return;
    theSource.ReadString(myDownloadDirectory);
    theSource.ReadzOID(myTargetFolderzOID);
    myLibFlags = theSource.ReadUShort();
    theSource.ReadzOID(myPendingTaskzOID);
    theSource.ReadObjectList(myOriginalFiles);
}

void zLibraryMsg::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zLibraryMsg>, kClassID, zDBConstructors::Origin::FromService);
    RegisterStorableClass(zReadTransferable<zLibraryMsgSecondary>, zLibraryMsgSecondary::kClassID,
                          zDBConstructors::Origin::FromService);
    // The two class tests go with the two kinds of rows, the first for the message and the second
    // for its body.
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zLibraryMsg>, &IsAccessorClass<zLibraryMsgSecondary>);
}

zOID zLibraryMsg::Create(uint16_t theCatalog, const zOID& theTargetFolder, bool theWithBody)
{
    auto message = std::make_unique<zLibraryMsg>(theCatalog);
    message->myTargetFolderzOID = theTargetFolder;
    message->myRating = cDynString::FromResource(kTexts, 0);
    message->myLibFlags = kDraft;
    // Ownership passes to the store here, so the message is reached through its id from now on.
    // Without a body the creator function is null.
    const zOID made = Enter(std::move(message), theWithBody ? &zLibraryMsgSecondary::CreateNew : nullptr);
    zItemLocker locker(made);
    auto* created = locker.GetPtrAs<zLibraryMsg>();
    if (!created)
        return zOID();
    created->SetDesignID(kLibraryDesign);
    created->SetForceFilePods(false);
    created->SetStateFlags(kChanged, true);
    return made;
}

void zLibraryMsg::Linearize(zLinearizer& theLinearizer)
{
    zDocument::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myDownloads);
    theLinearizer.WriteString(myVersion.View());
    theLinearizer.WriteString(myRating.View());
    theLinearizer.WriteString(myAuthor.View());
    theLinearizer.WriteString(mySource.View());
    theLinearizer.WriteULong(myFileDate.GetValue());
    theLinearizer.WriteString(myFileFormat.View());
    theLinearizer.WriteString(myFileType.View());
    theLinearizer.WriteString(mySynopsis.View());
    theLinearizer.WriteShort(myDownloadPrice);
    theLinearizer.WriteULong(myDateLastDownloaded.GetValue());
    // The rest is state of this machine, such as a directory path and a task id, and stays out of
    // what is sent. The constructor stops at the same point; moving one without the other would
    // shift every later read.
    if (theLinearizer.IsWireForm())
        return;
    theLinearizer.WriteString(myDownloadDirectory.View());
    theLinearizer.WritezOID(myTargetFolderzOID);
    theLinearizer.WriteUShort(myLibFlags);
    theLinearizer.WritezOID(myPendingTaskzOID);
    theLinearizer.WriteObjectList(myOriginalFiles);
}

const cDynString& zLibraryMsg::GetKindName() const
{
    static const cDynString theName("Library Message");
    return theName;
}

void zLibraryMsg::CopyStateTo(zStorable& theOther) const
{
    zDocument::CopyStateTo(theOther);
    // An object of another class gets the document's state only.
    auto* other = dynamic_cast<zLibraryMsg*>(&theOther);
    if (!other)
        return;
    // These are the five fields that the wire form leaves out. A new store-only field has to be
    // added here, in the constructor and in Linearize, or it is lost when a fresh copy arrives.
    // The count of pending writes, the lock and the retrieve task belong to a running save and are
    // not carried over.
    other->myDownloadDirectory = myDownloadDirectory;
    other->myTargetFolderzOID = myTargetFolderzOID;
    other->myLibFlags = myLibFlags;
    other->myPendingTaskzOID = myPendingTaskzOID;
    // The entries are cloned because each list owns its own; the target's earlier entries go
    // first, so that none appear twice.
    other->myOriginalFiles.DeleteAll();
    for (uint16_t at = 0; at < myOriginalFiles.GetCount(); ++at)
        other->myOriginalFiles.Append(
            std::make_unique<zAttachmentFileSpec>(*static_cast<const zAttachmentFileSpec*>(myOriginalFiles.GetAt(at))));
}

void zLibraryMsg::BeforeDelete()
{
    if (myPendingTaskzOID.IsNull())
        return;
    const zOID task = myPendingTaskzOID;
    // Cleared before the removal, so that whatever looks at the message meanwhile finds no pending
    // task.
    myPendingTaskzOID = zOID();
    RemoveFromItsTaskList(task);
}

void zLibraryMsg::FilterCommands(cObjectList& theCommands)
{
    // Runs from the end, so removing an entry does not shift those still to be visited.
    for (int32_t at = theCommands.GetCount() - 1; at >= 0; --at) {
        auto* command = dynamic_cast<zCmdId*>(theCommands.GetAt(at));
        // A Download command whose third word is already 1 has been through here and is left
        // alone.
        if (!command || command->GetBase() != kCmdDownload || command->GetThirdWord() == 1)
            continue;
        // RemoveAt hands the command over, so it has to be deleted here. The document's filter
        // runs afterwards and sees the list without it.
        if (myFilesPending != 0)
            delete theCommands.RemoveAt(at);
        else
            command->SetThirdWord(1);
    }
    zDocument::FilterCommands(theCommands);
}

void zLibraryMsg::Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags)
{
    // Only the two lowest bits are replaced and the other flags pass through: 0x0013 becomes
    // 0x0012 for a draft and 0x0011 for any other message. In editorial mode the caller's bits
    // stand.
    if (zEditInit::GetEditorialModeFlag() == 0)
        theFlags = uint16_t((theFlags & ~0x0003u) | (IsDraft() ? 2 : 1));
    zDocument::Inspect(theX, theY, theDesign, theFlags);
}

int16_t zLibraryMsg::GetSurcharge(uint16_t theLevel) const
{
    return theLevel == 3 ? myDownloadPrice : zDocument::GetSurcharge(theLevel);
}

int32_t zLibraryMsg::GetSurchargeFlags() const
{
    // Goes through GetSurcharge, so the flag follows the download price; a price of zero or below
    // does not add it.
    return zDocument::GetSurchargeFlags() | (GetSurcharge(3) > 0 ? 0x0800 : 0);
}

// A failure is passed to the retrieve task at once, a success only when it is the last write. With
// three writes ending as written, failed, written, the count goes 3, 2, 1, 0 and the task is told
// twice: at the failure and at the end. kSaved stays off then, because kNotAllSaved was set on the
// way.
uint16_t zLibraryMsg::HandleOutcome(uint16_t theCode, cObject* theObject)
{
    if (theCode != kFileWritten && theCode != kFileNotWritten)
        return zDocument::HandleOutcome(theCode, theObject);
    bool isReported = false;
    if (theCode == kFileNotWritten) {
        myLibFlags |= kNotAllSaved;
        // Marked here because the early return below skips the rest. A write that fails to start
        // was never counted, since SaveDownloadedFiles raises the count only after a successful
        // start; counting it down would end the save while other files are still being written.
        SetStateFlags(kChanged, true);
        // A write that could not start while the save starts the others: the save itself reports.
        if (myIsStartingSaves)
            return zDocument::HandleOutcome(theCode, theObject);
        isReported = true;
    }
    // The test for zero comes first because the count is unsigned and would wrap to 65535 on an
    // outcome that was not counted.
    if (myFilesPending != 0 && --myFilesPending == 0) {
        if (!HasLibFlag(kNotAllSaved)) {
            myLibFlags |= kSaved;
            SetStateFlags(kChanged, true);
            TellViewers();
        }
        isReported = true;
    }
    // The answer is kept in a local because the lock may be released before the return.
    const uint16_t answer = zDocument::HandleOutcome(theCode, theObject);
    if (isReported && !myRetrieveTaskzOID.IsNull()) {
        zItemLocker task(myRetrieveTaskzOID);
        if (auto* retrieve = task.GetPtrAs<zSMTask>())
            retrieve->OnWaitDone(theCode, nullptr);
    }
    // Last: the message may leave the cache once nothing keeps it.
    if (myFilesPending == 0)
        myLocker.Unlock();
    // Nothing after the unlock may touch a member, so only the local is used.
    return answer;
}

void zLibraryMsg::SetDownloads(uint16_t theCount)
{
    myDownloads = theCount;
    SetStateFlags(kChanged, true);
}

void zLibraryMsg::SetFileDate(const cTimeStamp& theDate)
{
    myFileDate = theDate;
    SetStateFlags(kChanged, true);
}

void zLibraryMsg::SetDateLastDownloaded(const cTimeStamp& theDate)
{
    myDateLastDownloaded = theDate;
    SetStateFlags(kChanged, true);
}

void zLibraryMsg::SetDownloadPrice(int16_t thePrice)
{
    myDownloadPrice = thePrice;
    SetStateFlags(kChanged, true);
}

void zLibraryMsg::SetLibFlag(uint16_t theFlag, bool theOn)
{
    // theFlag may hold several bits at once. The message is marked changed even when the bits
    // already had that value.
    myLibFlags = uint16_t(theOn ? myLibFlags | theFlag : myLibFlags & ~theFlag);
    SetStateFlags(kChanged, true);
}

void zLibraryMsg::SetText(cDynString& theField, std::string_view theText)
{
    theField = theText;
    SetStateFlags(kChanged, true);
}

void zLibraryMsg::TellViewers() { zRegistrar::NotifyItemChanged(GetzOID(), kPrimaryIndex); }

void zLibraryMsg::SetPendingTaskzOID(const zOID& theTask)
{
    myPendingTaskzOID = theTask;
    SetStateFlags(kChanged, true);
}

void zLibraryMsg::CancelPendingTask(bool theKeep)
{
    // Only the call that made the message busy ends that state, so a caller that was already
    // changing it is not cut short.
    const bool isChanging = SetBusy();
    const zOID task = myPendingTaskzOID;
    if (!theKeep && !task.IsNull())
        RemoveFromItsTaskList(task);
    // The id is forgotten in both cases; theKeep decides only whether the task stays in its list.
    SetPendingTaskzOID(zOID());
    if (isChanging)
        ClearBusy();
}

void zLibraryMsg::CancelSend(bool theToDrafts)
{
    if (myPendingTaskzOID.IsNull())
        return;
    const zOID task = myPendingTaskzOID;
    // The field is cleared first, so GiveUpSend gets the id from the local copy.
    SetPendingTaskzOID(zOID());
    const bool isChanging = SetBusy();
    if (theToDrafts)
        SetLibFlag(kDraft, true);
    GiveUpSend(GetzOID(), task, theToDrafts);
    if (isChanging)
        ClearBusy();
}

void zLibraryMsg::PurgeFilePods()
{
    // Part 0 means that there is no file pod, and then the flags are left untouched as well.
    const uint16_t first = FindFilePod();
    if (first == 0)
        return;
    // Part numbers may have gaps, so each one is looked up before it is deleted.
    for (uint16_t part = first; part <= GetLastPart(); ++part)
        if (GetzOID().IsAvailable(part))
            GetzOID().DeletePartFromStore(part);
    ChangeFlags(kContent800Held, false);
    SetStateFlags(kChanged, true);
}

void zLibraryMsg::RelocateAttachments()
{
    auto list = GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    if (!list)
        return;
    const bool isChanging = !IsBusy() && SetBusy();
    const std::filesystem::path prefix(myDownloadDirectory.Std());
    // The kept list is replaced, not extended. Calling this twice without RestoreAttachments
    // between would keep the saved paths as if they were the received ones; QueueDownload restores
    // first for that reason.
    myOriginalFiles.DeleteAll();
    // The loop has no step of its own: deleting an entry brings up the next one, and only the path
    // that keeps the entry calls Next.
    for (list->First(); !list->IsDone();) {
        auto* spec = static_cast<zAttachmentFileSpec*>(list->GetCurrent());
        // Copied before anything is changed, so the kept list also holds the entries dropped below
        // and their original paths.
        myOriginalFiles.Append(std::make_unique<zAttachmentFileSpec>(*spec));
        // Files flagged as walked entries leave the visible list, while directories with that flag
        // stay and get a new path.
        if ((spec->GetFlags() & kWalkedEntry) != 0 && !spec->IsDirectory()) {
            list->DeleteCurrent();
            continue;
        }
        // Only the entry's own name is taken: the saved copy lies in the download directory.
        spec->SetPath((prefix / spec->GetNameString().Std()).string());
        list->Next();
    }
    // The copies of the files as received are the item's own: it is written with them.
    SetStateFlags(kMarkChanged, true);
    // The list was edited in place, past any attribute setter, so the body has to be marked by
    // hand.
    zItemLocker body(GetzOID(), kSecondaryIndex);
    if (zStorable* record = body.GetPtr())
        record->SetStateFlags(kMarkChanged, true);
    Commit();
    if (isChanging)
        ClearBusy();
}

void zLibraryMsg::RestoreAttachments()
{
    // No kept files means that the list was not relocated or is already restored, so repeated
    // calls do nothing.
    if (myOriginalFiles.GetCount() == 0)
        return;
    // With no attached list at all, the attribute is set once to get one. If there is still none,
    // the method leaves with the kept files intact for a later try.
    if (!GetAttribute(aidFileNames).TakeObject<zPointerListIterator>())
        SetAttribute(zAttributeValue(0), aidFileNames);
    auto list = GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    if (!list)
        return;
    list->DeleteAll();
    // Entries are moved, not copied: taken from the front and inserted at the end, so a, b, c stay
    // in that order. The kept list ends up empty, which is what makes the next call return early.
    while (myOriginalFiles.GetCount() != 0) {
        list->ToEnd();
        list->Insert(myOriginalFiles.RemoveAt(0));
    }
    SetStateFlags(kChanged, true);
    zItemLocker body(GetzOID(), kSecondaryIndex);
    if (zStorable* record = body.GetPtr())
        record->SetStateFlags(kMarkChanged, true);
}

zLibraryMsgSecondary::zLibraryMsgSecondary(zDecompressor& theSource) : zDocumentSecondary(theSource)
{
    // There is no wire form test here: all five fields travel in both forms. The time estimate is
    // not stored and is worked out again on demand.
    theSource.ReadString(myRunFileName);
    theSource.ReadString(myReadFileName);
    theSource.ReadString(myDownloadName);
    myCompressedSize = theSource.ReadULong();
    myUncompressedSize = theSource.ReadULong();
}

zOID zLibraryMsgSecondary::CreateNew(const zOID& theMessage)
{
    return EnterNew(std::make_unique<zLibraryMsgSecondary>(theMessage));
}

void zLibraryMsgSecondary::Linearize(zLinearizer& theLinearizer)
{
    zDocumentSecondary::Linearize(theLinearizer);
    theLinearizer.WriteString(myRunFileName.View());
    theLinearizer.WriteString(myReadFileName.View());
    theLinearizer.WriteString(myDownloadName.View());
    theLinearizer.WriteULong(myCompressedSize);
    theLinearizer.WriteULong(myUncompressedSize);
}

void zLibraryMsgSecondary::MarkChanged() { SetStateFlags(kMarkChanged, true); }

void zLibraryMsgSecondary::SetRunFileName(std::string_view theName)
{
    // Stored as given. ConfinedDownloadedFile checks the name when the file is to be opened, so
    // any other use of it as a path needs the same check.
    myRunFileName = theName;
    MarkChanged();
}

void zLibraryMsgSecondary::SetReadFileName(std::string_view theName)
{
    myReadFileName = theName;
    MarkChanged();
}

void zLibraryMsgSecondary::SetDownloadName(std::string_view theName)
{
    // Kept unshortened; MakeOwnSubdirectory reduces it to at most 8 letters and digits when it
    // needs a directory name.
    myDownloadName = theName;
    MarkChanged();
}

void zLibraryMsgSecondary::SetCompressedSize(uint32_t theSize)
{
    myCompressedSize = theSize;
    // The estimate depends on this size, so the cached text is dropped. SetUncompressedSize has no
    // need to do so.
    myHasEstimate = false;
    MarkChanged();
}

void zLibraryMsgSecondary::SetUncompressedSize(uint32_t theSize)
{
    myUncompressedSize = theSize;
    MarkChanged();
}

const cDynString& zLibraryMsgSecondary::GetDownloadTime()
{
    // The line speed is read from the settings only when the text is made, and the text is then
    // kept until the compressed size is set again.
    if (!myHasEstimate) {
        myDownloadTimeText = EstimateDownloadTime(myCompressedSize, cCommSettings().GetRecord().mySpeed);
        myHasEstimate = true;
    }
    return myDownloadTimeText;
}

cDynString zLibraryMsgSecondary::EstimateDownloadTime(uint32_t theCompressedSize, std::string_view theSpeed)
{
    uint32_t speed = 0;
    // Only leading digits count: "28800 bps" gives 28800, and a text that starts with a letter
    // gives 0.
    for (char c : theSpeed) {
        if (c < '0' || c > '9')
            break;
        speed = speed * 10 + uint32_t(c - '0');
    }
    // Bits per second become bytes per minute: 28800 * 60 / 8 = 216000.
    const uint32_t perMinute = (speed * 60u) >> 3;
    // Also guards the division below. It catches an empty speed text, one without leading digits,
    // and a speed of 0.
    if (perMinute == 0)
        return cDynString::FromResource(zLibraryMsg::kTexts, 1);
    // Rounds up: 500000 bytes at 216000 a minute are 2 full minutes and a rest of 68000, so 3.
    // Testing the remainder avoids a sum that could overflow 32 bits for a very large size. A size
    // of 0 gives 0 minutes and takes the plural text.
    const uint32_t minutes = theCompressedSize / perMinute + (theCompressedSize % perMinute != 0 ? 1 : 0);
    if (minutes == 1)
        return cDynString::FromResource(zLibraryMsg::kTexts, 2);
    cDynString text = cDynString::FromResource(zLibraryMsg::kTexts, 3);
    text.ReplaceArgument(1, std::to_string(minutes));
    return text;
}
