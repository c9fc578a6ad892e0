/*
 * Turns file numbers into names and back. GetFileName and FileNumberFromName hold the same
 * numbering rule in opposite directions, so a change to one needs the matching change in the
 * other. The constructor joins the name to the data directory.
 */
#include "store/store_file_spec.h"

#include "store/data_directory.h"
#include "store/store_errors.h"

#include <cctype>
#include <string>

namespace {

// The cast is needed because toupper is undefined for negative char values.
char ToUpper(char theChar) { return char(std::toupper(static_cast<unsigned char>(theChar))); }

} // namespace

const char* GetExtension(uint16_t theKind)
{
    switch (theKind) {
    case zFileSpec::RecordFile:
        return ".xxx";
    case zFileSpec::IndexFile:
        return ".xxy";
    case zFileSpec::PodFile:
        return ".pod";
    default:
        return nullptr;
    }
}

cDynString zFileSpec::GetFileName(uint8_t theFileNumber, uint16_t theKind)
{
    cDynString name((theFileNumber & 1) ? "udata" : "sdata");
    // 3 gives 2 and "udata2", 22 gives 11 and "sdatab", 70 gives 35 and the letter 'z'. Numbers 1
    // and 2 give 1, which adds no character.
    const int sequence = (theFileNumber & 1) ? (theFileNumber - 1) / 2 + 1 : theFileNumber / 2;
    if (sequence >= 2 && sequence <= 9)
        name.Append(char('0' + sequence));
    else if (sequence >= 10)
        name.Append(char('a' + (sequence - 10)));
    if (const char* extension = ::GetExtension(theKind))
        name.Append(extension);
    return name;
}

zFileSpec::zFileSpec(uint8_t theFileNumber, uint16_t theKind)
    : cFileSpec(std::string(GetDataDirectory().View()) + std::string(GetFileName(theFileNumber, theKind).View())),
      myFileNumber(theFileNumber), myKind(theKind)
{
    // The base class is built first, so the range is checked after the name is made; the throw
    // still keeps a spec with a bad number from existing.
    if (theFileNumber == 0 || theFileNumber > kLastFileNumber)
        RaiseStoreFileError("store file number " + std::to_string(theFileNumber) + " has no name");
}

uint8_t FileNumberFromName(std::string_view thePath)
{
    const size_t slash = thePath.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? thePath : thePath.substr(slash + 1));
    for (char& c : name)
        c = ToUpper(c);
    const size_t dot = name.find('.');
    if (dot == std::string::npos || name.size() - dot != 4 || (dot != 5 && dot != 6))
        return 0;
    const std::string stem = name.substr(0, 5);
    if (stem != "UDATA" && stem != "SDATA")
        return 0;
    const std::string extension = name.substr(dot);
    if (extension != ".XXX" && extension != ".XXY" && extension != ".POD")
        return 0;
    int sequence = 1;
    if (dot == 6) {
        const char c = name[5];
        // '1' is refused, because the first file of a stem carries no sequence character.
        if (c >= '2' && c <= '9')
            sequence = c - '0';
        else if (c >= 'A' && c <= 'Z')
            sequence = c - 'A' + 10;
        else
            return 0;
    }
    // "SDATAB" has sequence 11 and gives 22; "UDATAZ" has 35 and gives 69.
    return uint8_t(stem == "UDATA" ? 2 * sequence - 1 : 2 * sequence);
}
