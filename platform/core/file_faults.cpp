/*
 * Keeps one fault, its remaining budget and a running byte count for the whole process. Allow
 * trims a write to the budget; when it answers less than was asked, Strike carries the fault out.
 */
#include "platform/core/file_faults.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

cFileFaults::Fault theFault = cFileFaults::Fault::None;
uint64_t theBudget = 0;
uint64_t theWritten = 0;

} // namespace

void cFileFaults::Arm(Fault theKind, uint64_t theBytes)
{
    theFault = theKind;
    theBudget = theBytes;
}

void cFileFaults::Disarm() { theFault = Fault::None; }

bool cFileFaults::IsArmed() { return theFault != Fault::None; }

uint64_t cFileFaults::GetBytesWritten() { return theWritten; }

uint32_t cFileFaults::Allow(uint32_t theCount)
{
    // A write that just uses up the budget passes whole: of 100 bytes, writes of 60 and 40 pass,
    // and the next byte is refused.
    if (theFault == Fault::None || theCount <= theBudget) {
        if (theFault != Fault::None)
            theBudget -= theCount;
        theWritten += theCount;
        return theCount;
    }
    const auto allowed = uint32_t(theBudget);
    theBudget = 0;
    theWritten += allowed;
    return allowed;
}

int cFileFaults::Strike()
{
    if (theFault == Fault::CutAndKill) {
        ::kill(::getpid(), SIGKILL);
        for (;;)
            ::pause();
    }
    // Disarms itself, so the disk is full for one write only.
    theFault = Fault::None;
    return ENOSPC;
}
