/*
 * Checks a trimmed copy of the text, leaving the field's own text untouched.
 */
#include "platform/ui/time_field.h"

#include "platform/core/date_time_format.h"

int cTimeField::Validate()
{
    cDynString theText = GetText();
    theText.Trim();
    if (theText.IsEmpty())
        return 1;
    return cDateTimeFormat::ParseTime(theText.View()) ? 1 : 0;
}
