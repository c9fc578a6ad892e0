/*
 * Decides whether a Windows-1252 name can stand for one plain entry of a directory, and builds the
 * entry's spec when it can. WhyNotConfinedName runs the tests and answers the first reason that
 * applies; ConfineName turns that reason into an exception or joins directory and name. Nothing
 * here asks the file system whether the entry exists.
 */
#include "platform/core/confined_name.h"

#include "platform/core/codepage.h"
#include "platform/core/file_errors.h"

#include <array>

namespace {

constexpr size_t kLongestName = 255;   // bytes of the file system's name, in UTF-8

// Names that Windows gives to devices, with or without an extension. They are harmless here, but
// a name that could not have been written on the system that sent it is not taken either.
bool IsDeviceName(std::string_view theName)
{
    // Only the part before the first dot counts, without trailing blanks: "nul .tar.gz" is tested
    // as "NUL".
    std::string_view stem = theName.substr(0, theName.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    std::string upper;
    for (char c : stem)
        upper.push_back(static_cast<char>(Cp1252ToUpper(static_cast<uint8_t>(c))));
    static constexpr std::array<std::string_view, 5> kDevices = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    for (auto device : kDevices)
        if (upper == device)
            return true;
    // Exactly one digit from 1 to 9 may follow, so "COM1" is a device name while "COM0" and
    // "COM10" are not.
    bool numbered = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT"));
    return numbered && upper[3] >= '1' && upper[3] <= '9';
}

std::string Printable(std::string_view theName)
{
    std::string text;
    // Control characters are what the name may have been refused for, so they are masked before
    // the name goes into the error message.
    for (char c : theName)
        text.push_back(static_cast<uint8_t>(c) < 0x20 || c == 0x7F ? '?' : c);
    return Cp1252ToUtf8(text);
}

} // namespace

const char* WhyNotConfinedName(std::string_view theName)
{
    if (theName.empty())
        return "it is empty";
    if (theName == "." || theName == "..")
        return "it names a directory, not an entry";
    for (char c : theName) {
        if (c == '/' || c == '\\')
            return "it holds a path separator";
        if (c == ':')
            return "it holds a drive colon";
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)
            return "it holds a control character";
    }
    // Measured after conversion, since one byte can grow to three: 85 euro signs make 255 bytes
    // and pass, 86 make 258 and fail.
    if (Cp1252ToUtf8(theName).size() > kLongestName)
        return "it is longer than a file name may be";
    if (IsDeviceName(theName))
        return "it is a device name";
    return nullptr;
}

cFileSpec ConfineName(const cFileSpec& theDirectory, std::string_view theName)
{
    if (const char* reason = WhyNotConfinedName(theName))
        throw xBadFileName("the name \"" + Printable(theName) + "\" cannot be used in " +
                               theDirectory.GetFullPath().ToUtf8() + ": " + reason,
                           theDirectory.GetFullPath().ToUtf8());
    return cFileSpec::Combine(theDirectory.GetFullPath().View(), theName);
}
