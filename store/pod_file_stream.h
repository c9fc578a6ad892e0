#pragma once
// zPodFileStream: a pod file's read-write stream, shared by the pod's writer and its readers. While
// a receive has gathering on, writes that follow one another are kept and go to the file in one
// write once a run of them has come; everything else that uses the stream (a read, a seek
// elsewhere, a length question or change, a close) writes them out first, so every handle sees the
// content as written. Gathered bytes that cannot be written out when the stream goes are lost with
// it: only a receive gathers, and its pod stays incomplete until it has written them out itself.

#include "platform/core/file_stream.h"

#include <vector>

class zPodFileStream : public cFileStream {
    OV_CLASS(zPodFileStream, cFileStream)

    static constexpr uint32_t kGatherSize = 64 * 1024;
    // The run of a receive that expects at least this much: fewer, longer writes.
    static constexpr uint32_t kLongGatherSize = 256 * 1024;
    // How far beyond the gathered bytes a receive's disk space is set aside at most: the size a
    // receive expects comes from the wire.
    static constexpr uint32_t kReserveAhead = 4 * 1024 * 1024;

    explicit zPodFileStream(const cFileSpec& theSpec) : cFileStream(theSpec, Access::ReadWrite) {}
    ~zPodFileStream() override;
    // Opened read-write at once; raises the file's errors.
    static std::unique_ptr<zPodFileStream> OpenOn(const cFileSpec& theSpec);

    // Turning gathering off writes out what was gathered. A receive that expects the file to end at
    // theExpectedEnd has disk space set aside up to there as its runs are written.
    void SetGathering(bool theOn, uint32_t theExpectedEnd = 0);
    bool IsGathering() const { return myIsGathering; }
    // Writes the gathered bytes; the file's errors raise.
    void WriteGathered();

    uint32_t GetLength() override;
    bool SetLength(uint32_t theLength) override;
    uint32_t GetPosition() override;
    uint32_t Seek(uint32_t thePosition) override;
    bool Close() override;
    bool Read(void* theBuffer, uint32_t& theCount) override;
    bool Write(const void* theBuffer, uint32_t& theCount) override;

private:
    uint32_t GetGatheredEnd() const { return myGatheredAt + uint32_t(myGathered.size()); }
    void ReserveForGathered();

    std::vector<uint8_t> myGathered;
    uint32_t myGatheredAt = 0;   // the file position of the first gathered byte
    bool myIsGathering = false;
    uint32_t myRunSize = kGatherSize;
    uint32_t myExpectedEnd = 0;
    uint32_t myReservedEnd = 0;   // disk space is set aside below this position
};
