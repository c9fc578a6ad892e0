#pragma once
// A date field: an edit text that checks its text against its date format (the "m/d/y" form of
// the date engine, with 2- or 4-digit years) before the dialog accepts. A text that does not
// match is reported through ReportFormatError and refused; an empty text is accepted.

#include "platform/ui/edit_text.h"

class cDateField : public cEditText {
    OV_CLASS(cDateField, cEditText)

    cDateField(cView* theParent, const cRect& theRect, uint16_t theId, std::string_view theFormat = "m/d/y");
    explicit cDateField(const cTemplateItem& theItem);

    const cDynString& GetFormat() const { return myFormat; }
    void SetFormat(std::string_view theFormat) { myFormat = theFormat; }
    // The date as seconds since 1970 (local midnight); false when the text is no date.
    bool GetDate(uint32_t& theTime) const;

    int Validate() override;
    // The library's report beeps.
    virtual void ReportFormatError();

private:
    cDynString myFormat;
};
