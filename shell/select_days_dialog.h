#pragma once
// The weekday chooser of the preferences: one box a day over the caller's weekday set, which it
// rewrites on OK (end code 2) and leaves alone on Cancel (3).

#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <string>

class zSelectDaysDialog : public cDialogBox {
    OV_CLASS(zSelectDaysDialog, cDialogBox)

    static constexpr uint16_t kTemplateID = 12986;

    zSelectDaysDialog(uint8_t* theDays, cBureaucrat* theOwner);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

private:
    void ShowDays();

    uint8_t* myDays;   // not owned
};

// The text form of a weekday set: the short names of string list 12987 from Monday to Saturday,
// then Sunday, joined by ", "; empty for the empty set.
std::string FormatDaysOfWeek(uint8_t theDays);
