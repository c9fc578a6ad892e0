/*
 * Keeps the charges in a vector and rewrites the whole file from it whenever one is added. Charge
 * searches the vector for the same item, level and member before adding, so repeating a request
 * costs nothing more. GetTotal adds up from the same entries, with names matched by the member
 * table's rule.
 */
#include "localservice/ledger.h"

#include "localservice/durable_file.h"
#include "localservice/member_table.h"

#include <sstream>

namespace {

// Second half 0x2 and first half 0x5 give 0x200000005, written as 200000005; Load splits it again
// by the same shift.
uint64_t KeyOf(const zOID& theID) { return (uint64_t(theID.GetSecondHalf()) << 32) | theID.GetFirstHalf(); }

} // namespace

lsLedger lsLedger::Load(const std::filesystem::path& theRoot)
{
    lsLedger ledger;
    ledger.myFile = theRoot / "ledger.txt";
    const std::optional<std::string> text = lsDurableFile::Read(ledger.myFile, 64 << 20);
    if (!text)
        return ledger;
    std::stringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream fields(line);
        Entry entry;
        uint64_t item = 0;
        // Taking exactly one blank here leaves the rest of the line, inner blanks included, as the
        // member.
        if (fields >> std::hex >> item >> std::dec >> entry.myLevel >> entry.myAmount >> entry.myTime
            && fields.get() == ' ' && std::getline(fields, entry.myMember) && !entry.myMember.empty()) {
            entry.myItem = zOID::FromHalves(uint32_t(item), uint32_t(item >> 32));
            ledger.myEntries.push_back(entry);
        }
    }
    return ledger;
}

bool lsLedger::Charge(const std::string& theMember, const zOID& theItem, uint16_t theLevel, int32_t theAmount,
                      uint32_t theTime)
{
    for (const Entry& entry : myEntries)
        if (entry.myItem == theItem && entry.myLevel == theLevel && lsMemberTable::IsSameName(entry.myMember, theMember))
            return true;
    // Save writes what the vector holds, so the entry has to be in it first and is taken out again
    // if the write fails.
    myEntries.push_back({theMember, theItem, theLevel, theAmount, theTime});
    if (Save())
        return true;
    myEntries.pop_back();
    return false;
}

int64_t lsLedger::GetTotal(const std::string& theMember) const
{
    int64_t total = 0;
    for (const Entry& entry : myEntries)
        if (lsMemberTable::IsSameName(entry.myMember, theMember))
            total += entry.myAmount;
    return total;
}

bool lsLedger::Save() const
{
    std::ostringstream out;
    for (const Entry& entry : myEntries)
        out << std::hex << KeyOf(entry.myItem) << std::dec << ' ' << entry.myLevel << ' ' << entry.myAmount << ' '
            << entry.myTime << ' ' << entry.myMember << '\n';
    return lsDurableFile::Replace(myFile, out.str());
}
