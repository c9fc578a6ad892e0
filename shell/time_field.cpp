/*
 * Checks the typed time by parsing it and rewrites the field only on success, so a refused text
 * stays as typed.
 */
#include "shell/time_field.h"

#include "platform/frame/time_stamp.h"

int zTimeField::Validate()
{
    cDynString theText = GetText();
    if (theText.IsEmpty())
        return 1;
    const std::optional<cTimeStamp::TimeOfDay> theTime = cTimeStamp::ParseTime(theText.View());
    if (!theTime)
        return 0;
    const cTimeStamp theStamp(0, 0, 0, theTime->myHour, theTime->myMinute);
    SetText(theStamp.GetTimeText(true, false).View());
    return 1;
}
