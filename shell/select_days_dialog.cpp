/*
 * Turns a byte of weekday bits into text and lets the user edit such a byte in a modal dialog. The
 * table kDays ties each check box to its bit, and both directions go through it.
 */
#include "shell/select_days_dialog.h"

#include "platform/core/dyn_string.h"
#include "platform/ui/check_box.h"
#include "shell/auto_schedule.h"

#include <array>
#include <utility>

namespace {

constexpr uint16_t kDayNames = 12987;

// The boxes and their bits, in the order the text names them.
constexpr std::array<std::pair<uint16_t, uint8_t>, 7> kDays = {{
    {10267, zAutoSchedule::Monday},
    {10268, zAutoSchedule::Tuesday},
    {10269, zAutoSchedule::Wednesday},
    {10270, zAutoSchedule::Thursday},
    {10271, zAutoSchedule::Friday},
    {10272, zAutoSchedule::Saturday},
    {10273, zAutoSchedule::Sunday},
}};

}   // namespace

std::string FormatDaysOfWeek(uint8_t theDays)
{
    std::string theText;
    for (const auto& [theBox, theBit] : kDays) {
        if ((theDays & theBit) == 0)
            continue;
        if (!theText.empty())
            theText += ", ";
        // The bit's value, not its place in the table, is the entry number of the name. Two set
        // bits give two names joined by ", ", and 0 gives an empty text.
        theText += cDynString::FromResource(kDayNames, theBit).View();
    }
    return theText;
}

zSelectDaysDialog::zSelectDaysDialog(uint8_t* theDays, cBureaucrat* theOwner) : cDialogBox(theOwner, kTemplateID), myDays(theDays)
{
    // The dialog runs inside the constructor, so theDays must not be null and holds the result
    // once construction is over.
    ShowDays();
    RunModal();
}

void zSelectDaysDialog::ShowDays()
{
    for (const auto& [theBox, theBit] : kDays)
        if (cCheckBox* theCheck = GetCheckBox(theBox))
            theCheck->SetCheck((*myDays & theBit) != 0 ? 1 : 0);
}

int zSelectDaysDialog::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // Only command 2 writes the byte; otherwise the caller's days stay unchanged.
    if (theCommand == 2) {
        uint8_t theDays = 0;
        for (const auto& [theBox, theBit] : kDays)
            if (cCheckBox* theCheck = GetCheckBox(theBox); theCheck && theCheck->IsChecked())
                theDays |= theBit;
        *myDays = theDays;
    }
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}
