#pragma once
// The streams that stand for a running compression into a pod or expansion out of one. Each starts
// its chore and points at it; the chore points back. Whichever goes first clears the other's
// pointer, and a chore whose stream has gone finishes at its next step.
//
// What a reader that shares such a stream sees: the length and position of the pod handle's own
// stream, seeks through the handle; it cannot read, write, open or resize through it.

#include "platform/core/stream.h"
#include "store/forward.h"

#include <cstdint>
#include <memory>

class cFileStream;
class zAttachmentFileSpec;
class zCompressChore;
class zExpandChore;
class zStoppableMsgChore;

class zHookedStream : public cStream {
    OV_CLASS(zHookedStream, cStream)

    ~zHookedStream() override;   // a chore still running finishes at its next step

    zStoppableMsgChore* GetChore() const { return myChore; }

    bool SetLength(uint32_t) override { return false; }
    bool Open(uint16_t) override { return false; }
    bool Close() override { return true; }
    bool Read(void*, uint32_t& theCount) override;
    bool Write(const void*, uint32_t& theCount) override;

protected:
    zHookedStream() = default;

private:
    friend class zStoppableMsgChore;
    zStoppableMsgChore* myChore = nullptr;   // not owned: the scheduler owns the chore
};

class zCompressPodStream : public zHookedStream {
    OV_CLASS(zCompressPodStream, zHookedStream)

    // Starts the compression of theSource into theWriter (the pod's transfer writer): its chore is
    // handed to the scheduler. Raises kFileError when the pod or its owner is not in the store.
    static std::unique_ptr<zCompressPodStream> Start(std::unique_ptr<cStream> theSource, zPodWriter& theWriter);

    uint32_t GetLength() override;
    uint32_t GetPosition() override;
    uint32_t Seek(uint32_t thePosition) override;
    zPodWriter* GetWriter() const { return myWriter; }
    zCompressChore* GetCompressChore() const;

private:
    explicit zCompressPodStream(zPodWriter& theWriter) : myWriter(&theWriter) {}
    zPodWriter* myWriter;
};

class zExpandPodStream : public zHookedStream {
    OV_CLASS(zExpandPodStream, zHookedStream)

    // Starts the expansion of theReader's pod into theTarget; at the end the file named by theSpec
    // gets its date and time. Raises kFileError when the pod or its owner is not in the store.
    static std::unique_ptr<zExpandPodStream> Start(zPodReader& theReader, std::unique_ptr<cStream> theTarget);
    static std::unique_ptr<zExpandPodStream> Start(zPodReader& theReader, std::unique_ptr<cStream> theTarget,
                                                   const zAttachmentFileSpec& theSpec);

    uint32_t GetLength() override;
    uint32_t GetPosition() override;
    uint32_t Seek(uint32_t thePosition) override;
    zPodReader* GetReader() const { return myReader; }
    zExpandChore* GetExpandChore() const;

    // Replaces the kept reader (and the chore's) by a new reader of the same pod, opened at once;
    // the caller keeps it (the pod takes it as its transfer object).
    virtual std::unique_ptr<zPodReader> TakeOwnReader();

private:
    explicit zExpandPodStream(zPodReader& theReader) : myReader(&theReader) {}
    zPodReader* myReader;
};
