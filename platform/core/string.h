#pragma once
// The string library's text: Windows-1252 bytes, one byte a character, offsets in bytes. Any byte
// may appear, NUL included; GetText() always has a terminator after the last byte.
// cString carries the storage and every operation; its subclasses fix a capacity (cShortString,
// cLongString) or none (cDynString). Text beyond a capacity is cut at the capacity.

#include "platform/core/object.h"

#include <cstdint>
#include <string>
#include <string_view>

class cString : public cObject {
    OV_CLASS(cString, cObject)

    static constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
    static constexpr int32_t kNotFound = -1;

    // Comparison options for CompareText: exact bytes, or Windows-1252 letters folded to one case.
    enum Compare : uint16_t { Exact = 0, IgnoreCase = 1 };

    cString(const cString&) = default;
    cString& operator=(const cString& theOther) { Assign(theOther.View()); return *this; }
    cString& operator=(std::string_view theText) { Assign(theText); return *this; }
    cString& operator=(const char* theText) { Assign(theText ? std::string_view(theText) : std::string_view()); return *this; }

    uint32_t GetLength() const { return static_cast<uint32_t>(myText.size()); }
    bool IsEmpty() const { return myText.empty(); }
    uint32_t GetCapacity() const { return myCapacity; }
    const char* GetText() const { return myText.c_str(); }
    char* GetBuffer() { return myText.data(); }
    std::string_view View() const { return myText; }
    const std::string& Std() const { return myText; }
    operator std::string_view() const { return myText; }

    char operator[](uint32_t theIndex) const { return theIndex < myText.size() ? myText[theIndex] : '\0'; }
    char& At(uint32_t theIndex) { return myText.at(theIndex); }

    void Assign(std::string_view theText);
    void Assign(const char* theBytes, uint32_t theCount) { Assign(std::string_view(theBytes, theCount)); }
    void Append(std::string_view theText);
    void Append(char theChar) { Append(std::string_view(&theChar, 1)); }
    cString& operator+=(std::string_view theText) { Append(theText); return *this; }
    cString& operator+=(const cString& theText) { Append(theText.View()); return *this; }
    cString& operator+=(const char* theText) { Append(std::string_view(theText)); return *this; }
    cString& operator+=(char theChar) { Append(theChar); return *this; }
    void Insert(uint32_t theIndex, std::string_view theText);
    void Remove(uint32_t theIndex, uint32_t theCount);
    void Truncate(uint32_t theLength);                 // no effect when already shorter
    void SetLength(uint32_t theLength, char theFill = '\0');   // grows with theFill, or cuts
    void Reserve(uint32_t theRoom) { myText.reserve(theRoom); }
    void Clear() { myText.clear(); }

    std::string Mid(uint32_t theIndex, uint32_t theCount = kNoLimit) const;
    int32_t FindChar(char theChar, uint32_t theFrom = 0) const;
    int32_t Find(std::string_view theText, uint32_t theFrom = 0) const;
    int32_t FindLastChar(char theChar) const;

    // < 0, 0, > 0 as bytes compare; IgnoreCase folds Windows-1252 letters first.
    int CompareText(std::string_view theOther, uint16_t theOptions = Exact) const;
    static int CompareText(std::string_view theLeft, std::string_view theRight, uint16_t theOptions = Exact);

    bool IsEqual(const cObject& theOther) const override;
    int Compare(const cObject& theOther) const override;
    uint32_t Hash() const override;
    static uint32_t HashBytes(std::string_view theText);

    // Text at the window system's edge and in file names.
    std::string ToUtf8() const;
    void AssignUtf8(std::string_view theUtf8);

    friend bool operator==(const cString& a, const cString& b) { return a.myText == b.myText; }
    friend bool operator==(const cString& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const cString& a, const char* b) { return a.View() == std::string_view(b); }
    friend auto operator<=>(const cString& a, const cString& b) { return a.myText <=> b.myText; }

protected:
    explicit cString(uint32_t theCapacity) : myCapacity(theCapacity) {}
    cString(uint32_t theCapacity, std::string_view theText) : myCapacity(theCapacity) { Assign(theText); }

    std::string myText;
    uint32_t myCapacity;
};
