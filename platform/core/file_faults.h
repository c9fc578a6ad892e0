#pragma once
// Faults injected into every write of the class library's file object, for tests that must
// break a write at a chosen byte: after a budget of bytes has been written, the next write is
// either cut there and the process killed (what SIGKILL inside a write leaves on disk) or
// refused as on a full disk, after writing what the budget still allowed. Disarmed, a write
// costs one test of a flag.

#include <cstdint>

class cFileFaults {
public:
    enum class Fault : uint8_t { None, CutAndKill, DiskFull };

    // Lets theBudget more bytes through, then applies theFault to the write that passes it.
    static void Arm(Fault theFault, uint64_t theBudget);
    static void Disarm();
    static bool IsArmed();
    // Bytes every cFile has written in this process, faults or not: tests measure an operation
    // with it before they cut it.
    static uint64_t GetBytesWritten();

    // For cFile::Write: how many of theCount bytes may go to the file before the fault; theCount
    // when the write is not affected.
    static uint32_t Allow(uint32_t theCount);
    // For cFile::Write, after the allowed bytes are on the file: ends the process or answers
    // the system error number the write fails with.
    static int Strike();
};
