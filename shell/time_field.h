#pragma once
// The time-of-day field of the preferences: an empty text is accepted; a time the parser takes
// is accepted and shown again in the program's time form; anything else is refused.

#include "platform/ui/time_field.h"

class zTimeField : public cTimeField {
    OV_CLASS(zTimeField, cTimeField)

    explicit zTimeField(const cTemplateItem& theItem) : cTimeField(theItem) {}

    int Validate() override;
};
