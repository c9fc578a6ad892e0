#include "store/pod_chores.h"

#include "platform/core/file_system.h"
#include "platform/core/stream.h"
#include "platform/frame/kes_general.h"
#include "items/storable.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_streams.h"
#include "store/pod_writer.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace {

[[noreturn]] void RaiseShortWrite(const char* theWhat, uint32_t theWritten, uint32_t theAsked)
{
    throw xKesGeneral(zPod::kFileError, xKesGeneral::KeepRunning,
                      std::string(theWhat) + ": " + std::to_string(theWritten) + " of " + std::to_string(theAsked) +
                          " bytes written");
}

// Runs theStep and keeps its failure, if it is the first, so that the end work goes on.
template <class F>
void Keep(std::exception_ptr& theFailure, F&& theStep)
{
    try {
        theStep();
    } catch (...) {
        if (!theFailure)
            theFailure = std::current_exception();
    }
}

} // namespace

// ---- zStoppableMsgChore ----

zStoppableMsgChore::zStoppableMsgChore(zHookedStream& theStream, const zOID& theOwner, uint16_t thePart)
    : myStream(&theStream)
{
    myPodLock.Lock(theOwner, thePart);
    myOwnerLock.Lock(theOwner, kPrimaryIndex);
    if (!myPodLock.GetPtrAs<zPod>() || !myOwnerLock)
        throw xKesGeneral(zPod::kFileError, xKesGeneral::KeepRunning,
                          "pod " + std::to_string(thePart) + " of " + std::string(theOwner.FormatHex().View()) +
                              " or its item is not in the store");
    theStream.myChore = this;
}

zStoppableMsgChore::~zStoppableMsgChore()
{
    ClearHook();
}

void zStoppableMsgChore::ClearHook()
{
    if (myStream)
        myStream->myChore = nullptr;
    myStream = nullptr;
}

void zStoppableMsgChore::DoStep(StepAnswer& theAnswer)
{
    ClearHook();
    theAnswer.myAnswer = Finished;
}

void zStoppableMsgChore::Stop()
{
    if (std::exception_ptr failure = RunFinish())
        std::rethrow_exception(failure);
}

std::exception_ptr zStoppableMsgChore::RunFinish()
{
    if (myIsFinished)
        return {};
    myIsFinished = true;
    try {
        Finish();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

zPod* zStoppableMsgChore::GetPod() const
{
    return myPodLock.GetPtrAs<zPod>();
}

void zStoppableMsgChore::NoteActivity() const
{
    // FIXME: set the circuit's last-activity time to now once circuits keep one; the lookup opens
    // no circuit.
    if (zStorable* owner = GetOwner())
        static_cast<void>(owner->GetCircuit(false));
}

// ---- zCompressChore ----

zCompressChore::zCompressChore(zHookedStream& theStream, std::unique_ptr<cStream> theSource, zPodWriter& theWriter)
    : zStoppableMsgChore(theStream, theWriter.GetOwner(), theWriter.GetPart()),
      mySource(std::move(theSource)),
      myWriter(&theWriter)
{
    SetPriority(kCompressPriority);
}

zCompressChore::~zCompressChore()
{
    RunFinish();
}

void zCompressChore::DoStep(StepAnswer& theAnswer)
{
    if (!IsHooked() || !myWriter) {
        theAnswer.myAnswer = Finished;
        return;
    }
    uint32_t count = uint32_t(myBuffer.size());
    if (!mySource->Read(myBuffer.data(), count))
        count = 0;
    if (count == 0) {
        if (zPod* pod = GetPod())
            pod->MarkComplete();
        ClearHook();
        theAnswer.myAnswer = Finished;
        return;
    }
    const std::span<const uint8_t> block = myCompressor.Compress(myBuffer.data(), uint16_t(count));
    // The block goes behind the content with its length in front, in one write. The first block
    // starts at the pod's refreshed size; the writer is the pod's only one, so the next starts
    // where this one ends.
    const uint32_t length = uint32_t(block.size());
    myBlock[0] = uint8_t(length);
    myBlock[1] = uint8_t(length >> 8);
    std::memcpy(myBlock.data() + 2, block.data(), length);
    if (!myHasPosition) {
        myPosition = myWriter->GetSize();
        myHasPosition = true;
    }
    uint32_t written = length + 2;
    if (!myWriter->WriteAt(myBlock.data(), written, myPosition) || written != length + 2)
        RaiseShortWrite("a pod block and its length", written, length + 2);
    myPosition += written;
    NoteActivity();
    theAnswer.myAnswer = Again;
}

void zCompressChore::Finish()
{
    std::exception_ptr failure;
    Keep(failure, [&] {
        zPod* pod = GetPod();
        if (!pod || !myWriter)
            return;
        auto* stream = dynamic_cast<zCompressPodStream*>(pod->GetHookedStream());
        if (stream && stream->GetWriter() == myWriter)
            pod->EndHookedStream();
        if (pod->GetTransfer() == myWriter)
            pod->CloseTransfer();
    });
    myWriter = nullptr;
    Keep(failure, [&] {
        if (mySource)
            mySource->Close();
    });
    mySource.reset();
    if (myUploadNotice) {
        UploadNotice notice = std::move(myUploadNotice);
        Keep(failure, notice);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// ---- zExpandChore ----

zExpandChore::zExpandChore(zHookedStream& theStream, zPodReader& theReader, std::unique_ptr<cStream> theTarget,
                           const zAttachmentFileSpec& theSpec)
    : zStoppableMsgChore(theStream, theReader.GetOwner(), theReader.GetPart()),
      myReader(&theReader),
      myReadPosition(theReader.GetPosition()),
      myTarget(std::move(theTarget)),
      mySpec(theSpec)
{
    SetPriority(kExpandPriority);
}

zExpandChore::~zExpandChore()
{
    RunFinish();
}

void zExpandChore::RaiseBadContent(const char* theWhat) const
{
    // The position of what was read, not of what was read ahead.
    throw xKesGeneral(kBadContent, xKesGeneral::KeepRunning,
                      std::string("pod ") + std::to_string(myReader->GetPart()) + ": " + theWhat + " at byte " +
                          std::to_string(myReadPosition - GetBuffered()));
}

bool zExpandChore::Fill(uint32_t theCount)
{
    if (GetBuffered() >= theCount)
        return true;
    if (myBuffer.empty())
        myBuffer.resize(kReadAhead);
    // What is left of the buffer moves to its front, and the rest of it is read.
    const uint32_t kept = GetBuffered();
    if (kept > 0 && myBufferStart > 0)
        std::memmove(myBuffer.data(), myBuffer.data() + myBufferStart, kept);
    myBufferStart = 0;
    myBufferEnd = kept;
    while (myBufferEnd < theCount) {
        uint32_t count = uint32_t(myBuffer.size()) - myBufferEnd;
        myReader->Read(myReadPosition, count, myBuffer.data() + myBufferEnd);
        if (count == 0)
            return false;
        myBufferEnd += count;
        myReadPosition += count;
    }
    return true;
}

void zExpandChore::DoStep(StepAnswer& theAnswer)
{
    if (!IsHooked() || !myReader) {
        theAnswer.myAnswer = Finished;
        return;
    }
    // Blocks expand a write's worth per step: a step per block would cost a turn of the program's
    // loop for every 4 KB.
    for (uint32_t block = 0; block < kBlocksPerStep; ++block)
        if (!ExpandBlock()) {
            // The one normal end: where the next block's length would start.
            WriteOut();
            myReachedEnd = true;
            ClearHook();
            theAnswer.myAnswer = Finished;
            return;
        }
    NoteActivity();
    theAnswer.myAnswer = Again;
}

bool zExpandChore::ExpandBlock()
{
    if (!Fill(2)) {
        if (GetBuffered() == 0)
            return false;
        RaiseBadContent("the content ends inside a block length");
    }
    const uint8_t* head = myBuffer.data() + myBufferStart;
    const uint32_t length = uint32_t(head[0] | (head[1] << 8));
    // 4097: a stored block is its 4096 bytes plus the method byte.
    if (length > cPodBlock::kMaxBlockBytes)
        RaiseBadContent("a block length above 4097");
    myBufferStart += 2;
    if (length > 0) {
        if (!Fill(length))
            RaiseBadContent(GetBuffered() == 0 ? "the content ends after a block length" : "the content ends inside a block");
        // Small enough to be held without an allocation when it becomes the stream's filler.
        const auto expand = [this, length](uint8_t* theRoom) {
            return uint32_t(myExpander.ExpandInto(myBuffer.data() + myBufferStart, uint16_t(length), theRoom));
        };
        // A target that holds its bytes in memory gets the block expanded in place; any other
        // gathers blocks for one write. Bytes gathered go first, so the order stays.
        if (myOutputEnd > 0 || !myTarget->AppendInPlace(cPodBlock::kMaxSourceBytes, expand)) {
            if (myOutput.empty())
                myOutput.resize(kWriteBehind);
            else if (kWriteBehind - myOutputEnd < cPodBlock::kMaxSourceBytes)
                WriteOut();
            myOutputEnd += expand(myOutput.data() + myOutputEnd);
        }
        myBufferStart += length;
    }
    return true;
}

void zExpandChore::WriteOut()
{
    // Taken before the write, so that a failed write is not tried again at the end.
    const uint32_t count = std::exchange(myOutputEnd, 0);
    uint32_t written = count;
    if (count > 0 && (!myTarget->Write(myOutput.data(), written) || written != count))
        RaiseShortWrite("expanded pod bytes", written, count);
}

void zExpandChore::Finish()
{
    std::exception_ptr failure;
    // What expanded before the chore ended, however it ended, is in the target before it closes.
    Keep(failure, [&] {
        if (myTarget)
            WriteOut();
    });
    Keep(failure, [&] {
        if (myTarget)
            myTarget->Close();
    });
    Keep(failure, [&] {
        if (myReader)
            myReader->Close();
    });
    Keep(failure, [&] {
        zPod* pod = GetPod();
        if (!pod || !myReader)
            return;
        auto* stream = dynamic_cast<zExpandPodStream*>(pod->GetHookedStream());
        const bool isOurs = stream && stream->GetReader() == myReader;
        if (pod->GetTransfer() == myReader)
            pod->DestroyTransfer();
        if (isOurs)
            pod->EndHookedStream();
    });
    myReader = nullptr;
    myTarget.reset();

    // Written only when the content ended where a block would start and everything closed.
    uint16_t outcome = myReachedEnd && !failure ? zPod::kWritten : zPod::kFailed;
    const cFileSpec& written = myPartial.IsEmpty() ? static_cast<const cFileSpec&>(mySpec) : myPartial;
    if (outcome == zPod::kWritten && !mySpec.IsEmpty() && mySpec.GetDateTime() != 0 &&
        cFileSystem::SetFileDateTime(written, mySpec.GetDate(), mySpec.GetTime()) != cFileSystem::Success)
        outcome = zPod::kFailed;
    if (!myPartial.IsEmpty()) {
        std::error_code error;
        if (outcome == zPod::kWritten)
            std::filesystem::rename(myPartial.ToPath(), myTargetPath, error);
        if (error)
            outcome = zPod::kFailed;
        if (outcome != zPod::kWritten)
            cFileSystem::DeleteFile(myPartial);
    }
    myOutcome = outcome;
    Keep(failure, [&] {
        if (zStorable* owner = GetOwner())
            owner->HandleOutcome(outcome, nullptr);
    });
    if (failure)
        std::rethrow_exception(failure);
}
