#pragma once
// A string of any length: the system's everyday text.

#include "platform/core/string.h"

class cDynString : public cString {
    OV_CLASS(cDynString, cString)

    cDynString() : cString(kNoLimit) {}
    cDynString(std::string_view theText) : cString(kNoLimit, theText) {}
    cDynString(const char* theText) : cString(kNoLimit, theText ? std::string_view(theText) : std::string_view()) {}
    cDynString(const char* theBytes, uint32_t theCount) : cString(kNoLimit, std::string_view(theBytes, theCount)) {}
    cDynString(const std::string& theText) : cString(kNoLimit, theText) {}
    cDynString(const cString& theOther) : cString(kNoLimit, theOther.View()) {}
    cDynString(const cDynString& theOther) : cString(kNoLimit, theOther.View()) {}
    cDynString(cDynString&& theOther) noexcept : cString(kNoLimit) { myText.swap(theOther.myText); }

    cDynString& operator=(const cDynString& theOther) { Assign(theOther.View()); return *this; }
    cDynString& operator=(cDynString&& theOther) noexcept { myText.swap(theOther.myText); return *this; }
    cDynString& operator=(const cString& theOther) { Assign(theOther.View()); return *this; }
    cDynString& operator=(std::string_view theText) { Assign(theText); return *this; }
    cDynString& operator=(const std::string& theText) { Assign(theText); return *this; }
    cDynString& operator=(const char* theText) { cString::operator=(theText); return *this; }

    // An empty string with room for theRoom bytes before it grows.
    static cDynString WithRoom(uint32_t theRoom) { cDynString r; r.Reserve(theRoom); return r; }

    // Text theIndex of string list theList of the program's resources; empty when absent.
    static cDynString FromResource(uint16_t theList, uint16_t theIndex);

    friend cDynString operator+(const cString& a, std::string_view b) { cDynString r(a); r.Append(b); return r; }
};
