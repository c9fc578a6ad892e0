// zLibraryMsg: downloading the package files, deleting them, and opening the run and read-me
// files. Names that come with the message (the attached files' names, the download name, the run
// and read-me names) never choose or leave the directory the user chose.

#include "messaging/library_msg.h"

#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "messaging/library_msg_secondary.h"
#include "platform/core/confined_name.h"
#include "platform/core/process.h"
#include "tasks/replicate_task.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"

#include <cctype>
#include <memory>
#include <system_error>

namespace {

namespace fs = std::filesystem;

uint32_t DesktopOpener(const fs::path& theFile) { return cProcess::ShellExecute(theFile); }

zLibraryMsg::Opener& TheOpener()
{
    static zLibraryMsg::Opener theOpener = &DesktopOpener;
    return theOpener;
}

// The download name as a directory name: its letters and digits, at most 8; a fixed name when
// none is left.
std::string SubdirectoryName(std::string_view theDownloadName)
{
    std::string name;
    for (char c : theDownloadName)
        if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 8)
            name += c;
    return name.empty() ? std::string("DOWNLOAD") : name;
}

// Makes theDirectory unless something of that name exists: 1 made, 0 taken, -1 failed otherwise.
int MakeFreshDirectory(const fs::path& theDirectory)
{
    std::error_code error;
    if (fs::exists(fs::symlink_status(theDirectory, error)))
        return 0;
    if (fs::create_directory(theDirectory, error))
        return 1;
    return error == std::errc::file_exists ? 0 : -1;
}

// A plain file (not a link) named theName in theDirectory, or empty.
fs::path PlainFileIn(const fs::path& theDirectory, std::string_view theName)
{
    if (theDirectory.empty() || !IsConfinedName(theName))
        return {};
    const fs::path file = theDirectory / std::string(theName);
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(file, error)) ? file : fs::path();
}

} // namespace

void zLibraryMsg::SetOpener(Opener theOpener) { TheOpener() = theOpener ? theOpener : &DesktopOpener; }

zOID zLibraryMsg::QueueDownload(std::string_view theDirectory, bool theSaveFiles)
{
    // The save goes by the files as the service lists them, not by the last download's copies.
    RestoreAttachments();
    myDownloadDirectory = theDirectory;
    myLibFlags = uint16_t((myLibFlags & ~(kSaved | kNotAllSaved | kSaveFiles)) | (theSaveFiles ? kSaveFiles : 0));
    SetStateFlags(kChanged, true);
    TellViewers();
    {
        zItemLocker downloads(kDownloadsFolderzOID);
        if (auto* folder = downloads.GetPtrAs<zFolder>())
            folder->AddChild(GetzOID(), kNullzOID, 1);
    }
    const zOID task = zSMReplicateTask::Create(GetzOID(), 0x0FC0, 0, false, uint16_t(GetSurcharge(3)));
    if (task.IsNull())
        return task;
    SetPendingTaskzOID(task);
    zItemLocker list(kTaskManagerzOID);
    if (auto* manager = list.GetPtrAs<zSMTaskManager>())
        manager->AddTask(task, true, true);
    return task;
}

cDynString zLibraryMsg::MakeOwnSubdirectory()
{
    std::string downloadName;
    {
        zItemLocker body(GetzOID(), kSecondaryIndex);
        if (auto* secondary = body.GetPtrAs<zLibraryMsgSecondary>())
            downloadName = secondary->GetDownloadName().Std();
    }
    const fs::path parent(myDownloadDirectory.Std());
    const std::string name = SubdirectoryName(downloadName);
    int made = MakeFreshDirectory(parent / name);
    size_t kept = name.size();
    // Numbered names keep within 8 characters by giving up letters of the name.
    for (uint32_t counter = 1; made == 0 && counter <= kMaxSubdirectoryTries; ++counter) {
        const std::string digits = std::to_string(counter);
        while (kept > 0 && kept + digits.size() > 8)
            --kept;
        made = MakeFreshDirectory(parent / (name.substr(0, kept) + digits));
        if (made == 1)
            return cDynString((parent / (name.substr(0, kept) + digits)).string());
    }
    if (made == 1)
        return cDynString((parent / name).string());
    return cDynString();
}

void zLibraryMsg::SaveDownloadedFiles(const zOID& theTask)
{
    myRetrieveTaskzOID = theTask;
    if (!HasLibFlag(kSaveFiles) || myFilesPending != 0) {
        SetPendingTaskzOID(zOID());
        return;
    }
    myLibFlags = uint16_t((myLibFlags | kOwnSubdirectory) & ~(kSaved | kNotAllSaved));
    auto list = GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    const uint16_t count = list ? list->GetCount() : 0;
    if (count == 1) {
        auto* only = static_cast<zAttachmentFileSpec*>(list->GetList().GetAt(0));
        if (!only->IsDirectory()) {
            std::error_code error;
            const fs::path target = fs::path(myDownloadDirectory.Std()) / only->GetNameString().Std();
            const bool isTaken = IsConfinedName(only->GetNameString().View()) && fs::exists(fs::symlink_status(target, error));
            SetLibFlag(kOwnSubdirectory, isTaken);
        }
    }
    bool isFailed = false;
    if (HasLibFlag(kOwnSubdirectory)) {
        const cDynString subdirectory = MakeOwnSubdirectory();
        if (subdirectory.IsEmpty())
            isFailed = true;
        else
            myDownloadDirectory = subdirectory;
    }
    // Writes that fail to start report at once; they only mark the failure while the rest start.
    myIsStartingSaves = true;
    for (uint16_t at = 0; !isFailed && list && at < count; ++at) {
        auto* spec = static_cast<zAttachmentFileSpec*>(list->GetList().GetAt(at));
        spec->SetText(myDownloadDirectory.View());
        zAttachmentFileSpec target(*spec);
        bool isStarted = false;
        try {
            // The entry's own name only, confined to the directory; a name that is no plain file
            // name is refused by the export.
            target.SetPath(ConfineName(cFileSpec(myDownloadDirectory.View()), spec->GetNameString().View()).GetFullPath().View());
            isStarted = ExportFileSpec(target);
        } catch (const std::exception&) {
            isStarted = false;
        }
        if (isStarted)
            ++myFilesPending;
        else
            myLibFlags |= kNotAllSaved;
    }
    myIsStartingSaves = false;
    if (isFailed)
        myLibFlags |= kNotAllSaved;
    SetStateFlags(kChanged, true);
    zItemLocker body(GetzOID(), kSecondaryIndex);
    if (zStorable* record = body.GetPtr())
        record->SetStateFlags(kMarkChanged, true);
    SetPendingTaskzOID(zOID());
    if (myFilesPending != 0) {
        myLocker.Lock(GetzOID(), kPrimaryIndex);
        TellViewers();
        return;
    }
    // Nothing is being written: the save is over now.
    if (!HasLibFlag(kNotAllSaved))
        myLibFlags |= kSaved;
    TellViewers();
    zItemLocker task(myRetrieveTaskzOID);
    if (auto* retrieve = task.GetPtrAs<zSMTask>())
        retrieve->OnWaitDone(HasLibFlag(kNotAllSaved) ? kFileNotWritten : kFileWritten, nullptr);
}

void zLibraryMsg::DeleteDownloadedFiles()
{
    if (myDownloadDirectory.IsEmpty())
        return;
    const fs::path directory(myDownloadDirectory.Std());
    myDownloadDirectory = cDynString();
    // The saved copies go: the list names the package files again, by the names they were saved
    // under.
    RestoreAttachments();
    if (auto list = GetAttribute(aidFileNames).TakeObject<zPointerListIterator>())
        for (list->First(); !list->IsDone(); list->Next()) {
            const fs::path file = PlainFileIn(directory, static_cast<zAttachmentFileSpec*>(list->GetCurrent())->GetNameString().View());
            std::error_code error;
            if (!file.empty())
                fs::remove(file, error);
        }
    // The subdirectory the save made goes when nothing else is left in it.
    if (HasLibFlag(kOwnSubdirectory)) {
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(directory, error)))
            fs::remove(directory, error);
    }
    myLibFlags &= uint16_t(~kSaved);
    SetStateFlags(kChanged, true);
    TellViewers();
}

fs::path zLibraryMsg::ConfinedDownloadedFile(uint16_t theAttribute)
{
    zItemLocker body(GetzOID(), kSecondaryIndex);
    auto* secondary = body.GetPtrAs<zLibraryMsgSecondary>();
    if (!secondary)
        return {};
    const cDynString& name = theAttribute == aidLibMsgRunFileName ? secondary->GetRunFileName() : secondary->GetReadFileName();
    return PlainFileIn(fs::path(myDownloadDirectory.Std()), name.View());
}

uint16_t zLibraryMsg::RunFile()
{
    // The package's program is handed to the desktop's opener like any document: the client never
    // starts downloaded code itself.
    const fs::path file = ConfinedDownloadedFile(aidLibMsgRunFileName);
    return !file.empty() && TheOpener()(file) >= 32 ? 1 : 0;
}

uint16_t zLibraryMsg::ReadFile()
{
    const fs::path file = ConfinedDownloadedFile(aidLibMsgReadFileName);
    return !file.empty() && TheOpener()(file) >= 32 ? 1 : 0;
}
