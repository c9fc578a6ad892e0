#pragma once
// The replication and store-maintenance tests behind the three entries of one pull-down: the
// modifier key held (Alt, Ctrl, Shift, in that order; the first held wins) picks the test, and
// the entries' texts follow the keys while the menu is shown.

#include "testharness/test_obj.h"

#include <array>
#include <string_view>

class zzReplicationTest : public zzTestObj {
    OV_CLASS(zzReplicationTest, zzTestObj)

    enum Keys : uint16_t { AltKey = 0, CtrlKey, ShiftKey, NoKey };
    static constexpr uint16_t kFirstCommand = 8225;

    explicit zzReplicationTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // The keys held now, as the window system reports them.
    static Keys GetHeldKeys();
    // The entry texts of 8225, 8226 and 8227 for theKeys.
    static const std::array<std::string_view, 3>& GetEntryTexts(Keys theKeys);
};
