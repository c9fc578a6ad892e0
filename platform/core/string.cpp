#include "platform/core/string.h"

#include "platform/core/codepage.h"

#include <algorithm>

void cString::Assign(std::string_view theText)
{
    if (theText.size() > myCapacity)
        theText = theText.substr(0, myCapacity);
    myText.assign(theText.data(), theText.size());
}

void cString::Append(std::string_view theText)
{
    size_t room = myCapacity - std::min<size_t>(myCapacity, myText.size());
    myText.append(theText.data(), std::min(room, theText.size()));
}

void cString::Insert(uint32_t theIndex, std::string_view theText)
{
    theIndex = std::min<uint32_t>(theIndex, GetLength());
    myText.insert(theIndex, theText.data(), theText.size());
    if (myText.size() > myCapacity)
        myText.resize(myCapacity);
}

void cString::Remove(uint32_t theIndex, uint32_t theCount)
{
    if (theIndex < myText.size())
        myText.erase(theIndex, theCount);
}

void cString::Truncate(uint32_t theLength)
{
    if (theLength < myText.size())
        myText.resize(theLength);
}

void cString::SetLength(uint32_t theLength, char theFill)
{
    myText.resize(std::min(theLength, myCapacity), theFill);
}

std::string cString::Mid(uint32_t theIndex, uint32_t theCount) const
{
    if (theIndex >= myText.size())
        return {};
    return myText.substr(theIndex, theCount);
}

int32_t cString::FindChar(char theChar, uint32_t theFrom) const
{
    auto at = myText.find(theChar, theFrom);
    return at == std::string::npos ? kNotFound : static_cast<int32_t>(at);
}

int32_t cString::Find(std::string_view theText, uint32_t theFrom) const
{
    auto at = myText.find(theText, theFrom);
    return at == std::string::npos ? kNotFound : static_cast<int32_t>(at);
}

int32_t cString::FindLastChar(char theChar) const
{
    auto at = myText.rfind(theChar);
    return at == std::string::npos ? kNotFound : static_cast<int32_t>(at);
}

int cString::CompareText(std::string_view theOther, uint16_t theOptions) const
{
    return CompareText(View(), theOther, theOptions);
}

int cString::CompareText(std::string_view a, std::string_view b, uint16_t theOptions)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<uint8_t>(a[i]);
        auto y = static_cast<uint8_t>(b[i]);
        if (theOptions & IgnoreCase) {
            x = Cp1252ToUpper(x);
            y = Cp1252ToUpper(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool cString::IsEqual(const cObject& theOther) const
{
    auto other = dynamic_cast<const cString*>(&theOther);
    return other && other->myText == myText;
}

int cString::Compare(const cObject& theOther) const
{
    if (auto other = dynamic_cast<const cString*>(&theOther))
        return CompareText(other->View());
    return cObject::Compare(theOther);
}

uint32_t cString::HashBytes(std::string_view theText)
{
    uint32_t h = 2166136261u;   // FNV-1a
    for (char ch : theText) {
        h ^= static_cast<uint8_t>(ch);
        h *= 16777619u;
    }
    return h;
}

uint32_t cString::Hash() const
{
    return HashBytes(myText);
}

std::string cString::ToUtf8() const
{
    return Cp1252ToUtf8(myText);
}

void cString::AssignUtf8(std::string_view theUtf8)
{
    Assign(Utf8ToCp1252(theUtf8));
}
