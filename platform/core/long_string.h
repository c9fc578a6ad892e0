#pragma once
// A string of at most 255 bytes: paths, directories, host names, labels. Longer text is cut.

#include "platform/core/fixed_string.h"

class cLongString : public cFixedString<255> {
    OV_CLASS(cLongString, cFixedString<255>)

    using cFixedString<255>::cFixedString;
    using cFixedString<255>::operator=;
    cLongString() = default;
    cLongString(const cLongString& theOther) = default;
    cLongString& operator=(const cLongString& theOther) = default;
};
