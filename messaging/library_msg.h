#pragma once
// zLibraryMsg: one package of a file library, a document that describes the package (version,
// rating, author, source, file date, format, type, synopsis, price) and carries its files as file
// pods. Downloaded, it saves those files into the directory the user chose; contributed, it is a
// draft that Send uploads into a library's upload folder. Its body is zLibraryMsgSecondary.
//
// Stored form after the document's: downloads (16), version, rating, author, source (strings),
// file date (32), file format, file type, synopsis (strings), download price (16, signed), date
// last downloaded (32); in the store form only: download directory (string), target folder
// (zOID), library flags (16), pending task (zOID), kept attachment list (object list). The price
// comes before the date last downloaded.

#include "documents/document.h"
#include "items/attachment_file_spec.h"
#include "items/item_locker.h"
#include "platform/frame/time_stamp.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

class cObject;

class zLibraryMsg : public zDocument {
    OV_CLASS(zLibraryMsg, zDocument)

    static constexpr uint16_t kClassID = 65;
    // The type word of a message made here for contribution.
    static constexpr uint16_t kContributionCatalog = 0x1010;
    static constexpr uint16_t kLibraryIcon = 11371;
    static constexpr int32_t kLibraryDesign = 20;
    // The texts of string list 9016: "Not Yet Rated", "No estimate", "About 1 minute",
    // "About %%1 minutes", the characters of a download name.
    static constexpr uint16_t kTexts = 9016;
    // Outcomes of a file's saving, as the pod expansion reports them.
    static constexpr uint16_t kFileWritten = 9047;
    static constexpr uint16_t kFileNotWritten = 9048;
    static constexpr uint16_t kCmdDownload = 8493;
    // A missing file pod.
    static constexpr uint16_t kMissingPodNotice = 13041;
    // How many numbered names are tried for the download subdirectory before the save gives up.
    static constexpr uint32_t kMaxSubdirectoryTries = 9999;

    enum LibFlags : uint16_t {
        kSaveFiles = 0x0001,
        kCopyOnSend = 0x0002,
        kOwnSubdirectory = 0x0004,
        kDraft = 0x0008,
        kSaved = 0x0010,
        kNotAllSaved = 0x0020,
    };

    explicit zLibraryMsg(uint16_t theCatalog = 4112);
    explicit zLibraryMsg(zDecompressor& theSource);

    // The message and body classes (both may come from the service) and the attributes.
    static void RegisterClass();
    // A new draft for theTargetFolder in the store, with a body when theWithBody; its id, the
    // null id when it could not be made.
    static zOID Create(uint16_t theCatalog, const zOID& theTargetFolder, bool theWithBody);

    uint32_t GetSize() const override { return sizeof(zLibraryMsg); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetIconID() const override { return kLibraryIcon; }
    const cDynString& GetKindName() const override;
    // The stored copy's local state goes to a fresh copy from the service.
    void CopyStateTo(zStorable& theOther) const override;
    // A message leaving the store takes its pending task out of its list.
    void BeforeDelete() override;
    // Download is not offered while files are being saved.
    void FilterCommands(cObjectList& theCommands) override;
    // A draft opens for editing (mode 2), any other message for reading (mode 1), except in
    // editorial mode.
    void Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags) override;
    // Level 3 (the full download) costs the download price.
    int16_t GetSurcharge(uint16_t theLevel) const override;
    int32_t GetSurchargeFlags() const override;
    // A file's saving ended (9047 written, 9048 not): counted down; the last one, or a failure,
    // goes on to the retrieve task waiting for the save.
    uint16_t HandleOutcome(uint16_t theCode, cObject* theObject) override;

    // Fields.
    uint16_t GetDownloads() const { return myDownloads; }
    void SetDownloads(uint16_t theCount);
    const cDynString& GetVersion() const { return myVersion; }
    const cDynString& GetRating() const { return myRating; }
    const cDynString& GetAuthor() const { return myAuthor; }
    const cDynString& GetSource() const { return mySource; }
    const cDynString& GetFileFormat() const { return myFileFormat; }
    const cDynString& GetFileType() const { return myFileType; }
    const cDynString& GetSynopsis() const { return mySynopsis; }
    // Each marks the message changed.
    void SetVersion(std::string_view theText) { SetText(myVersion, theText); }
    void SetRating(std::string_view theText) { SetText(myRating, theText); }
    void SetAuthor(std::string_view theText) { SetText(myAuthor, theText); }
    void SetSource(std::string_view theText) { SetText(mySource, theText); }
    void SetFileFormat(std::string_view theText) { SetText(myFileFormat, theText); }
    void SetFileType(std::string_view theText) { SetText(myFileType, theText); }
    void SetSynopsis(std::string_view theText) { SetText(mySynopsis, theText); }
    const cTimeStamp& GetFileDate() const { return myFileDate; }
    void SetFileDate(const cTimeStamp& theDate);
    const cTimeStamp& GetDateLastDownloaded() const { return myDateLastDownloaded; }
    void SetDateLastDownloaded(const cTimeStamp& theDate);
    int16_t GetDownloadPrice() const { return myDownloadPrice; }
    void SetDownloadPrice(int16_t thePrice);
    const cDynString& GetDownloadDirectory() const { return myDownloadDirectory; }
    const zOID& GetTargetFolderzOID() const { return myTargetFolderzOID; }
    uint16_t GetLibFlags() const { return myLibFlags; }
    bool HasLibFlag(uint16_t theFlag) const { return (myLibFlags & theFlag) != 0; }
    // Marks the message changed.
    void SetLibFlag(uint16_t theFlag, bool theOn);
    bool IsDraft() const { return HasLibFlag(kDraft); }
    uint16_t GetFilesPending() const { return myFilesPending; }
    const ListOfzAttachmentFileSpec& GetOriginalFiles() const { return myOriginalFiles; }

    const zOID& GetPendingTaskzOID() const { return myPendingTaskzOID; }
    bool HasPendingTask() const { return !myPendingTaskzOID.IsNull(); }
    // Marks the message changed.
    void SetPendingTaskzOID(const zOID& theTask);
    // Forgets the pending task; unless theKeep, the task is taken out of its list too.
    void CancelPendingTask(bool theKeep);
    // Gives up a queued upload: the task leaves its list and the message leaves Outgoing Mail.
    // Nothing when no task is pending; with theToDrafts the task is left alone and the message
    // goes back to Drafts as a draft.
    void CancelSend(bool theToDrafts);
    // Deletes the file pods from the first one to the last part; nothing without file pods.
    void PurgeFilePods();
    // Makes the attached list name the saved copies, keeping the list as received; and back.
    void RelocateAttachments();
    void RestoreAttachments();

    // Downloading (messaging/library_download.cpp). The Download command's window part (the
    // directory dialog and the price question) is DownloadFile; QueueDownload is what follows an
    // OK: the directory and save flag noted, the message in Downloads, a retrieve task first in the
    // Task List. Its id, the null id when none was made.
    void DownloadFile(cObject* theParent);
    zOID QueueDownload(std::string_view theDirectory, bool theSaveFiles);
    // The retrieve task theTask fetched the message whole: its files are written into the
    // download directory (an own subdirectory for several files, or for one whose name is taken).
    void SaveDownloadedFiles(const zOID& theTask);
    // Delete All: the attached files under their names in the download directory (never a link,
    // never a name that is not a plain file name), then the subdirectory the save made, when it is
    // empty then. Nothing when no directory is noted.
    void DeleteDownloadedFiles();
    // Run and Read Me: the run file (or read file) named by the body, when it is a plain name of a
    // file that lies in the download directory; started (or opened) through the desktop's opener.
    // 1 when started.
    uint16_t RunFile();
    uint16_t ReadFile();
    // The List Files dialog (the window part).
    void ListFiles(cObject* theParent);

    // Contributing (messaging/library_contribute.cpp). Send queues the upload: the download name
    // from the title, the run file's date, the total size, out of Drafts into Outgoing Mail, the
    // file pods dropped (the upload sends the files from disk), the task last in the Task List.
    void Send();
    // The upload task ended; theStatus 1 is success.
    void OnUploadFinished(uint16_t theStatus);
    // The download name Send makes from a title: its letters and digits, at most 7, upper case.
    static cDynString MakeDownloadName(std::string_view theTitle);

    // Where the download dialog starts and the opener the commands use; the shell installs the
    // opener (the desktop's), tests one of their own.
    using Opener = uint32_t (*)(const std::filesystem::path& theFile);
    static void SetOpener(Opener theOpener);

private:
    void SetText(cDynString& theField, std::string_view theText);
    void TellViewers();
    // The path of a body-named file inside the download directory; empty when the name is not a
    // plain file name or the file is not a regular file there.
    std::filesystem::path ConfinedDownloadedFile(uint16_t theAttribute);
    // The subdirectory for a save (created here), or empty after it could not be made.
    cDynString MakeOwnSubdirectory();

    uint16_t myDownloads = 0;
    cDynString myVersion;
    cDynString myRating;
    cDynString myAuthor;
    cDynString mySource;
    cTimeStamp myFileDate;
    cDynString myFileFormat;
    cDynString myFileType;
    cDynString mySynopsis;
    cTimeStamp myDateLastDownloaded;
    int16_t myDownloadPrice = 0;
    cDynString myDownloadDirectory;
    zOID myTargetFolderzOID;
    uint16_t myLibFlags = 0;
    uint16_t myFilesPending = 0;
    bool myIsStartingSaves = false;
    zItemLocker myLocker;
    zOID myRetrieveTaskzOID;
    zOID myPendingTaskzOID;
    ListOfzAttachmentFileSpec myOriginalFiles;
};
