/*
 * Hands out object numbers per catalog from a map mirrored in a text file of "catalog next" pairs.
 * Issue takes the number PeekNext reports and saves its successor before returning it. RaiseTo
 * changes memory only, so a raise lasts once Save or a later Issue has written it.
 */
#include "localservice/id_counters.h"

#include "localservice/durable_file.h"

#include <sstream>
#include <string>

lsIdCounters lsIdCounters::Load(const std::filesystem::path& theRoot)
{
    lsIdCounters counters;
    counters.myFile = theRoot / "counters.txt";
    if (const std::optional<std::string> text = lsDurableFile::Read(counters.myFile)) {
        std::istringstream lines(*text);
        unsigned long catalog = 0, next = 0;
        // Reading stops at the first token that is not a number; a pair out of range is skipped
        // and the rest still read.
        while (lines >> catalog >> next)
            if (catalog <= 0xFFFF && next <= 0xFFFFFFFFul)
                counters.myNext[uint16_t(catalog)] = uint32_t(next);
    }
    return counters;
}

uint32_t lsIdCounters::PeekNext(uint16_t theCatalog) const
{
    const auto found = myNext.find(theCatalog);
    // A stored 5 still yields 10,000,000.
    return found == myNext.end() || found->second < kFirstRunTimeNumber ? kFirstRunTimeNumber : found->second;
}

void lsIdCounters::RaiseTo(uint16_t theCatalog, uint32_t theNumber)
{
    if (PeekNext(theCatalog) < theNumber)
        myNext[theCatalog] = theNumber;
}

std::optional<uint32_t> lsIdCounters::Issue(uint16_t theCatalog)
{
    const uint32_t number = PeekNext(theCatalog);
    if (number == 0xFFFFFFFFu)
        return std::nullopt;   // the catalog is used up; no number may come round again
    myNext[theCatalog] = number + 1;
    if (Save())
        return number;
    // The number was never answered, so the next Issue may try it again.
    myNext[theCatalog] = number;
    return std::nullopt;
}

bool lsIdCounters::Save() const
{
    std::string text;
    for (const auto& [catalog, next] : myNext)
        text += std::to_string(catalog) + ' ' + std::to_string(next) + '\n';
    return lsDurableFile::Replace(myFile, text);
}
