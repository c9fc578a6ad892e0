#pragma once
// The surcharge test: changes the surcharge of the document shown in the active viewer and
// commits it ("View" -1, "Edit" 1300); "Review" asks a library message's price to change and
// hands its viewer the Send command.

#include "testharness/test_obj.h"

class zDocument;
class zVWView;

class zzSurchargeTest : public zzTestObj {
    OV_CLASS(zzSurchargeTest, zzTestObj)

    static constexpr int16_t kViewSurcharge = -1;
    static constexpr int16_t kEditSurcharge = 1300;

    explicit zzSurchargeTest(cBureaucrat* theSuperior);
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // The viewer of the active item window, or null.
    static zVWView* GetActiveViewer();

private:
    void Run(uint16_t theCommand);
};
