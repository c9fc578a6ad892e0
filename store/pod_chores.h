#pragma once
// The idle-time chores that compress a disk file into a pod and expand a pod out to a disk file,
// one block per step. Compressed pod content is a sequence of blocks, each a 16-bit little-endian
// length c and c bytes of the block codec (platform/frame/pod_block.h) standing for at most 4096
// source bytes; no count, no gaps. The content ends after the last block.
//
// A chore keeps its pod and the owner item locked for its whole life. It is owned by the chore
// scheduler, which destroys it after its final step; its end work runs when the scheduler stops it.

#include "platform/frame/block_compressor.h"
#include "platform/frame/block_expander.h"
#include "platform/frame/chore.h"
#include "items/attachment_file_spec.h"
#include "items/item_locker.h"
#include "store/forward.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class cStream;
class zHookedStream;
class zPod;

class zStoppableMsgChore : public cChore {
    OV_CLASS(zStoppableMsgChore, cChore)

    // The priorities of the two chores on the scheduler's scale.
    static constexpr uint16_t kCompressPriority = 8;
    static constexpr uint16_t kExpandPriority = 9;

    ~zStoppableMsgChore() override;   // clears the stream's pointer when still set, unlocks

    // With no work of its own, a step lets go of the stream and ends.
    void DoStep(StepAnswer& theAnswer) override;
    // The end work, run once: after the last step, after a failed one, or when stopped. Failures of
    // the end work are passed on after all of it ran.
    void Stop() override;

    bool IsHooked() const { return myStream != nullptr; }
    // Lets go of the stream on both sides; the chore then ends at its next step.
    void ClearHook();
    zPod* GetPod() const;
    zStorable* GetOwner() const { return myOwnerLock.GetPtr(); }

protected:
    // Locks the pod (theOwner, thePart) and the owner item; raises kFileError when either is not in
    // the store.
    zStoppableMsgChore(zHookedStream& theStream, const zOID& theOwner, uint16_t thePart);
    // The subclass's end work, run once by Stop or the destructor.
    virtual void Finish() {}
    // Notes activity on the owner item's circuit, so that an idle disconnect counts from the last block.
    void NoteActivity() const;
    bool IsFinished() const { return myIsFinished; }
    // Runs Finish when it has not run; answers its failure, if any.
    std::exception_ptr RunFinish();

private:
    zHookedStream* myStream;   // the stream that started the chore; null once either side let go
    zItemLocker myPodLock;
    zItemLocker myOwnerLock;
    bool myIsFinished = false;
};

class zCompressChore : public zStoppableMsgChore {
    OV_CLASS(zCompressChore, zStoppableMsgChore)

    // What the upload code is told when a compression has ended (its next attachment).
    using UploadNotice = std::function<void()>;

    zCompressChore(zHookedStream& theStream, std::unique_ptr<cStream> theSource, zPodWriter& theWriter);
    ~zCompressChore() override;

    // Reads up to 4096 source bytes and appends their block to the pod; ends at the source's end.
    void DoStep(StepAnswer& theAnswer) override;
    void SetUploadNotice(UploadNotice theNotice) { myUploadNotice = std::move(theNotice); }

protected:
    // The pod's stream and writer go back (the readers re-attach), the source closes, the upload
    // code is told.
    void Finish() override;

private:
    std::unique_ptr<cStream> mySource;
    zPodWriter* myWriter;   // the pod's transfer writer, owned by the pod
    std::array<uint8_t, 4096> myBuffer{};
    std::array<uint8_t, 2 + 4097> myBlock{};   // a block's length, then the block
    uint32_t myPosition = 0;                   // where the next block goes
    bool myHasPosition = false;
    cBlockCompressor myCompressor;
    UploadNotice myUploadNotice;
};

class zExpandChore : public zStoppableMsgChore {
    OV_CLASS(zExpandChore, zStoppableMsgChore)

    // The pod's content is malformed: its code, which makes the outcome kFailed.
    static constexpr uint16_t kBadContent = 13164;
    // Content read ahead of the block being expanded; a step reads more only when the next block
    // is not all in, so most blocks cost no read.
    static constexpr uint32_t kReadAhead = 64 * 1024;
    // Expanded bytes gathered before they go to the target in one write; the blocks expand
    // straight into this room. A new file's pages cost less in writes of this size than of 64 KB,
    // and a 1 MB file takes four turns of the program's loop.
    static constexpr uint32_t kWriteBehind = 256 * 1024;
    // Blocks expanded in one step: a write's worth.
    static constexpr uint32_t kBlocksPerStep = kWriteBehind / cPodBlock::kMaxSourceBytes;

    // theSpec names the target file whose date and time are set at the end; an empty one sets none.
    zExpandChore(zHookedStream& theStream, zPodReader& theReader, std::unique_ptr<cStream> theTarget,
                 const zAttachmentFileSpec& theSpec);
    ~zExpandChore() override;

    // Expands up to kBlocksPerStep blocks, each read (its length, then its bytes) and expanded
    // for the target: straight into a target that holds its bytes in memory
    // (cStream::AppendInPlace), else into the bytes gathered for the target, which gets them in
    // writes of up to kWriteBehind and the rest at the end (also after a failed step). The content
    // ends normally only where a block length would start; a block length above 4097, or content
    // that ends inside a block, is kBadContent.
    void DoStep(StepAnswer& theAnswer) override;
    void SetReader(zPodReader& theReader) { myReader = &theReader; }
    zPodReader* GetReader() const { return myReader; }
    // kWritten or kFailed, once the chore has finished; 0 before.
    uint16_t GetOutcome() const { return myOutcome; }
    // The target is written under thePartial, a sibling of the file theSpec names, and renamed
    // over it only once the whole content is in; a failed expansion deletes it. A kill leaves at
    // most the sibling, never a short file under the target's name.
    // The content goes to thePartial, renamed to theTarget (the target's path as found) when
    // complete.
    void SetPartialFile(const cFileSpec& thePartial, const std::filesystem::path& theTarget)
    {
        myPartial = thePartial;
        myTargetPath = theTarget;
    }

protected:
    // Closes the target and the reader, lets the pod drop its transfer object and the stream, sets
    // the file's date and time, and tells the owner item the outcome.
    void Finish() override;

private:
    [[noreturn]] void RaiseBadContent(const char* theWhat) const;
    // Expands the next block; false where the content ends normally.
    bool ExpandBlock();
    // Makes sure theCount bytes from the block being read are in the buffer, reading more behind
    // them; false when the content ends first (the bytes that are in stay).
    bool Fill(uint32_t theCount);
    uint32_t GetBuffered() const { return myBufferEnd - myBufferStart; }
    // Writes the gathered expanded bytes to the target.
    void WriteOut();

    zPodReader* myReader;   // the pod's transfer reader, owned by the pod
    std::vector<uint8_t> myBuffer;   // kReadAhead bytes once the first step ran
    uint32_t myBufferStart = 0;      // the next block's length starts here
    uint32_t myBufferEnd = 0;
    uint32_t myReadPosition = 0;     // where the next read of the content starts
    std::vector<uint8_t> myOutput;   // kWriteBehind bytes once the first block expanded
    uint32_t myOutputEnd = 0;        // expanded bytes not yet written
    std::unique_ptr<cStream> myTarget;
    cBlockExpander myExpander;
    zAttachmentFileSpec mySpec;
    cFileSpec myPartial;
    std::filesystem::path myTargetPath;
    bool myReachedEnd = false;   // the content ended where a block would start
    uint16_t myOutcome = 0;
};
