/*
 * Reads an edit field's text as a date and stops the dialog's OK when the text is neither empty
 * nor a date.
 */
#include "platform/ui/date_field.h"

#include "platform/core/date_time_format.h"
#include "platform/ui/show_message.h"
#include "platform/ui/template_item.h"

cDateField::cDateField(cView* theParent, const cRect& theRect, uint16_t theId, std::string_view theFormat)
    : cEditText(theParent, theRect, theId, {}, 10), myFormat(theFormat)
{
}

cDateField::cDateField(const cTemplateItem& theItem) : cEditText(theItem), myFormat("m/d/y") {}

// theTime is written only when both the parse and the conversion succeed, so the caller's value
// survives a false answer.
bool cDateField::GetDate(uint32_t& theTime) const
{
    std::optional<cDateTimeFormat::Parts> theParts = cDateTimeFormat::ParseDate(GetText().View());
    if (!theParts)
        return false;
    std::optional<uint32_t> theLocal = cDateTimeFormat::FromLocal(*theParts);
    if (!theLocal)
        return false;
    theTime = *theLocal;
    return true;
}

int cDateField::Validate()
{
    // The trimmed copy is what gets judged, and the field keeps the text as typed.
    cDynString theText = GetText();
    theText.Trim();
    if (theText.IsEmpty() || cDateTimeFormat::ParseDate(theText.View()))
        return 1;
    ReportFormatError();
    return 0;
}

void cDateField::ReportFormatError()
{
    MessageBeep(0);
}
