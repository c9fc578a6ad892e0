#pragma once
// The string library's text: Windows-1252 bytes, one byte a character, offsets in bytes. Any byte
// may appear, NUL included; GetText() always has a terminator after the last byte.
// cString carries the storage and every operation; its subclasses fix a capacity (cShortString,
// cLongString, cFixedString<N>) or none (cDynString, cSubString).
// Text beyond a capacity is cut at the capacity, never refused and never overrun.

#include "platform/core/object.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class cString : public cObject {
    OV_CLASS(cString, cObject)

    static constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
    static constexpr int32_t kNotFound = -1;

    // Comparison options for CompareText. Option 0 compares exact bytes and is what callers pass
    // unless they ask otherwise; passwords are always compared exactly.
    enum Compare : uint16_t { Exact = 0, IgnoreCase = 1 };

    // The delimiter set that splits the command line.
    static constexpr std::string_view kCommandLineDelimiters = " ,/-\t\n";

    class FormatArg;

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
    cString& operator+=(const char* theText) { Append(theText ? std::string_view(theText) : std::string_view()); return *this; }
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
    // The index of the last blank, tab, CR or LF before thePosition; 0 when there is none.
    uint32_t FindPreviousBreak(uint32_t thePosition) const;

    // Blanks (0x20) at both ends go and nothing else changes: two passwords that normalise alike
    // are the same password, so this rule must never change.
    void Normalize();
    void Trim();                                       // blanks, tabs, CR and LF at both ends
    void ToUpper();                                    // Windows-1252 letters
    void ToLower();

    // Leading white space, an optional sign, then decimal digits; 0 when there is no digit.
    // A value beyond the form's range stops at its limit.
    int32_t ToLong() const { return ToLong(View()); }
    int16_t ToInt() const { return ToInt(View()); }    // 16 bits, as the system's int
    int8_t ToInt8() const { return ToInt8(View()); }
    static int32_t ToLong(std::string_view theText);
    static int16_t ToInt(std::string_view theText);
    static int8_t ToInt8(std::string_view theText);

    // Tokens between runs of delimiters, as strtok finds them: never an empty token. The views
    // point into this string and last until it changes.
    std::vector<std::string_view> Tokens(std::string_view theDelimiters = kCommandLineDelimiters) const
    {
        return Tokens(View(), theDelimiters);
    }
    static std::vector<std::string_view> Tokens(std::string_view theText, std::string_view theDelimiters);
    // The token at or after theAt, moving theAt past it; an empty view when none is left.
    static std::string_view NextToken(std::string_view theText, uint32_t& theAt, std::string_view theDelimiters);

    // Replaces %%n (and %n, which one notice uses) with the argument's text in one pass: text that
    // was put in is never scanned again. Numbers 1 to 3; a marker whose argument is not given stays.
    void ReplaceArgument(uint16_t theNumber, std::string_view theValue);
    void ReplaceArguments(std::initializer_list<std::string_view> theValues);   // %%1, %%2, %%3 in order

    // printf-style formatting that cannot overrun or read past its arguments; see FormatArg.
    template <class... Args>
    cString& Format(std::string_view theFormat, const Args&... theArgs);
    template <class... Args>
    cString& AppendFormat(std::string_view theFormat, const Args&... theArgs);
    static void AppendFormatted(std::string& theOut, std::string_view theFormat, const FormatArg* theArgs,
                                size_t theCount);
    // Fixed-point text of theValue with theDecimals digits after the point ("1.25").
    cString& FormatDouble(double theValue, uint16_t theDecimals = 2);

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
    friend bool operator==(const cString& a, const char* b) { return a.View() == (b ? std::string_view(b) : std::string_view()); }
    friend auto operator<=>(const cString& a, const cString& b) { return a.myText <=> b.myText; }

protected:
    template <class... Args>
    static std::string Formatted(std::string_view theFormat, const Args&... theArgs);

    explicit cString(uint32_t theCapacity) : myCapacity(theCapacity) {}
    cString(uint32_t theCapacity, std::string_view theText) : myCapacity(theCapacity) { Assign(theText); }

    std::string myText;
    uint32_t myCapacity;
};

// One argument of cString::Format, taken by value when the call is made.
// Conversions: d i u x X o c s p e E f F g G and %%; flags - + blank 0 #; width and precision (or *).
// Integers are 32-bit unless a length says otherwise: hh 8, h 16, l 32, ll j z t 64 (so "%ld" and
// "%lx" are the system's 32-bit long). A missing argument writes nothing; an argument of another
// kind is converted (a text under %d is written as text, a number under %s in decimal); width and
// precision stop at kMaxWidth; an unknown conversion is copied as it stands.
class cString::FormatArg {
public:
    enum class Kind : uint8_t { None, Signed, Unsigned, Float, Text, Pointer };
    static constexpr uint32_t kMaxWidth = 1024;

    FormatArg() = default;
    template <class T>
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    FormatArg(T theValue) { SetInteger(theValue); }
    FormatArg(double theValue) : myKind(Kind::Float), myFloat(theValue) {}
    FormatArg(const char* theText) : myKind(Kind::Text), myText(theText ? theText : "(null)") {}
    FormatArg(std::string_view theText) : myKind(Kind::Text), myText(theText) {}
    FormatArg(const std::string& theText) : myKind(Kind::Text), myText(theText) {}
    FormatArg(const cString& theText) : myKind(Kind::Text), myText(theText.View()) {}
    FormatArg(const void* thePointer) : myKind(Kind::Pointer), myBits(reinterpret_cast<uintptr_t>(thePointer)) {}
    FormatArg(std::nullptr_t) : myKind(Kind::Pointer) {}

    Kind GetKind() const { return myKind; }
    uint64_t GetBits() const { return myBits; }        // integers and pointers, two's complement
    double GetFloat() const { return myFloat; }
    std::string_view GetText() const { return myText; }

private:
    template <class T>
    void SetInteger(T theValue)
    {
        if constexpr (std::is_enum_v<T>) {
            SetInteger(static_cast<std::underlying_type_t<T>>(theValue));
        } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, bool>) {
            myKind = Kind::Unsigned;                   // a character is its Windows-1252 byte
            myBits = static_cast<uint8_t>(theValue);
        } else if constexpr (std::is_signed_v<T>) {
            myKind = Kind::Signed;
            myBits = static_cast<uint64_t>(static_cast<int64_t>(theValue));
        } else {
            myKind = Kind::Unsigned;
            myBits = static_cast<uint64_t>(theValue);
        }
    }

    Kind myKind = Kind::None;
    uint64_t myBits = 0;
    double myFloat = 0;
    std::string_view myText;
};

template <class... Args>
std::string cString::Formatted(std::string_view theFormat, const Args&... theArgs)
{
    const FormatArg args[] = {FormatArg(theArgs)..., FormatArg()};
    std::string out;
    AppendFormatted(out, theFormat, args, sizeof...(Args));
    return out;
}

template <class... Args>
cString& cString::Format(std::string_view theFormat, const Args&... theArgs)
{
    Assign(Formatted(theFormat, theArgs...));
    return *this;
}

template <class... Args>
cString& cString::AppendFormat(std::string_view theFormat, const Args&... theArgs)
{
    Append(Formatted(theFormat, theArgs...));
    return *this;
}
