/*
 * Remembers which member and class each id was issued for, in a map backed by a file that grows by
 * one line per issue. Load rebuilds the map line by line through ParseLine and throws on a bad
 * one, Record appends to the file before it touches the map, and the lookups use the map alone.
 * All of them share one 64-bit key, with the id's second half in the high 32 bits.
 */
#include "localservice/issued_ids.h"

#include "localservice/durable_file.h"
#include "localservice/member_table.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace {

constexpr const char* kFileName = "issued.txt";

// "<id in hex> <class> <member>": the id as its two halves, second first, as the ledger writes ids.
bool ParseLine(std::string_view theLine, uint64_t& theKey, uint16_t& theClassID, std::string& theMember)
{
    // A 64-bit key has at most 16 hex digits.
    const size_t idEnd = theLine.find(' ');
    if (idEnd == std::string_view::npos || idEnd == 0 || idEnd > 16)
        return false;
    const size_t classEnd = theLine.find(' ', idEnd + 1);
    if (classEnd == std::string_view::npos || classEnd == idEnd + 1)
        return false;
    const char* first = theLine.data();
    auto [idAt, idError] = std::from_chars(first, first + idEnd, theKey, 16);
    auto [classAt, classError] = std::from_chars(first + idEnd + 1, first + classEnd, theClassID);
    // from_chars stops without an error at the first character it cannot use, so the end pointers
    // are compared too: a class of "12x" would otherwise pass as 12. A class above 65535 fails as
    // out of range.
    if (idError != std::errc() || idAt != first + idEnd || classError != std::errc() || classAt != first + classEnd)
        return false;
    const std::string_view member = theLine.substr(classEnd + 1);
    if (member.empty() || member.size() > lsMemberTable::kMaxName)
        return false;
    // Bytes from 0x80 up are allowed; the cast keeps them from comparing as negative where char is
    // signed.
    for (const char c : member)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    theMember.assign(member);
    return true;
}

} // namespace

lsIssuedIds lsIssuedIds::Load(const std::filesystem::path& theRoot)
{
    lsIssuedIds issued;
    issued.myFile = theRoot / kFileName;
    std::error_code error;
    if (!std::filesystem::exists(issued.myFile, error))
        return issued;
    // A last line cut short by a stop was never answered, so nothing holds its id: ReadLog drops it.
    const std::optional<lsDurableFile::Log> log = lsDurableFile::ReadLog(issued.myFile, kMaxFileBytes);
    if (!log)
        throw std::runtime_error(issued.myFile.string() + " cannot be read, is over " + std::to_string(kMaxFileBytes)
                                 + " bytes or cannot be repaired");
    std::string_view rest = log->myLines;
    for (size_t number = 1; !rest.empty(); ++number) {
        const size_t end = rest.find('\n');
        uint64_t key = 0;
        Issued entry;
        if (!ParseLine(rest.substr(0, end), key, entry.myClassID, entry.myMember) || key == 0)
            throw std::runtime_error(issued.myFile.string() + " line " + std::to_string(number) + " is damaged");
        issued.myIssued[key] = std::move(entry);
        // This needs every line to end in a newline: at npos, end + 1 would wrap to 0 and the loop
        // would never advance.
        rest.remove_prefix(end + 1);
    }
    return issued;
}

bool lsIssuedIds::Record(const zOID& theID, const std::string& theMember, uint16_t theClassID)
{
    char key[17];
    // Room for 16 digits and the terminator; leading zeros are not written, and ParseLine does not
    // expect them.
    std::snprintf(key, sizeof key, "%llx", static_cast<unsigned long long>(KeyOf(theID)));
    if (!lsDurableFile::Append(myFile, std::string(key) + ' ' + std::to_string(theClassID) + ' ' + theMember + '\n'))
        return false;
    myIssued[KeyOf(theID)] = Issued{theMember, theClassID};
    return true;
}

bool lsIssuedIds::IsIssuedTo(const zOID& theID, const std::string& theMember) const
{
    const auto found = myIssued.find(KeyOf(theID));
    return found != myIssued.end() && lsMemberTable::IsSameName(found->second.myMember, theMember);
}

std::optional<uint16_t> lsIssuedIds::GetClass(const zOID& theID) const
{
    const auto found = myIssued.find(KeyOf(theID));
    if (found == myIssued.end())
        return std::nullopt;
    return found->second.myClassID;
}
