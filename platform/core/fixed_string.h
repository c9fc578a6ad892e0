#pragma once
// A string that holds at most theCapacity bytes: longer text is cut at the capacity.
// cShortString and cLongString are the two the system names; cFixedString<64> holds a link's text.

#include "platform/core/string.h"

template <uint32_t theCapacity>
class cFixedString : public cString {
    OV_CLASS(cFixedString, cString)

    static constexpr uint32_t kCapacity = theCapacity;

    cFixedString() : cString(theCapacity) { myText.reserve(theCapacity); }
    cFixedString(std::string_view theText) : cFixedString() { Assign(theText); }
    cFixedString(const char* theText) : cFixedString() { cString::operator=(theText); }
    cFixedString(const char* theBytes, uint32_t theCount) : cFixedString() { Assign(theBytes, theCount); }
    cFixedString(const std::string& theText) : cFixedString() { Assign(theText); }
    cFixedString(const cString& theOther) : cFixedString() { Assign(theOther.View()); }
    cFixedString(const cFixedString& theOther) : cFixedString() { Assign(theOther.View()); }

    cFixedString& operator=(const cFixedString& theOther) { Assign(theOther.View()); return *this; }
    cFixedString& operator=(const cString& theOther) { Assign(theOther.View()); return *this; }
    cFixedString& operator=(std::string_view theText) { Assign(theText); return *this; }
    cFixedString& operator=(const std::string& theText) { Assign(theText); return *this; }
    cFixedString& operator=(const char* theText) { cString::operator=(theText); return *this; }
};
