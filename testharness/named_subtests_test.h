#pragma once
// The named sub-tests: a palette of small buttons, one per sub-test with a short name beside it,
// that opens well-known folders and the system task list's window, switches the task list that
// subscriptions use, puts a status object on the toolbar, lists a message-box template's buttons,
// makes a surrogate item, queues a retrieve task for the service's system data folder, and fails
// in order ("CRASH!"). The first entry builds or shows the palette, the second hides it.

#include "testharness/test_obj.h"

#include <cstdint>
#include <memory>

class cPane;
class zKesStatusObj;

class zzNamedSubtestsTest : public zzTestObj {
    OV_CLASS(zzNamedSubtestsTest, zzTestObj)

    static constexpr uint16_t kShowPalette = 8258, kHidePalette = 8259, kThird = 8260;
    // A test template of three buttons, whose buttons the "dlg" sub-test lists.
    static constexpr uint16_t kTestBoxTemplate = 13651;

    explicit zzNamedSubtestsTest(cBureaucrat* theSuperior);
    ~zzNamedSubtestsTest() override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    // The palette while it exists (the main window takes it when it goes first).
    cPane* GetPalette() const;
    uint16_t GetRunCount() const { return myRunCount; }
    static zKesStatusObj* GetTestStatusObject();

private:
    void BuildPalette();
    void AddPaletteButton(cPane* thePalette, const char* theName, uint16_t theCommand);
    // The sub-test of theCommand; false for a command that is none.
    bool RunSubtest(uint16_t theCommand);
    void MakeSurrogate();

    uint16_t myRunCount = 0;
    uint16_t myPalette = 0;   // the palette's view handle: a child of the main window, destroyed with the object
    int32_t myButtonX = 10, myButtonY = 10;
    int32_t myLabelX = 10, myLabelY = 23;
};
