/*
 * Reads and writes a whole number through an edit field's text, leaving the parsing to
 * cString::ToLong.
 */
#include "platform/ui/number_field.h"

#include <cctype>
#include <cstdio>

int32_t cNumberField::GetValue() const
{
    return cString::ToLong(GetText().View());
}

bool cNumberField::GetValue(int32_t& theValue) const
{
    cDynString theText = GetText();
    // One digit anywhere is enough; without one, as in "abc", theValue stays untouched.
    for (uint32_t i = 0; i < theText.GetLength(); ++i)
        if (std::isdigit(static_cast<unsigned char>(theText[i]))) {
            theValue = cString::ToLong(theText.View());
            return true;
        }
    return false;
}

void cNumberField::SetValue(int32_t theValue)
{
    char theBuffer[16];
    std::snprintf(theBuffer, sizeof theBuffer, "%ld", static_cast<long>(theValue));
    SetText(theBuffer);
}
