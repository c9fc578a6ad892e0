// cString's printf-style formatter. The format text may come from resources, so nothing in it can
// make the formatter read past its arguments, take a wrong type, or write an unbounded amount.

#include "platform/core/string.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Arg = cString::FormatArg;

// One conversion: "%-08.3lx" has flags "-0", width 8, precision 3, 32 bits and conversion 'x'.
struct Spec {
    std::string flags;
    uint32_t width = 0;
    // Not given and 0 must stay apart: "%s" writes the whole text, "%.0s" none of it.
    int32_t precision = -1;      // -1 when not given
    uint16_t bits = 32;
    char conversion = 0;
};

// Run copies plain text and hands each '%' to ReadSpec; Write then picks a writer by the
// argument's kind first and the conversion second, so a mismatched format converts the value
// instead of misreading it. myAt and myNext only move forward, so no format text or argument is
// used twice. The format and arguments are borrowed and must outlive the call to Run.
class cFormatter {
public:
    cFormatter(std::string& theOut, std::string_view theFormat, const Arg* theArgs, size_t theCount)
        : myOut(theOut), myFormat(theFormat), myArgs(theArgs), myCount(theCount) {}

    void Run();

private:
    bool ReadSpec(Spec& theSpec);
    uint32_t ReadNumber();
    int64_t NextCount();
    const Arg* NextArg() { return myNext < myCount ? &myArgs[myNext++] : nullptr; }

    void Write(const Spec& theSpec, const Arg& theArg);
    void WriteInteger(const Spec& theSpec, uint64_t theBits);
    void WriteFloat(const Spec& theSpec, double theValue);
    void WriteText(const Spec& theSpec, std::string_view theText);
    void WritePointer(const Spec& theSpec, uint64_t theBits);
    void Pad(const Spec& theSpec, std::string_view theBody);

    std::string& myOut;
    std::string_view myFormat;
    size_t myAt = 0;
    const Arg* myArgs;
    size_t myCount;
    size_t myNext = 0;
};

bool IsIntegerConversion(char c) { return std::string_view("diuxXoc").find(c) != std::string_view::npos; }
bool IsFloatConversion(char c) { return std::string_view("eEfFgG").find(c) != std::string_view::npos; }

void cFormatter::Run()
{
    while (myAt < myFormat.size()) {
        size_t percent = myFormat.find('%', myAt);
        myOut.append(myFormat.substr(myAt, percent - myAt));
        if (percent == std::string_view::npos)
            return;
        // ReadSpec starts just after the '%' and leaves myAt past all it read, even when it fails,
        // so the loop always moves on.
        myAt = percent + 1;
        Spec spec;
        if (!ReadSpec(spec)) {                         // unknown or cut off: copy it as it stands
            myOut.append(myFormat.substr(percent, myAt - percent));
            continue;
        }
        // "%%" takes no argument of its own, so this test comes before NextArg.
        if (spec.conversion == '%') {
            myOut += '%';
            continue;
        }
        if (const Arg* arg = NextArg())
            Write(spec, *arg);
    }
}

uint32_t cFormatter::ReadNumber()
{
    uint32_t value = 0;
    // The limit is applied at every digit, so the product cannot overflow: "99999" goes 9, 99,
    // 999, 1024, 1024. The surplus digits are still consumed and do not turn up as a conversion.
    for (; myAt < myFormat.size() && myFormat[myAt] >= '0' && myFormat[myAt] <= '9'; ++myAt)
        value = std::min<uint32_t>(value * 10 + (myFormat[myAt] - '0'), Arg::kMaxWidth);
    return value;
}

// A '*' width or precision: the next argument as a number, 0 when it is missing or no number.
int64_t cFormatter::NextCount()
{
    const Arg* arg = NextArg();
    if (!arg || (arg->GetKind() != Arg::Kind::Signed && arg->GetKind() != Arg::Kind::Unsigned))
        return 0;
    // Only the low 32 bits count, read as signed. The wider return type lets ReadSpec negate even
    // INT32_MIN without overflow.
    return static_cast<int32_t>(arg->GetBits());
}

bool cFormatter::ReadSpec(Spec& theSpec)
{
    // Flags are read before the width, so a leading 0 is a flag: "%08d" gives the flag "0" and
    // width 8.
    for (; myAt < myFormat.size() && std::string_view("-+ 0#").find(myFormat[myAt]) != std::string_view::npos; ++myAt)
        theSpec.flags += myFormat[myAt];
    if (myAt < myFormat.size() && myFormat[myAt] == '*') {
        ++myAt;
        int64_t width = NextCount();
        // A negative '*' width means left-aligned, as in printf: -10 becomes the flag '-' and
        // width 10.
        if (width < 0)
            theSpec.flags += '-';
        theSpec.width = static_cast<uint32_t>(std::min<int64_t>(width < 0 ? -width : width, Arg::kMaxWidth));
    } else {
        theSpec.width = ReadNumber();
    }
    if (myAt < myFormat.size() && myFormat[myAt] == '.') {
        ++myAt;
        if (myAt < myFormat.size() && myFormat[myAt] == '*') {
            ++myAt;
            int64_t precision = NextCount();
            // A negative '*' precision counts as not given, whereas a '.' without digits gives 0
            // through ReadNumber.
            theSpec.precision = precision < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(precision, Arg::kMaxWidth));
        } else {
            theSpec.precision = static_cast<int32_t>(ReadNumber());
        }
    }
    // Lengths build up letter by letter: 'h' gives 16 and a second 'h' 8; 'l' keeps 32 and a
    // second 'l' gives 64. 'L' is skipped, since every float argument is a double.
    for (; myAt < myFormat.size(); ++myAt) {
        char c = myFormat[myAt];
        if (c == 'h')
            theSpec.bits = theSpec.bits == 16 ? 8 : 16;
        else if (c == 'l')
            theSpec.bits = theSpec.bits == 32 && myAt > 0 && myFormat[myAt - 1] == 'l' ? 64 : 32;
        else if (c == 'j' || c == 'z' || c == 't')
            theSpec.bits = 64;
        else if (c != 'L')
            break;
    }
    if (myAt >= myFormat.size())
        return false;
    // The character is consumed before it is judged, so Run copies an unknown one such as "%5q"
    // whole.
    theSpec.conversion = myFormat[myAt++];
    return theSpec.conversion == '%' || theSpec.conversion == 's' || theSpec.conversion == 'p' ||
           IsIntegerConversion(theSpec.conversion) || IsFloatConversion(theSpec.conversion);
}

// A double as a 64-bit integer, truncated, stopped at the limits; NaN gives 0.
int64_t Truncated(double theValue)
{
    if (std::isnan(theValue))
        return 0;
    // The literal is 2 to the power 63, the first double beyond INT64_MAX. Casting a value outside
    // the integer's range is undefined, so the limits are tested before the cast.
    if (theValue >= 9.2233720368547758e18)
        return INT64_MAX;
    if (theValue <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<int64_t>(theValue);
}

void cFormatter::Write(const Spec& theSpec, const Arg& theArg)
{
    char c = theSpec.conversion;
    switch (theArg.GetKind()) {
    case Arg::Kind::None:
        return;
    case Arg::Kind::Text:
        // Text ignores the conversion letter, but width and precision still apply: "%.2d" with
        // "abc" writes "ab".
        return WriteText(theSpec, theArg.GetText());
    case Arg::Kind::Float:
        if (IsIntegerConversion(c) || c == 'p')
            return WriteInteger(theSpec, static_cast<uint64_t>(Truncated(theArg.GetFloat())));
        // The precision is dropped because under 's' it would count characters, not digits; 'g'
        // then uses its default of six significant digits.
        if (c == 's')
            return WriteFloat(Spec{theSpec.flags, theSpec.width, -1, 64, 'g'}, theArg.GetFloat());
        return WriteFloat(theSpec, theArg.GetFloat());
    case Arg::Kind::Signed:
    case Arg::Kind::Unsigned:
    case Arg::Kind::Pointer:
        break;
    }
    bool isSigned = theArg.GetKind() == Arg::Kind::Signed;
    if (c == 'p')
        return WritePointer(theSpec, theArg.GetBits());
    // Signed bits go through int64_t first; otherwise -1 would come out as about 1.8e19.
    if (IsFloatConversion(c))
        return WriteFloat(theSpec, isSigned ? static_cast<double>(static_cast<int64_t>(theArg.GetBits()))
                                            : static_cast<double>(theArg.GetBits()));
    if (c == 's')
        return WriteInteger(Spec{theSpec.flags, theSpec.width, -1, 64, isSigned ? 'd' : 'u'}, theArg.GetBits());
    // Pointers keep all 64 bits here, since a plain "%x" would cut them to 32.
    if (theArg.GetKind() == Arg::Kind::Pointer)
        return WriteInteger(Spec{theSpec.flags, theSpec.width, theSpec.precision, 64, c}, theArg.GetBits());
    WriteInteger(theSpec, theArg.GetBits());
}

// theBits cut to the conversion's width: sign-extended for d and i, zero-extended otherwise.
void cFormatter::WriteInteger(const Spec& theSpec, uint64_t theBits)
{
    char c = theSpec.conversion;
    // Shifting a 64-bit value by 64 is undefined, so the full mask is a case of its own.
    uint64_t mask = theSpec.bits == 64 ? ~uint64_t{0} : (uint64_t{1} << theSpec.bits) - 1;
    uint64_t value = theBits & mask;
    if (c == 'c')
        return Pad(Spec{theSpec.flags, theSpec.width, -1, 8, 'c'}, std::string(1, static_cast<char>(value)));
    std::string format = "%";
    // In C '#' has no defined effect on d, i and u, so it is kept only for x, X and o.
    for (char flag : theSpec.flags)
        if (flag != '#' || c == 'x' || c == 'X' || c == 'o')
            format += flag;
    // A width of 0 is written too: "%d" becomes "%0lld", where the 0 reads as a flag and pads
    // nothing without a width.
    format += std::to_string(theSpec.width);
    if (theSpec.precision >= 0)
        format += "." + std::to_string(theSpec.precision);
    // The mask has already applied the requested size, so the value is passed as 64 bits whatever
    // the format's own length said.
    format += "ll";
    format += c;
    // Width and precision are each at most kMaxWidth, so the longest number with its sign or
    // prefix fits.
    char buffer[Arg::kMaxWidth * 2 + 64];
    int length;
    if (c == 'd' || c == 'i') {
        uint64_t sign = uint64_t{1} << (theSpec.bits - 1);
        // With 8 bits, 0xFF ^ 0x80 is 0x7F, and 0x7F - 0x80 is -1; 0x05 becomes 0x85 and returns
        // to 5.
        auto signedValue = static_cast<long long>((value ^ sign) - sign);   // sign-extend
        length = std::snprintf(buffer, sizeof buffer, format.c_str(), signedValue);
    } else {
        length = std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<unsigned long long>(value));
    }
    if (length > 0)
        myOut.append(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
}

void cFormatter::WriteFloat(const Spec& theSpec, double theValue)
{
    std::string format = "%";
    format += theSpec.flags;
    format += std::to_string(theSpec.width);
    if (theSpec.precision >= 0)
        format += "." + std::to_string(theSpec.precision);
    format += theSpec.conversion;
    // The length is measured first because "%f" of a large double can run to over 300 digits
    // before the point.
    int length = std::snprintf(nullptr, 0, format.c_str(), theValue);
    if (length <= 0)
        return;
    // The extra byte holds snprintf's terminator, which pop_back removes before the text is
    // appended.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), theValue);
    text.pop_back();
    myOut.append(text);
}

void cFormatter::WriteText(const Spec& theSpec, std::string_view theText)
{
    if (theSpec.precision >= 0 && static_cast<size_t>(theSpec.precision) < theText.size())
        theText = theText.substr(0, static_cast<size_t>(theSpec.precision));
    Pad(theSpec, theText);
}

// Upper-case hexadecimal in the width of a pointer: 0000000000A1B2C0.
void cFormatter::WritePointer(const Spec& theSpec, uint64_t theBits)
{
    constexpr int kDigits = static_cast<int>(sizeof(void*) * 2);
    char digits[kDigits];
    for (int i = kDigits - 1; i >= 0; --i, theBits >>= 4)
        digits[i] = "0123456789ABCDEF"[theBits & 0xF];
    Pad(theSpec, std::string_view(digits, kDigits));
}

// Blanks to theSpec's width, before theBody or (with '-') after it.
void cFormatter::Pad(const Spec& theSpec, std::string_view theBody)
{
    // The comparison keeps the unsigned subtraction from wrapping when the body is longer than the
    // width; the body is never cut here.
    size_t fill = theSpec.width > theBody.size() ? theSpec.width - theBody.size() : 0;
    bool left = theSpec.flags.find('-') != std::string::npos;
    if (!left)
        myOut.append(fill, ' ');
    myOut.append(theBody);
    if (left)
        myOut.append(fill, ' ');
}

} // namespace

// theCount leaves out the empty argument that Formatted puts last to keep its array from being
// empty. Arguments may view text, so theOut must not be a string they point into; Formatted passes
// a fresh one.
void cString::AppendFormatted(std::string& theOut, std::string_view theFormat, const FormatArg* theArgs, size_t theCount)
{
    cFormatter(theOut, theFormat, theArgs, theCount).Run();
}
