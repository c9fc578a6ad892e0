/*
 * Implements a byte string that cuts its text to myCapacity instead of failing. Replacement text
 * from UTF-8 conversion and placeholder substitution goes through Assign, which makes the cut,
 * while the other growing edits make their own. Comparison, hashing and case mapping work on
 * single Windows-1252 bytes. The number readers share LeadingNumber, the trimmers share TrimWhere,
 * and the placeholder methods share Substitute.
 */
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
    // The inner min keeps the unsigned subtraction from wrapping if the text is ever longer than
    // the capacity.
    size_t room = myCapacity - std::min<size_t>(myCapacity, myText.size());
    myText.append(theText.data(), std::min(room, theText.size()));
}

void cString::Insert(uint32_t theIndex, std::string_view theText)
{
    // std::string::insert throws for an index past the end, so such an index becomes an append.
    theIndex = std::min<uint32_t>(theIndex, GetLength());
    myText.insert(theIndex, theText.data(), theText.size());
    // The cut falls on the tail, not on the inserted text: with capacity 5, inserting "XY" at 1 in
    // "abcd" leaves "aXYbc".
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
    // substr throws past the end; this answers an empty string instead.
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
        // Compared as unsigned, so accented letters above 0x7F sort after ASCII even where char is
        // signed.
        auto x = static_cast<uint8_t>(a[i]);
        auto y = static_cast<uint8_t>(b[i]);
        if (theOptions & IgnoreCase) {
            x = Cp1252ToUpper(x);
            y = Cp1252ToUpper(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With a common prefix the shorter text sorts first: "Rob" against "Robert" gives -1.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool cString::IsEqual(const cObject& theOther) const
{
    auto other = dynamic_cast<const cString*>(&theOther);
    // Equality is exact to the byte and ignores capacity. Hash reads the same bytes, so equal
    // strings hash alike.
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
        // Without the cast a signed char above 0x7F would sign-extend and disturb the upper 24
        // bits of the hash.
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
    // Converting first makes the capacity count Windows-1252 bytes, and the cut cannot split a
    // UTF-8 sequence.
    Assign(Utf8ToCp1252(theUtf8));
}

namespace {

bool IsBlank(char c) { return c == ' '; }
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLeadingSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void TrimWhere(std::string& theText, bool (*theTest)(char))
{
    size_t end = theText.size();
    while (end > 0 && theTest(theText[end - 1]))
        --end;
    size_t start = 0;
    while (start < end && theTest(theText[start]))
        ++start;
    // The tail goes first because end indexes the unshifted text. For "  ab " end is 4 and start
    // is 2, leaving "ab". Text that is all trimmed characters has both at 0 and becomes empty.
    theText.erase(end);
    theText.erase(0, start);
}

// The leading decimal number, stopped at theLow and theHigh.
int64_t LeadingNumber(std::string_view theText, int64_t theLow, int64_t theHigh)
{
    size_t at = 0;
    while (at < theText.size() && IsLeadingSpace(theText[at]))
        ++at;
    bool negative = false;
    if (at < theText.size() && (theText[at] == '-' || theText[at] == '+'))
        negative = theText[at++] == '-';
    int64_t value = 0;
    for (; at < theText.size() && theText[at] >= '0' && theText[at] <= '9'; ++at) {
        value = value * 10 + (theText[at] - '0');
        // Holding the value one past theHigh keeps long digit runs from overflowing, yet still
        // reaches theLow when negated. For the 8-bit range "200" is held at 128, giving 127, and
        // "-200" gives -128. Text without leading digits gives 0.
        if (value > theHigh + 1)
            value = theHigh + 1;                       // far enough past either limit
    }
    value = negative ? -value : value;
    return std::clamp(value, theLow, theHigh);
}

} // namespace

uint32_t cString::FindPreviousBreak(uint32_t thePosition) const
{
    // Looks strictly before thePosition: in "ab cd" from 5 it answers 2. An answer of 0 means
    // either a break at index 0 or none at all.
    for (uint32_t at = std::min(thePosition, GetLength()); at > 0; --at)
        if (IsTrimmed(myText[at - 1]))
            return at - 1;
    return 0;
}

void cString::Normalize()
{
    TrimWhere(myText, IsBlank);
}

void cString::Trim()
{
    TrimWhere(myText, IsTrimmed);
}

void cString::ToUpper()
{
    for (char& ch : myText)
        ch = static_cast<char>(Cp1252ToUpper(static_cast<uint8_t>(ch)));
}

void cString::ToLower()
{
    for (char& ch : myText)
        ch = static_cast<char>(Cp1252ToLower(static_cast<uint8_t>(ch)));
}

int32_t cString::ToLong(std::string_view theText)
{
    return static_cast<int32_t>(LeadingNumber(theText, INT32_MIN, INT32_MAX));
}

int16_t cString::ToInt(std::string_view theText)
{
    return static_cast<int16_t>(LeadingNumber(theText, INT16_MIN, INT16_MAX));
}

int8_t cString::ToInt8(std::string_view theText)
{
    return static_cast<int8_t>(LeadingNumber(theText, INT8_MIN, INT8_MAX));
}

std::string_view cString::NextToken(std::string_view theText, uint32_t& theAt, std::string_view theDelimiters)
{
    // Runs of delimiters are skipped together, so a token is never empty and an empty answer means
    // the end. Over "a,,b" with "," the calls give "a" with theAt 1, "b" with theAt 4, then empty.
    size_t start = theText.find_first_not_of(theDelimiters, std::min<size_t>(theAt, theText.size()));
    if (start == std::string_view::npos) {
        theAt = static_cast<uint32_t>(theText.size());
        return {};
    }
    size_t end = theText.find_first_of(theDelimiters, start);
    if (end == std::string_view::npos)
        end = theText.size();
    theAt = static_cast<uint32_t>(end);
    return theText.substr(start, end - start);
}

std::vector<std::string_view> cString::Tokens(std::string_view theText, std::string_view theDelimiters)
{
    // The tokens are views into theText, so the caller must keep its bytes alive and unchanged
    // while using them.
    std::vector<std::string_view> tokens;
    uint32_t at = 0;
    for (auto token = NextToken(theText, at, theDelimiters); !token.empty();
         token = NextToken(theText, at, theDelimiters))
        tokens.push_back(token);
    return tokens;
}

namespace {

constexpr uint16_t kArguments = 3;

// theValues[n - 1] replaces %%n and %n where theGiven[n - 1] is set. One scan of the template.
std::string Substitute(std::string_view theText, const std::string_view* theValues, const bool* theGiven)
{
    std::string out;
    out.reserve(theText.size());
    // Inserted values are not scanned again, so a value containing "%2" stays as it is within this
    // pass.
    for (size_t at = 0; at < theText.size();) {
        if (theText[at] == '%') {
            // Finds the digit after one or two percent signs; the bounds checks let a text end in
            // "%".
            size_t digit = at + 1 < theText.size() && theText[at + 1] == '%' ? at + 2 : at + 1;
            if (digit < theText.size() && theText[digit] >= '1' && theText[digit] < '1' + kArguments) {
                int n = theText[digit] - '1';
                if (theGiven[n]) {
                    out.append(theValues[n]);
                    at = digit + 1;
                    continue;
                }
            }
        }
        // Copying one byte at a time lets a placeholder start at the next percent sign: "%%%1"
        // yields "%" and then the value.
        out += theText[at++];
    }
    return out;
}

} // namespace

void cString::ReplaceArgument(uint16_t theNumber, std::string_view theValue)
{
    if (theNumber < 1 || theNumber > kArguments)
        return;
    std::string_view values[kArguments];
    bool given[kArguments] = {};
    values[theNumber - 1] = theValue;
    given[theNumber - 1] = true;
    // Each call scans the whole text, including values put in earlier, so a first value holding
    // "%2" is altered by a later call for 2. ReplaceArguments avoids this by filling them all in
    // one pass.
    Assign(Substitute(myText, values, given));
}

void cString::ReplaceArguments(std::initializer_list<std::string_view> theValues)
{
    std::string_view values[kArguments];
    bool given[kArguments] = {};
    uint16_t n = 0;
    for (auto value : theValues) {
        // Values past the third are ignored; with fewer, the placeholders left over stay in the
        // text.
        if (n == kArguments)
            break;
        values[n] = value;
        given[n++] = true;
    }
    Assign(Substitute(myText, values, given));
}

cString& cString::FormatDouble(double theValue, uint16_t theDecimals)
{
    // The ".*" takes its precision from the argument before the value, so their order matters. The
    // precision is capped at kMaxWidth.
    return Format("%.*f", std::min<uint32_t>(theDecimals, FormatArg::kMaxWidth), theValue);
}
