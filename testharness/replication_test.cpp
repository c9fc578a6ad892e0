#include "testharness/replication_test.h"

#include "platform/frame/error_message.h"
#include "platform/ui/command_status.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "testharness/test_report.h"

#include <string>

namespace {

constexpr uint16_t kNotAvailableYet = 13258;

const std::array<std::array<std::string_view, 3>, 4> kEntryTexts = {{
    {"Deep Replicate", "xxx", "xxx"},
    {"Replicate Clipboard", "Pause Object Store", "Update Clipboard"},
    {"Data Dump", "Check Pod Files", "Compact Test 2"},
    {"Check Data Integrity", "Update item", "Dump Hash Table"},
}};

// The entries that do nothing by design: the Alt case's "xxx", "Compact Test 2", "Dump Hash Table".
bool IsEmptyEntry(zzReplicationTest::Keys theKeys, uint16_t theIndex)
{
    return theIndex != 0 &&
           (theKeys == zzReplicationTest::AltKey || (theIndex == 2 && theKeys != zzReplicationTest::CtrlKey));
}

}   // namespace

zzReplicationTest::zzReplicationTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "Replication", kFirstCommand, {{kFirstCommand, kFirstCommand + 2}})
{
}

zzReplicationTest::Keys zzReplicationTest::GetHeldKeys()
{
    if (GetKeyState(VK_MENU) < 0)
        return AltKey;
    if (GetKeyState(VK_CONTROL) < 0)
        return CtrlKey;
    if (GetKeyState(VK_SHIFT) < 0)
        return ShiftKey;
    return NoKey;
}

const std::array<std::string_view, 3>& zzReplicationTest::GetEntryTexts(Keys theKeys)
{
    return kEntryTexts[theKeys];
}

int zzReplicationTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand >= kFirstCommand && theCommand <= kFirstCommand + 2) {
        const Keys theKeys = GetHeldKeys();
        const uint16_t theIndex = theCommand - kFirstCommand;
        const std::string theName(GetEntryTexts(theKeys)[theIndex]);
        if (IsEmptyEntry(theKeys, theIndex)) {
            zzTestReport::Write("Replication: " + theName + ": nothing to do");
        } else {
            // The replication tests need the clipboard's links, uploads and a scratch store for the
            // store checks, none of which the harness has yet: they must never run on the
            // user's own store.
            zzTestReport::Write("Replication: " + theName + ": not available yet");
            cErrorMessage theNotice(kNotAvailableYet);
        }
    }
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzReplicationTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zzTestObj::UpdateCommandState(theStatus, theWord);
    theStatus.Enable(kFirstCommand + 1);
    theStatus.Enable(kFirstCommand + 2);
    const std::array<std::string_view, 3>& theTexts = GetEntryTexts(GetHeldKeys());
    for (uint16_t i = 0; i < 3; ++i)
        theStatus.SetText(uint16_t(kFirstCommand + i), theTexts[i]);
}
