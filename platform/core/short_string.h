#pragma once
// A string of at most 31 bytes: passwords, user and display names, area codes. Longer text is cut.

#include "platform/core/fixed_string.h"

class cShortString : public cFixedString<31> {
    OV_CLASS(cShortString, cFixedString<31>)

    using cFixedString<31>::cFixedString;
    using cFixedString<31>::operator=;
    cShortString() = default;
    cShortString(const cShortString& theOther) = default;
    cShortString& operator=(const cShortString& theOther) = default;
};
