#pragma once
// zPod: one numbered content part of an item (part 3 and up), a blob of bytes stored apart from the
// item's own record: inside the pod's record while it stays below the in-memory threshold of its
// id's kind, in a pod file of its own in the store's data directory above it. Content is read and
// written only through zPodReader and zPodWriter, which get their streams from the pod's reader
// registry: a file pod has at most one read-write stream, shared by its writer and every reader
// while the writer is open, each handle keeping its own position.
//
// Store form, after the storable part: the 14-byte information record (store/pod_info.h), then
// either the content bytes (in memory, state bit 0x8000; as many as the content size) or the pod
// file's name as a string. The wire form stops after the information record.
//
// Pod file: the content bytes from offset 0, no header. Its name comes from the zOID and part
// number (MakeFileName); a name read from a record is taken only when it has that shape.

#include "items/storable.h"
#include "platform/core/file_spec.h"
#include "store/pod_info.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class cFileStream;
class cMemoryStream;
class zPodFileStream;
class cStream;
class zHookedStream;
class zCompressChore;

class zPod : public zStorable {
    OV_CLASS(zPod, zStorable)

    static constexpr uint16_t kClassID = 1024;
    static constexpr uint32_t kRecordSize = 80;   // what GetSize answers

    // The pod flags word. Bits outside these are kept and stored unchanged.
    enum Flag : uint16_t {
        kExtentBits = 0x0FC0,       // ORed by the owner into the content it reports as held
        kIncomplete = 0x0080,       // still arriving
        kKindBits = 0x0F00,         // one content kind bit
        kKind100 = 0x0100,
        kDefaultKind = 0x0200,      // a new pod
        kKind400 = 0x0400,
        kFileKind = 0x0800,         // holds a file (sent as a file pod)
        kSetsOwnerContent = 0x1000, // completing sets the owner's content bit of the kind
    };
    // The file form word: how the content is laid out.
    enum FileForm : uint16_t { kPlainContent = 0, kCompressedFile = 1 };
    // The notices the owner item gets when a pod was written out to a disk file.
    enum Outcome : uint16_t { kWritten = 9047, kFailed = 9048 };
    // The program's error for a pod file or stream that cannot be made, opened, read or written.
    static constexpr uint16_t kFileError = 13164;
    static constexpr uint32_t kDefaultThreshold = 4096;
    // Room the rest of a pod's record takes beside in-memory content; thresholds are capped so that
    // content below them always fits one record.
    static constexpr uint32_t kRecordOverhead = 64;

    // Pod files live in the store's data directory (store/data_directory.h).
    // The in-memory threshold of an id's kind: "MinUPodFileSize" (kind-5 ids) or "MinSPodFileSize"
    // (all others) of the store's settings, capped so that the content fits a record; 0 makes every
    // pod a file pod.
    static uint32_t GetThreshold(const zOID& theID);

    // A new pod of theOwner with the owner's next part number, in memory or (threshold 0) with a new
    // pod file, flags 0x0200, handed to the store as a new object and locked until Unlock.
    static zPod* Create(const zOID& theOwner, uint16_t theFileForm);
    // The same over a disk file of theSize bytes: below the threshold the pod starts empty in memory
    // (the file is not read); otherwise the file replaces the pod's new file (AdoptFile).
    static zPod* CreateFromFile(const zOID& theOwner, const cFileSpec& thePath, uint16_t theFileForm,
                                uint16_t theFlags, uint32_t theSize);
    // A pod that arrives from the service, not yet in the store: in memory when theExpectedSize is
    // below the threshold and no path is given, else a file pod (adopting thePath when given).
    // State 0x0001 set, 0x0008 clear.
    static std::unique_ptr<zPod> CreateReceived(const zOID& theOwner, uint16_t thePart, uint16_t theFileForm,
                                                uint16_t theFlags, const cFileSpec* thePath,
                                                uint32_t theExpectedSize);
    // Reads the store form. A file name that is not a pod file name is the decoder's error.
    explicit zPod(zDecompressor& theSource);
    ~zPod() override;

    static void RegisterClass();
    // theObject as a pod, or null: a walk of the class records, cheaper than a cast on the path of
    // every arriving part.
    static zPod* From(zStorable* theObject)
    {
        return theObject && theObject->GetClass()->IsDerivedFrom(ClassRecord()) ? static_cast<zPod*>(theObject) : nullptr;
    }

    uint32_t GetSize() const override { return kRecordSize; }
    uint16_t GetClassID() const override { return kClassID; }
    // Sends the pod's first transfer message: a file pod (flag 0x0800) or a content pod.
    void Send(zWaiter* theWaiter, uint16_t theAnswerExpected) override;
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetPartNumber() const override { return myInfo.myPartNumber; }
    // The owner item's answer; false when the owner is not in the store.
    bool DefersWriteBack() const override;
    uint32_t GetGrowthReserve(uint32_t) const override { return 0; }
    // Content is bytes, never ids for the translator to follow.
    bool MayHoldTemporaryzOIDs() const override { return false; }
    // Copies the record under theNewID (the storable clone), then the content: an in-memory pod's
    // bytes travel in its record, a file pod's file is copied into a new pod file of the copy.
    void CloneAs(const zOID& theNewID, const cObjectList* thePairs) override;

    // The information record with the content size as last refreshed.
    const zPodInfo& GetInfo() const { return myInfo; }
    uint16_t GetFlags() const { return myInfo.myFlags; }
    // flags := theFlags | (flags & 0xF8FF); bit 11 stays. Does not mark the pod changed.
    void SetFlags(uint16_t theFlags);
    // Clears kIncomplete (an import's last block is in) and marks the pod changed.
    void MarkComplete();
    // Replaces the kind bits when theFlags has one, then ORs theFlags in; marks the pod changed.
    void ChangeFlags(uint16_t theFlags);
    void ClearFlags(uint16_t theFlags);
    uint16_t GetFileForm() const { return myInfo.myFileForm; }
    uint32_t GetExpectedSize() const { return myInfo.myExpectedSize; }
    void SetExpectedSize(uint32_t theSize);
    // The content size from the shared stream, the memory stream or the pod file; raises the
    // expected size to it and marks the pod changed (0x0004) when it differs from the recorded one.
    uint32_t RefreshSize();
    bool IsInMemory() const { return HasState(kContentInMemory); }
    // A handle wrote up to theEnd: the content size (and the expected size) grow to it without
    // asking the stream.
    void NoteWritten(uint32_t theEnd);
    // Empty while the content is in memory.
    const cFileSpec& GetFileSpec() const { return myFileSpec; }

    // Locks the owner item, marks it changed and takes its next part number. Raises kFileError when
    // the owner is not an item in the store.
    static uint16_t TakeNextPartNumber(const zOID& theOwner);

    // The pod's own handle for a transfer, a compression or an expansion.
    // A reader opened over this pod, or null when it cannot be opened.
    zPodReader* GetTransferReader();
    // A writer opened over this pod; raises kFileError when it cannot be opened.
    zPodWriter* GetTransferWriter();
    zPodReader* GetTransfer() const { return myTransfer.get(); }
    // Takes theReader as the transfer object (a reader copy of an expansion).
    void SetTransfer(std::unique_ptr<zPodReader> theReader);
    // A receive's writes into a pod file are gathered (store/pod_file_stream.h) until it ends
    // them, with the disk space of the expected size set aside as they go; nothing to gather while
    // the content is in memory.
    void GatherWrites(bool theOn);
    // Writes out what was gathered; the file's errors raise.
    void WriteGathered();
    // Closes the transfer object (a writer's close lets the readers re-attach), then destroys it.
    void CloseTransfer();
    // The same; when closing fails the object is still destroyed and the failure passed on.
    void DestroyTransfer();

    // The reader registry. Every open handle is entered; the pod gives each its stream.
    // Enters theReader and gives it the shared stream, or a stream of its own (a read-only file
    // stream for a file pod). Failures leave it out of the table.
    void AttachReader(zPodReader& theReader);
    // False when another writer holds the file. A file pod's writer gets a new read-write stream,
    // which every attached reader then shares.
    bool AttachWriter(zPodWriter& theWriter);
    // Takes the handle's stream away (and, unless theKeepEntry, its table entry).
    void DetachReader(zPodReader& theReader, bool theKeepEntry);
    // The writer leaves; the readers go back to streams of their own (file pod).
    void WriterClosed(zPodWriter& theWriter);
    void DetachAll();
    void ReattachAll();
    // The stream the attached handles share now, or null.
    cStream* GetSharedStream() const;
    size_t GetHandleCount() const { return myHandles.size(); }
    bool IsAttached(const zPodReader& theHandle) const;

    // Moves an in-memory pod's content into a new pod file; every handle then shares the file's
    // read-write stream. A file pod never moves back.
    void MoveToFile();
    // Chooses a free pod file name and creates the file empty; the pod's file spec names it.
    void CreatePodFile();
    // Replaces the pod's file by the file at thePath (moved, not copied), then sets the file form
    // and refreshes the size.
    void AdoptFile(const cFileSpec& thePath, uint16_t theFileForm);
    // Deletes the pod file (the store removes the part). True for an in-memory pod and when the file
    // was deleted; a failure other than a missing file shows the notice of kFileError.
    bool ReleaseFile();

    // Fills the pod with the disk file at thePath, compressed one block per idle step. Answers the
    // running chore, which the scheduler owns.
    zCompressChore* ImportFile(const cFileSpec& thePath);
    // What an export does with a file that exists already.
    enum class Existing : uint8_t { Refuse, Replace };
    // Writes the content, expanded one block per idle step, to the file that theTarget names, and
    // then gives the file theTarget's date and time; the owner item gets kWritten or kFailed at the
    // end. The target's name must be a plain name (no separators, "..", drive or device name) in a
    // directory without ".." parts; only that directory is made when missing, and an existing file
    // is kept unless theExisting says Replace. An incomplete pod is not exported: the owner gets
    // kFailed and the answer is false. Other failures give the owner kFailed and are passed on.
    bool ExportToFileSpec(const zAttachmentFileSpec& theTarget, Existing theExisting = Existing::Refuse);

    // Pod file names: value = ((w1 ^ w3) << 16) + (w0 ^ w2) + ((part * 128) mod 65536) + retry over
    // the zOID's four little-endian words; its "%lx" text with the first character replaced by "U"
    // (kind-5 ids) or "S", then ".POD".
    static uint32_t FileNameValue(const zOID& theID, uint16_t thePart, uint32_t theRetry);
    static cDynString FormatFileName(uint32_t theValue, bool theIsLocal);
    static cDynString MakeFileName(const zOID& theID, uint16_t thePart, uint32_t theRetry);
    // Whether theName has the shape of a pod file name: "U" or "S", up to seven hex digits, ".POD"
    // (without regard to case).
    static bool IsPodFileName(std::string_view theName);

    // For the chores: the stream that stands for a running compression (shared: attaching readers
    // see the compressed length grow and cannot read) or expansion (kept only). The pod owns it.
    void SetHookedStream(std::unique_ptr<zHookedStream> theStream, bool theIsShared);
    zHookedStream* GetHookedStream() const { return myHookedStream.get(); }
    // Ends the hooked stream: the handles on it re-attach to the pod's own streams, then it goes.
    void EndHookedStream();

    // The owner item's notice: HandleOutcome (theCode) on part 0, when it is in the store.
    void NotifyOwner(uint16_t theCode) const;

private:
    friend class zPodReader;
    friend class zPodWriter;

    zPod(const zOID& theOwner, uint16_t thePart, uint16_t theFileForm);
    // In memory with room for the threshold, or a new pod file when the threshold is 0.
    void PrepareNewContent();
    void PrepareFromFile(const cFileSpec& thePath, uint16_t theFileForm, uint32_t theSize);
    void AddHandle(zPodReader& theHandle);
    void RemoveHandle(zPodReader& theHandle);
    // A writer that is attached, other than theExcept.
    bool HasOtherWriter(const zPodReader* theExcept) const;
    void OpenWriterStream();
    // The memory stream, or a file pod's read-write stream while a writer is open.
    cStream* GetContentStream() const;
    void CopyFileTo(zPod& theCopy);
    uint32_t MeasureContent();

    zPodInfo myInfo;
    cFileSpec myFileSpec;
    std::unique_ptr<cMemoryStream> myMemoryStream;   // the content while in memory
    std::unique_ptr<zPodFileStream> myWriterStream;  // a file pod's read-write stream while a writer is open
    std::unique_ptr<zHookedStream> myHookedStream;   // a running compression or expansion
    bool myHookIsShared = false;
    bool myHookSuspended = false;                    // a move to a file re-attaches to the file itself
    std::unique_ptr<zPodReader> myTransfer;
    std::vector<zPodReader*> myHandles;              // attached readers and writers, not owned
};

// The pod of theOwner with the next part number and theFileForm; theInfo receives its information
// record (all zero when it could not be made). The pod stays in the store, unlocked.
zPod* CreatePod(const zOID& theOwner, uint16_t theFileForm, zPodInfo& theInfo);
zPod* CreatePodFromFile(const zOID& theOwner, const cFileSpec& thePath, uint16_t theFileForm, uint16_t theFlags,
                        uint32_t theSize, zPodInfo& theInfo);
